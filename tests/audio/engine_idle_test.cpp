// The idle fast path and the containment of NaN and infinity, measured against the full render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine_harness.h"
#include "support/signal_measure.h"
#include "synth/multi_synth_voice.h"

namespace kilnmoth {
namespace {

using test::EngineHarness;

// Short tails so the test reaches idle quickly: a sixteenth delay without feedback, the shortest room.
constexpr GlobalFxParams SHORT_TAILS = {40, 96, 48, 0, 0, 56, 0, 112, 64, 224, 208, 255};

void prepare(EngineHarness& h) {
    InstrumentSlot wet = test::dry_triangle();
    wet.send_chorus = wet.send_delay = wet.send_reverb = 0xFF;
    h.send(cmd::SetInstrument{0, wet});
    h.send(cmd::SetGlobalFx{SHORT_TAILS});
    h.open_strip(0);
}

bool same_frame(const EngineFrame& a, const EngineFrame& b) {
    if (a.master.left != b.master.left || a.master.right != b.master.right) return false;
    for (size_t t = 0; t < a.stems.size(); ++t) {
        if (a.stems[t].left != b.stems[t].left || a.stems[t].right != b.stems[t].right) return false;
    }
    return true;
}

TEST(EngineIdle, SilenceWithoutRunningVoicesOnceEveryTailHasDecayedThenResumesAtOnce) {
    EngineHarness fast, full;
    full.engine->set_idle_fast_path(false);
    for (EngineHarness* h : {&fast, &full}) {
        prepare(*h);
        h->send(cmd::NoteOn{0, 0, 69, 100});
    }
    for (int i = 0; i < 2400; ++i) ASSERT_TRUE(same_frame(fast.frame(), full.frame()));
    fast.send(cmd::NoteOff{0});
    full.send(cmd::NoteOff{0});

    // While the tails decay both render the same frames; then the fast path takes over.
    int frames = 0;
    while (!fast.engine->idle() && frames < 48000 * 10) {
        ASSERT_TRUE(same_frame(fast.frame(), full.frame())) << "frame " << frames;
        ++frames;
    }
    ASSERT_TRUE(fast.engine->idle());
    EXPECT_GT(frames, 96000);  // not before the longest line has been quiet for its whole length

    const uint64_t rendered = fast.engine->full_render_frames();
    fast.telemetry();
    float loudest_tail = 0.0f;
    for (int i = 0; i < 10 * 533; ++i) {
        const EngineFrame f = fast.frame();
        ASSERT_EQ(f.master.left, 0.0f);
        ASSERT_EQ(f.master.right, 0.0f);
        loudest_tail = std::max(loudest_tail, std::fabs(full.frame().master.left));
    }
    EXPECT_EQ(fast.engine->full_render_frames(), rendered);  // no voice or effect code ran
    EXPECT_LT(loudest_tail, 1e-6f);           // what the full render still made: below -120 dBFS
    EXPECT_EQ(fast.telemetry().size(), 10u);  // telemetry keeps its cadence

    // Uploads are still taken in; a command costs one full frame and the engine is idle again.
    fast.feed.upload_sample_slot(3, std::vector<float>(100, 0.5f));
    fast.send(cmd::SetMixerChannel{1, ChannelStrip{0x80, 0x80, false, false, 0, 0, 0}});
    fast.frames(10);
    full.frames(10);
    EXPECT_EQ(fast.engine->pool().length(3), 100u);
    EXPECT_EQ(fast.engine->full_render_frames(), rendered + 1);
    EXPECT_TRUE(fast.engine->idle());

    // A note sounds in the very frame it arrives, as in the full render.
    fast.send(cmd::NoteOn{0, 0, 69, 100});
    full.send(cmd::NoteOn{0, 0, 69, 100});
    const EngineFrame first = fast.frame();
    EXPECT_NE(first.stems[0].left, 0.0f);
    EXPECT_EQ(first.stems[0].left, full.frame().stems[0].left);
    for (int i = 0; i < 4800; ++i) ASSERT_NEAR(fast.frame().master.left, full.frame().master.left, 1e-6f);
    EXPECT_FALSE(fast.engine->idle());
}

TEST(EngineIdle, AnIdleBufferAtOnceLeavesWhatItsFramesOneByOneLeave) {
    EngineHarness by_frame, by_buffer;
    for (EngineHarness* h : {&by_frame, &by_buffer}) {
        prepare(*h);
        h->send(cmd::NoteOn{0, 0, 69, 100});
        h->frames(2400);
        h->send(cmd::NoteOff{0});
        while (!h->engine->idle()) h->frame();
        h->telemetry();
    }
    ASSERT_EQ(by_frame.engine->next_frame(), by_buffer.engine->next_frame());
    const uint64_t rendered = by_buffer.engine->full_render_frames();

    // Meters, scope and the telemetry cadence: the same, message by message, while the meters fall
    // and once they rest at zero (where a buffer is passed over at once). 250-frame buffers never
    // line up with the 533-frame telemetry period.
    const auto same_scope = [](const AudioTelemetry& x, const AudioTelemetry& y) {
        return std::equal(x.scope.begin(), x.scope.end(), y.scope.begin(), [](StereoFrame p, StereoFrame q) {
            return p.left == q.left && p.right == q.right;
        });
    };
    AudioTelemetry last{};
    int messages = 0;
    for (int buffer = 0; buffer < 400; ++buffer) {
        by_frame.frames(250);
        ASSERT_TRUE(by_buffer.engine->render_idle_silence(250));
        ASSERT_EQ(by_buffer.engine->next_frame(), by_frame.engine->next_frame());
        const std::vector<AudioTelemetry> a = by_frame.telemetry();
        const std::vector<AudioTelemetry> b = by_buffer.telemetry();
        ASSERT_EQ(b.size(), a.size()) << "buffer " << buffer;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].track_peaks, b[i].track_peaks) << "buffer " << buffer;
            EXPECT_EQ(a[i].bus_peaks, b[i].bus_peaks) << "buffer " << buffer;
            EXPECT_TRUE(same_scope(a[i], b[i])) << "buffer " << buffer;
            last = b[i];
            ++messages;
        }
    }
    EXPECT_EQ(messages, 400 * 250 / 533);
    EXPECT_EQ(by_buffer.engine->full_render_frames(), rendered);
    EXPECT_TRUE(
        std::all_of(last.track_peaks.begin(), last.track_peaks.end(), [](float p) { return p == 0.0f; }));
    EXPECT_EQ(last.bus_peaks, (std::array<float, 4>{}));  // the meters came to rest within the run

    // A waiting command or upload, or a playing song, leaves the buffer to the full render.
    const uint64_t next = by_buffer.engine->next_frame();
    by_buffer.queues.ui.commands.push(cmd::NoteOn{0, 0, 69, 100});
    EXPECT_FALSE(by_buffer.engine->render_idle_silence(256));
    EXPECT_EQ(by_buffer.engine->next_frame(), next);
    EXPECT_NE(by_buffer.frame().stems[0].left, 0.0f);
    EXPECT_FALSE(by_buffer.engine->render_idle_silence(256));
}

