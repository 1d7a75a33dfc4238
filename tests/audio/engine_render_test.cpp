// The frame renderer measured at 48 kHz: mixer gains, mute and solo, sends, meters, scope,
// telemetry timing, command intake and uploads.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp_mixer/global_fx_processor.h"
#include "dsp_mixer/track_insert_rack.h"
#include "engine_harness.h"
#include "synth/multi_synth_voice.h"

namespace kilnmoth {
namespace {

using test::EngineHarness;

// Each test gets a fresh harness, so strips start closed and no note carries over. The helpers
// just send commands; the engine acts on them when frames are rendered, which is why tests send
// first, then render, then read engine state.
class EngineRenderTest : public ::testing::Test {
  protected:
    EngineHarness h;

    void setup_triangle(int instrument = 0) {
        h.send(cmd::SetInstrument{static_cast<uint8_t>(instrument), test::dry_triangle()});
    }
    void note(int track, int note = 69, int instrument = 0) {
        h.send(cmd::NoteOn{static_cast<uint8_t>(track), static_cast<uint8_t>(instrument),
                           static_cast<uint8_t>(note), 100});
    }
    // Largest |sample| of a stem side over n frames.
    static float peak(const std::vector<EngineFrame>& fs, int track, bool right) {
        // Starts at zero, so an empty run of frames gives 0, the same answer as silence.
        float p = 0.0f;
        for (const EngineFrame& f : fs) {
            const StereoFrame s = f.stems[static_cast<size_t>(track)];
            p = std::max(p, std::fabs(right ? s.right : s.left));
        }
        return p;
    }
};

TEST_F(EngineRenderTest, FreshEngineAndClosedStripsAreExactlySilent) {
    setup_triangle();
    note(0);  // the strip is still all zero: nothing reaches the master
    for (const EngineFrame& f : h.frames(4000)) {
        ASSERT_EQ(f.master.left, 0.0f);
        ASSERT_EQ(f.master.right, 0.0f);
        ASSERT_EQ(f.stems[0].left, 0.0f);
    }
    EXPECT_FALSE(h.engine->voice(0).silent());  // the voice itself plays
}

// The first 2000 frames (about 42 ms) are thrown away to keep the note's start out of the
// measurement. The next 48000 are one full second, long enough for counting zero crossings to
// resolve half a hertz.
TEST_F(EngineRenderTest, SingleNotePlaysAtItsPitch) {
    setup_triangle();
    h.open_strip(0);
    note(0, 69);  // 440 Hz
    h.frames(2000);
    std::vector<float> left;
    for (const EngineFrame& f : h.frames(48000)) left.push_back(f.master.left);
    EXPECT_NEAR(test::zero_crossing_hz(left, 48000.0), 440.0, 0.5);
}

TEST_F(EngineRenderTest, PanAndVolumeScaleEachSide) {
    setup_triangle();
    h.open_strip(0, 0xFF, 0x00);  // hard left: 1.4 and 0.04
    h.open_strip(1, 0xFF, 0x80);  // 128/255: just right of centre
    h.open_strip(2, 0x80, 0x80);  // half volume
    for (int t = 0; t < 3; ++t) note(t);
    const auto fs = h.frames(4800);
    const float centre = 128.0f / 255.0f;
    // Comparing tracks that play the same note cancels the voice's own level and leaves the ratio
    // of the gains. A side's centre gain is twice its pan share: left 2 * (1 - 0.502) = 0.996, so
    // hard left is 1.4 / 0.996 = 1.406 times louder there, and on the right 0.04 / 1.004 = 0.040
    // times.
    EXPECT_NEAR(peak(fs, 0, false) / peak(fs, 1, false), 1.4f / (2.0f * (1.0f - centre)), 1e-4);
    EXPECT_NEAR(peak(fs, 0, true) / peak(fs, 1, true), 0.04f / (2.0f * centre), 1e-4);
    EXPECT_NEAR(peak(fs, 2, false) / peak(fs, 1, false), 128.0f / 255.0f, 1e-4);
}

TEST_F(EngineRenderTest, MutedTrackKeepsRunningButAddsNothingAndItsMeterDecays) {
    setup_triangle();
    h.open_strip(0);
    note(0);
    h.frames(4800);
    const float peak_before = h.engine->track_peak(0);
    ASSERT_GT(peak_before, 0.1f);
    ChannelStrip muted{0xFF, 0x80, true, false, 0, 0, 0};
    h.send(cmd::SetMixerChannel{0, muted});
    // Read before any further frame is rendered, so it still holds the value from before the mute
    // and can be compared after the 1000 frames.
    const float envelope_before = h.engine->rack_envelope(0);
    const auto fs = h.frames(1000);
    EXPECT_EQ(peak(fs, 0, false), 0.0f);
    // The mute acts from the first of the 1000 frames, so the meter takes exactly 1000 decay steps
    // of 0.9985 and ends at about 22% of its old value.
    EXPECT_NEAR(h.engine->track_peak(0), peak_before * std::pow(0.9985f, 1000.0f), 1e-4);
    EXPECT_NE(h.engine->rack_envelope(0), envelope_before);  // the rack still runs
    EXPECT_FALSE(h.engine->voice(0).silent());
}

TEST_F(EngineRenderTest, SoloedTracksAloneAreHeardAndASoloedMutedTrackIsSilent) {
    setup_triangle();
    for (int t = 0; t < 6; ++t) {
        // Track 3 is muted, 2 and 5 are soloed, and 5 is muted as well. Tracks 0, 1 and 4 fall
        // silent because a solo exists elsewhere, and 5 because mute wins over solo, which leaves
        // track 2.
        ChannelStrip s{0xFF, 0x80, t == 3, t == 2 || t == 5, 0, 0, 0};
        if (t == 5) s.mute = true;
        h.send(cmd::SetMixerChannel{static_cast<uint8_t>(t), s});
        note(t);
    }
    const auto fs = h.frames(2000);
    for (int t = 0; t < 6; ++t) EXPECT_EQ(peak(fs, t, false) > 0.0f, t == 2) << "track " << t;
}

TEST_F(EngineRenderTest, SendAmountsCombineInstrumentAndStripOrTakeTheOverride) {
    InstrumentSlot ins = test::dry_triangle();
    ins.send_reverb = 0xFF;
    h.send(cmd::SetInstrument{0, ins});
    ChannelStrip strip{0xFF, 0x80, false, false, 0, 0, 153};  // strip reverb 0.6: 0.5 + 0.6 caps at 1
    h.send(cmd::SetMixerChannel{0, strip});
    note(0);
    h.frames(3000);
    // The instrument's 0xFF counts as 0.5 and the strip's 153 / 255 as 0.6. Without the cap the
    // bus would peak at 1.1 times the track; with it the two peaks are equal.
    EXPECT_NEAR(h.engine->bus_peaks()[2], h.engine->track_peak(0), 1e-6);
    EXPECT_EQ(h.engine->bus_peaks()[0], 0.0f);  // no chorus send anywhere

    // REV 40 from a phrase step replaces both.
    EngineHarness h2;
    h2.send(cmd::SetInstrument{0, ins});
    h2.send(cmd::SetMixerChannel{0, strip});
    h2.send(cmd::SetSongCell{0, 0, 0});
    h2.send(cmd::SetChainRow{0, 0, 0, 0});
    // The step is reached through song cell, chain 0 and phrase 0, so the override needs the
    // sequencer running. 0x40 / 255 is about 0.25, well below the capped sum of 1, so adding
    // instead of replacing would show.
    h2.send(cmd::SetPhraseStep{0, 0, PhraseStep{69, 100, {}, {FxSlot{14, 0x40}, {}, {}}}});
    h2.send(cmd::Transport{0, true});
    h2.frames(3000);
    EXPECT_NEAR(h2.engine->bus_peaks()[2], h2.engine->track_peak(0) * 0x40 / 255.0f, 1e-5);
}

TEST_F(EngineRenderTest, TelemetryComesEveryPeriodWithTheScopeEndingOnTheNewestFrame) {
    EXPECT_EQ(telemetry_period_for(48000), 533u);
    EXPECT_EQ(telemetry_period_for(22050), 256u);
    EXPECT_EQ(telemetry_period_for(4000), 256u);
    setup_triangle();
    h.open_strip(0);
    note(0);
    std::vector<EngineFrame> fs;
    int messages = 0;
    // Telemetry is popped after every single frame, so a message is seen on the very frame that
    // produced it: i = 532, 1065 and 1598. That is what allows the scope's last two entries to be
    // compared with the last two frames rendered.
    for (int i = 0; i < 533 * 3; ++i) {
        fs.push_back(h.frame());
        const auto t = h.telemetry();
        if (t.empty()) continue;
        ++messages;
        EXPECT_EQ((i + 1) % 533, 0) << "frame " << i;
        const StereoFrame newest = t.back().scope.back();
        EXPECT_EQ(newest.left, fs.back().master.left);
        EXPECT_EQ(t.back().scope[SCOPE_FRAMES - 2].left, fs[fs.size() - 2].master.left);
    }
    EXPECT_EQ(messages, 3);

    EngineHarness slow(22050);
    slow.frames(256 * 4);
    EXPECT_EQ(slow.telemetry().size(), 4u);
}

TEST_F(EngineRenderTest, DrumHitsAreReportedOnceThenCleared) {
    InstrumentSlot kit;
    kit.engine = 6;
    h.send(cmd::SetInstrument{7, kit});
    h.send(cmd::NoteOn{4, 7, 38, 100});  // pad 6
    h.send(cmd::NoteOn{5, 7, 2, 100});   // pad 2
    // 533 frames are exactly one telemetry period at 48 kHz, so one message is due, and it gathers
    // the hits of both tracks in one mask, 64 + 4 = 68. The next period has no new notes and must
    // report 0.
    h.frames(533);
    auto t = h.telemetry();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].drum_hits, (1u << 6) | (1u << 2));
    h.frames(533);
    t = h.telemetry();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].drum_hits, 0u);
}

