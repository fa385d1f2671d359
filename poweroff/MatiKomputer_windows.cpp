// Power-off on Windows: ExitWindowsEx from user32 with EWX_SHUTDOWN, imported directly,
// so that the one call the program exists to make is in its import table for anyone to see.
#include "MatiKomputer_windows.h"

#include "MatiKomputer.h"

namespace lumora::MatiKomputer {

ExitWindowsExRoutine exitWindowsEx = &ExitWindowsEx;

namespace {

// Every user holds the shutdown privilege disabled, and ExitWindowsEx refuses to shut
// down until it is enabled. False when the account does not hold it at all.
bool enableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool enabled = false;
    if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) {
        // AdjustTokenPrivileges succeeds even when it assigned nothing; only the last
        // error tells ERROR_NOT_ALL_ASSIGNED apart.
        enabled = AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                  GetLastError() == ERROR_SUCCESS;
    }
    CloseHandle(token);
    return enabled;
}

}  // namespace

bool requestPowerOff() {
    if (!enableShutdownPrivilege()) {
        return false;
    }
    return exitWindowsEx(EWX_SHUTDOWN, 0) != 0;
}

}  // namespace lumora::MatiKomputer
