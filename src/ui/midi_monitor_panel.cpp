// The MIDI monitor: port states, the clock ticks sent, and the newest outgoing and incoming
// messages of the router's logs, as the model's readings have them. On a narrow panel the texts take shorter
// wordings and long port names and messages are cut with "...", so no line runs past the panel's edge.
#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "midi/midi_io_router.h"
#include "ui/fitted_text.h"
#include "ui/instrument_side_panels.h"

namespace kilnmoth {

namespace {

constexpr float HEADING_SIZE = 11.0f;
constexpr float LOG_SIZE = 10.5f;
constexpr float LOG_PITCH = 14.0f;
constexpr float TEXT_LEFT = 10.0f;  // from the panel's left edge
constexpr float LOG_LEFT = 14.0f;

// The newest `count` lines of a log kept oldest first, newest first, as many as fit above the
// panel's bottom; or the placeholder.
void draw_log(Painter& p, const Rect& panel, float top, const std::deque<std::string>* log, std::size_t count,
              std::string_view empty_text, const ThemeColours& th) {
    const float width = panel.w - LOG_LEFT - 8;
    if (log == nullptr || log->empty()) {
        p.text({panel.x + LOG_LEFT, top}, TextAlign::LeftCentre, fitted_text(p, empty_text, LOG_SIZE, width),
               LOG_SIZE, th[TEXT_MUTED], &panel);
        return;
    }
    float y = top;
    for (auto it = log->rbegin(); it != log->rend() && count > 0 && y + LOG_SIZE / 2 <= panel.bottom() - 3;
         ++it, --count, y += LOG_PITCH)
        p.text({panel.x + LOG_LEFT, y}, TextAlign::LeftCentre, fitted_text(p, *it, LOG_SIZE, width), LOG_SIZE,
               th[TEXT_PRIMARY], &panel);
}

// "OUT PORT: {port} | 24-PPQN TICKS: {n}", shortened until it fits: the tick count always shows,
// the port name gives way first.
std::string out_port_line(Painter& p, const std::string& port, unsigned long long ticks, float width) {
    char full[200];
    std::snprintf(full, sizeof full, "OUT PORT: %s | 24-PPQN TICKS: %llu", port.c_str(), ticks);
    char shorter[200];
    std::snprintf(shorter, sizeof shorter, "OUT PORT: %s | TICKS: %llu", port.c_str(), ticks);
    if (p.measure_text(full, HEADING_SIZE).x <= width) return full;
    if (p.measure_text(shorter, HEADING_SIZE).x <= width) return shorter;
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, " | TICKS: %llu", ticks);
    const float room = width - p.measure_text(std::string("OUT: ") + suffix, HEADING_SIZE).x;
    return "OUT: " + fitted_text(p, port, HEADING_SIZE, room) + suffix;
}

}  // namespace

void draw_midi_monitor(Painter& p, const Rect& panel, const TrackerModel& model, const ThemeColours& th) {
    const std::optional<MidiReading>& midi = model.devices.midi;
    p.rect(panel, 3, th[BACKGROUND], 1.5f, th[CURSOR]);
    const float x = panel.x + TEXT_LEFT;
    const float width = panel.w - TEXT_LEFT - 8;
    const float top = panel.y;
    p.text({x, top + 13}, TextAlign::LeftCentre,
           first_fitting(p,
                         {"USB MIDI I/O MONITOR | HOT-PLUG | 24-PPQN CLOCK",
                          "MIDI I/O MONITOR | HOT-PLUG | 24 PPQN", "MIDI I/O MONITOR"},
                         HEADING_SIZE, width),
           HEADING_SIZE, th[CURSOR], &panel);
    const std::string in_status = midi ? midi->in_status : MIDI_IN_STATUS_STANDBY;
    const std::string out_status = midi ? midi->out_status : MIDI_OUT_STATUS_NO_PORT;
    const unsigned long long ticks = midi ? midi->clock_ticks_out : 0;
    std::string in_line = "IN  PORT: " + in_status;
    if (const std::optional<double> delay = midi ? midi->in_out_delay_ms : std::nullopt) {
        char figure[32];
        std::snprintf(figure, sizeof figure, " | IN->OUT %.1f MS", *delay);
        in_line += figure;
    }
    p.text({x, top + 30}, TextAlign::LeftCentre, fitted_text(p, in_line, HEADING_SIZE, width), HEADING_SIZE,
           th[SCOPE], &panel);
    p.text({x, top + 45}, TextAlign::LeftCentre, out_port_line(p, out_status, ticks, width), HEADING_SIZE,
           th[ACCENT], &panel);
    p.line({panel.x + 8, top + 58}, {panel.right() - 8, top + 58}, 1, th.grid_line);

    p.text(
        {x, top + 70}, TextAlign::LeftCentre,
        first_fitting(
            p,
            {"OUTBOUND MIDI STREAM (NOTES / PROG / 4x CC):", "OUTBOUND MIDI (NOTES/PROG/CC):", "MIDI OUT:"},
            LOG_SIZE, width),
        LOG_SIZE, th[CURSOR], &panel);
    draw_log(p, panel, top + 86, midi ? &midi->out_log : nullptr, 5, "-- MIDI OUT TRANSMIT READY --", th);
    if (top + 162 + LOG_SIZE / 2 > panel.bottom() - 3) return;  // a low panel keeps the outbound half
    p.text({x, top + 162}, TextAlign::LeftCentre,
           first_fitting(p, {"INBOUND USB MIDI CONTROLLER:", "MIDI IN:"}, LOG_SIZE, width), LOG_SIZE,
           th[SCOPE], &panel);
    draw_log(p, panel, top + 178, midi ? &midi->in_log : nullptr, 4, "-- USB MIDI INPUT READY --", th);
}

}  // namespace kilnmoth
