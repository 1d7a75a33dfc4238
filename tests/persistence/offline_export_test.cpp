// Offline export: the frame-count rule, the seventeen WAV files and "song.mid" in the project's
// exports folder, silent stems for empty tracks, samples reaching the private engine, the model left
// untouched, and every error text.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "persistence/file_io.h"
#include "persistence/offline_export.h"
#include "persistence/smf_test_reader.h"
#include "state/model_offline_export.h"
#include "state/tracker_model.h"
#include "support/signal_measure.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

struct WavContents {
    int channels = 0;
    int sample_rate = 0;
    int format = 0;
    std::vector<float> samples;  // interleaved
    uint64_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

WavContents read_wav(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    WavContents w{info.channels, info.samplerate, info.format,
                  std::vector<float>(static_cast<size_t>(info.frames * info.channels))};
    sf_read_float(f, w.samples.data(), static_cast<sf_count_t>(w.samples.size()));
    sf_close(f);
    return w;
}

TEST(ExportFrameCount, FollowsTempoGroovesAndBlocks) {
    struct Case {
        float bpm;
        uint8_t even, odd;
        int blocks;
        uint64_t frames;
    };
    const Case cases[] = {
        {120.0f, 6, 6, 2, 192000},  // 1000 frames per tick: 4.00 s
        {128.0f, 6, 6, 2, 180000},  // the default project
        {120.0f, 0, 0, 2, 32000},   // grooves 0 count as 1
        {120.0f, 5, 6, 2, 176000},  // average of 5.5 ticks per step
        {10.0f, 6, 6, 2, 768000},   // tempo below 30 counts as 30: 4000 frames per tick
        {140.0f, 6, 6, 2, 164571},  // 164571.43 rounds down
        {300.0f, 1, 1, 1, 6400},
        {600.0f, 1, 1, 1, 3200},  // no upper tempo limit here
        {std::numeric_limits<float>::quiet_NaN(), 6, 6, 1, 384000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(export_frame_count(c.bpm, c.even, c.odd, c.blocks), c.frames) << c.bpm << " " << c.blocks;
}

TEST(ExportNames, StemNamesAndStatusText) {
    EXPECT_EQ(stem_file_name(0), "01_Track01.wav");
    EXPECT_EQ(stem_file_name(15), "16_Track16.wav");

    ExportReport r;
    r.export_dir = fs::path("projects") / "Demo_Song" / "exports";
    r.master_wav = r.export_dir / "master_mix.wav";
    r.midi_file = r.export_dir / "song.mid";
    r.frames = 192000;
    r.seconds = 4.0f;
    EXPECT_EQ(export_status_text(r),
              "EXPORTED 4.00s (192000f): master_mix.wav + 16 STEMS + song.mid -> projects/Demo_Song/exports");
    r.master_wav.clear();  // a path without a file name falls back to the fixed name
    r.midi_file = "/";
    r.seconds = 3.749f;
    EXPECT_EQ(export_status_text(r),
              "EXPORTED 3.75s (192000f): master_mix.wav + 16 STEMS + song.mid -> projects/Demo_Song/exports");
}

// A short song: 300 BPM with three ticks per step (1200 frames a step). Track 0 plays a wave
// instrument, track 2 a sampler on slot 0.
class OfflineExportTest : public ::testing::Test {
  protected:
    OfflineExportTest() {
        ProjectData& p = model.project;
        p.project_name = "Demo Song";
        p.bpm = 300.0f;
        p.project_params[PARAM_GROOVE_EVEN] = 3;
        p.project_params[PARAM_GROOVE_ODD] = 3;

        p.song_chains[0][0] = 0x00;
        p.chains[0][0] = ChainRow{0x00, 0};
        p.phrases[0][0] = PhraseStep{48, 0x70, 0x00, {}};
        p.phrases[0][8] = PhraseStep{0x80, std::nullopt, std::nullopt, {}};

        p.song_chains[0][2] = 0x01;
        p.chains[1][0] = ChainRow{0x01, 0};
        p.phrases[1][0] = PhraseStep{60, 0x70, 0x01, {}};
        InstrumentSlot& sampler = p.instruments[1];
        sampler.engine = 4;
        sampler.param_a = 0x00;  // forward one-shot
        sampler.param_b = 0x00;  // slot 0
        sampler.param_c = 0xFF;
        sampler.param_d = 0x80;

        std::vector<float> tone(24000);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.8f * std::sin(0.0576f * static_cast<float>(i));
        model.sample_bank[0] = SampleSlotData::from_samples("tone.wav", {}, std::move(tone));
    }

    ExportReport export_ok(int blocks = 2) {
        ExportResult r = export_offline_bundle(model, dir.path() / "projects", blocks);
        if (auto* e = std::get_if<std::string>(&r)) ADD_FAILURE() << *e;
        return std::get_if<ExportReport>(&r) ? std::get<ExportReport>(r) : ExportReport{};
    }

    TempDir dir;
    TrackerModel model;
};

TEST_F(OfflineExportTest, WritesMasterSixteenStemsAndMidiIntoTheProjectsExportsFolder) {
    const ExportReport r = export_ok();
    const fs::path exports = dir.path() / "projects" / "Demo_Song" / "exports";
    EXPECT_EQ(r.export_dir, exports);
    EXPECT_EQ(r.master_wav, exports / "master_mix.wav");
    EXPECT_EQ(r.midi_file, exports / "song.mid");
    EXPECT_EQ(r.frames, 38400u);  // 2 x 16 steps x 1200 frames
    EXPECT_FLOAT_EQ(r.seconds, 0.8f);

    std::vector<fs::path> files = {r.master_wav};
    for (int t = 0; t < NUM_TRACKS; ++t) {
        EXPECT_EQ(r.stem_wavs[static_cast<size_t>(t)], exports / stem_file_name(t));
        files.push_back(r.stem_wavs[static_cast<size_t>(t)]);
    }
    for (const fs::path& f : files) {
        const WavContents w = read_wav(f);
        EXPECT_EQ(w.channels, 2) << f;
        EXPECT_EQ(w.sample_rate, 48000) << f;
        EXPECT_EQ(w.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << f;
        EXPECT_EQ(w.frames(), r.frames) << f;
    }

    const std::vector<uint8_t> midi = std::get<std::vector<uint8_t>>(read_file_bytes(r.midi_file));
    const auto parsed = testing::parse_smf(midi);
    ASSERT_TRUE(parsed.file) << parsed.error;
    EXPECT_EQ(parsed.file->tracks.size(), 17u);
}

TEST_F(OfflineExportTest, TheProjectsFormatChoosesEveryAudioFilesTypeAndRate) {
    const WavContents reference = read_wav(export_ok().master_wav);

    model.project.export_settings = ExportSettings{4, 0};  // FLAC 24-bit, 48 kHz
    const ExportReport flac = export_ok();
    const fs::path exports = flac.export_dir;
    EXPECT_EQ(flac.master_wav, exports / "master_mix.flac");
    EXPECT_EQ(flac.stem_wavs[15], exports / "16_Track16.flac");
    EXPECT_EQ(flac.midi_file, exports / "song.mid");
    // The WAV set it replaced is gone as a whole: no stale stems in the other format stay beside it.
    EXPECT_FALSE(fs::exists(exports / "master_mix.wav"));
    EXPECT_FALSE(fs::exists(exports / "07_Track07.wav"));
    const WavContents master = read_wav(flac.master_wav);
    EXPECT_EQ(master.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    ASSERT_EQ(master.samples.size(), reference.samples.size());
    // The same mix at a finer resolution: the 16-bit reference is off by its truncation (a step) and
    // by libsndfile reading it back over 32768 where it was written over 32767 (up to a step more).
    float worst = 0.0f;
    for (std::size_t i = 0; i < master.samples.size(); ++i)
        worst = std::max(worst, std::fabs(master.samples[i] - reference.samples[i]));
    EXPECT_LT(worst, 2.1f / 32767.0f);

    // The command line's choice wins over the project's; 44.1 kHz holds the same time in fewer frames.
    ExportControl control;
    ExportRequest request{false, 2, uint8_t{1}, uint8_t{1}};  // WAV 24-bit at 44.1 kHz
    const ExportSnapshot snapshot{model.project, model.sample_bank};
    const ExportResult result = export_project(snapshot, exports, request, control);
    ASSERT_TRUE(std::holds_alternative<ExportReport>(result)) << std::get<std::string>(result);
    const ExportReport resampled = std::get<ExportReport>(result);
    EXPECT_EQ(resampled.frames, 35280u);  // 38400 x 44100 / 48000
    EXPECT_FLOAT_EQ(resampled.seconds, 0.8f);
    EXPECT_NE(export_status_text(resampled).find("[WAV 24-BIT 44.1 KHZ]"), std::string::npos);
    for (const fs::path& f : {resampled.master_wav, resampled.stem_wavs[0], resampled.stem_wavs[2]}) {
        const WavContents w = read_wav(f);
        EXPECT_EQ(w.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24) << f;
        EXPECT_EQ(w.sample_rate, 44100) << f;
        EXPECT_EQ(w.frames(), 35280u) << f;
    }
    EXPECT_NEAR(testing::peak(read_wav(resampled.master_wav).samples), testing::peak(reference.samples),
                0.02f);
}

TEST_F(OfflineExportTest, TracksWithNotesSoundFromTheStartAndEmptyTracksAreSilent) {
    const ExportReport r = export_ok();
    const WavContents master = read_wav(r.master_wav);
    EXPECT_GT(testing::peak(master.samples), 0.01f);
    for (float x : master.samples) ASSERT_LE(std::fabs(x), 1.0f);

    const WavContents wave = read_wav(r.stem_wavs[0]);
    // Playback starts at song row 0 with the first recorded frame: the first step already sounds.
    const std::vector<float> first_step(wave.samples.begin(), wave.samples.begin() + 2 * 1200);
    EXPECT_GT(testing::peak(first_step), 0.01f);
    EXPECT_GT(testing::peak(read_wav(r.stem_wavs[2]).samples), 0.01f);  // the uploaded sample plays

    for (int t : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_EQ(testing::peak(read_wav(r.stem_wavs[static_cast<size_t>(t)]).samples), 0.0f)
            << "track " << t;
}

TEST_F(OfflineExportTest, SamplerStemIsSilentWithoutTheSlotsSamples) {
    model.sample_bank[0] = SampleSlotData{};
    const ExportReport r = export_ok();
    EXPECT_EQ(testing::peak(read_wav(r.stem_wavs[2]).samples), 0.0f);
    EXPECT_GT(testing::peak(read_wav(r.stem_wavs[0]).samples), 0.01f);
}

// A sync of more commands than the private ring holds (8192) and more sample chunks than its upload
// ring holds (16384): what goes last, phrase FF and slot F, must still arrive.
TEST_F(OfflineExportTest, EveryChunkAndCommandArrivesWhenTheyOverflowTheQueues) {
    ProjectData& p = model.project;
    for (Phrase& phrase : p.phrases)
        for (PhraseStep& step : phrase) step.velocity = 0x40;  // in use, but no note
    for (Chain& chain : p.chains)
        for (ChainRow& row : chain) row.transpose = 1;
    p.chains[0xFF][0] = ChainRow{0xFF, 0};
    p.song_chains[0][0] = 0xFF;
    p.phrases[0xFF][0] = PhraseStep{48, 0x70, 0x00, {}};
    p.chains[1][0] = ChainRow{0x01, 0};
    p.phrases[1][0] = PhraseStep{60, 0x70, 0x01, {}};
    p.instruments[1].param_b = 0xF0;  // the sampler plays slot F, uploaded last
    std::vector<float> tone(192000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.8f * std::sin(0.0576f * static_cast<float>(i));
    for (int slot = 0; slot < NUM_SAMPLE_SLOTS; ++slot)
        model.sample_bank[static_cast<size_t>(slot)] = SampleSlotData::from_samples("tone.wav", {}, tone);

    TrackerModel probe;
    probe.project = p;
    probe.queue_full_audio_sync();
    ASSERT_GT(probe.pending_commands.size(), 8192u);

    const ExportReport r = export_ok(1);
    const WavContents wave = read_wav(r.stem_wavs[0]);
    EXPECT_GT(testing::peak(std::vector<float>(wave.samples.begin(), wave.samples.begin() + 2 * 1200)),
              0.01f);
    EXPECT_GT(testing::peak(read_wav(r.stem_wavs[2]).samples), 0.01f);
}

TEST_F(OfflineExportTest, LeavesTheModelAsItWas) {
    model.pending_commands.push_back(cmd::NoteOff{3});
    model.pending_uploads.push_back(5);
    const ProjectData project = model.project;
    const std::string status = model.status_line;
    export_ok();
    EXPECT_EQ(model.project, project);
    EXPECT_EQ(model.pending_commands.size(), 1u);
    EXPECT_EQ(model.pending_uploads, std::vector<uint8_t>{5});
    EXPECT_EQ(model.status_line, status);
    EXPECT_FALSE(model.playing);
}

TEST_F(OfflineExportTest, BlockCountIsLimitedToOneThroughThirtyTwo) {
    model.project.project_params[PARAM_GROOVE_EVEN] = 1;
    model.project.project_params[PARAM_GROOVE_ODD] = 1;
    EXPECT_EQ(export_ok(0).frames, 6400u);
    EXPECT_EQ(export_ok(-3).frames, 6400u);
    EXPECT_EQ(export_ok(33).frames, 204800u);
}

TEST_F(OfflineExportTest, EmptyProjectNameExportsIntoTheFallbackFolder) {
    model.project.project_name = "";
    const ExportReport r = export_ok();
    EXPECT_EQ(r.export_dir, dir.path() / "projects" / "KILNMOTH_PROJECT" / "exports");
    EXPECT_TRUE(fs::exists(r.master_wav));
}

TEST_F(OfflineExportTest, FailuresReportTheStepThatFailed) {
    const fs::path base = dir.path() / "projects";
    const fs::path exports = base / "Demo_Song" / "exports";

    {  // the base folder is a file: the exports folder cannot be made
        const fs::path file_base = dir.path() / "plain_file";
        ASSERT_FALSE(write_file_replacing(file_base, std::string_view("x")));
        ExportResult r = export_offline_bundle(model, file_base, 2);
        ASSERT_TRUE(std::holds_alternative<std::string>(r));
        EXPECT_TRUE(std::get<std::string>(r).starts_with("MKDIR EXPORT ERR: ")) << std::get<std::string>(r);
        const ExportStatus s = export_blocks_now(model, file_base);
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.text.starts_with("EXPORT ERR: MKDIR EXPORT ERR: ")) << s.text;
    }
    {  // "exports" is a file: refused before rendering, and the file stays
        fs::create_directories(exports.parent_path());
        ASSERT_FALSE(write_file_replacing(exports, std::string_view("a file of the user's")));
        ExportResult r = export_offline_bundle(model, base, 2);
        ASSERT_TRUE(std::holds_alternative<std::string>(r));
        EXPECT_EQ(std::get<std::string>(r), "MKDIR EXPORT ERR: Not a directory");
        EXPECT_EQ(std::get<std::string>(read_file_text(exports)), "a file of the user's");
        EXPECT_EQ(std::distance(fs::directory_iterator(exports.parent_path()), fs::directory_iterator()), 1);
    }
}

// The new export replaces the old set as a whole; folders in the way of its names go with the old
// set, while files of the user's own with other names stay in "exports".
TEST_F(OfflineExportTest, ANewExportReplacesTheOldSetAndKeepsTheUsersOwnFiles) {
    const fs::path exports = dir.path() / "projects" / "Demo_Song" / "exports";
    fs::create_directories(exports / "03_Track03.wav" / "inside");
    ASSERT_FALSE(write_file_replacing(exports / "mix notes.txt", std::string_view("louder")));
    const ExportReport r = export_ok();
    EXPECT_EQ(read_wav(r.stem_wavs[2]).frames(), r.frames);
    EXPECT_EQ(std::get<std::string>(read_file_text(exports / "mix notes.txt")), "louder");
    EXPECT_EQ(std::distance(fs::directory_iterator(exports), fs::directory_iterator()), 19);
    EXPECT_EQ(std::distance(fs::directory_iterator(exports.parent_path()), fs::directory_iterator()), 1);
}

// A disk that fills up while the blocks are written (a file size limit in a child process, so the
// limit stays there): exits 0 when the export reports the failed write and leaves no file behind.
[[noreturn]] void export_past_a_file_size_limit(const TrackerModel& model, const fs::path& base) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{40000, 40000};  // two and a half blocks of one WAV file
    setrlimit(RLIMIT_FSIZE, &limit);
    const ExportResult r = export_offline_bundle(model, base, 8);
    const auto* error = std::get_if<std::string>(&r);
    const fs::path project = base / "Demo_Song";
    const bool nothing_left = fs::is_empty(project);  // no staging folder, no "exports"
    std::_Exit(error != nullptr && error->starts_with("WAV WRITE ERR: ") && nothing_left ? 0 : 1);
}

TEST_F(OfflineExportTest, AWriteFailingMidExportIsReportedAndLeavesNoFiles) {
    EXPECT_EXIT(export_past_a_file_size_limit(model, dir.path() / "projects"), ::testing::ExitedWithCode(0),
                "");
}

TEST_F(OfflineExportTest, ExportActionTextOnSuccess) {
    const ExportStatus s = export_blocks_now(model, dir.path() / "projects");
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.text, "EXPORTED 0.80s (38400f): master_mix.wav + 16 STEMS + song.mid -> " +
                          (dir.path() / "projects" / "Demo_Song" / "exports").string());
}

}  // namespace
}  // namespace kilnmoth
