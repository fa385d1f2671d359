// How the program ends when the desktop session it belongs to ends, or its session manager
// goes away, before the program has said goodbye.
#pragma once

namespace lumora {

// From now on a session manager that is gone ends the program through its event loop, with
// exit code 0, as a quit from the session would. Called once the QApplication exists: its
// X11 platform brings the session library with it.
void endWithTheSession();

}  // namespace lumora
