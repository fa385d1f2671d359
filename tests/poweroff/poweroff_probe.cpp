// Sends one power-off request and prints how it was answered and how long the request took.
// It runs only on a test's private buses: anywhere else it could end the session it runs in
// and switch the machine off.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MatiKomputer.h"

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Whether path lies inside one of the test's own folders.
bool inTestFolder(const std::string& path) {
    for (const char* folder : {"LUMORA_TEST_BUS_DIR", "LUMORA_TEST_SESSION_DIR"}) {
        const std::string dir = variable(folder);
        if (!dir.empty() && path.rfind(dir + "/", 0) == 0 &&
            path.find("/../") == std::string::npos) {
            return true;
        }
    }
    return false;
}

bool onTestBus(const char* addressVariable) {
    const std::string prefix = "unix:path=";
    const std::string address = variable(addressVariable);
    return address.rfind(prefix, 0) == 0 && inTestFolder(address.substr(prefix.size()));
}

bool onTestBuses() {
    if (!onTestBus("DBUS_SYSTEM_BUS_ADDRESS")) {
        return false;
    }
    if (!variable("DBUS_SESSION_BUS_ADDRESS").empty()) {
        return onTestBus("DBUS_SESSION_BUS_ADDRESS");
    }
    // Without an address the user's bus in XDG_RUNTIME_DIR is looked for.
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    return runtime.empty() || inTestFolder(runtime + "/bus");
}

}  // namespace

int main() {
    if (!onTestBuses()) {
        std::fprintf(stderr, "poweroff_probe: not on private test buses, refusing to run\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const bool accepted = lumora::MatiKomputer::requestPowerOff();
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    std::printf("%s\n%lld\n", accepted ? "accepted" : "refused",
                static_cast<long long>(took.count()));
    return 0;
}
