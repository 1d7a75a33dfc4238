// Play and stop, and the two small animations the frame loop ticks: drum-pad flashes and the splash.
#include <algorithm>

#include "state/clock_follow_notes.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

constexpr float PAD_FLASH_DECAY = 0.88f;  // per frame-loop pass, not per unit of time
constexpr std::chrono::milliseconds SPLASH_DURATION{5100};

}  // namespace

void TrackerModel::toggle_transport() {
    // Following the MIDI input's clock, the sender starts the song; a local Play joins a running clock
    // and Stop always stops.
    if (!playing && project.clock_source == ClockSource::MidiIn && !telemetry.clock_running) {
        activity_line = CLOCK_WAITING_FOR_START;
        return;
    }
    playing = !playing;
    const auto row = static_cast<uint8_t>(std::min(cursors[ScreenId::Song].row, SONG_ROW_MAX));
    pending_commands.emplace_back(cmd::Transport{row, playing});
}

void TrackerModel::tick_ui_visuals(std::chrono::steady_clock::time_point now) {
    for (float& flash : pad_flash) flash = std::max(flash * PAD_FLASH_DECAY, 0.0f);
    if (splash_visible && splash_started && now - *splash_started >= SPLASH_DURATION) {
        splash_visible = false;
        splash_started.reset();
    }
}

}  // namespace kilnmoth
