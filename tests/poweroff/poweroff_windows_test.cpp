// The Windows power-off request with ExitWindowsEx replaced by a fake, so nothing shuts
// down: the flags it is called with, the privilege it needs, and how its result is read.
#include <gtest/gtest.h>
#include <windows.h>

#include "MatiKomputer.h"
#include "MatiKomputer_windows.h"

namespace {

struct Call {
    int count = 0;
    UINT flags = 0;
    DWORD reserved = 0;
    bool privilegeEnabled = false;
};
Call call;
BOOL answer = TRUE;

bool shutdownPrivilegeEnabled() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    LUID shutdown{};
    LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &shutdown);
    DWORD size = 0;
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    bool enabled = false;
    if (GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
        const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
        for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
            const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
            if (p.Luid.LowPart == shutdown.LowPart && p.Luid.HighPart == shutdown.HighPart) {
                enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
            }
        }
    }
    CloseHandle(token);
    return enabled;
}

BOOL WINAPI fakeExitWindowsEx(UINT flags, DWORD reserved) {
    ++call.count;
    call.flags = flags;
    call.reserved = reserved;
    call.privilegeEnabled = shutdownPrivilegeEnabled();
    return answer;
}

class WindowsPowerOff : public testing::Test {
  protected:
    void SetUp() override {
        call = {};
        lumora::MatiKomputer::exitWindowsEx = &fakeExitWindowsEx;
    }
    void TearDown() override { lumora::MatiKomputer::exitWindowsEx = &ExitWindowsEx; }
};

TEST_F(WindowsPowerOff, AskedOnceToShutDownWithTheShutdownPrivilegeEnabled) {
    answer = TRUE;
    EXPECT_TRUE(lumora::MatiKomputer::requestPowerOff());
    EXPECT_EQ(call.count, 1);
    EXPECT_EQ(call.flags, static_cast<UINT>(EWX_SHUTDOWN));
    EXPECT_EQ(call.reserved, 0u);
    EXPECT_TRUE(call.privilegeEnabled);
}

TEST_F(WindowsPowerOff, ZeroResultIsARefusal) {
    answer = FALSE;
    EXPECT_FALSE(lumora::MatiKomputer::requestPowerOff());
    EXPECT_EQ(call.count, 1);
}

TEST_F(WindowsPowerOff, AnyNonZeroResultIsSuccess) {
    answer = 42;
    EXPECT_TRUE(lumora::MatiKomputer::requestPowerOff());
}

TEST(WindowsPowerOffRoutine, IsUser32sOwnUntilATestReplacesIt) {
    // Compared, never called: the program's request goes to the imported routine itself.
    EXPECT_EQ(reinterpret_cast<void*>(lumora::MatiKomputer::exitWindowsEx),
              reinterpret_cast<void*>(&ExitWindowsEx));
}

}  // namespace
