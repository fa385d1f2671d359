// The end of the desktop session as the program sees it. Qt's X11 platform joins the
// session manager over libICE and leaves libICE's handler of a broken connection in place,
// which calls exit(1). Before that, a write to a session manager that has gone raises
// SIGPIPE, which kills the program: gnome-session closes its side as soon as it has told its
// programs to quit, and Qt's goodbye on that connection comes after. The session, or
// whoever started the program, would see it fail at the very end of a power-off it asked for.
#include "SessionEnd.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <csignal>

namespace lumora {

namespace {

// libICE's connection, only ever passed through.
struct IceConnection;
using IoErrorHandler = void (*)(IceConnection*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

void sessionManagerGone(IceConnection*) {
    // libICE marks the connection dead once this returns and drops whatever else is
    // written to it, Qt's goodbye included. Without an end here, the dead connection would
    // keep waking the event loop for as long as the program ran.
    QCoreApplication::exit(0);
}

}  // namespace

void endWithTheSession() {
    // A write to a closed connection fails with EPIPE instead, which libICE hands to the
    // handler below. The program starts no other programs that would inherit this.
    std::signal(SIGPIPE, SIG_IGN);
    // Only the copy Qt's X11 platform has loaded, found without loading one: Wayland and
    // the other platforms have no XSMP session, and linking libICE would load it for all.
    void* ice = dlopen("libICE.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (ice == nullptr) {
        return;
    }
    if (void* set = dlsym(ice, "IceSetIOErrorHandler")) {
        reinterpret_cast<SetIoErrorHandler>(set)(&sessionManagerGone);
    }
    dlclose(ice);
}

}  // namespace lumora
