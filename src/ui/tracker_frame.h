// The tracker frame: header bar with screen chip, transport, tempo, context, modifier indicators and
// oscilloscope, the body where the active screen is drawn, and the screen map while SHIFT is held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "audio/audio_telemetry.h"
#include "input/held_modifiers.h"
#include "project/project_records.h"
#include "project/screen_id.h"
#include "ui/frame_layout.h"
#include "ui/painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

// Everything the header reads from the model.
struct HeaderView {
    ScreenId screen = ScreenId::Song;
    std::string_view project_name;
    float bpm = 128.0f;
    int active_track = 0;
    uint8_t active_chain = 0;
    uint8_t active_phrase = 0;
    uint8_t active_instrument = 0;
    bool playing = false;  // the model's transport flag
    const AudioTelemetry* telemetry = nullptr;
    std::optional<int> export_percent;     // while an export runs in the background
    std::optional<std::string> recording;  // "REC 00:03" while the microphone records
};

std::string transport_line(uint64_t step_count, uint64_t tick_count);                    // "PLAY 13:5.2"
std::string export_progress_line(int percent);                                           // "EXPORT 42%"
std::string context_line(int track, uint8_t chain, uint8_t phrase, uint8_t instrument);  // "T01 C0A P1F I03"
bool scope_is_live(bool transport_playing, const AudioTelemetry& telemetry);

void draw_header(Painter& p, const FrameLayout& layout, const ThemeColours& theme, const HeaderView& view,
                 const HeldModifiers& held);
void draw_oscilloscope(Painter& p, const Rect& box, float small_size, const ThemeColours& theme,
                       bool transport_playing, const AudioTelemetry& telemetry);
void draw_screen_map_overlay(Painter& p, const Rect& inner, const ThemeColours& theme, ScreenId active);

}  // namespace kilnmoth
