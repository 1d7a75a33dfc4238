// The whole-song export: one pass of the song, then a tail that ends at silence or after 10 s; the time limit
// and how the status says so; cancelling; the empty song; a MIDI file that follows every chain row at the
// real groove timing; and no allocation per frame.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "persistence/file_io.h"
#include "persistence/offline_export.h"
#include "persistence/smf_test_reader.h"
#include "support/counting_operator_new.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

std::vector<float> read_samples(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    std::vector<float> s(static_cast<size_t>(info.frames * info.channels));
    sf_read_float(f, s.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);
    return s;
}

float frame_level(const std::vector<float>& interleaved, size_t frame) {
    return std::max(std::fabs(interleaved[2 * frame]), std::fabs(interleaved[2 * frame + 1]));
}

// 300 BPM with one tick per step: 400 frames a step. Track 0 plays chain 0: row 0 phrase 0, row 1
// the same phrase an octave up; the last note sounds to the end of the song, so the stop releases it.
class WholeSongExportTest : public ::testing::Test {
  protected:
    static constexpr uint64_t SONG_FRAMES = 32 * 400;

    WholeSongExportTest() {
        ProjectData& p = snapshot->project;
        p.project_name = "Whole";
        p.bpm = 300.0f;
        p.project_params[PARAM_GROOVE_EVEN] = 1;
        p.project_params[PARAM_GROOVE_ODD] = 1;
        p.song_chains[0][0] = 0x00;
        p.chains[0][0] = ChainRow{0x00, 0};
        p.chains[0][1] = ChainRow{0x00, 12};
        p.phrases[0][0] = PhraseStep{48, 0x70, 0x00, {}};
        p.phrases[0][5] = PhraseStep{52, std::nullopt, std::nullopt, {}};
    }

    ExportResult run(bool whole_song = true) {
        return export_project(*snapshot, dir.path() / "projects" / "Whole" / "exports",
                              ExportRequest{whole_song, 2}, control);
    }
    ExportReport run_ok() {
        ExportResult r = run();
        if (auto* e = std::get_if<std::string>(&r)) ADD_FAILURE() << *e;
        return std::get_if<ExportReport>(&r) ? std::get<ExportReport>(r) : ExportReport{};
    }
    // Every file of the exports folder, by name.
    std::map<std::string, std::vector<uint8_t>> exported_files() const {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& entry : fs::directory_iterator(dir.path() / "projects" / "Whole" / "exports"))
            files[entry.path().filename().string()] =
                std::get<std::vector<uint8_t>>(read_file_bytes(entry.path()));
        return files;
    }
    // Files the export left in the project folder: in "exports", or in a staging folder beside it.
    long files_in_exports() const {
        long files = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir.path() / "projects" / "Whole", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file()) ++files;
        return files;
    }

    TempDir dir;
    std::unique_ptr<ExportSnapshot> snapshot = std::make_unique<ExportSnapshot>();
    ExportControl control;
};

TEST_F(WholeSongExportTest, OnePassThenATailThatEndsAtHalfASecondOfSilence) {
    const ExportReport r = run_ok();
    EXPECT_FALSE(r.time_limited);
    ASSERT_GT(r.frames, SONG_FRAMES + EXPORT_TAIL_QUIET_FRAMES);  // the release took some time
    ASSERT_LT(r.frames, SONG_FRAMES + EXPORT_TAIL_MAX_FRAMES);

    const std::vector<float> master = read_samples(r.master_wav);
    ASSERT_EQ(master.size(), 2 * r.frames);
    EXPECT_GT(frame_level(master, SONG_FRAMES - 1), 0.01f);  // the last note still sounds at the end
    // The file ends with exactly half a second below -90 dBFS (at most one 16-bit step), after the
    // last frame above it.
    const size_t quiet_from = r.frames - EXPORT_TAIL_QUIET_FRAMES;
    EXPECT_GE(frame_level(master, quiet_from - 1), 1.0f / 32768.0f);
    for (size_t f = quiet_from; f < r.frames; ++f)
        ASSERT_LT(frame_level(master, f), EXPORT_TAIL_SILENCE_LEVEL);
    for (const fs::path& stem : r.stem_wavs) EXPECT_EQ(read_samples(stem).size(), master.size());
}

TEST_F(WholeSongExportTest, ATailThatNeverFallsSilentEndsAfterTenSeconds) {
    ProjectData& p = snapshot->project;
    p.mixer[0].send_delay = 0xFF;
    p.global_fx[3] = 0xFF;  // two beats, 0.4 s, between echoes
    p.global_fx[4] = 0xFF;  // the most feedback: each echo 0.88 of the one before, for half a minute
    p.global_fx[5] = 0xFF;
    const ExportReport r = run_ok();
    EXPECT_EQ(r.frames, SONG_FRAMES + EXPORT_TAIL_MAX_FRAMES);
    EXPECT_FALSE(r.time_limited);  // a long tail, not the 60-minute limit
    EXPECT_GT(frame_level(read_samples(r.master_wav), r.frames - 1), EXPORT_TAIL_SILENCE_LEVEL);
}

