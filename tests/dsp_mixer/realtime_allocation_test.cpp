// Counts every heap allocation made by this test executable, so the per-frame processing can be shown
// to allocate nothing once the rack and the send processor exist.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "dsp_mixer/global_fx_processor.h"
#include "dsp_mixer/track_insert_rack.h"

namespace {

std::atomic<long> g_allocations{0};

void* counted_alloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* counted_aligned_alloc(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return counted_alloc(size);
}
void* operator new[](std::size_t size) {
    return counted_alloc(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return counted_aligned_alloc(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return counted_aligned_alloc(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace kilnmoth {
namespace {

TEST(RealtimeSafety, CounterSeesAllocations) {
    const long before = g_allocations.load();
    auto* probe = new std::vector<float>(16);
    delete probe;
    EXPECT_GE(g_allocations.load() - before, 2);
}

// Sixteen racks with every stage active feed the send processor, while parameters and tempo change
// the way engine commands would change them between frames.
TEST(RealtimeSafety, FramesParameterChangesAndTempoChangesNeverAllocate) {
    std::vector<TrackInsertRack> racks(NUM_TRACKS, TrackInsertRack(48000.0f));
    GlobalFxProcessor fx(48000.0f);
    TrackFxParams track_params = {0x20, 0xE0, 0x40, 0x90, 0x80, 0x60, 0x80, 0xC0, 0x20, 0xFF, 0x30, 0x10};
    GlobalFxParams global_params = {0xFF, 0xFF, 0xC0, 0x00, 0xFF, 0xC0, 0xFF, 0x80, 0xC0, 0xFF, 0x20, 0x80};
    for (TrackInsertRack& rack : racks) rack.apply_params(track_params);
    fx.apply_params(global_params);

    float loudest = 0.0f;
    const long before = g_allocations.load();
    for (int frame = 0; frame < 20000; ++frame) {
        if (frame % 500 == 0) {
            track_params[3] = static_cast<uint8_t>(frame / 500 * 7);  // moves the mid band
            track_params[6] = static_cast<uint8_t>(frame / 500 * 13);
            global_params[3] = static_cast<uint8_t>(frame / 500 * 11);
            for (TrackInsertRack& rack : racks) rack.apply_params(track_params);
            fx.apply_params(global_params);
            fx.set_bpm(60.0f + static_cast<float>(frame / 500));
        }
        StereoFrame dry{};
        for (int t = 0; t < NUM_TRACKS; ++t) {
            const float x = 0.8f * std::sin(0.01f * static_cast<float>(frame * (t + 1)));
            const StereoFrame y = racks[t].process_frame(x, -x);
            dry.left += y.left;
            dry.right += y.right;
        }
        const StereoFrame out = fx.process_frame(dry, dry, dry, dry);
        loudest = std::max(loudest, std::fabs(out.left));
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_GT(loudest, 0.1f);  // the chain really produced sound
}

}  // namespace
}  // namespace kilnmoth
