// Prints the ways the Linux power-off and the stay-awake hold ask a desktop session, one a
// line, fields separated by tabs: the desktops, the name that shows their session runs, the
// name, path, interface and method asked for the power-off, whether programs may save first
// and whether the bus starts the service (1 or 0); then whom the hold asks: the name, path,
// interface, the methods that take and give back the cookie, and whether the call takes
// GNOME's flags (1 or 0). The document test checks the manual page and the package
// description against it, and the end-to-end tests build their mock desktops from it.
#include <cstdio>

#include "session_calls.h"

int main() {
    for (const auto& way : lumora::MatiKomputer::kSessionCalls) {
        const auto& held = *way.inhibitor;
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%d\t%d\t%s\t%s\t%s\t%s\t%s\t%d\n", way.desktops,
                    way.sessionName, way.name, way.path, way.interface, way.method,
                    way.allowSave ? 1 : 0, way.startService ? 1 : 0, held.name, held.path,
                    held.interface, held.inhibit, held.release, held.takesFlags ? 1 : 0);
    }
    return 0;
}
