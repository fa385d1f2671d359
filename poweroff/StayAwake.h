// Keeping the machine from going to sleep by itself while a countdown runs, and telling when
// it slept all the same. Only the idle sleep is held off: the screen may still blank, and
// the user's own Suspend, the lid and the power button still work.
#pragma once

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
    // in, without waiting.
    bool slept();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace lumora::StayAwake