TEST(EngineIdle, PlayWakesTheSequencerOnItsFirstFrame) {
    EngineHarness h;
    prepare(h);
    h.frames(100);
    ASSERT_TRUE(h.engine->idle());  // a fresh engine has nothing to hear
    h.send(cmd::Transport{0, true});
    h.frame();
    EXPECT_TRUE(h.engine->sequencer().playing());
    EXPECT_FALSE(h.engine->idle());
    h.frames(6000);
    EXPECT_EQ(h.engine->sequencer().step_count(), 1u);
}

TEST(EngineContainment, ANanReachingAVoiceIsResetToSilenceAndTheTrackPlaysAgain) {
    EngineHarness h;
    h.open_strip(0);
    // A sample slot with one NaN in it, played by a sampler instrument.
    std::vector<float> poisoned(4800, 0.25f);
    poisoned[200] = std::numeric_limits<float>::quiet_NaN();
    h.feed.upload_sample_slot(0, poisoned);
    InstrumentSlot sampler = test::dry_triangle();
    sampler.engine = 4;
    sampler.param_b = 0x00;  // slot 0
    sampler.param_c = 0xFF;
    h.send(cmd::SetInstrument{1, sampler});
    h.send(cmd::SetInstrument{0, test::dry_triangle()});
    h.settle();
    h.send(cmd::NoteOn{0, 1, 60, 100});
    for (const EngineFrame& f : h.frames(4800)) {
        ASSERT_TRUE(std::isfinite(f.master.left) && std::isfinite(f.master.right));
        ASSERT_TRUE(std::isfinite(f.stems[0].left));
    }
    EXPECT_EQ(h.engine->nonfinite_resets(), 1u);
    EXPECT_TRUE(h.engine->voice(0).silent());
    const auto telemetry = h.telemetry();
    ASSERT_FALSE(telemetry.empty());
    EXPECT_EQ(telemetry.back().nonfinite_resets, 1u);

    // The next note on the track sounds normally.
    h.send(cmd::NoteOn{0, 0, 69, 100});
    std::vector<float> track;
    for (const EngineFrame& f : h.frames(4800)) track.push_back(f.stems[0].left);
    EXPECT_GT(testing::rms(track), 0.1);
    EXPECT_EQ(h.engine->nonfinite_resets(), 1u);
}

}  // namespace
}  // namespace kilnmoth