TEST_F(WholeSongExportTest, TheTimeLimitEndsTheExportAndTheStatusSaysSo) {
    for (const uint64_t limit : {SONG_FRAMES - 1000, SONG_FRAMES + 2000}) {  // in the song, in the tail
        control.max_frames = limit;
        const ExportResult result = run();
        ASSERT_TRUE(std::holds_alternative<ExportReport>(result)) << std::get<std::string>(result);
        const ExportReport& r = std::get<ExportReport>(result);
        EXPECT_EQ(r.frames, limit);
        EXPECT_TRUE(r.time_limited);
        const ExportStatus status = export_status_of(result);
        EXPECT_TRUE(status.ok);
        EXPECT_TRUE(status.text.ends_with(" (STOPPED AT THE 60 MIN LIMIT)")) << status.text;
    }
}

TEST_F(WholeSongExportTest, ACancelledExportLeavesNoFileBehind) {
    const auto expect_cancelled = [this](bool whole_song) {
        const ExportResult r = run(whole_song);
        ASSERT_TRUE(std::holds_alternative<std::string>(r));
        EXPECT_EQ(std::get<std::string>(r), EXPORT_CANCELLED_TEXT);
        control.cancel = false;
    };
    control.cancel = true;  // before it starts: the whole song stops in its walk
    expect_cancelled(true);
    EXPECT_EQ(files_in_exports(), 0);

    control.on_progress = [this](uint64_t, uint64_t) { control.cancel = true; };  // after the first block
    expect_cancelled(true);
    expect_cancelled(false);
    EXPECT_EQ(files_in_exports(), 0);

    // After the last block, as the files are about to take their final names: the previous export
    // stays as it was, every file of it.
    control.on_progress = nullptr;
    run_ok();
    const auto previous = exported_files();
    bool reached_the_end = false;
    control.on_progress = [&](uint64_t done, uint64_t expected) {
        reached_the_end = done == expected;
        control.cancel = reached_the_end;
    };
    snapshot->project.bpm = 150.0f;  // a different song, so replaced files would show
    expect_cancelled(false);
    EXPECT_TRUE(reached_the_end);
    EXPECT_TRUE(exported_files() == previous);
}

// Once the first block is out, rendering and writing the others (the song's and the tail's)
// allocate nothing: the export's memory stays flat whatever the length.
TEST_F(WholeSongExportTest, RenderingAndWritingBlocksAllocateNothing) {
    std::vector<long> allocations_at_block;
    allocations_at_block.reserve(64);
    control.on_progress = [&](uint64_t, uint64_t) {
        allocations_at_block.push_back(test::allocations_counted);
    };
    {
        const test::AllocationCounter counting;
        run_ok();
    }
    ASSERT_GT(allocations_at_block.size(), 5u);
    for (size_t i = 1; i < allocations_at_block.size(); ++i)
        EXPECT_EQ(allocations_at_block[i], allocations_at_block[0]) << "block " << i;
}

TEST_F(WholeSongExportTest, AnEmptySongIsAnErrorAndWritesNothing) {
    snapshot->project.song_chains[0][0].reset();
    const ExportResult r = run();
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_EQ(std::get<std::string>(r), EXPORT_EMPTY_SONG_TEXT);
    EXPECT_EQ(files_in_exports(), 0);
}

TEST_F(WholeSongExportTest, MidiHoldsEveryChainRowWithItsTransposeAtTheGrooveTiming) {
    // Steps of 8 and 4 ticks, 4 MIDI ticks each: step 5 starts at (8+4+8+4+8) x 4 = 128, chain row 1
    // at 8 x (8+4) x 4 = 384.
    snapshot->project.project_params[PARAM_GROOVE_EVEN] = 8;
    snapshot->project.project_params[PARAM_GROOVE_ODD] = 4;
    const ExportReport r = run_ok();
    const auto parsed = testing::parse_smf(std::get<std::vector<uint8_t>>(read_file_bytes(r.midi_file)));
    ASSERT_TRUE(parsed.file) << parsed.error;
    ASSERT_EQ(parsed.file->tracks.size(), 17u);

    struct Note {
        uint32_t tick;
        uint8_t key;
        bool operator==(const Note&) const = default;
    };
    std::vector<Note> ons, offs;
    uint32_t end_tick = 0;
    for (const testing::SmfEvent& e : parsed.file->tracks[1]) {
        if (e.is_note_on()) ons.push_back({e.tick, e.data[0]});
        if (e.is_note_off()) offs.push_back({e.tick, e.data[0]});
        if (e.status == 0xFF && e.meta_type == 0x2F) end_tick = e.tick;
    }
    EXPECT_EQ(ons, (std::vector<Note>{{0, 48}, {128, 52}, {384, 60}, {512, 64}}));
    EXPECT_EQ(offs, (std::vector<Note>{{128, 48}, {384, 52}, {512, 60}, {768, 64}}));
    EXPECT_EQ(end_tick, 768u);  // the end of the pass
    for (size_t t = 2; t < 17; ++t)
        EXPECT_EQ(std::count_if(parsed.file->tracks[t].begin(), parsed.file->tracks[t].end(),
                                [](const testing::SmfEvent& e) { return e.is_note_on(); }),
                  0);
}

}  // namespace
}  // namespace kilnmoth
