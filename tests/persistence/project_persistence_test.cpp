/*
 * Saves a TrackerModel into a project folder, loads it back, and checks the files, the reply text
 * and the model after each step. A save writes song.kmb, project.json, the samples folder and a
 * state file that names the project folder. There are two ways back in: load_project_by_name takes
 * a folder name, leaves the cursors alone and saves at once, while load_project_from_state_toml
 * follows the state file, restores screen and cursors, and writes nothing to it. Both queue sample
 * uploads and engine commands on success, and the failure tests require the model to stay as it
 * was.
 */
#include "state/project_persistence.h"

#include <gtest/gtest.h>

#include <fstream>

#include "persistence/boot_state_toml.h"
#include "persistence/file_io.h"
#include "persistence/song_file_codec.h"
#include "sampler/wav_io.h"
#include "state/tracker_model.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

// Uses EXPECT because googletest's ASSERT macros return without a value and so cannot be used
// here. A failed read records the failure and continues with an empty vector.
std::vector<uint8_t> file_bytes(const fs::path& p) {
    auto r = read_file_bytes(p);
    EXPECT_TRUE(std::holds_alternative<std::vector<uint8_t>>(r)) << p;
    return std::holds_alternative<std::vector<uint8_t>>(r) ? std::get<std::vector<uint8_t>>(r)
                                                           : std::vector<uint8_t>{};
}

std::string file_text(const fs::path& p) {
    const auto b = file_bytes(p);
    return std::string(b.begin(), b.end());
}

ProjectBinaryBundle decode_file(const fs::path& p) {
    auto r = decode_project_bundle(file_bytes(p));
    EXPECT_TRUE(std::holds_alternative<ProjectBinaryBundle>(r));
    return std::holds_alternative<ProjectBinaryBundle>(r) ? std::get<ProjectBinaryBundle>(r)
                                                          : ProjectBinaryBundle{};
}

// Alternates between -level and +level, so tone(4, 0.5f) is -0.5, 0.5, -0.5, 0.5 and the peak
// equals the level. The tests use different lengths so that a frame count tells which sound was
// loaded.
std::vector<float> tone(size_t n, float level) {
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = (i % 2 ? level : -level);
    return s;
}

// googletest builds a new fixture object for each test, so each one starts with its own temporary
// folder. The projects folder is not created here: a save has to make it. The state file lies
// beside that folder, not in it.
class ProjectFolderTest : public ::testing::Test {
  protected:
    fs::path base() const { return dir_.path() / "projects"; }
    fs::path state() const { return dir_.path() / "state.toml"; }
    fs::path root() const { return dir_.path(); }

    // A model with something non-default in the project, the samples and every cursor.
    static void vary(TrackerModel& m) {
        m.project.project_name = "My Song #2";
        m.project.bpm = 121.5f;
        m.project.song_chains[0][0] = 0;
        m.project.song_chains[3][9] = 4;
        m.project.chains[4][1] = ChainRow{0x10, -3};
        m.project.phrases[0x10][2] = PhraseStep{0x3C, 0x40, 0x01, {FxSlot{0x02, 0x40}, FxSlot{}, FxSlot{}}};
        m.project.instruments[1].engine = 4;
        m.project.tables[1][0].transpose = 12;
        m.project.mixer[9].solo = true;
        m.project.track_fx[2].params[4] = 0x33;
        m.project.global_fx[3] = 0x7F;
        m.project.theme.rgb[5] = {1, 2, 3};
        m.project.drum_kits[6][0].tune = 0x90;
        // Must differ from the Song screen a new model starts on, so that the tests can tell
        // restored view state from untouched defaults. The same goes for the cursor values below.
        m.active_screen = ScreenId::GlobalFx;
        m.active_track = 9;
        m.cursors[ScreenId::Song].col = 9;
        m.cursors[ScreenId::Mixer].col = 9;
        m.active_chain = 200;
        m.active_instrument = 1;
        m.cursors[ScreenId::Song].row = 3;
        m.cursors[ScreenId::GlobalFx].row = 11;
        m.cursors[ScreenId::Theme].col = 2;
    }