TEST_F(EngineRenderTest, OutOfRangeRecordsChangeNothing) {
    // This has to be a copy: project() is bound by reference further down, and a reference here
    // would compare the project with itself.
    const EngineProject before = h.engine->project();
    h.send(cmd::SetSongCell{32, 0, 1});
    h.send(cmd::SetSongCell{0, 16, 1});
    h.send(cmd::SetChainRow{0, 16, 1, 0});
    h.send(cmd::SetPhraseStep{0, 16, PhraseStep{60, {}, {}, {}}});
    h.send(cmd::SetMixerChannel{16, ChannelStrip{}});
    TrackFxSlot loud;
    loud.params[4] = 0xFF;
    h.send(cmd::SetTrackFx{16, loud});
    h.frame();
    const EngineProject& after = h.engine->project();
    EXPECT_EQ(after.song, before.song);
    EXPECT_EQ(after.chains, before.chains);
    EXPECT_EQ(after.phrases, before.phrases);
    // All tracks are checked, not just the last, because an index of 16 that wrapped round would
    // land on track 0 and one that was clamped on track 15.
    for (int t = 0; t < NUM_TRACKS; ++t) {
        EXPECT_EQ(h.engine->strip(t).volume, 0.0f);
        EXPECT_EQ(h.engine->rack_settings(t).drive, 0.0f);
    }
    // In range, indices taken modulo where the command says so.
    h.send(cmd::SetTableRow{64 + 2, 16 + 3, TableRow{5, {}, {}}});
    h.send(cmd::SetMixerChannel{15, ChannelStrip{}});
    h.frame();
    // 66 mod 64 is table 2 and 19 mod 16 is row 3.
    EXPECT_EQ(h.engine->project().tables[2][3].transpose, 5);
    // A default strip has volume 0xD8, so the zero volumes found above do show that the record for
    // track 16 was dropped.
    EXPECT_NEAR(h.engine->strip(15).volume, 0xD8 / 255.0f, 1e-6);
}

