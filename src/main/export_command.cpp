// The headless export: the same start-up as the window (minus window, audio output, microphone, MIDI
// ports and Steam, none of which an export needs), then the Project screen's export, on this thread.
#include "main/export_command.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>

#include "main/export_progress_bar.h"
#include "state/model_services.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

// The window's start-up with an empty platform: the built-in bank, the demo, then the last project
// from "state.toml" or a first save. No audio host, MIDI port library or environment is given, so no
// microphone, MIDI port or Steam connection is opened.
TrackerModel start_up_model() {
    return TrackerModel::load_or_default(ModelPlatform{});
}

// Redraws at most ten times a second; a redirected stderr gets nothing.
void draw_progress_on_terminal(ExportControl& control) {
    if (isatty(fileno(stderr)) == 0) return;
    control.on_progress = [last = std::chrono::steady_clock::time_point{}](uint64_t done,
                                                                           uint64_t expected) mutable {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < std::chrono::milliseconds(100)) return;
        last = now;
        std::fputs(export_progress_bar_line(done, expected).c_str(), stderr);
        std::fflush(stderr);
    };
}

}  // namespace

int run_export_command(const ExportRequest& request) {
    TrackerModel model = start_up_model();
    ExportControl control;
    draw_progress_on_terminal(control);
    model.export_in_foreground(request, control);       // the Project screen's action: save, then export
    if (control.on_progress) std::fputs("\n", stderr);  // the bar keeps its last state on its own line
    const bool failed = model.status_line.starts_with(EXPORT_ERROR_PREFIX);
    std::fprintf(failed ? stderr : stdout, "%s\n", model.status_line.c_str());
    return failed ? 1 : 0;
}

}  // namespace kilnmoth