    TempDir dir_;
};

TEST_F(ProjectFolderTest, SaveWritesTheFolderAndReportsItsSongSize) {
    TrackerModel m;
    const PersistResult r = save_project_bundle(m, base(), state());
    ASSERT_TRUE(r.ok) << r.text;
    // The folder name of a new model's default project name, which has only safe characters and so
    // stays as it is.
    const fs::path folder = base() / "CHIP_SYNTH_16";
    // The size is taken from the disk, so the reply is compared with what was really written and
    // the test does not depend on the length of the format.
    const size_t size = fs::file_size(folder / "song.kmb");
    EXPECT_EQ(r.text, "SAVED BUNDLE: " + folder.string() + "/ (song.kmb " + std::to_string(size) +
                          "B + project.json + samples/ + state.toml)");
    EXPECT_TRUE(fs::is_directory(folder / "samples"));
    EXPECT_EQ(decode_file(folder / "song.kmb"), make_project_bundle(m.project, {}));
    const std::string json = file_text(folder / "project.json");
    EXPECT_NE(json.find("\"title\": \"CHIP_SYNTH_16\""), std::string::npos);
    EXPECT_NE(json.find("\"sample_files\": []"), std::string::npos);
    EXPECT_NE(json.find("\"active_tracks\": 0"), std::string::npos);
    auto boot = parse_boot_state_toml(file_text(state()));
    ASSERT_TRUE(std::holds_alternative<BootStateToml>(boot));
    // The state file stores the path of the folder, not the project's title; a later restore
    // starts from this entry.
    EXPECT_EQ(std::get<BootStateToml>(boot).last_project_dir, folder.string());
    // No temporary file is left behind.
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_FALSE(is_replacement_temp_name(e.path().filename().string())) << e.path();
}

TEST_F(ProjectFolderTest, FolderNameComesFromTheProjectName) {
    for (const auto& [name, folder] : {std::pair<std::string, std::string>{"My Song #2", "My_Song__2"},
                                       {"!!!", "___"},
                                       {"", "KILNMOTH_PROJECT"},
                                       {"../../escape", "______escape"}}) {
        TrackerModel m;
        m.project.project_name = name;
        ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);
        EXPECT_TRUE(fs::exists(base() / folder / "song.kmb")) << name;
    }
    EXPECT_FALSE(fs::exists(root() / "escape"));
}

