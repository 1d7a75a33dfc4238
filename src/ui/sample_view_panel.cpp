// The sample view: the sampler's slot as a 128-column waveform with its slice boundaries, or the
// microphone take growing while it records.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "ui/fitted_text.h"
#include "ui/instrument_rows.h"
#include "ui/instrument_side_panels.h"

namespace kilnmoth {

namespace {

// Turns sample counts into seconds in the headings: 72000 samples are 1.50 s.
constexpr double SAMPLE_RATE = 48000.0;
constexpr float HEADING_SIZE = 11.0f;
constexpr float MESSAGE_SIZE = 10.0f;
constexpr int SLICE_MODE_FIRST = 4;  // param_a mod 8 from here on plays slices
// Indexed by mode minus SLICE_MODE_FIRST, so modes 4 to 7 give 4, 8, 16 and 16 slices. The
// remainder by 8 cannot go beyond these four entries.
constexpr int SLICE_COUNTS[] = {4, 8, 16, 16};

std::string recording_heading(const TrackerModel& model, const MicReading& mic) {
    // The fraction is dropped, so a level of 0.5 gives 127 and shows as 7F. Levels above 1 stay at
    // FF, which keeps the figure two digits wide.
    const int peak = std::clamp(static_cast<int>(mic.level * 255.0f), 0, 255);
    char buf[96];
    std::snprintf(buf, sizeof buf, "LIVE MIC CAPTURE [SLOT %02X] (%.2fs) | PEAK %02X",
                  model.mic_take_target_slot(), static_cast<double>(mic.take_samples) / SAMPLE_RATE, peak);
    return buf;
}

// "WAV 03: NAME (1.50s @ 48kHz)"; on a narrow panel without the rate, then with the name cut.
std::string slot_heading(Painter& p, uint8_t slot, const SampleSlotData& data, float width) {
    char head[32];
    std::snprintf(head, sizeof head, "WAV %02X: ", slot);
    const double seconds = static_cast<double>(data.samples.size()) / SAMPLE_RATE;
    char tail[48];
    std::snprintf(tail, sizeof tail, " (%.2fs @ 48kHz)", seconds);
    const std::string name = data.display_name();
    const std::string full = head + name + tail;
    // Three attempts in order: everything, then without the rate, then with the name fitted to
    // what the slot number and duration leave. The last two share one return, since a name that
    // fits its room needs no cutting.
    if (p.measure_text(full, HEADING_SIZE).x <= width) return full;
    // Reusing the buffer is fine at this point because `full` already holds its own copy of the
    // longer tail.
    std::snprintf(tail, sizeof tail, " (%.2fs)", seconds);
    const float room = width - p.measure_text(std::string(head) + tail, HEADING_SIZE).x;
    return head + fitted_text(p, name, HEADING_SIZE, room) + tail;
}

}  // namespace

void draw_sample_view(Painter& p, const Rect& panel, const TrackerModel& model, const ThemeColours& th) {
    const std::optional<MicReading>& mic = model.devices.mic;
    // This flag also guards every later use of `mic`: the reading is dereferenced only where it is
    // true, so an absent microphone falls through to the stored slot.
    const bool recording = mic && mic->recording;
    const InstrumentSlot& ins = model.current_instrument();
    // The upper four bits choose the slot: a param_b of 53 gives 3.
    const uint8_t slot = ins.param_b / 16;
    const SampleSlotData& data = model.sample_bank[slot];
    p.rect(panel, 3, th[BACKGROUND], 1.5f, recording ? th[ACCENT] : th[CURSOR]);
    const float text_width = panel.w - 16;
    const std::string heading = recording
                                    ? fitted_text(p, recording_heading(model, *mic), HEADING_SIZE, text_width)
                                    : slot_heading(p, slot, data, text_width);
    p.text({panel.x + 8, panel.y + 11}, TextAlign::LeftCentre, heading, HEADING_SIZE,
           recording ? th[ACCENT] : th[CURSOR], &panel);

    const float left = panel.x + 8, right = panel.right() - 8;
    // Leaves 22 at the top for the heading and 20 at the bottom for the message, so the waveform
    // touches neither.
    const float band_top = panel.y + 22, band_bottom = panel.bottom() - 20;
    const float band_h = band_bottom - band_top;
    const float mid = (band_top + band_bottom) / 2;
    p.line({left, mid}, {right, mid}, 1, th.grid_line);

    // While recording, the take's overview as the shell read it, the same blocks a finished slot
    // stores.
    const WaveformPeaks& peaks = recording ? mic->take_peaks : data.peaks;
    const float u = (right - left) / NUM_WAVEFORM_PEAKS;
    // Three quarters of a column leaves a gap between strokes. A panel 400 wide has columns of 3
    // and strokes of 2.25; on narrow panels the minimum of 1.2 keeps the strokes visible.
    const float stroke = std::max(0.75f * u, 1.2f);
    const Colour colour = recording ? th[ACCENT] : th[SCOPE];
    for (int j = 0; j < NUM_WAVEFORM_PEAKS; ++j) {
        const float v = std::clamp(peaks[static_cast<std::size_t>(j)], 0.0f, 1.0f);
        // The half step puts each stroke in the middle of its column, so the first and last stay
        // inside the band.
        const float x = left + (static_cast<float>(j) + 0.5f) * u;
        // A full peak reaches 0.46 of the band each way, 92 percent in total. The minimum of 1
        // keeps silence visible as a short tick.
        const float half = std::max(v * 0.46f * band_h, 1.0f);
        p.line({x, mid - half}, {x, mid + half}, stroke, colour);
    }

    const int mode = ins.param_a % 8;
    // Slice lines belong to the stored slot, so they are left out while the growing take is shown.
    if (!recording && mode >= SLICE_MODE_FIRST) {
        const int n = SLICE_COUNTS[mode - SLICE_MODE_FIRST];
        // Only inner boundaries are drawn, since the band's edges already end the outer slices: n
        // = 4 gives three lines, at the quarter points.
        for (int k = 1; k < n; ++k) {
            const float x = left + (right - left) * static_cast<float>(k) / static_cast<float>(n);
            p.line({x, band_top}, {x, band_bottom}, 1, at_opacity(th[ACCENT], 0.45f));
        }
    }
    p.text({panel.x + 8, panel.bottom() - 9}, TextAlign::LeftCentre,
           fitted_text(p, instrument_message_on_screen(model), MESSAGE_SIZE, text_width), MESSAGE_SIZE,
           th[TEXT_PRIMARY], &panel);
}

}  // namespace kilnmoth
