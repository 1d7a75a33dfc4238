// A shared machine can stall the JACK server or any real-time thread; such a run says nothing about
// this program. The timing tests make up to three runs, each on a server of its own (one still
// shutting down is never joined), and judge the first one the machine got through on time.
#pragma once

#include <unistd.h>
#include <memory>
#include <string>
#include <variant>

#include "jack_server.h"

namespace kilnmoth::testing {

// The run to judge (one the machine kept on time, or the first run's failure), or why none can be.
// `Run` has `std::optional<std::string> failure` and `bool machine_stalled() const`;
// `play(JackServer&)` makes one run.
template <typename Run, typename Play>
std::variant<Run, std::string> first_run_on_time(const std::string& name, int period_frames, Play play) {
    std::string late_failure;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const std::string server_name =
            name + "-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        auto started = JackServer::start(period_frames, true, server_name);
        if (std::holds_alternative<std::string>(started))
            started = JackServer::start(period_frames, false, server_name);
        if (auto* reason = std::get_if<std::string>(&started)) return "no JACK server: " + *reason;
        Run run = play(*std::get<std::unique_ptr<JackServer>>(started));
        // A run after a stalled one can find the machine still too busy to bring its clients up.
        if (run.failure && attempt > 1) {
            late_failure = *run.failure;
            continue;
        }
        if (run.failure || !run.machine_stalled()) return run;
    }
    if (!late_failure.empty()) return "after a stalled run: " + late_failure;
    return std::string(
        "the machine held real-time threads back (the JACK server's or the probes') in three runs: too busy "
        "to "
        "judge");
}

}  // namespace kilnmoth::testing
