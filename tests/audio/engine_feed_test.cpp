// Nothing the UI sends is lost: a sync larger than the command ring and sixteen full slots uploaded at
// once both end with the engine's copy identical to the model's.
#include <gtest/gtest.h>

#include <random>

#include "audio/sample_upload_chunks.h"
#include "dsp_mixer/track_insert_rack.h"
#include "engine_harness.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

using test::EngineHarness;

// One draw decides whether the cell is empty, and a second supplies the value, cut to its low
// byte. The divisor must not be zero; 3 leaves about a third of the cells empty.
OptByte maybe(std::mt19937& rng, int empty_one_in = 3) {
    if (rng() % static_cast<unsigned>(empty_one_in) == 0) return std::nullopt;
    return static_cast<uint8_t>(rng());
}

// A project using every chain row, phrase step and table row: its sync is far larger than 4096.
void fill_busy_project(ProjectData& p, std::mt19937& rng) {
    // Each call advances the shared generator, so adding or reordering fields below changes every
    // value drawn after them. Braced lists evaluate left to right, which keeps the sequence the
    // same for a given seed.
    auto b = [&] { return static_cast<uint8_t>(rng()); };
    for (auto& row : p.song_chains)
        for (auto& cell : row) cell = maybe(rng);
    for (auto& chain : p.chains)
        for (auto& r : chain) r = ChainRow{b(), static_cast<int8_t>(b())};
    for (auto& phrase : p.phrases)
        for (auto& s : phrase)
            s = PhraseStep{b(), maybe(rng), maybe(rng), {FxSlot{maybe(rng), b()}, {}, FxSlot{b(), b()}}};
    for (auto& table : p.tables)
        for (auto& r : table) r = TableRow{static_cast<int8_t>(b()), b(), {FxSlot{b(), b()}, {}, {}}};
    for (auto& ins : p.instruments) {
        // The remainder keeps the engine number within 0 to 6, whereas the other fields take any
        // byte.
        ins.engine = b() % 7;
        ins.param_a = b();
        ins.cutoff = b();
        ins.modulators[3][1] = b();
    }
    // Only one of the sixteen entries in a kit is changed; the rest keep their defaults.
    for (auto& kit : p.drum_kits) kit[static_cast<size_t>(b() % 16)].tune = b();
    for (auto& strip : p.mixer) strip = ChannelStrip{b(), b(), false, false, b(), b(), b()};
    for (auto& fx : p.track_fx) fx.params[4] = b();
}

TEST(EngineFeed, SyncLargerThanTheCommandRingArrivesWhole) {
    std::mt19937 rng(7);
    TrackerModel model;
    fill_busy_project(model.project, rng);
    model.queue_full_audio_sync();
    // Guards the premise: with fewer commands than the ring holds, nothing would have to wait and
    // the test would prove little.
    ASSERT_GT(model.pending_commands.size(), 2u * 4096u);

    EngineHarness h;
    // No frame is rendered during this loop, so the engine takes nothing out and the ring has to
    // fill up.
    for (const EngineCommand& c : model.pending_commands) h.feed.send(c);
    EXPECT_GT(h.feed.pending_commands(), 0u);  // the ring took 4096, the rest waits in order
    h.settle();
    EXPECT_TRUE(h.feed.idle());

    const ProjectData& p = model.project;
    const EngineProject& e = h.engine->project();
    EXPECT_EQ(e.song, p.song_chains);
    for (size_t i = 0; i < NUM_CHAINS; ++i) ASSERT_EQ(e.chains[i], p.chains[i]) << "chain " << i;
    for (size_t i = 0; i < NUM_PHRASES; ++i) ASSERT_EQ(e.phrases[i], p.phrases[i]) << "phrase " << i;
    for (size_t i = 0; i < NUM_INSTRUMENTS; ++i) {
        ASSERT_EQ(e.instruments[i], p.instruments[i]) << "instrument " << i;
        ASSERT_EQ(e.kits[i], p.drum_kits[i]) << "kit " << i;
        ASSERT_EQ(e.tables[i], p.tables[i]) << "table " << i;
    }
    for (int t = 0; t < NUM_TRACKS; ++t) {
        const auto ti = static_cast<size_t>(t);
        // Mixer and effect bytes reach the engine scaled to 0..1, so 0xFF becomes 1.0 and these
        // are compared as floats, not as stored bytes.
        EXPECT_FLOAT_EQ(h.engine->strip(t).volume, p.mixer[ti].volume / 255.0f);
        EXPECT_FLOAT_EQ(h.engine->strip(t).send_reverb, p.mixer[ti].send_reverb / 255.0f);
        // Parameter 4 is the one the fill randomised, and it comes back as the rack's drive.
        EXPECT_FLOAT_EQ(h.engine->rack_settings(t).drive, p.track_fx[ti].params[4] / 255.0f);
    }
}

TEST(EngineFeed, CommandsThatWaitKeepTheirOrder) {
    EngineHarness h;
    // All the writes hit one cell, so only the last to arrive shows. The loop writes 0 to 99 and
    // ends on 99; a lost or overtaken final command would therefore leave a value other than -42.
    for (int i = 0; i < 10000; ++i)
        h.feed.send(cmd::SetTableRow{1, 2, TableRow{static_cast<int8_t>(i % 100), {}, {}}});
    h.feed.send(cmd::SetTableRow{1, 2, TableRow{-42, {}, {}}});
    h.settle();
    EXPECT_EQ(h.engine->project().tables[1][2].transpose, -42);
}

