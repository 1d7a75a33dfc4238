/*
 * Builds the two effect lists by turning parameter bytes into finished value texts, pairing them
 * with fixed labels and handing the rows to the shared list painter. Parameters come from the
 * project and peaks from the telemetry, so a metered row joins a stored byte with a live level.
 * Rows are matched by position alone: the order of the values must follow that of the label
 * tables.
 */
#include "ui/effect_screens.h"

#include <string>
#include <vector>

#include "ui/decoded_readings.h"
#include "ui/param_list.h"
#include "ui/printf_text.h"

namespace kilnmoth {

namespace {

// Bus peaks of the telemetry, in send order.
enum BusPeak { CHORUS_BUS = 0, DELAY_BUS = 1, REVERB_BUS = 2, MASTER_OUT = 3 };

// Byte 80 with a peak of 0.5 reads "80 (BUS PEAK 50%)". The %2d pads a one-digit percentage with a
// space, so the text keeps its length up to 99%.
std::string with_bus_peak(uint8_t b, std::string_view what, float peak) {
    return byte_with_reading(b, printf_text("%s %2d%%", std::string(what).c_str(), peak_percent(peak)));
}

// Makes one row per value, so `labels` must have at least as many entries as `values`; a shorter
// table would be read past its end.
std::vector<ParamListRow> labelled(const auto& labels, const std::vector<std::string>& values) {
    std::vector<ParamListRow> rows;
    for (std::size_t i = 0; i < values.size(); ++i) rows.push_back({std::string(labels[i]), values[i]});
    return rows;
}

}  // namespace

void draw_track_fx_screen(Painter& p, const Rect& body, const TrackerModel& model) {
    // The same wrapped index selects both the parameters and the peak, so the title's meter
    // belongs to the track whose rows are shown.
    const std::size_t track = model.active_track % NUM_TRACKS;
    const TrackFxParams& fx = model.project.track_fx[track].params;
    const std::vector<std::string> values = {
        format_eq_db(fx[0]),
        format_eq_db(fx[1]),
        format_eq_db(fx[2]),
        format_eq_mid_frequency(fx[3]),
        format_percent(fx[4]),
        format_bit_depth(fx[5]),
        format_decimation(fx[6]),
        format_percent(fx[7]),
        hex_byte(fx[8]),
        format_compressor_ratio(fx[9]),
        format_compressor_release(fx[10]),
        fx[11] != 0 ? byte_with_reading(fx[11], "ACTIVE") : byte_with_reading(0, "GATE OFF"),
    };
    // Tracks are counted from 0 but shown from 1: index 0 reads "T01".
    const std::string title = printf_text("TRACK FX RACK [TRACK T%02zu | PEAK %3d%%]", track + 1,
                                          peak_percent(model.telemetry.track_peaks[track]));
    draw_param_list_screen_with_ratio(p, body, title, labelled(TRACK_FX_LABELS, values),
                                      model.cursors[ScreenId::TrackFx].row, model, 1.0f);
}

void draw_global_fx_screen(Painter& p, const Rect& body, const TrackerModel& model) {
    const GlobalFxParams& g = model.project.global_fx;
    const auto& peaks = model.telemetry.bus_peaks;
    const std::vector<std::string> values = {
        format_chorus_rate(g[0]),
        format_percent(g[1]),
        with_bus_peak(g[2], "BUS PEAK", peaks[CHORUS_BUS]),
        format_delay_time(g[3]),
        format_delay_feedback(g[4]),
        with_bus_peak(g[5], "BUS PEAK", peaks[DELAY_BUS]),
        format_percent(g[6]),
        format_percent(g[7]),
        with_bus_peak(g[8], "BUS PEAK", peaks[REVERB_BUS]),
        hex_byte(g[9]),
        hex_byte(g[10]),
        with_bus_peak(g[11], "OUT PEAK", peaks[MASTER_OUT]),
    };
    draw_param_list_screen_with_ratio(p, body, "GLOBAL SEND BUSES (CHORUS / DELAY / REVERB) & MASTER LIMITER",
                                      labelled(GLOBAL_FX_LABELS, values),
                                      model.cursors[ScreenId::GlobalFx].row, model, 1.0f);
}

}  // namespace kilnmoth
