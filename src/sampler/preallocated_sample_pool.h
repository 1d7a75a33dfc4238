// The engine's sample memory: 16 slots x 192000 float words, allocated once at construction.
// Written only by the audio thread (upload chunks) and read by its voices; words and lengths
// are relaxed atomics so the pool can be shared by reference between engine and voices.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "project/project_records.h"

namespace kilnmoth {

inline constexpr int MAX_SAMPLE_FRAMES = 192000;  // 4 s at 48 kHz, the longest sample anywhere

class PreallocatedSamplePool {
  public:
    static std::shared_ptr<PreallocatedSamplePool> create();  // UI thread; allocates 12288000 bytes, zeroed

    // Audio thread; never allocates. Slot is taken mod 16; writes stop at the slot capacity.
    void write(int slot, int offset, const float* samples, int count);
    void set_length(int slot, uint64_t frames);  // audio thread; clamped to MAX_SAMPLE_FRAMES

    uint64_t length(int slot) const { return lengths_[slot & 15].load(std::memory_order_relaxed); }
    // Audio thread; frame must be below MAX_SAMPLE_FRAMES. Does not check the slot's length.
    float read(int slot, int frame) const {
        const uint32_t bits = words_[static_cast<size_t>(slot & 15) * MAX_SAMPLE_FRAMES + frame].load(
            std::memory_order_relaxed);
        float f;
        static_assert(sizeof f == sizeof bits);
        __builtin_memcpy(&f, &bits, sizeof f);
        return f;
    }

  private:
    PreallocatedSamplePool();
    std::unique_ptr<std::atomic<uint32_t>[]> words_;
    std::atomic<uint64_t> lengths_[NUM_SAMPLE_SLOTS];
};

}  // namespace kilnmoth