TEST_F(EngineRenderTest, TempoReachesTheSyncedDelay) {
    h.send(cmd::SetGlobalFx{
        GlobalFxParams{0x28, 0x60, 0x30, 0x60, 0x58, 0x38, 0x90, 0x70, 0x40, 0xE0, 0xD0, 0xFF}});
    h.send(cmd::SetTempo{6, 6, 120.0f});
    h.frame();
    // 48000 * 60 / 120 = 24000 frames. The second tempo is sent without new effect settings, so
    // the length must follow the tempo change by itself.
    EXPECT_EQ(h.engine->global_fx().delay_length(), 24000);  // a quarter note at 120 BPM
    h.send(cmd::SetTempo{6, 6, 60.0f});
    h.frame();
    EXPECT_EQ(h.engine->global_fx().delay_length(), 48000);
}

TEST_F(EngineRenderTest, UploadsFillTheSlotAtMostSixtyFourChunksAFrame) {
    std::vector<float> samples(130);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i) * 0.001f;
    h.feed.upload_sample_slot(3 + 16, samples);  // slot taken mod 16
    // 130 samples make chunks of 64, 64 and 2, the last one filled up with zeros. The slot's
    // length must still be 130 and not the 192 frames sent.
    EXPECT_EQ(h.queues.engine.uploads.read_available(), 3u);
    h.frame();
    EXPECT_EQ(h.engine->pool().length(3), 130u);
    for (int i = 0; i < 130; ++i) ASSERT_EQ(h.engine->pool().read(3, i), samples[static_cast<size_t>(i)]);
    EXPECT_EQ(h.engine->pool().read(3, 130), 0.0f);  // the padding of the last chunk

    std::vector<float> big(200 * 64, 0.5f);
    h.feed.upload_sample_slot(4, big);
    h.engine->render_stereo_frame_with_stems();
    // One frame takes 64 of the 200 chunks and leaves 136 for later frames, which bounds the
    // copying done in a single frame.
    EXPECT_EQ(h.queues.engine.uploads.read_available(), 200u - 64u);

    std::vector<float> too_long(MAX_SAMPLE_FRAMES + 1000, 0.25f);
    h.feed.upload_sample_slot(5, too_long);
    // An upload this long needs many frames at 64 chunks each, so a single frame would not do. The
    // 1000 samples past the maximum are cut off, and the last frame kept still holds real data.
    h.settle();
    EXPECT_EQ(h.engine->pool().length(5), static_cast<uint64_t>(MAX_SAMPLE_FRAMES));
    EXPECT_EQ(h.engine->pool().read(5, MAX_SAMPLE_FRAMES - 1), 0.25f);
}

TEST(EngineRates, LowRatesRunAsEightKilohertz) {
    EngineHarness h(4000);
    EXPECT_EQ(h.engine->sample_rate(), 8000u);
    // 2880 is 120 BPM times 24 ticks a quarter note, the tempo in force when none has been sent.
    // At 8000 Hz a tick is about 166.67 frames, so the sequencer must use the raised rate too.
    EXPECT_DOUBLE_EQ(h.engine->sequencer().samples_per_tick(), 8000.0 * 60.0 / 2880.0);
}

}  // namespace
}  // namespace kilnmoth
