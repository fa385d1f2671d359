// The one call into the operating system that switches the computer off.
#pragma once

namespace lumora::MatiKomputer {

// Asks for an orderly power-off: other programs are asked to close, none is forced.
// Returns at once, true when the operating system accepted the request; a refusal,
// or no way to ask at all, gives false. Nothing is retried.
bool requestPowerOff();

}  // namespace lumora::MatiKomputer
