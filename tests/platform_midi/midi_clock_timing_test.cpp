// MIDI clock on time: the engine plays at 128 BPM for ten seconds, its clock bytes travel through the
// MIDI output thread and RtMidi to a JACK client that notes the JACK frame of each one. The frames are
// compared with a steady clock fitted to them, so a constant latency or a slightly fast device does not
// count, only the wobble does. JACK delivers MIDI at period starts: 64 frames (1.3 ms) of the wobble
// are the server's. A run during which the machine held real-time threads back (the server's own
// periods, or probe threads beside the MIDI output thread's) is not judged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

#include "audio/audio_bridge.h"
#include "clock_recorder.h"
#include "jack_audio_host.h"
#include "jack_server.h"
#include "midi/midi_io_router.h"
#include "midi/rtmidi_port_library.h"
#include "realtime_stall_probe.h"
#include "run_on_time.h"
#include "support/fake_audio_host.h"

namespace kilnmoth::testing {
namespace {

using namespace std::chrono_literals;

constexpr int JACK_PERIOD_FRAMES = 64;
// A real-time thread held back longer than this by the machine (a kernel that cannot preempt, a host
// that takes the processors) could put a clock byte 5 ms off with the server's period on top.
constexpr double STALL_LIMIT_MS = 3.0;

// No sound card: the bridge runs the fallback clock.
std::unique_ptr<AudioHost> no_sound_card() {
    auto device = std::make_shared<testing::FakeDevice>();
    device->has_output = false;
    return std::make_unique<testing::FakeAudioHost>(device);
}

struct Deviation {
    double p95_ms = 0.0;
    double max_ms = 0.0;
};

// Distance of each clock byte from the least-squares line through (index, arrival).
Deviation deviation_from_steady_clock(const std::vector<double>& arrivals) {
    const auto n = static_cast<double>(arrivals.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const auto x = static_cast<double>(i);
        const double y = arrivals[i] - arrivals[0];
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double offset = (sy - slope * sx) / n;
    std::vector<double> ms;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const double fitted = offset + slope * static_cast<double>(i);
        ms.push_back(std::fabs(arrivals[i] - arrivals[0] - fitted) * 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[static_cast<std::size_t>(0.95 * static_cast<double>(ms.size() - 1))], ms.back()};
}

// The UI thread's side while the engine runs: telemetry and the router's monitor, every 10 ms.
void run_ui_for(std::chrono::milliseconds duration, AudioBridge& bridge, MidiIoRouter& router) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        bridge.poll_telemetry();
        router.flush_outbound(bridge.midi_out());
        std::this_thread::sleep_for(10ms);
    }
}

bool alsa_sequencer_present() {
    struct stat st {};
    return ::stat("/dev/snd/seq", &st) == 0;
}

struct TimingCase {
    const char* name;
    std::function<std::unique_ptr<AudioHost>()> host;
    bool engine_on_jack_periods;  // judged by JACK frame time, else by the monotonic clock
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class MidiClockTiming : public ::testing::TestWithParam<TimingCase> {};

// One ten-second run on a fresh server.
struct TimingRun {
    std::optional<std::string> failure;  // the set-up failed
    std::size_t clocks = 0;
    uint64_t clocks_monitored = 0;
    Deviation deviation;
    int server_delays = 0;  // periods the server itself missed ("delay of ... usecs")
    double stall_ms = 0.0;  // the latest a probe thread woke after its deadline during play
    bool machine_stalled() const { return server_delays > 0 || stall_ms > STALL_LIMIT_MS; }
};

TimingRun play_ten_seconds(const TimingCase& c, JackServer& server) {
    TimingRun run;
    ClockRecorder recorder;
    if (!recorder.ok()) {
        run.failure = "the clock recorder did not start: " + server.log_tail();
        return run;
    }
    const MidiSystemChoice choice =
        alsa_sequencer_present() ? MidiSystemChoice::JackOnly : MidiSystemChoice::DefaultThenJack;
    MidiIoRouter router(make_rtmidi_port_library(choice));
    if (router.out_status() != "OUT #0: clock recorder:in") {
        run.failure = "MIDI out is " + router.out_status();
        return run;
    }

    AudioBridge bridge(c.host(), router.output_port());
    run_ui_for(1000ms, bridge, router);  // the program has been up for a while before play is pressed
    const int delays_before = server.count_in_log("delay of");
    {
        // One step below the MIDI output thread, so as not to delay it.
        const RealtimeStallProbe probe(MIDI_OUTPUT_PRIORITY_RANK - 1);
        bridge.send(cmd::SetTempo{6, 6, 128.0f});
        bridge.send(cmd::Transport{0, true});
        run_ui_for(10000ms, bridge, router);
        bridge.send(cmd::Transport{0, false});
        run_ui_for(200ms, bridge, router);
        run.stall_ms = probe.worst_ms();
    }
    run.server_delays = server.count_in_log("delay of") - delays_before;

    const std::vector<double> arrivals = recorder.arrivals(c.engine_on_jack_periods);
    run.clocks = arrivals.size();
    run.clocks_monitored = router.clock_ticks_out();
    if (arrivals.size() >= 2) run.deviation = deviation_from_steady_clock(arrivals);
    std::printf(
        "[ timing   ] %s (%s): %zu clock bytes, deviation from a steady clock p95 %.2f ms, max %.2f ms; "
        "server missed %d periods, real-time threads held back up to %.2f ms\n",
        c.name, bridge.status_text().c_str(), run.clocks, run.deviation.p95_ms, run.deviation.max_ms,
        run.server_delays, run.stall_ms);
    return run;
}

TEST_P(MidiClockTiming, ClockBytesKeepASteadyClock) {
    const auto chosen =
        first_run_on_time<TimingRun>("kilnmoth-timing", JACK_PERIOD_FRAMES,
                                     [](JackServer& server) { return play_ten_seconds(GetParam(), server); });
    if (const auto* skip = std::get_if<std::string>(&chosen)) GTEST_SKIP() << *skip;
    const TimingRun& run = std::get<TimingRun>(chosen);
    ASSERT_FALSE(run.failure) << *run.failure;

    ASSERT_GE(run.clocks, 500u) << "24 clocks per beat at 128 BPM for 10 s are 512";
    EXPECT_EQ(run.clocks_monitored, run.clocks) << "the monitor counts what was sent";
    RecordProperty("p95_ms", std::to_string(run.deviation.p95_ms));
    RecordProperty("max_ms", std::to_string(run.deviation.max_ms));
    EXPECT_LE(run.deviation.p95_ms, 2.5);
    EXPECT_LE(run.deviation.max_ms, 5.0);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, MidiClockTiming,
    ::testing::Values(TimingCase{"JackDevice", [] { return std::unique_ptr<AudioHost>(new JackAudioHost()); },
                                 true},
                      TimingCase{"FallbackClock", no_sound_card, false}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kilnmoth::testing
