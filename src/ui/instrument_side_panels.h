// The panels beside the instrument list: the sample view (sampler, or any instrument while the
// microphone records), the MIDI monitor (MIDI OUT) and the sixteen-pad drum matrix (drum kit).
#pragma once

#include <optional>
#include <string_view>

#include "state/tracker_model.h"
#include "ui/painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

enum class InstrumentSidePanel { SampleView, MidiMonitor, DrumMatrix };

// The panel the active instrument shows, if any: a running recording always shows the sample view.
std::optional<InstrumentSidePanel> instrument_side_panel(const TrackerModel& model);

// Where the panel goes: from 0.575 of the body width to 12 pt before its right edge (never
// narrower than the panel's minimum), `top` being 8 pt below the list's title bar; as high as
// its share of the body, never past 12 pt above the body's bottom (nor below its minimum).
Rect side_panel_rect(InstrumentSidePanel panel, const Rect& body, float top);

// How much larger than its own fixed sizes a panel is drawn beside a list of this text size:
// 1 up to the 14-pt text of a small window, growing with it to 1.6.
float side_panel_text_scale(float list_text_size);

void draw_sample_view(Painter& painter, const Rect& panel, const TrackerModel& model,
                      const ThemeColours& theme);
void draw_midi_monitor(Painter& painter, const Rect& panel, const TrackerModel& model,
                       const ThemeColours& theme);
void draw_drum_matrix(Painter& painter, const Rect& panel, const TrackerModel& model,
                      const ThemeColours& theme);

// The model's instrument message when it is about the instrument on screen, else empty: a preview
// of another instrument's pad (from the Phrase screen) does not belong beside this one.
std::string_view instrument_message_on_screen(const TrackerModel& model);

}  // namespace kilnmoth
