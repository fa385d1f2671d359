// Power-off on Windows: ExitWindowsEx from user32 with EWX_SHUTDOWN, looked up by name
// at the first request.
#include "MatiKomputer_windows.h"

#include "MatiKomputer.h"

namespace lumora::MatiKomputer {

namespace {

ExitWindowsExRoutine exitWindowsEx = nullptr;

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

ExitWindowsExRoutine lookUpExitWindowsEx() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) {
        user32 = LoadLibraryW(L"user32.dll");
    }
    if (user32 == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<ExitWindowsExRoutine>(
        reinterpret_cast<void*>(GetProcAddress(user32, "ExitWindowsEx")));
}

void replaceExitWindowsEx(ExitWindowsExRoutine routine) {
    exitWindowsEx = routine;
}

bool requestPowerOff() {
    if (exitWindowsEx == nullptr) {
        exitWindowsEx = lookUpExitWindowsEx();
    }
    if (exitWindowsEx == nullptr) {
        return false;
    }
    if (!enableShutdownPrivilege()) {
        return false;
    }
    return exitWindowsEx(EWX_SHUTDOWN, 0) != 0;
}

}  // namespace lumora::MatiKomputer
