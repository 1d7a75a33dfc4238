#include "ui/instrument_side_panels.h"

#include <algorithm>

#include "ui/instrument_readings.h"
#include "ui/instrument_rows.h"
#include "ui/param_list.h"

namespace kilnmoth {

namespace {

struct SidePanelSize {
    float min_width;
    float height_share, min_height, max_height;  // of the body height
};

// The sample view's waveform and the drum pads grow with the body down to its bottom; the MIDI
// monitor's lines have a fixed pitch, so it stops growing once all of them show.
constexpr float UNBOUNDED = 1e9f;
constexpr SidePanelSize SIDE_PANEL_SIZES[] = {
    {180, 0.45f, 110, UNBOUNDED},  // sample view
    {180, 0.62f, 232, 320},        // MIDI monitor
    {200, 1.00f, 240, UNBOUNDED},  // drum matrix
};
// The list's footer line runs the body's whole width, so a panel ends above it.
constexpr float BOTTOM_MARGIN = PARAM_LIST_FOOTER_HEIGHT + 12.0f;

}  // namespace

std::optional<InstrumentSidePanel> instrument_side_panel(const TrackerModel& model) {
    if (mic_recording(model)) return InstrumentSidePanel::SampleView;
    switch (engine_kind(model.current_instrument().engine)) {
        case EngineKind::Sampler:
            return InstrumentSidePanel::SampleView;
        case EngineKind::MidiOut:
            return InstrumentSidePanel::MidiMonitor;
        case EngineKind::Drum:
            return InstrumentSidePanel::DrumMatrix;
        default:
            return std::nullopt;
    }
}

float side_panel_text_scale(float list_text_size) {
    return std::clamp(list_text_size / 14.0f, 1.0f, 1.6f);
}

Rect side_panel_rect(InstrumentSidePanel panel, const Rect& body, float top) {
    const SidePanelSize& size = SIDE_PANEL_SIZES[static_cast<int>(panel)];
    const float left = body.x + 0.575f * body.w;
    const float right = std::max(body.right() - 12, left + size.min_width);
    const float height = std::min(std::clamp(size.height_share * body.h, size.min_height, size.max_height),
                                  std::max(body.bottom() - BOTTOM_MARGIN - top, size.min_height));
    return {left, top, right - left, height};
}

std::string_view instrument_message_on_screen(const TrackerModel& model) {
    if (model.instrument_message_instrument % NUM_INSTRUMENTS != model.active_instrument % NUM_INSTRUMENTS)
        return "";
    return model.instrument_message;
}

}  // namespace kilnmoth