TEST(EngineFeed, SixteenFullSlotsUploadedAtOnceArriveWhole) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<std::vector<float>> slots(NUM_SAMPLE_SLOTS, std::vector<float>(MAX_SAMPLE_FRAMES));
    for (auto& s : slots)
        for (float& x : s) x = sample(rng);

    EngineHarness h;
    for (int slot = 0; slot < NUM_SAMPLE_SLOTS; ++slot)
        h.feed.upload_sample_slot(static_cast<uint8_t>(slot), slots[static_cast<size_t>(slot)]);
    // Sixteen slots of 3000 chunks make 48000. With 16384 in the ring, at least 31616 must still
    // wait in the feed.
    EXPECT_GT(h.feed.pending_upload_chunks(), 16u * 3000u - 16384u - 1u);
    h.settle();

    for (int slot = 0; slot < NUM_SAMPLE_SLOTS; ++slot) {
        ASSERT_EQ(h.engine->pool().length(slot), static_cast<uint64_t>(MAX_SAMPLE_FRAMES));
        const auto& expected = slots[static_cast<size_t>(slot)];
        for (int i = 0; i < MAX_SAMPLE_FRAMES; ++i) {
            // Exact equality is intended, as samples should arrive unaltered. The assert ends the
            // test at the first mismatch instead of reporting each of a slot's frames.
            ASSERT_EQ(h.engine->pool().read(slot, i), expected[static_cast<size_t>(i)])
                << "slot " << slot << " frame " << i;
        }
    }
}

TEST(EngineFeed, ANewUploadOfASlotReplacesWhatStillWaitsOfTheOldOne) {
    EngineHarness h;
    std::vector<float> filler(MAX_SAMPLE_FRAMES, 0.1f);
    // Six slots make 18000 chunks against a ring of 16384, so everything sent for slot 9
    // afterwards has to wait in the feed.
    for (uint8_t slot = 0; slot < 6; ++slot) h.feed.upload_sample_slot(slot, filler);  // fills the ring
    std::vector<float> old_take(MAX_SAMPLE_FRAMES, 0.9f);
    std::vector<float> new_take(1000, -0.5f);
    h.feed.upload_sample_slot(9, old_take);
    h.feed.upload_sample_slot(9, new_take);
    h.settle();
    EXPECT_EQ(h.engine->pool().length(9), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(h.engine->pool().read(9, i), -0.5f);
    // Frame 5000 lies beyond the new take but inside the old one, whose chunk at offset 4992 would
    // have left 0.9 here.
    EXPECT_EQ(h.engine->pool().read(9, 5000), 0.0f);  // the old take never arrived there
}

// A slot whose file could not be played goes silent in the engine, also when its old upload still
// waits behind a full ring.
TEST(EngineFeed, SilencingASlotEmptiesItInTheEngine) {
    EngineHarness h;
    std::vector<float> take(5000, 0.75f);
    h.feed.upload_sample_slot(4, take);
    h.settle();
    ASSERT_EQ(h.engine->pool().length(4), 5000u);
    // First case: the upload has already landed, so silencing has to clear a length the engine
    // holds.
    h.feed.silence_sample_slot(4);
    h.settle();
    EXPECT_EQ(h.engine->pool().length(4), 0u);

    std::vector<float> filler(MAX_SAMPLE_FRAMES, 0.1f);
    for (uint8_t slot = 0; slot < 6; ++slot) h.feed.upload_sample_slot(slot, filler);  // fills the ring
    h.feed.upload_sample_slot(9, take);
    // Second case: the take is still waiting. Were it delivered after the silencing, the length
    // would read 5000.
    h.feed.silence_sample_slot(9);
    h.settle();
    EXPECT_EQ(h.engine->pool().length(9), 0u);
}

// Checks the chunk arithmetic without an engine: 130 samples split into 64, 64 and 2, and each
// chunk carries the full length of 130.
TEST(UploadChunks, SplitIntoSixtyFourSampleChunksWithTheWholeLength) {
    std::vector<float> s(130, 0.5f);
    ASSERT_EQ(upload_chunk_count(s.size()), 3u);
    const uint32_t offsets[] = {0, 64, 128};
    const uint8_t counts[] = {64, 64, 2};
    for (uint32_t k = 0; k < 3; ++k) {
        const SampleUploadChunk c = make_upload_chunk(7, s, k);
        EXPECT_EQ(c.offset, offsets[k]);
        EXPECT_EQ(c.count, counts[k]);
        EXPECT_EQ(c.total_len, 130u);
        EXPECT_EQ(c.slot, 7);
    }
    const SampleUploadChunk last = make_upload_chunk(7, s, 2);
    // Index 1 of the last chunk is sample 129, the final real one.
    EXPECT_EQ(last.samples[1], 0.5f);
    EXPECT_EQ(last.samples[2], 0.0f);  // zero-padded
    EXPECT_EQ(upload_chunk_count(0), 0u);
    EXPECT_EQ(upload_chunk_count(MAX_SAMPLE_FRAMES + 5000), 3000u);  // nothing past the slot capacity

    EngineHarness h;
    h.feed.upload_sample_slot(1, {});
    // Checked before any frame is rendered, because rendering would drain the ring and hide a
    // stray chunk.
    EXPECT_EQ(h.queues.engine.uploads.read_available(), 0u);
}

}  // namespace
}  // namespace kilnmoth
