// Power-off where this program knows no way to ask for it: an honest refusal, so the
// user sees the error message instead of a countdown that silently does nothing.
#include "MatiKomputer.h"

namespace lumora::MatiKomputer {

bool requestPowerOff() {
    return false;
}

}  // namespace lumora::MatiKomputer