TEST_F(ProjectFolderTest, SampleSlotsAreCopiedOrWrittenOnceUnderTheirFileNames) {
    const fs::path source = root() / "incoming" / "kick.WAV";
    ASSERT_FALSE(save_wav_48k(source, tone(480, 0.5f)));
    TrackerModel m;
    // Slot 0 has a source file, which is copied as it is. Slot 1 has only audio in memory, which
    // is written out as a WAV. Slot 2 has a name without audio and slot 3 audio without a name;
    // both are saved as empty entries.
    m.sample_bank[0] = SampleSlotData::from_samples("kick.WAV", source, tone(480, 0.5f));
    m.sample_bank[1] = SampleSlotData::from_samples("take.wav", "", tone(96, 0.25f));
    m.sample_bank[2] = SampleSlotData::from_samples("no_audio", "", {});
    m.sample_bank[3] = SampleSlotData::from_samples("", "", tone(10, 0.1f));
    ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);

    const fs::path samples = base() / "CHIP_SYNTH_16" / "samples";
    EXPECT_EQ(file_bytes(samples / "kick.WAV.wav"), file_bytes(source));  // byte for byte
    auto written = load_wav_resampled_48k(samples / "take.wav");
    ASSERT_TRUE(std::holds_alternative<std::vector<float>>(written));
    EXPECT_EQ(std::get<std::vector<float>>(written).size(), 96u);
    const ProjectBinaryBundle b = decode_file(base() / "CHIP_SYNTH_16" / "song.kmb");
    // The list keeps its 16 slot positions, with empty strings for unused slots, because the index
    // ties a file to its slot. The JSON below leaves the empty ones out.
    EXPECT_EQ(b.sample_filenames, (std::vector<std::string>{"kick.WAV.wav", "take.wav", "", "", "", "", "",
                                                            "", "", "", "", "", "", "", "", ""}));
    EXPECT_NE(file_text(base() / "CHIP_SYNTH_16" / "project.json")
                  .find("\"sample_files\": [\n    \"kick.WAV.wav\",\n    \"take.wav\"\n  ]"),
              std::string::npos);

    // A second save leaves files that hold the slot's audio alone; audio changed in memory under the
    // same name goes to a numbered file, and the old one stays.
    const auto take_before = file_bytes(samples / "take.wav");
    // The name stays the same but the audio grows from 96 to 4800 frames, so take.wav on disk no
    // longer matches the slot.
    m.sample_bank[1] = SampleSlotData::from_samples("take.wav", "", tone(4800, 0.9f));
    // Times are read before the second save. Equal bytes alone would not show whether a file had
    // been rewritten with the same contents.
    const auto kick_time = fs::last_write_time(samples / "kick.WAV.wav");
    const auto take_time = fs::last_write_time(samples / "take.wav");
    ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);
    EXPECT_EQ(file_bytes(samples / "take.wav"), take_before);
    EXPECT_EQ(fs::last_write_time(samples / "kick.WAV.wav"), kick_time);
    // The song must name the new file; if it still said take.wav, the next load would bring back
    // the old 96 frames.
    EXPECT_EQ(decode_file(base() / "CHIP_SYNTH_16" / "song.kmb").sample_filenames[1], "take-2.wav");
    auto renamed = load_wav_resampled_48k(samples / "take-2.wav");
    ASSERT_TRUE(std::holds_alternative<std::vector<float>>(renamed));
    EXPECT_EQ(std::get<std::vector<float>>(renamed).size(), 4800u);
    // take.wav still holds this audio, so the save has to find it by its contents and go back to
    // that name, without writing the file again.
    m.sample_bank[1] = SampleSlotData::from_samples("take.wav", "", tone(96, 0.25f));
    ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);  // the first audio again: its own file
    EXPECT_EQ(decode_file(base() / "CHIP_SYNTH_16" / "song.kmb").sample_filenames[1], "take.wav");
    EXPECT_EQ(fs::last_write_time(samples / "take.wav"), take_time);
}

TEST_F(ProjectFolderTest, SlotNamesCannotPlaceFilesOutsideTheSamplesFolder) {
    TrackerModel m;
    // Taken as a path from the samples folder, three steps up pass CHIP_SYNTH_16 and projects and
    // end in root(), where the last check looks for the file.
    m.sample_bank[0] = SampleSlotData::from_samples("../../../evil", "", tone(10, 0.1f));
    ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);
    const std::string name = decode_file(base() / "CHIP_SYNTH_16" / "song.kmb").sample_filenames[0];
    // Each slash became "_", while the dots stay, harmless once no separator follows them. The
    // name was changed, so a hash follows the dash; the test leaves its value open.
    EXPECT_TRUE(name.starts_with(".._.._.._evil-") && name.ends_with(".wav")) << name;
    EXPECT_TRUE(fs::exists(base() / "CHIP_SYNTH_16" / "samples" / name));
    EXPECT_FALSE(fs::exists(root() / "evil.wav"));
}

