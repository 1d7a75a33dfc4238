// Small helpers for driving a TrackerModel in tests.
#pragma once

#include <variant>

#include "state/tracker_model.h"

namespace kilnmoth::testing {

// The last queued command if it is a T, else nullptr.
template <class T>
const T* last_command(const TrackerModel& m) {
    if (m.pending_commands.empty()) return nullptr;
    return std::get_if<T>(&m.pending_commands.back());
}

// A fresh model placed on a screen with an empty outbox.
inline TrackerModel model_on(ScreenId screen) {
    TrackerModel m;
    m.active_screen = screen;
    return m;
}

}  // namespace kilnmoth::testing
