// The Mapping screen: how the controls work with the active controller profile.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "input/input_view.h"
#include "state/tracker_model.h"
#include "steam/glyph_profile.h"
#include "ui/painter.h"

namespace kilnmoth {

// One controller profile: its name, platform label and the names of its controls.
struct ControllerProfile {
    std::string_view name;
    std::string_view platform;
    std::string_view navigate, edit, opt, screen_hop, play, audition, slice, clear, map;
};

// Indexed by glyph profile (GLYPH_PROFILE_STEAM_DECK ... GLYPH_PROFILE_DESKTOP).
extern const std::array<ControllerProfile, NUM_GLYPH_PROFILES> CONTROLLER_PROFILES;

// The profile the model's Steam Input manager holds; the desktop keyboard without one.
uint8_t active_glyph_profile(const TrackerModel& model);

// `input`: the user's keys and the action waiting for its new key.
void draw_mapping_screen(Painter& painter, const Rect& body, const TrackerModel& model,
                         const InputView& input);
// The same with the given profile (0..5) in place of the model's.
void draw_mapping_screen_for_profile(Painter& painter, const Rect& body, const TrackerModel& model,
                                     uint8_t profile, const InputView& input = {});

}  // namespace kilnmoth