TEST_F(ProjectFolderTest, SaveLoadRoundTripKeepsEveryFieldAndReloadsSamples) {
    TrackerModel saved;
    vary(saved);
    const fs::path source = root() / "snare.wav";
    ASSERT_FALSE(save_wav_48k(source, tone(1000, 0.5f)));
    saved.sample_bank[5] = SampleSlotData::from_samples("snare.wav", source, tone(1000, 0.5f));
    ASSERT_TRUE(save_project_bundle(saved, base(), state()).ok);

    TrackerModel loaded;
    // Leftovers from earlier work: the load must replace this list, not add to it, so only slot 5
    // may remain afterwards.
    loaded.pending_uploads = {9, 9};
    // Removed so that finding the file again at the end proves that the load wrote it.
    fs::remove(state());
    // The argument is the folder name "My_Song__2", not the title "My Song #2"; the reply below
    // shows the title read from the song.
    const PersistResult r = load_project_by_name(loaded, base(), state(), "My_Song__2");
    ASSERT_TRUE(r.ok) << r.text;
    const fs::path song = base() / "My_Song__2" / "song.kmb";
    EXPECT_EQ(r.text, "LOADED PROJECT [My Song #2] FROM " + song.string());
    EXPECT_EQ(loaded.project, saved.project);
    EXPECT_EQ(loaded.sample_bank[5].name, "snare.wav");
    // The source is now the project's own copy, not the snare.wav it was first loaded from.
    EXPECT_EQ(loaded.sample_bank[5].source_path, base() / "My_Song__2" / "samples" / "snare.wav");
    EXPECT_EQ(loaded.sample_bank[5].samples.size(), 1000u);
    // Peaks are derived from the loaded audio, whose level is 0.5; the bound of 0.49 leaves a
    // little room for loss on the way through the WAV file.
    EXPECT_GT(loaded.sample_bank[5].peaks[0], 0.49f);
    EXPECT_EQ(loaded.pending_uploads, (std::vector<uint8_t>{5}));
    EXPECT_GT(loaded.pending_commands.size(), 1000u);  // the full engine sync
    // The load by name moves no cursor, and saves at once: the state file names the loaded folder.
    EXPECT_EQ(loaded.active_screen, ScreenId::Song);
    auto boot = parse_boot_state_toml(file_text(state()));
    ASSERT_TRUE(std::holds_alternative<BootStateToml>(boot));
    EXPECT_EQ(std::get<BootStateToml>(boot).last_project_dir, (base() / "My_Song__2").string());
}

// A named file that is gone keeps its name in the slot (silent, marked MISSING) instead of leaving
// whatever the slot held before, which the next save would otherwise store under the project.
TEST_F(ProjectFolderTest, MissingSampleFileKeepsItsNameInASilentSlot) {
    TrackerModel saved;
    saved.sample_bank[0] = SampleSlotData::from_samples("a.wav", "", tone(100, 0.5f));
    saved.sample_bank[1] = SampleSlotData::from_samples("b.wav", "", tone(200, 0.5f));
    ASSERT_TRUE(save_project_bundle(saved, base(), state()).ok);
    // The song file still names b.wav, so the load meets an entry without a file.
    fs::remove(base() / "CHIP_SYNTH_16" / "samples" / "b.wav");

    TrackerModel loaded;
    // Audio from before the load, which must not survive under the project's slot 1.
    loaded.sample_bank[1] = SampleSlotData::from_samples("mine", "", tone(7, 0.1f));
    // A missing sample does not fail the load; only the slot reports it.
    ASSERT_TRUE(load_project_by_name(loaded, base(), state(), "CHIP_SYNTH_16").ok);
    EXPECT_EQ(loaded.sample_bank[0].samples.size(), 100u);
    EXPECT_EQ(loaded.sample_bank[1].display_name(), "b.wav MISSING");
    EXPECT_FALSE(loaded.sample_bank[1].used());
    EXPECT_EQ(loaded.pending_uploads, (std::vector<uint8_t>{0, 1}));  // 1 is silenced in the engine
}

TEST_F(ProjectFolderTest, SampleEntriesThatAreNotBareFileNamesAreNotRead) {
    // A song file naming a WAV outside its own samples folder.
    ASSERT_FALSE(save_wav_48k(base() / "outside.wav", tone(50, 0.5f)));
    TrackerModel m;
    ProjectBinaryBundle b = make_project_bundle(m.project, {});
    // From evil/samples this leads to the outside.wav just written. That file exists and is
    // readable, so a Missing slot can only come from refusing the name.
    b.sample_filenames[0] = "../../outside.wav";
    fs::create_directories(base() / "evil" / "samples");
    // The bytes are written directly, because a normal save would turn the name into a safe one
    // first.
    ASSERT_FALSE(write_file_replacing(base() / "evil" / "song.kmb", encode_song_file(b)));

    ASSERT_TRUE(load_project_by_name(m, base(), state(), "evil").ok);
    EXPECT_FALSE(m.sample_bank[0].used());
    EXPECT_EQ(m.sample_bank[0].problem, SampleFileProblem::Missing);
}

