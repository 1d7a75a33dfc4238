// What the screens show of the input system: the held controls, the user's keys and the action
// waiting for its new key. Drawn from, never changed. UI thread only.
#pragma once

#include <optional>

#include "input/held_modifiers.h"
#include "input/key_table.h"

namespace kilnmoth {

struct InputView {
    HeldModifiers held;
    const KeyTable* keys = nullptr;  // null: the default keys
    std::optional<KeyAction> waiting_for_key;

    InputView() = default;
    // A frame that only shows held controls, on the default keys.
    InputView(const HeldModifiers& h) : held(h) {}  // NOLINT(google-explicit-constructor)

    const KeyTable& key_table() const { return keys != nullptr ? *keys : default_key_table(); }
};

}  // namespace kilnmoth
