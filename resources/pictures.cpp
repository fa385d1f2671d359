// The XPM sources are C arrays already; each is included once, here.
#include "pictures.h"

namespace {
#include "pictures/icon16.xpm"
#include "pictures/icon32.xpm"
#include "pictures/strip.xpm"
}  // namespace

namespace lumora::pictures {

const char* const* icon32() {
    return lumora_icon32;
}
const char* const* icon16() {
    return lumora_icon16;
}
const char* const* strip() {
    return lumora_strip;
}

}  // namespace lumora::pictures
