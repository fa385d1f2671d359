// The program's pictures, compiled in from their XPM sources, so that the window builds
// its pixmaps straight from the data without reading files or loading image plugins.
#pragma once

namespace lumora::pictures {

// Each is an XPM image as an array of strings, as QPixmap and QImage take it.
const char* const* icon32();
const char* const* icon16();
const char* const* strip();

}  // namespace lumora::pictures
