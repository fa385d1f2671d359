// The one call into the operating system that switches the computer off.
#pragma once

namespace lumora::MatiKomputer {

// Asks for an orderly power-off: other programs are asked to close, none is forced.
// True when the operating system accepted the request; a refusal, or no way to ask at
// all, gives false. Nothing is retried. On Linux it waits for the desktop's session
// manager to refuse, up to LUMORA_SESSION_ANSWER_MS (250 ms), or up to 5 s for Plasma's
// shutdown service while the bus starts it; on Windows it returns at once.
bool requestPowerOff();

}  // namespace lumora::MatiKomputer
