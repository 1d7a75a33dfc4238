// The application object: the window-independent AppCore plus, from the first resume, the window
// and GPU state, driven by SDL's event loop on the main thread.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/app_core.h"

union SDL_Event;

namespace kilnmoth {

struct GpuState;

// The loop wakes at least this often without input while anything moves. A connected
// gamepad does not shorten it: its events wait in the device's and SDL's queues until the next pass
// reads them, so nothing is lost, and an idle program with a pad wakes no more often than without.
inline constexpr std::chrono::milliseconds PASS_INTERVAL{16};
// Once nothing has moved for QUIET_AFTER (no input, no redraw, the core at rest), the loop wakes only
// this often: input, window events and MIDI input still wake it at once, and what is left to poll
// (port hot-plug, the engine's reports) can wait this long.
inline constexpr std::chrono::milliseconds QUIET_PASS_INTERVAL{100};
inline constexpr std::chrono::milliseconds QUIET_AFTER{500};
// Frames are paced to at most one per this interval; vsync is off on software renderers.
inline constexpr std::chrono::milliseconds FRAME_INTERVAL{16};

class KilnmothApp {
  public:
    explicit KilnmothApp(AppCore core);
    ~KilnmothApp();
    KilnmothApp(const KilnmothApp&) = delete;
    KilnmothApp& operator=(const KilnmothApp&) = delete;

    // Runs the event loop until the window closes (or SIGTERM / SIGINT arrive): 0 after the save,
    // 1 when the closing save failed (the song is then in "rescue/") or the window or GPU could not
    // be created (the message is already printed).
    int run();

    AppCore& core() { return core_; }
    // A start-up line (the MIDI system found) for the terminal, after the line naming the back end.
    void print_after_backend_line(std::string line) { startup_lines_.push_back(std::move(line)); }

  private:
    bool resumed();          // creates the window and GPU state if absent
    void new_events();       // the next wake-up: at the latest one pass interval (or quiet one) from now
    void wait_for_events();  // sleeps until an event or the wake-up, never spins
    void window_event(const SDL_Event& event);
    void about_to_wait(bool had_events);
    void render_frame();
    void request_redraw();
    void close_requested();

    AppCore core_;
    std::unique_ptr<GpuState> gpu_;
    std::vector<std::string> startup_lines_;
    bool redraw_requested_ = false;
    bool exit_requested_ = false;
    bool song_kept_ = true;  // the closing save worked
    std::chrono::steady_clock::time_point wake_at_{};
    // Since when passes have found nothing to do: none while anything moves.
    std::optional<std::chrono::steady_clock::time_point> quiet_since_;
    std::chrono::steady_clock::time_point last_frame_at_{};
    // When the last frame asked to be drawn again (a scrolling text, playback): none for a still screen.
    std::optional<std::chrono::steady_clock::time_point> repaint_at_;
};

// The whole windowed start-up and run: event loop, model, input, engine, window. Returns the
// process exit code. Without a display it says so (pointing to --export) and returns non-zero.
int run_tracker_window();

}  // namespace kilnmoth
