// The choices made while setting up the GPU, kept free of any GPU library so they can be tested.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace kilnmoth {

enum class AdapterKind { Discrete, Integrated, Virtual, Other, Cpu };

struct AdapterCandidate {
    AdapterKind kind = AdapterKind::Other;
    bool can_present = false;  // has a graphics queue that presents to our surface, and swapchains
};

// The first presentable adapter of the most preferred kind: discrete, integrated, virtual, other,
// and a CPU rasteriser only as the last resort. None when no adapter can present.
std::optional<std::size_t> choose_adapter(std::span<const AdapterCandidate> candidates);

// A surface format as far as the choice cares: 8-bit RGBA or BGRA, unsigned normalised and not sRGB
// (the theme colours are meant as stored bytes), or anything else.
enum class SurfaceFormatClass { Rgba8Unorm, Bgra8Unorm, Other };

// The first RGBA8/BGRA8 unorm format, else the first format offered; none for an empty list.
std::optional<std::size_t> choose_surface_format(std::span<const SurfaceFormatClass> formats);

// Vsync only where there is a display refresh to wait for: a software rasteriser (as under Xvfb)
// presents at once, and the event loop paces its frames itself.
constexpr bool wants_vsync(AdapterKind kind) {
    return kind != AdapterKind::Cpu;
}

}  // namespace kilnmoth
