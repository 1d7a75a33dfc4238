// The Mixer: sixteen channel strips with a fader and a level meter each, and their six values.
#pragma once

#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

inline constexpr int MIXER_ROWS = 6;  // VOL, PAN, M/S, CHO, DLY, REV

struct MixerLayout {
    Rect body;
    float label_width = 0;   // clamp(0.065 w, 52, 96)
    float column_width = 0;  // (w - label width) / 16
    float header_bottom = 0;
    float fader_bottom = 0;
    float row_height = 0;
    float text_size = 0;

    float column_left(int track) const {
        return body.x + label_width + static_cast<float>(track) * column_width;
    }
    Rect fader_slot(int track) const;
    Rect cell(int track, int row) const;
};

MixerLayout compute_mixer_layout(const Rect& body);

void draw_mixer_screen(Painter& painter, const Rect& body, const TrackerModel& model);

}  // namespace kilnmoth
