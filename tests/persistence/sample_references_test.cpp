// A project never loses a sample reference without a word: a slot keeps the file name it was saved
// or loaded with, whether or not its audio could be read; two different sounds never share a file;
// names are safe on every file system; a sample that cannot be stored fails the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "persistence/file_io.h"
#include "persistence/project_folder_names.h"
#include "persistence/song_file_codec.h"
#include "project/utf8_text.h"
#include "sampler/preallocated_sample_pool.h"
#include "sampler/wav_io.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes_of(const fs::path& p) {
    auto r = read_file_bytes(p);
    return std::holds_alternative<std::vector<uint8_t>>(r) ? std::get<std::vector<uint8_t>>(r)
                                                           : std::vector<uint8_t>{};
}

std::vector<float> level(std::size_t n, float v) {
    return std::vector<float>(n, v);
}

class SampleReferences : public ::testing::Test {
  protected:
    fs::path base() const { return dir_.path() / "projects"; }
    fs::path state() const { return dir_.path() / "state.toml"; }
    fs::path samples() const { return base() / "CHIP_SYNTH_16" / "samples"; }

    std::vector<std::string> saved_names() const {
        auto read = read_file_bytes(base() / "CHIP_SYNTH_16" / "song.kmb");
        auto decoded = decode_song_file(std::get<std::vector<uint8_t>>(read));
        return std::get<ProjectBinaryBundle>(decoded).sample_filenames;
    }
    // A project whose song names `entry` in slot 0, with that file holding `contents`.
    void write_project_naming(const std::string& entry, const std::string& contents) {
        TrackerModel m;
        ProjectBinaryBundle song = make_project_bundle(m.project, {});
        song.sample_filenames[0] = entry;
        fs::create_directories(samples());
        ASSERT_FALSE(write_file_replacing(base() / "CHIP_SYNTH_16" / "song.kmb", encode_song_file(song)));
        ASSERT_FALSE(write_file_replacing(samples() / entry, contents));
    }
    std::vector<float> audio_of(const fs::path& file) const {
        auto r = load_wav_resampled_48k(file);
        return std::holds_alternative<std::vector<float>>(r) ? std::get<std::vector<float>>(r)
                                                             : std::vector<float>{};
    }

    testing::TempDir dir_;
};

// Files the reader refuses keep their name, stay silent, and survive the next save byte for byte,
// also when the project is saved into a new folder.
TEST_F(SampleReferences, UnreadableFilesKeepTheirNameAndTheirBytes) {
    const std::string cases[] = {"", "not audio at all", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)};
    for (const std::string& contents : cases) {
        fs::remove_all(base());
        write_project_naming("bad.wav", contents);
        TrackerModel m;
        m.sample_bank[0] = SampleSlotData::from_samples("bank.wav", "", level(50, 0.5f));
        ASSERT_TRUE(load_project_folder(m, base() / "CHIP_SYNTH_16").ok);
        EXPECT_EQ(m.sample_bank[0].display_name(), "bad.wav UNREADABLE");
        EXPECT_FALSE(m.sample_bank[0].used());
        EXPECT_EQ(m.pending_uploads, std::vector<uint8_t>{0});

        ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);
        EXPECT_EQ(saved_names()[0], "bad.wav");
        EXPECT_EQ(bytes_of(samples() / "bad.wav"), std::vector<uint8_t>(contents.begin(), contents.end()));

        m.project.project_name = "MOVED";
        ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);
        EXPECT_EQ(bytes_of(base() / "MOVED" / "samples" / "bad.wav"), bytes_of(samples() / "bad.wav"));
    }
}

