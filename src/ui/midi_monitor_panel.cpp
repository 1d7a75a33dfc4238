// The MIDI monitor: port states, the clock ticks sent, and the newest outgoing and incoming
// messages of the router's logs.
#include <cstdio>
#include <deque>
#include <string>

#include "midi/midi_io_router.h"
#include "ui/instrument_side_panels.h"

namespace kilnmoth {

namespace {

constexpr float HEADING_SIZE = 11.0f;
constexpr float LOG_SIZE = 10.5f;
constexpr float LOG_PITCH = 14.0f;

// The newest `count` lines of a log kept oldest first, newest first; or the placeholder.
void draw_log(Painter& p, const Rect& panel, float top, const std::deque<std::string>* log, std::size_t count,
              std::string_view empty_text, const ThemeColours& th) {
    if (log == nullptr || log->empty()) {
        p.text({panel.x + 14, top}, TextAlign::LeftCentre, empty_text, LOG_SIZE, th[TEXT_MUTED], &panel);
        return;
    }
    float y = top;
    for (auto it = log->rbegin(); it != log->rend() && count > 0; ++it, --count, y += LOG_PITCH)
        p.text({panel.x + 14, y}, TextAlign::LeftCentre, *it, LOG_SIZE, th[TEXT_PRIMARY], &panel);
}

}  // namespace

void draw_midi_monitor(Painter& p, const Rect& panel, const TrackerModel& model, const ThemeColours& th) {
    const MidiIoRouter* router = model.services.midi_router.get();
    p.rect(panel, 3, th[BACKGROUND], 1.5f, th[CURSOR]);
    const float x = panel.x + 10;
    const float top = panel.y;
    p.text({x, top + 13}, TextAlign::LeftCentre, "USB MIDI I/O MONITOR | HOT-PLUG | 24-PPQN CLOCK",
           HEADING_SIZE, th[CURSOR], &panel);
    const std::string in_status = router ? router->in_status() : MIDI_IN_STATUS_STANDBY;
    const std::string out_status = router ? router->out_status() : MIDI_OUT_STATUS_NO_PORT;
    const unsigned long long ticks = router ? router->clock_ticks_out() : 0;
    char out_line[160];
    std::snprintf(out_line, sizeof out_line, "OUT PORT: %s | 24-PPQN TICKS: %llu", out_status.c_str(), ticks);
    p.text({x, top + 30}, TextAlign::LeftCentre, "IN  PORT: " + in_status, HEADING_SIZE, th[SCOPE], &panel);
    p.text({x, top + 45}, TextAlign::LeftCentre, out_line, HEADING_SIZE, th[ACCENT], &panel);
    p.line({panel.x + 8, top + 58}, {panel.right() - 8, top + 58}, 1, th.grid_line);

    p.text({x, top + 70}, TextAlign::LeftCentre, "OUTBOUND MIDI STREAM (NOTES / PROG / 4x CC):", LOG_SIZE,
           th[CURSOR], &panel);
    draw_log(p, panel, top + 86, router ? &router->out_log() : nullptr, 5, "-- MIDI OUT TRANSMIT READY --",
             th);
    p.text({x, top + 162}, TextAlign::LeftCentre, "INBOUND USB MIDI CONTROLLER:", LOG_SIZE, th[SCOPE],
           &panel);
    draw_log(p, panel, top + 178, router ? &router->in_log() : nullptr, 4, "-- USB MIDI INPUT READY --", th);
}

}  // namespace kilnmoth