TEST_F(ProjectFolderTest, OlderLayoutLoadsWithDefaultKitsAndIsRewrittenInTheCurrentOne) {
    TrackerModel m;
    m.project.project_name = "old";
    // This value lies in the part cut off below; the level of 2 set later sits in the receiving
    // model. Neither may show up after the load, which has to fill in default kits.
    m.project.drum_kits[0][0].level = 1;
    std::vector<uint8_t> bytes = encode_song_file(make_project_bundle(m.project, {}));
    // Cuts the drum kits off the end, 8 + 64 * 112 = 7176 bytes, which leaves a file in the older
    // layout. If the size of a kit or the order of the sections changes, this number has to change
    // too.
    bytes.resize(bytes.size() - (8 + 64 * 112));
    fs::create_directories(base() / "old");
    ASSERT_FALSE(write_file_replacing(base() / "old" / "song.kmb", bytes));

    TrackerModel loaded;
    loaded.project.drum_kits[3][3].level = 2;
    ASSERT_TRUE(load_project_by_name(loaded, base(), state(), "old").ok);
    EXPECT_EQ(loaded.project.drum_kits, std::vector<DrumKit>(64, default_kit()));
    // Loading by name saves at once, so the file on disk has gained the 64 kits.
    EXPECT_EQ(decode_file(base() / "old" / "song.kmb").drum_kits.size(), 64u);
}

TEST_F(ProjectFolderTest, FailedLoadsLeaveTheModelUnchanged) {
    fs::create_directories(base() / "broken");
    std::vector<uint8_t> bad = encode_song_file(make_project_bundle(ProjectData{}, {}));
    // The offset is 8 + 13 + 4 + 8 + 8 = 41, where 13 is the length of the default name
    // CHIP_SYNTH_16. A different default name or a new field before the song cells would move the
    // byte to be damaged.
    bad[8 + 13 + 4 + 8 + 8] = 2;  // an optional tag of 2 in the first song cell
    ASSERT_FALSE(write_file_replacing(base() / "broken" / "song.kmb", bad));
    fs::create_directories(base() / "no_song");

    struct Case {
        const char* name;
        const char* text_start;
    };
    // The cases fail at different stages: the name check, reading the file and decoding it. Each
    // must stop before the model is touched.
    for (const Case& c :
         {Case{"missing", "READ SONG.KMB ERR: No such file or directory"},
          Case{"no_song", "READ SONG.KMB ERR: "}, Case{"broken", "KMB DESER ERR: optional tag 2"},
          Case{"../broken", "INVALID PROJECT NAME"}, Case{"", "INVALID PROJECT NAME"}}) {
        TrackerModel m;
        vary(m);
        const ProjectData before = m.project;
        const PersistResult r = load_project_by_name(m, base(), state(), c.name);
        EXPECT_FALSE(r.ok);
        // rfind with position 0 tests for a prefix, so the rest of a message may vary.
        EXPECT_EQ(r.text.rfind(c.text_start, 0), 0u) << c.name << ": " << r.text;
        EXPECT_EQ(m.project, before);
        // A command queued by a failed load would make the engine play something other than the
        // unchanged model.
        EXPECT_TRUE(m.pending_commands.empty());
    }
    // Since a successful load writes the state file, its absence shows that no failed one got as
    // far as saving.
    EXPECT_FALSE(fs::exists(state()));
}

