// MIDI input on the engine's clock, end to end: a JACK client plays notes into the program's MIDI
// input while an instrument of the MIDI OUT engine is the active one, and times each note's echo on
// the program's MIDI output. The UI side runs as a playing window on a software renderer would (a
// pass every 40 ms), so the notes must not wait for it. The delay must be steady: the spread between
// the 5th and 95th percentile within 6 ms, the 95th percentile within 12 ms. A run during which the
// machine held real-time threads back is not judged (as in the clock timing test).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

#include "audio/audio_bridge.h"
#include "jack_audio_host.h"
#include "jack_server.h"
#include "midi/midi_io_router.h"
#include "midi/rtmidi_port_library.h"
#include "note_player.h"
#include "realtime_stall_probe.h"
#include "run_on_time.h"
#include "support/fake_audio_host.h"
#include "synth/engine_tables.h"

namespace kilnmoth::testing {
namespace {

using namespace std::chrono_literals;

constexpr int JACK_PERIOD_FRAMES = 64;
constexpr double STALL_LIMIT_MS = 3.0;
constexpr std::size_t NOTES = 340;
constexpr uint32_t NOTE_INTERVAL_FRAMES = 1680;  // 35 ms: never on the same place of a buffer twice in a row

std::unique_ptr<AudioHost> no_sound_card() {
    auto device = std::make_shared<testing::FakeDevice>();
    device->has_output = false;
    return std::make_unique<testing::FakeAudioHost>(device);
}

bool alsa_sequencer_present() {
    struct stat st {};
    return ::stat("/dev/snd/seq", &st) == 0;
}

// A playing window's passes: read MIDI and telemetry, then a long frame.
void run_ui_for(std::chrono::milliseconds duration, AudioBridge& bridge, MidiIoRouter& router) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        router.poll_inbound();
        bridge.poll_telemetry();
        router.flush_outbound(bridge.midi_out());
        int64_t delay = 0;
        while (bridge.midi_in_out_delays().pop(delay))
            router.record_in_out_delay(std::chrono::nanoseconds(delay));
        std::this_thread::sleep_for(40ms);
    }
}

struct EchoCase {
    const char* name;
    std::function<std::unique_ptr<AudioHost>()> host;
    double p95_limit_ms;  // the case's constant delay plus room for the scheduler
};
void PrintTo(const EchoCase& c, std::ostream* os) {
    *os << c.name;
}

struct Percentiles {
    double p5_ms = 0.0, p50_ms = 0.0, p95_ms = 0.0;
    double spread_ms() const { return p95_ms - p5_ms; }
};
Percentiles percentiles(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    const auto at = [&](double q) {
        return seconds[static_cast<std::size_t>(q * static_cast<double>(seconds.size() - 1))] * 1000.0;
    };
    return {at(0.05), at(0.50), at(0.95)};
}

struct EchoRun {
    std::optional<std::string> failure;
    std::size_t sent = 0;
    Percentiles delay;
    std::size_t echoes = 0;
    std::optional<double> monitor_ms;
    int server_delays = 0;
    double stall_ms = 0.0;
    bool machine_stalled() const { return server_delays > 0 || stall_ms > STALL_LIMIT_MS; }
};

EchoRun play_notes(const EchoCase& c, JackServer& server) {
    EchoRun run;
    NotePlayer player;
    if (!player.ok()) {
        run.failure = "the note player did not start: " + server.log_tail();
        return run;
    }
    const MidiSystemChoice choice =
        alsa_sequencer_present() ? MidiSystemChoice::JackOnly : MidiSystemChoice::DefaultThenJack;
    MidiIoRouter router(make_rtmidi_port_library(choice));
    if (router.in_status() != "IN #0: note player:out" || router.out_status() != "OUT #0: note player:in") {
        run.failure = "MIDI ports: " + router.in_status() + " / " + router.out_status();
        return run;
    }
    AudioBridge bridge(c.host(), router.output_port(), router.engine_input());
    InstrumentSlot synth;
    synth.engine = static_cast<uint8_t>(ENGINE_MIDI_OUT);
    synth.param_b = 0xFF;
    bridge.send(cmd::SetInstrument{1, synth});
    bridge.send(cmd::SetLiveInput{0, 1, 0});
    bridge.send(cmd::SetTempo{6, 6, 128.0f});
    bridge.send(cmd::Transport{0, true});  // the window plays
    run_ui_for(1000ms, bridge, router);

    const int delays_before = server.count_in_log("delay of");
    {
        const RealtimeStallProbe probe(MIDI_OUTPUT_PRIORITY_RANK - 1);
        player.play(NOTE_INTERVAL_FRAMES, NOTES);
        const auto give_up = std::chrono::steady_clock::now() + 20s;
        while (player.sent() < NOTES && std::chrono::steady_clock::now() < give_up)
            run_ui_for(200ms, bridge, router);
        run_ui_for(300ms, bridge, router);
        run.stall_ms = probe.worst_ms();
    }
    run.server_delays = server.count_in_log("delay of") - delays_before;
    run.sent = player.sent();
    const std::vector<double> delays = player.echo_delays();
    run.echoes = delays.size();
    if (!delays.empty()) run.delay = percentiles(delays);
    run.monitor_ms = router.in_out_delay_ms();
    std::printf(
        "[ timing   ] %s (%s): %zu notes, %zu echoes, delay p5 %.2f ms, median %.2f ms, p95 %.2f ms, spread "
        "%.2f ms; monitor shows %.1f ms; server missed %d periods, real-time threads held back up to %.2f "
        "ms\n",
        c.name, bridge.status_text().c_str(), run.sent, run.echoes, run.delay.p5_ms, run.delay.p50_ms,
        run.delay.p95_ms, run.delay.spread_ms(), run.monitor_ms.value_or(-1.0), run.server_delays,
        run.stall_ms);
    return run;
}

class MidiInEchoTiming : public ::testing::TestWithParam<EchoCase> {};

TEST_P(MidiInEchoTiming, NotesComeBackWithASteadyDelayWhileTheWindowPlays) {
    const auto chosen =
        first_run_on_time<EchoRun>("kilnmoth-echo", JACK_PERIOD_FRAMES,
                                   [](JackServer& server) { return play_notes(GetParam(), server); });
    if (const auto* skip = std::get_if<std::string>(&chosen)) GTEST_SKIP() << *skip;
    const EchoRun& run = std::get<EchoRun>(chosen);
    ASSERT_FALSE(run.failure) << *run.failure;

    ASSERT_EQ(run.sent, NOTES);
    EXPECT_EQ(run.echoes, NOTES) << "every note comes back once";
    ASSERT_TRUE(run.monitor_ms.has_value()) << "the MIDI monitor shows the measured delay";
    RecordProperty("p5_ms", std::to_string(run.delay.p5_ms));
    RecordProperty("p95_ms", std::to_string(run.delay.p95_ms));
    RecordProperty("spread_ms", std::to_string(run.delay.spread_ms()));
    EXPECT_LE(run.delay.spread_ms(), 6.0);
    EXPECT_LE(run.delay.p95_ms, GetParam().p95_limit_ms);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, MidiInEchoTiming,
    // Without a sound card the clock ticks in 256-frame blocks and notes go out 256 frames later:
    // a floor of 10.7 ms, so its ceiling sits higher than a 64-frame JACK device's.
    ::testing::Values(EchoCase{"JackDevice", [] { return std::unique_ptr<AudioHost>(new JackAudioHost()); },
                               12.0},
                      EchoCase{"FallbackClock", no_sound_card, 14.0}),
    [](const ::testing::TestParamInfo<EchoCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kilnmoth::testing
