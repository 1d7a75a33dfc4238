/*
 * Drives the model's sample browser against real files under a relative samples folder. Opening
 * picks a folder and fills a list of entries; moving right, EDIT or a direct confirm then acts on
 * the entry at the browser index, entering a folder or loading a file. A load fills a sample slot
 * chosen from the active instrument, queues that slot for upload and sends a preview note.
 * Auditioning shares the load and the preview but leaves the browser open and the drum pad
 * unchanged. Tests that set the folder by hand must refresh the entries before using them.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>

#include "model_test_helpers.h"
#include "state/tracker_model.h"
#include "temp_working_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

class SampleBrowser : public testing::TempWorkingDirTest {
  protected:
    SampleBrowser() { m.active_screen = ScreenId::Instrument; }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const SampleBrowserEntry& e : m.browser_entries) out.push_back(e.name);
        return out;
    }
    // Puts the browser's selection on the entry of that name.
    void select(const std::string& name) {
        // The assertion ends only this helper, so after a missing name the test goes on with the
        // old index.
        const auto n = names();
        const auto it = std::find(n.begin(), n.end(), name);
        ASSERT_NE(it, n.end()) << name;
        m.browser_index = static_cast<std::size_t>(it - n.begin());
    }

    TrackerModel m;
};

TEST_F(SampleBrowser, ListsFoldersFirstThenWavFilesCaseInsensitivelyAndSkipsTheRest) {
    for (const char* f : {"samples/zebra.wav", "samples/Kick.WAV", "samples/kick.wav", "samples/alpha.Wav",
                          "samples/.hidden.wav"}) {
        write_wav(f);
    }
    write_text("samples/notes.txt", "x");
    write_text("samples/wav", "no extension");
    fs::create_directories("samples/Loops");
    fs::create_directories("samples/drums");
    fs::create_directories("samples/.git");
    m.open_sample_browser(std::nullopt);
    EXPECT_TRUE(m.sample_browser_open);
    // The drums folder exists, so the browser opens there; go up to the root.
    EXPECT_EQ(m.browser_dir, fs::path("samples/drums"));
    EXPECT_EQ(names(), std::vector<std::string>{".."});
    m.move_cursor(Direction::Right);  // enter ".."
    EXPECT_EQ(m.browser_dir, fs::path("samples"));

    const auto listed = names();
    ASSERT_EQ(listed.size(), 6u);
    // Folders are sorted without regard to case as well: by byte value, the capital L of Loops
    // would come before drums.
    EXPECT_EQ(listed[0], "drums");  // no ".." at the sample root
    EXPECT_EQ(listed[1], "Loops");
    EXPECT_EQ(listed[2], "alpha.Wav");
    // Kick.WAV and kick.wav compare equal in lower case: both are listed, next to each other.
    EXPECT_TRUE((listed[3] == "Kick.WAV" && listed[4] == "kick.wav") ||
                (listed[3] == "kick.wav" && listed[4] == "Kick.WAV"));
    EXPECT_EQ(listed[5], "zebra.wav");
    EXPECT_TRUE(m.browser_entries[0].is_dir);
    EXPECT_FALSE(m.browser_entries[2].is_dir);
    EXPECT_EQ(m.browser_entries[5].path, fs::path("samples") / "zebra.wav");
}

TEST_F(SampleBrowser, OpensTheDrumCategoryFolderOrFallsBackUpward) {
    m.open_sample_browser(std::string_view("snare"));
    EXPECT_EQ(m.browser_dir, fs::path("samples"));  // neither folder exists
    EXPECT_TRUE(m.browser_entries.empty());

    // With kick present and snare not, asking for snare stops one level up, at the drums folder.
    fs::create_directories("samples/drums/kick");
    m.open_sample_browser(std::string_view("snare"));
    EXPECT_EQ(m.browser_dir, fs::path("samples/drums"));
    m.open_sample_browser(std::string_view("kick"));
    EXPECT_EQ(m.browser_dir, fs::path("samples/drums/kick"));
    ASSERT_EQ(m.browser_entries.size(), 1u);
    EXPECT_EQ(m.browser_entries[0], (SampleBrowserEntry{"..", fs::path("samples/drums"), true}));

    // The drum page's browse row opens the selected pad's category.
    m.sample_browser_open = false;
    m.project.instruments[0].engine = ENGINE_DRUM;
    m.cursors[ScreenId::Instrument].row = DRUM_ROW_BROWSE;
    m.selected_pad = 0;
    // The browser has to be closed first: while it is open, EDIT confirms the selected entry
    // instead of acting on the row under the cursor.
    m.tap_edit();
    EXPECT_TRUE(m.sample_browser_open);
    EXPECT_EQ(m.browser_dir, fs::path("samples/drums/kick"));
}

TEST_F(SampleBrowser, AnUnreadableFolderListsOnlyTheParent) {
    m.browser_dir = "samples/gone";
    // An index left from a longer list would point past the single entry, so the refresh has to
    // bring it back to 0.
    m.browser_index = 3;
    m.refresh_sample_browser_entries();
    ASSERT_EQ(m.browser_entries.size(), 1u);
    EXPECT_EQ(m.browser_entries[0].name, "..");
    EXPECT_EQ(m.browser_index, 0u);
}

TEST_F(SampleBrowser, ConfirmOnADrumKitLoadsTheSelectedPadsSlotAndPointsThePadAtIt) {
    write_wav("samples/drums/snare/crack.wav", 960);
    // Instrument 4 and pad 5 differ, so a mix-up of kit and pad numbers would show: the sample
    // goes to slot 5, the pad's number, and the kit changed is number 4.
    m.project.instruments[0x04].engine = ENGINE_DRUM;
    m.active_instrument = 0x04;
    m.selected_pad = 5;
    m.open_sample_browser(std::string_view("snare"));
    select("crack.wav");
    m.tap_edit();  // EDIT confirms while the browser is open

    EXPECT_FALSE(m.sample_browser_open);
    EXPECT_EQ(m.sample_bank[5].name, "crack.wav");
    EXPECT_EQ(m.sample_bank[5].samples.size(), 960u);
    EXPECT_EQ(m.sample_bank[5].source_path, fs::path("samples/drums/snare/crack.wav"));
    EXPECT_EQ(m.pending_uploads, std::vector<uint8_t>{5});
    EXPECT_EQ(m.project.drum_kits[0x04][5].source, 1);
    EXPECT_EQ(m.project.drum_kits[0x04][5].model_or_slot, 5);
    // The kit is synced, then the pad is previewed.
    ASSERT_EQ(m.pending_commands.size(), 3u);
    // The order matters: the note must come after the kit, or it would play the pad's old source.
    // The note number is the pad number, 5.
    EXPECT_EQ(std::get<cmd::SetInstrument>(m.pending_commands[0]).instrument, 0x04);
    EXPECT_EQ(std::get<cmd::SetDrumKit>(m.pending_commands[1]).pads[5].source, 1);
    EXPECT_EQ(std::get<cmd::NoteOn>(m.pending_commands[2]).note, 5);
    // What was loaded stays in view: the preview's own message does not replace it.
    EXPECT_EQ(m.instrument_message, "LOADED [crack.wav] -> PAD 05");
    EXPECT_EQ(m.instrument_message_instrument, 0x04);
}

TEST_F(SampleBrowser, ConfirmOnASamplerLoadsTheSlotItPlays) {
    write_wav("samples/loop.wav");
    m.project.instruments[0].engine = ENGINE_SAMPLER;
    // The high four bits choose the slot: 0x37 gives 3, and the 7 plays no part in the choice.
    m.project.instruments[0].param_b = 0x37;  // slot 3
    m.browser_dir = "samples";
    m.sample_browser_open = true;
    m.refresh_sample_browser_entries();
    select("loop.wav");
    m.move_cursor(Direction::Right);
    EXPECT_EQ(m.sample_bank[3].name, "loop.wav");
    EXPECT_EQ(m.pending_uploads, std::vector<uint8_t>{3});
    EXPECT_FALSE(m.sample_browser_open);
    // The file is previewed, and what was loaded stays on the line after the preview's text.
    EXPECT_NE(testing::last_command<cmd::NoteOn>(m), nullptr);
    EXPECT_EQ(m.activity_line, "LOADED [loop.wav] -> SLOT 03");
}

// Writes `frames` frames of a 0.25 level on every channel in a libsndfile format.
void write_audio(const fs::path& path, int format, int rate, int channels, sf_count_t frames) {
    fs::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path;
    // The buffer holds interleaved samples, one per channel and frame: 4800 frames of 6 channels
    // make 28800 floats. The write call below counts frames, so it gets 4800.
    std::vector<float> s(static_cast<std::size_t>(frames * channels), 0.25f);
    sf_writef_float(f, s.data(), frames);
    sf_close(f);
}

TEST_F(SampleBrowser, OtherAudioFilesAreListedAndConvertedOnceIntoTheProjectsWav) {
    write_audio("samples/pad.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100);
    write_audio("samples/surround.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 6, 4800);
    write_text("samples/readme.txt", "x");
    m.project.instruments[0].engine = ENGINE_SAMPLER;
    m.project.instruments[0].param_b = 0x20;  // slot 2
    m.browser_dir = "samples";
    m.sample_browser_open = true;
    m.refresh_sample_browser_entries();
    EXPECT_EQ(names(), (std::vector<std::string>{"pad.flac", "surround.aiff"}));

    select("pad.flac");
    m.sample_browser_confirm();
    // 1 s at 44.1 kHz is 48000 frames at 48 kHz; the save writes them as pad.wav.
    EXPECT_EQ(m.sample_bank[2].name, "pad.wav");
    // A WAV loaded as it is keeps its path, as in the drum kit test; converted audio has no WAV on
    // disk yet, so the path stays empty.
    EXPECT_TRUE(m.sample_bank[2].source_path.empty());
    EXPECT_EQ(m.sample_bank[2].samples.size(), 48000u);
    EXPECT_TRUE(fs::exists("samples/pad.flac"));  // the original stays as it was

    m.open_sample_browser(std::nullopt);
    m.browser_dir = "samples";
    m.refresh_sample_browser_entries();
    select("surround.aiff");
    m.sample_browser_confirm();
    // The second load replaces pad.wav in slot 2, since the instrument still points there. Six
    // channels are mixed into one, and the message says so.
    EXPECT_EQ(m.sample_bank[2].name, "surround.wav");
    EXPECT_NE(m.instrument_message.find("(MIXED 6 CHANNELS TO MONO)"), std::string::npos)
        << m.instrument_message;
}

TEST_F(SampleBrowser, AFileThatIsNoWavKeepsTheBrowserOpenWithAnError) {
    write_text("samples/broken.wav", "RIFF but not really");
    m.browser_dir = "samples";
    m.sample_browser_open = true;
    m.refresh_sample_browser_entries();
    select("broken.wav");
    m.sample_browser_confirm();
    EXPECT_TRUE(m.sample_browser_open);
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(m.instrument_message.rfind("SAMPLE LOAD ERR: UNSUPPORTED FORMAT (WAV: ", 0), 0u)
        << m.instrument_message;
    EXPECT_TRUE(m.pending_uploads.empty());
    EXPECT_FALSE(m.sample_bank[8].used());
}

TEST_F(SampleBrowser, ConfirmOnAFolderEntersItAndNothingHappensWithoutEntries) {
    fs::create_directories("samples/one/two");
    m.browser_dir = "samples";
    m.sample_browser_open = true;
    m.refresh_sample_browser_entries();
    // The sample root has no parent entry, so index 0 is already the folder one.
    m.sample_browser_confirm();
    EXPECT_EQ(m.browser_dir, fs::path("samples/one"));
    EXPECT_EQ((std::vector<std::string>{"..", "two"}), names());
    m.browser_index = 1;
    m.sample_browser_confirm();
    EXPECT_TRUE(m.browser_entries.size() == 1u);  // only ".."
    // With an empty list no index is valid, so confirm must return without reading an entry.
    m.browser_entries.clear();
    m.sample_browser_confirm();
    EXPECT_TRUE(m.sample_browser_open);
}

TEST_F(SampleBrowser, AuditionLoadsAndPreviewsButStaysOpen) {
    write_wav("samples/drums/a.wav", 100);
    write_wav("samples/drums/b.wav", 200);
    write_text("samples/drums/bad.wav", "nope");
    m.project.instruments[0].engine = ENGINE_DRUM;
    m.selected_pad = 2;
    m.open_sample_browser(std::nullopt);
    select("a.wav");
    m.sample_browser_audition();
    select("b.wav");
    m.sample_browser_audition();
    EXPECT_TRUE(m.sample_browser_open);
    EXPECT_EQ(m.sample_bank[2].samples.size(), 200u);
    // Each audition queues its slot again, even when that slot is already waiting: two files, two
    // uploads of slot 2.
    EXPECT_EQ(m.pending_uploads, (std::vector<uint8_t>{2, 2}));
    EXPECT_EQ(m.project.drum_kits[0][2].source, 0);  // only confirming changes the pad
    ASSERT_NE(testing::last_command<cmd::NoteOn>(m), nullptr);

    // A file that cannot be read is skipped silently; so are folders.
    const std::string message = m.instrument_message;
    // The earlier preview notes must go, or the check for an empty queue below could not tell that
    // nothing new was sent.
    m.pending_commands.clear();
    select("bad.wav");
    m.sample_browser_audition();
    select("..");
    m.sample_browser_audition();
    EXPECT_TRUE(m.pending_commands.empty());
    EXPECT_EQ(m.instrument_message, message);
    // The slot still holds b.wav, the last file that loaded: a failed read must not clear it.
    EXPECT_EQ(m.sample_bank[2].samples.size(), 200u);
}

TEST_F(SampleBrowser, AuditionOnASamplerUsesTheSlotItPlays) {
    write_wav("samples/x.wav", 300);
    m.project.instruments[0].engine = ENGINE_SAMPLER;
    m.project.instruments[0].param_b = 0x52;  // slot 5
    m.browser_dir = "samples";
    m.sample_browser_open = true;
    m.refresh_sample_browser_entries();
    // No selection is needed: x.wav is the only entry, at index 0. Its slot comes from 0x52, whose
    // high four bits are 5.
    m.sample_browser_audition();
    EXPECT_EQ(m.sample_bank[5].samples.size(), 300u);
    EXPECT_FALSE(m.sample_bank[0].used());
    EXPECT_EQ(m.activity_line.rfind("PREVIEWING FULL .WAV [x.wav]", 0), 0u) << m.activity_line;
}

}  // namespace
}  // namespace kilnmoth