TEST_F(ProjectFolderTest, ASaveThatFailsPartWayLeavesTheOldSongFileWhole) {
    TrackerModel m;
    m.project.project_name = "keep";
    ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);
    const ProjectBinaryBundle old = decode_file(base() / "keep" / "song.kmb");

    // The user made the song file read only: the save refuses before it writes anything, and
    // neither replaces the file nor makes it writable.
    const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(base() / "keep" / "song.kmb", read_only);
    // The model now differs from the file, so a replaced song file would no longer equal the old
    // bundle.
    m.project.bpm = 99.0f;
    const PersistResult r = save_project_bundle(m, base(), state());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "READ ONLY");
    EXPECT_EQ(decode_file(base() / "keep" / "song.kmb"), old);
    EXPECT_EQ(fs::status(base() / "keep" / "song.kmb").permissions(), read_only);
    // A backup folder would mean that the save had started to write before it noticed the
    // read-only song.
    EXPECT_FALSE(fs::exists(base() / "keep" / "backups"));

    // The metadata and the state file: the save fails at their step and the old ones stay.
    fs::permissions(base() / "keep" / "song.kmb", fs::perms::owner_write, fs::perm_options::add);
    const std::string old_json = file_text(base() / "keep" / "project.json");
    fs::permissions(base() / "keep" / "project.json", read_only);
    EXPECT_EQ(save_project_bundle(m, base(), state()).text,
              "WRITE JSON ERR: " + (base() / "keep" / "project.json").string() + ": READ ONLY");
    EXPECT_EQ(file_text(base() / "keep" / "project.json"), old_json);
    fs::permissions(base() / "keep" / "project.json", fs::perms::owner_write, fs::perm_options::add);
    const std::string old_state = file_text(state());
    fs::permissions(state(), read_only);
    EXPECT_EQ(save_project_bundle(m, base(), state()).text,
              "WRITE STATE.TOML ERR: " + state().string() + ": READ ONLY");
    EXPECT_EQ(file_text(state()), old_state);
}

TEST_F(ProjectFolderTest, UncreatableFolderFailsTheSaveWithMkdirErr) {
    // A regular file takes the path of the base folder, so creating folders below it must fail.
    std::ofstream(base()) << "a file where the base folder should be";
    TrackerModel m;
    const PersistResult r = save_project_bundle(m, base(), state());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text.rfind("MKDIR ERR: ", 0), 0u) << r.text;
    // Writing the state file here would make the next start look for a project that was never
    // saved.
    EXPECT_FALSE(fs::exists(state()));
}

TEST_F(ProjectFolderTest, RestorePutsBackProjectScreenAndCursorsWithoutSaving) {
    TrackerModel saved;
    vary(saved);
    saved.sample_bank[2] = SampleSlotData::from_samples("hat.wav", "", tone(300, 0.5f));
    ASSERT_TRUE(save_project_bundle(saved, base(), state()).ok);
    // Kept to show at the end that restoring only reads the state file, unlike a load by name.
    const std::string state_text = file_text(state());

    TrackerModel restored;
    // Only the state path is passed; the project folder comes from last_project_dir inside it.
    const PersistResult r = load_project_from_state_toml(restored, state());
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "RESTORED My Song #2 FROM " + (base() / "My_Song__2" / "song.kmb").string() +
                          " (SCREEN: GLOBAL FX)");
    EXPECT_EQ(restored.project, saved.project);
    EXPECT_EQ(restored.active_screen, ScreenId::GlobalFx);
    EXPECT_EQ(restored.active_track, 9u);
    EXPECT_EQ(restored.active_chain, 200);
    EXPECT_EQ(restored.cursors[ScreenId::Song].row, 3u);
    EXPECT_EQ(restored.cursors[ScreenId::GlobalFx].row, 11u);
    EXPECT_EQ(restored.cursors[ScreenId::Theme].col, 2u);
    EXPECT_EQ(restored.sample_bank[2].samples.size(), 300u);
    EXPECT_EQ(restored.pending_uploads, (std::vector<uint8_t>{2}));
    EXPECT_GT(restored.pending_commands.size(), 1000u);
    EXPECT_EQ(file_text(state()), state_text);
}

