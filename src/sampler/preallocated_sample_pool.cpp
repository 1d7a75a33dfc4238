/*
 * Stores samples as the bit patterns of floats in one flat block, a fixed stretch per slot.
 * Writing samples leaves the slot's length alone; it is set separately.
 */
#include "sampler/preallocated_sample_pool.h"

#include <algorithm>
#include <cstring>

namespace kilnmoth {

static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<uint64_t>::is_always_lock_free);

PreallocatedSamplePool::PreallocatedSamplePool()
    : words_(new std::atomic<uint32_t>[static_cast<size_t>(NUM_SAMPLE_SLOTS) * MAX_SAMPLE_FRAMES]()) {
    for (auto& len : lengths_) len.store(0, std::memory_order_relaxed);
}

// The constructor is private, so std::make_shared could not call it.
std::shared_ptr<PreallocatedSamplePool> PreallocatedSamplePool::create() {
    return std::shared_ptr<PreallocatedSamplePool>(new PreallocatedSamplePool());
}

void PreallocatedSamplePool::write(int slot, int offset, const float* samples, int count) {
    if (offset < 0 || count <= 0 || offset >= MAX_SAMPLE_FRAMES) return;
    // Subtracting avoids overflow in offset + count. Offset 191000 with count 4096 writes 1000
    // samples.
    const int n = std::min(count, MAX_SAMPLE_FRAMES - offset);
    std::atomic<uint32_t>* base = &words_[static_cast<size_t>(slot & 15) * MAX_SAMPLE_FRAMES + offset];
    for (int i = 0; i < n; ++i) {
        uint32_t bits;
        // Copies the bits unchanged; read() reverses this.
        std::memcpy(&bits, &samples[i], sizeof bits);
        base[i].store(bits, std::memory_order_relaxed);
    }
}

void PreallocatedSamplePool::set_length(int slot, uint64_t frames) {
    lengths_[slot & 15].store(std::min<uint64_t>(frames, MAX_SAMPLE_FRAMES), std::memory_order_relaxed);
}

}  // namespace kilnmoth
