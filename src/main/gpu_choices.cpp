/*
 * Picks an adapter and a surface format by rank and returns its index in the caller's list, so
 * that list must keep its order.
 */
#include "main/gpu_choices.h"

namespace kilnmoth {

std::optional<std::size_t> choose_adapter(std::span<const AdapterCandidate> candidates) {
    constexpr AdapterKind PREFERENCE[] = {AdapterKind::Discrete, AdapterKind::Integrated,
                                          AdapterKind::Virtual, AdapterKind::Other, AdapterKind::Cpu};
    // Kind outranks list position: for a CPU, an integrated and a non-presenting discrete adapter,
    // the result is 1.
    for (AdapterKind kind : PREFERENCE)
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i].can_present && candidates[i].kind == kind) return i;
    return std::nullopt;
}

std::optional<std::size_t> choose_surface_format(std::span<const SurfaceFormatClass> formats) {
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats[i] != SurfaceFormatClass::Other) return i;
    if (formats.empty()) return std::nullopt;
    return 0;
}

}  // namespace kilnmoth