TEST_F(ProjectFolderTest, RestoreClampsCursorsFromTheFile) {
    TrackerModel saved;
    ASSERT_TRUE(save_project_bundle(saved, base(), state()).ok);
    std::string text = file_text(state());
    // Replaces everything from the first "key = " to the end of its line, so any old value will
    // do. The key must be present: otherwise find returns npos and replace throws
    // std::out_of_range.
    const auto set = [&](const std::string& key, const std::string& value) {
        const size_t at = text.find(key + " = ");
        text.replace(at, text.find('\n', at) - at, key + " = " + value);
    };
    set("song_cursor_row", "99");
    set("chain_cursor_col", "7");
    set("active_chain", "200");
    set("active_table", "255");
    set("mixer_cursor_row", "6");
    ASSERT_FALSE(write_file_replacing(state(), text));

    TrackerModel restored;
    ASSERT_TRUE(load_project_from_state_toml(restored, state()).ok);
    // Values past the end land on the last valid index: row 99 becomes 31, column 7 becomes 1,
    // table 255 becomes 63 and mixer row 6 becomes 5. Chain 200 is within range and has to stay,
    // so the limits differ by field.
    EXPECT_EQ(restored.cursors[ScreenId::Song].row, 31u);
    EXPECT_EQ(restored.cursors[ScreenId::Chain].col, 1u);
    EXPECT_EQ(restored.active_chain, 200);
    EXPECT_EQ(restored.active_table, 63);
    EXPECT_EQ(restored.cursors[ScreenId::Mixer].row, 5u);
}

TEST_F(ProjectFolderTest, FailedRestoresLeaveTheModelUnchanged) {
    TrackerModel saved;
    ASSERT_TRUE(save_project_bundle(saved, base(), state()).ok);
    const std::string good = file_text(state());

    struct Case {
        std::string text;  // written to the state file; empty = no file at all
        const char* text_start;
    };
    const std::string gone_folder = "last_project_dir = \"" + (base() / "gone").string() + "\"";
    std::string missing_folder = good;
    // Swaps the first line, so this relies on last_project_dir being the first key in the file.
    missing_folder.replace(0, good.find('\n'), gone_folder);
    std::string missing_key = good;
    // Drops everything from this key to the end of the text, leaving the keys before it intact, so
    // the error names the first one missing.
    missing_key.erase(missing_key.find("theme_cursor_col"));
    // The cases follow the order of a restore: read the state file, parse it, then open the song
    // it names. The padding in the last one is a TOML comment, so only its size can be at fault.
    const Case cases[] = {
        {"", "READ STATE.TOML ERR: No such file or directory"},
        {"this is = = not toml", "PARSE STATE.TOML ERR: "},
        {missing_key, "PARSE STATE.TOML ERR: key \"theme_cursor_col\" is missing"},
        {missing_folder, "READ SONG.KMB ERR: "},
        // A state file is a few hundred bytes; one past its limit is refused unread.
        {good + std::string(1u << 20, '#'), "READ STATE.TOML ERR: file too large ("},
    };
    // Each round replaces or removes the state file and starts with a new model, so no case
    // depends on the one before.
    for (const Case& c : cases) {
        if (c.text.empty()) {
            fs::remove(state());
        } else {
            ASSERT_FALSE(write_file_replacing(state(), c.text));
        }
        TrackerModel m;
        vary(m);
        const ProjectData before = m.project;
        const PersistResult r = load_project_from_state_toml(m, state());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.text.rfind(c.text_start, 0), 0u) << r.text;
        EXPECT_EQ(m.project, before);
        // The state file of the last two cases holds usable cursors, yet none may be applied,
        // since the restore as a whole has failed. Screen and row still have the values from
        // vary().
        EXPECT_EQ(m.active_screen, ScreenId::GlobalFx);
        EXPECT_EQ(m.cursors[ScreenId::Song].row, 3u);
        EXPECT_TRUE(m.pending_commands.empty());
    }
}

}  // namespace
}  // namespace kilnmoth
