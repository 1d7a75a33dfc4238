// The scrolling window of a modal browser list: which entries are on screen so that the selection
// is always among them.
#pragma once

#include <algorithm>
#include <cstddef>

namespace kilnmoth {

// First entry shown by a window of `visible` rows: 0 while the selection fits in the first window,
// else the window that ends on the selection, never running past the end of the list.
constexpr std::size_t list_window_start(std::size_t selection, std::size_t count, std::size_t visible) {
    if (visible == 0 || selection < visible || count <= visible) return 0;
    return std::min(selection - (visible - 1), count - visible);
}

}  // namespace kilnmoth
