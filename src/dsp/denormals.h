// Keeping subnormal floats out of the signal path. A decaying feedback state (a filter, a comb, a delay
// line, an envelope) otherwise sinks into the subnormal range, where every operation on it costs up to a
// hundred times more. Two defences: the rendering threads set the processor to flush subnormals to zero,
// and every feedback path flushes its own state, so the code stays fast without the flags too.
#pragma once

#include <cmath>
#include <cstdint>

namespace kilnmoth {

// Below this a feedback state is inaudible by 300 dB: it becomes exactly zero, long before it could
// reach the subnormal range. A compare and a select, no branch.
inline constexpr float DENORMAL_FLOOR = 1e-15f;

inline float flush_denormal(float v) {
    return std::fabs(v) < DENORMAL_FLOOR ? 0.0f : v;
}

// Sets flush-to-zero and denormals-are-zero for a scope and restores the thread's previous control word
// when it ends: MXCSR's FTZ and DAZ bits on x86-64, FPCR's FZ bit on AArch64 (which also treats
// subnormal inputs as zero); elsewhere nothing changes. A few cycles and no system call, so every
// rendering pass (a device buffer, a fallback block, an export) sets it around itself and leaves the
// thread as it found it.
class ScopedFlushDenormals {
  public:
    ScopedFlushDenormals();
    ~ScopedFlushDenormals();
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

  private:
    uint64_t saved_;
};

// True when the calling thread flushes subnormal results to zero (for tests).
bool flush_denormals_enabled_on_this_thread();

}  // namespace kilnmoth
