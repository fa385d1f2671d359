// Keeping the machine from going to sleep by itself while a countdown runs, telling when it
// slept all the same, and the clock the countdown keeps its deadline on. Only the idle sleep
// is held off: the screen may still blank, and the user's own Suspend, the lid and the power
// button still work.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace lumora::StayAwake {

// Held from its making to its end.
class Hold {
  public:
    // appId and reason name the holder where the desktop lists it; window is the X window
    // it is for, 0 for none. Returns within the session's answer time whatever the buses
    // do; a desktop that cannot be asked leaves a hold that holds nothing back.
    Hold(const char* appId, const char* reason, unsigned long window);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // A file descriptor that turns readable when word of a sleep may have come; -1 where
    // there is none to watch (Windows tells the window itself).
    int wakeDescriptor() const;
    // Whether the machine has slept and woken since the hold began: reads what has come
    // in, without waiting. Asked at each of the countdown's ticks, which come a second
    // apart at most while it runs.
    bool slept();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The time the machine has been awake, from whatever start the clock has: only differences
// count. It stands still while the machine sleeps where the system has such a clock (Linux's
// monotonic clock; Windows 7 and later) and runs on through a sleep where it has none
// (Windows before 7, whose hold then takes a long gap between two ticks for a sleep). It
// goes on while the program cannot run: a busy or stalled program loses no time by it.
class AwakeClock {
  public:
    std::chrono::milliseconds now();

  private:
    // A count of 32 bits that wraps (Windows before 7), widened by the unsigned difference
    // from the reading before: its wrap every 49.7 days takes nothing from a countdown.
    struct Widened {
        bool read = false;
        std::uint32_t last = 0;
        std::int64_t total = 0;
    };
    Widened widened_;
};

// A file descriptor that turns readable once the awake clock reaches a time, for the main
// loop to wait on beside its own timer. A wait the loop measures from its start (ppoll's
// timeout, which GLib 2.84 uses) is taken up again where it stood when the program is held
// still and let go, so a tick due in the meantime would come up to its whole delay late; a
// descriptor armed on the clock itself is ready as soon as the program runs again. For the Qt
// window's loop: the Win32 window's WM_TIMER has no such wait to lose, and defines none.
class AwakeAlarm {
  public:
    AwakeAlarm();
    ~AwakeAlarm();
    AwakeAlarm(const AwakeAlarm&) = delete;
    AwakeAlarm& operator=(const AwakeAlarm&) = delete;

    // -1 where there is none.
    int descriptor() const;
    // Ready at `when` on AwakeClock::now()'s scale, at once if that has gone by.
    void ringAt(std::chrono::milliseconds when);
    // Not ready, and not to be until rung again.
    void silence();

  private:
    int fd_ = -1;
};

}  // namespace lumora::StayAwake
