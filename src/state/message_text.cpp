/*
 * Numbers text writes from one shared atomic counter that starts at 1, leaving 0 for starting
 * texts.
 */
#include "state/message_text.h"

#include <atomic>

namespace kilnmoth {

uint64_t MessageText::next_write_order() {
    static std::atomic<uint64_t> writes{0};
    return writes.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace kilnmoth
