// The Linux stay-awake hold's test seam: the hold and the awake clock read the system's
// clocks through a pointer, which tests point at fakes that stand in for a sleep or a stall.
#pragma once

#include <ctime>

namespace lumora::StayAwake {

using ClockGettimeRoutine = int (*)(clockid_t clock, timespec* time);

// What the hold and the awake clock read CLOCK_MONOTONIC and CLOCK_BOOTTIME with: the C
// library's clock_gettime, unless a test has put another routine here.
extern ClockGettimeRoutine clockGettime;

}  // namespace lumora::StayAwake
