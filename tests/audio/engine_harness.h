// A private engine at a chosen rate with its rings and an EngineFeed, as the export builds one, and
// an inbound MIDI ring as the router gives the real one.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_engine_core.h"
#include "audio/engine_feed.h"
#include "support/signal_measure.h"

namespace kilnmoth::test {

struct EngineHarness {
    EngineQueues queues;
    std::shared_ptr<MidiEngineInput> midi_in;  // as the router's input callback fills it
    std::unique_ptr<AudioEngineCore> engine;
    EngineFeed feed;

    explicit EngineHarness(uint32_t rate = 48000, const QueueCapacities& capacities = {})
        : queues(make_engine_queues(capacities)),
          midi_in(std::make_shared<MidiEngineInput>()),
          engine(std::make_unique<AudioEngineCore>(rate, with_midi_in(queues.engine, midi_in))),
          feed(queues.ui.commands, queues.ui.uploads) {}

    static EngineQueueEnds with_midi_in(EngineQueueEnds ends, std::shared_ptr<MidiEngineInput> in) {
        ends.midi_in = std::move(in);
        return ends;
    }

    void send(const EngineCommand& c) { feed.send(c); }
    EngineFrame frame() {
        feed.flush();
        return engine->render_stereo_frame_with_stems();
    }
    std::vector<EngineFrame> frames(int n) {
        std::vector<EngineFrame> out;
        out.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) out.push_back(frame());
        return out;
    }
    // Renders until everything sent has been taken in by the engine.
    void settle() {
        do {
            frame();
        } while (!feed.idle() || queues.engine.commands.read_available() > 0 ||
                 queues.engine.uploads.read_available() > 0);
    }
    std::vector<AudioTelemetry> telemetry() {
        std::vector<AudioTelemetry> out;
        AudioTelemetry t;
        while (queues.ui.telemetry.pop(t)) out.push_back(t);
        return out;
    }
    // A strip at full volume, centred, no sends.
    void open_strip(int track, uint8_t volume = 0xFF, uint8_t pan = 0x80) {
        ChannelStrip strip{volume, pan, false, false, 0, 0, 0};
        send(cmd::SetMixerChannel{static_cast<uint8_t>(track), strip});
    }
};

// An instrument without sends, so the master carries only the dry mix: a triangle at full level.
inline InstrumentSlot dry_triangle() {
    InstrumentSlot s;
    s.engine = 0;
    s.param_a = 3;  // TRIANGLE
    s.cutoff = 0xFF;
    s.resonance = 0;
    s.send_chorus = s.send_delay = s.send_reverb = 0;
    s.modulators[0] = {0x01, 0xFF, 0x00, 0xFF, 0xFF};  // fast attack, long decay, sustain 0.9
    s.modulators[1] = {0, 0, 0, 0, 0};
    s.modulators[2] = {0, 0, 0, 0, 0};
    s.modulators[3] = {0, 0, 0, 0, 0};
    return s;
}

using testing::zero_crossing_hz;

// Callbacks and MIDI arrivals on the monotonic clock, for tests that place events by time stamp.
inline MonotonicTime at_ns(int64_t ns) {
    return MonotonicTime(std::chrono::duration_cast<MonotonicTime::duration>(std::chrono::nanoseconds(ns)));
}
// The time of a frame counted from the first buffer, which starts one second into the clock.
inline int64_t ns_of_frame(double frame, double rate = 48000.0) {
    constexpr int64_t FIRST_BUFFER_NS = 1'000'000'000;
    return FIRST_BUFFER_NS + std::llround(frame * 1e9 / rate);
}

}  // namespace kilnmoth::test
