// What a thread with deadlines needs from the system: sleeping until an absolute point of the
// monotonic clock (a deadline computed once does not move by the time spent computing it, so periodic
// wake-ups do not drift), and a scheduling class that wakes it on time on a busy machine.
#pragma once

#include <chrono>

namespace kilnmoth {

// Returns at `deadline` or a little after; at once when it has passed.
void sleep_until_monotonic(std::chrono::steady_clock::time_point deadline);

// Asks, for the calling thread, for a low real-time priority (`rank` steps above the lowest) and a
// tight timer. Where the system refuses (no permission), the thread stays as it was.
void request_realtime_scheduling(int rank);

}  // namespace kilnmoth