// A sound loaded from elsewhere under a name the project already uses for other audio gets the next
// numbered name; the project's file keeps its audio, and saving again writes nothing new.
TEST_F(SampleReferences, SameNameWithOtherAudioGetsANumberedName) {
    TrackerModel m;
    m.sample_bank[2] = SampleSlotData::from_samples("chord_stab.wav", "", level(300, 0.5f));
    ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);
    const std::vector<uint8_t> first = bytes_of(samples() / "chord_stab.wav");

    const fs::path other = dir_.path() / "elsewhere" / "chord_stab.wav";
    ASSERT_FALSE(save_wav_48k(other, level(700, -0.25f)));
    m.sample_bank[2] = SampleSlotData::from_samples("chord_stab.wav", other, level(700, -0.25f));
    SampleFilenames stored;
    ASSERT_TRUE(save_project_bundle(m, base(), state(), &stored).ok);
    EXPECT_EQ(stored[2], "chord_stab-2.wav");
    EXPECT_EQ(saved_names()[2], "chord_stab-2.wav");
    EXPECT_EQ(bytes_of(samples() / "chord_stab.wav"), first);
    EXPECT_EQ(bytes_of(samples() / "chord_stab-2.wav"), bytes_of(other));

    ASSERT_TRUE(save_project_bundle(m, base(), state(), &stored).ok);
    EXPECT_EQ(stored[2], "chord_stab-2.wav");
    EXPECT_FALSE(fs::exists(samples() / "chord_stab-3.wav"));
}

// Names that read the same once made safe, or only differ past the length limit, stay apart; every
// name fits in 200 bytes of valid UTF-8 and loads back with its own audio.
TEST_F(SampleReferences, NamesAreMadeSafeAndShortWithoutMergingTwoSounds) {
    const std::string long_ascii = std::string(248, 'x') + ".wav";  // 252 bytes
    const std::string long_utf8 =
        std::string(120, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(100, 'b');
    const std::string names[] = {"a\\b.wav", "a_b.wav",  long_ascii, std::string(248, 'x') + "y.wav",
                                 long_utf8,  "what?.wav"};
    TrackerModel m;
    for (std::size_t i = 0; i < std::size(names); ++i)
        m.sample_bank[i] =
            SampleSlotData::from_samples(names[i], "", level(100 + i, 0.1f * static_cast<float>(i + 1)));
    ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);

    const std::vector<std::string> saved = saved_names();
    EXPECT_EQ(saved[1], "a_b.wav");  // a name that is already safe stays as it is
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_LE(saved[i].size(), MAX_SAMPLE_FILE_NAME_BYTES);
        EXPECT_TRUE(saved[i].ends_with(".wav"));
        EXPECT_TRUE(is_valid_utf8(saved[i]));
        EXPECT_EQ(saved[i].find_first_of("\\?"), std::string::npos);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(saved[i], saved[j]);
    }
    TrackerModel loaded;
    ASSERT_TRUE(load_project_folder(loaded, base() / "CHIP_SYNTH_16").ok);
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(loaded.sample_bank[i].samples.size(), 100 + i);
}

// A disk that fills while a sample is copied: the save fails naming the file, but the song is written
// and names the sample, so nothing is dropped and a later save (with space again) stores it.
TEST_F(SampleReferences, AFailedCopyFailsTheSaveButKeepsTheSongAndTheName) {
    TrackerModel m;
    ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);
    const auto song_size = fs::file_size(base() / "CHIP_SYNTH_16" / "song.kmb");
    m.project.phrases[3][3].note = 0x33;
    const fs::path source = dir_.path() / "big.wav";
    ASSERT_FALSE(save_wav_48k(source, level(MAX_SAMPLE_FRAMES, 0.5f)));  // 384 kB
    m.sample_bank[4] = SampleSlotData::from_samples("big.wav", source, level(MAX_SAMPLE_FRAMES, 0.5f));
    PersistResult r;
    {
        const testing::FileSizeLimit full_disk(song_size + 4096);
        r = save_project_bundle(m, base(), state());
    }
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.text.starts_with("SAMPLE COPY ERR: " + (samples() / "big.wav").string() + ": ")) << r.text;
    EXPECT_EQ(saved_names()[4], "big.wav");
    EXPECT_FALSE(fs::exists(samples() / "big.wav"));

    ASSERT_TRUE(save_project_bundle(m, base(), state()).ok);
    EXPECT_EQ(bytes_of(samples() / "big.wav"), bytes_of(source));
}

}  // namespace
}  // namespace kilnmoth
