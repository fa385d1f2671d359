// Sends one power-off request and prints how it was answered. It runs only on a test's
// private system bus: anywhere else it could switch the machine it runs on off.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MatiKomputer.h"

int main() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const char* dir = std::getenv("LUMORA_TEST_BUS_DIR");
    const std::string prefix = std::string("unix:path=") + (dir ? dir : "") + "/";
    if (address == nullptr || dir == nullptr || *dir == '\0' ||
        std::string(address).rfind(prefix, 0) != 0) {
        std::fprintf(stderr, "poweroff_probe: not on a private test bus, refusing to run\n");
        return 2;
    }
    const bool accepted = lumora::MatiKomputer::requestPowerOff();
    std::puts(accepted ? "accepted" : "refused");
    return 0;
}
