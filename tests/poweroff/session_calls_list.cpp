// Prints the ways the Linux power-off asks a desktop session, one a line, fields separated
// by tabs: the desktops, the name that shows their session runs, the name asked, and the
// method. The document test checks the manual page and the package description against it.
#include <cstdio>

#include "session_calls.h"

int main() {
    for (const auto& way : lumora::MatiKomputer::kSessionCalls) {
        std::printf("%s\t%s\t%s\t%s\n", way.desktops, way.sessionName, way.name, way.method);
    }
    return 0;
}
