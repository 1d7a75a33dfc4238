/*
 * Sets flush bits in the thread's floating-point control word for a scope and then writes the old
 * word back, through four helpers that each processor branch defines its own way.
 */
#include "dsp/denormals.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace kilnmoth {

namespace {

#if defined(__x86_64__) || defined(_M_X64)
constexpr uint32_t MXCSR_DAZ = 1u << 6;
constexpr uint32_t MXCSR_FTZ = 1u << 15;

uint64_t read_control() {
    return _mm_getcsr();
}
void write_control(uint64_t value) {
    _mm_setcsr(static_cast<unsigned int>(value));
}
// The other bits are kept: 0x1F80, the x86 default, becomes 0x9FC0.
uint64_t with_flush(uint64_t value) {
    return value | MXCSR_DAZ | MXCSR_FTZ;
}
bool flushing(uint64_t value) {
    return (value & MXCSR_FTZ) != 0;
}
#elif defined(__aarch64__)
constexpr uint64_t FPCR_FZ = 1ull << 24;

uint64_t read_control() {
    uint64_t value;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value));
    return value;
}
void write_control(uint64_t value) {
    __asm__ __volatile__("msr fpcr, %0" : : "r"(value));
}
uint64_t with_flush(uint64_t value) {
    return value | FPCR_FZ;
}
bool flushing(uint64_t value) {
    return (value & FPCR_FZ) != 0;
}
#else
// With no known control word, the saved 0 is written nowhere and flushing reads as off.
uint64_t read_control() {
    return 0;
}
void write_control(uint64_t) {}
uint64_t with_flush(uint64_t value) {
    return value;
}
bool flushing(uint64_t) {
    return false;
}
#endif

}  // namespace

bool flush_denormals_enabled_on_this_thread() {
    return flushing(read_control());
}

ScopedFlushDenormals::ScopedFlushDenormals() : saved_(read_control()) {
    write_control(with_flush(saved_));
}

// Writes the whole word back, so an inner scope leaves flushing on for the outer one, and other
// control bits changed meanwhile are undone too.
ScopedFlushDenormals::~ScopedFlushDenormals() {
    write_control(saved_);
}

}  // namespace kilnmoth
