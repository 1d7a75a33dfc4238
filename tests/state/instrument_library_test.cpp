// The instrument library: an instrument saved from one project loads into another whose sample
// slots are laid out differently, bringing its samples into free slots and sounding the same; a
// pool without room or a damaged file changes nothing; a load is one undo step.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "persistence/instrument_file.h"
#include "sampler/preallocated_sample_pool.h"
#include "state/tracker_model.h"
#include "synth/engine_tables.h"
#include "synth/multi_synth_voice.h"
#include "temp_working_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

std::vector<float> tone(std::size_t frames, float step, float level) {
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i) s[i] = level * std::sin(step * static_cast<float>(i));
    return s;
}

// A note of `instrument` rendered on its own voice, playing from the model's sample slots.
std::vector<float> rendered_note(const TrackerModel& m, uint8_t instrument) {
    auto pool = PreallocatedSamplePool::create();
    for (int s = 0; s < NUM_SAMPLE_SLOTS; ++s) {
        const std::vector<float>& x = m.sample_bank[static_cast<std::size_t>(s)].samples;
        pool->write(s, 0, x.data(), static_cast<int>(x.size()));
        pool->set_length(s, x.size());
    }
    MultiSynthVoice voice(48000.0f, pool);
    voice.apply_instrument_params(m.project.instruments[instrument]);
    voice.note_on(60.0f, 1.0f);
    std::vector<float> out(4800);
    for (float& x : out) x = voice.render_frame().left;
    return out;
}

class InstrumentLibrary : public testing::TempWorkingDirTest {
  protected:
    // The source: instrument 02 a sampler playing slot 1 from start 4, with a table step.
    InstrumentLibrary() {
        source.project.project_name = "Source";
        InstrumentSlot& s = source.project.instruments[2];
        s.engine = ENGINE_SAMPLER;
        s.param_a = 1;     // forward loop
        s.param_b = 0x14;  // slot 1, start 4
        s.param_c = 0xFF;
        s.param_d = 0x80;
        s.cutoff = 0x90;
        s.amp = 0xE0;
        source.project.tables[2][0].transpose = 7;
        source.sample_bank[1] = SampleSlotData::from_samples("tone.wav", {}, tone(9000, 0.05f, 0.6f));
        source.active_instrument = 2;
    }
    TrackerModel source;
    TrackerModel target;
};

TEST_F(InstrumentLibrary, SavedInOneProjectLoadsIntoAnotherWithItsSamplesAndSoundsTheSame) {
    source.save_instrument();
    const fs::path file = fs::path("instruments") / "Source_I02.kmi";
    ASSERT_TRUE(fs::exists(file)) << source.instrument_message;
    EXPECT_EQ(source.instrument_message, "SAVED INSTRUMENT -> instruments/Source_I02.kmi (1 SAMPLES)");

    // The target already uses slots 0 and 1, and slot 2 names a file that went missing (its reference
    // is kept, so the slot is not free); its instrument 05 gets the file.
    target.sample_bank[0] = SampleSlotData::from_samples("keep0.wav", {}, std::vector<float>(100, 0.1f));
    target.sample_bank[1] = SampleSlotData::from_samples("keep1.wav", {}, std::vector<float>(100, 0.2f));
    target.sample_bank[2] =
        SampleSlotData::unplayable("gone.wav", "samples/gone.wav", SampleFileProblem::Missing);
    const SampleSlotData kept1 = target.sample_bank[1];
    const InstrumentSlot instrument_before = target.project.instruments[5];
    target.active_instrument = 5;
    target.pending_uploads.clear();
    target.pending_commands.clear();
    ASSERT_TRUE(target.load_instrument(file)) << target.instrument_message;

    EXPECT_EQ(target.instrument_message, "LOADED INSTRUMENT Source_I02.kmi -> INST 05, SAMPLES IN SLOTS 03");
    EXPECT_EQ(target.sample_bank[3].name, "tone.wav");
    EXPECT_EQ(target.sample_bank[3].samples, source.sample_bank[1].samples);
    EXPECT_EQ(target.sample_bank[1].samples, kept1.samples);  // nothing of the target overwritten
    EXPECT_EQ(target.sample_bank[2].name, "gone.wav");
    EXPECT_EQ(target.project.instruments[5].param_b, 0x34);  // slot 3, the start kept
    EXPECT_EQ(target.project.tables[5], source.project.tables[2]);
    EXPECT_EQ(target.pending_uploads, std::vector<uint8_t>{3});
    EXPECT_FALSE(target.pending_commands.empty());
    EXPECT_EQ(rendered_note(target, 5), rendered_note(source, 2));

    // One undo step puts the instrument back as it was and empties the slot its sample took.
    target.undo();
    EXPECT_EQ(target.project.instruments[5], instrument_before);
    EXPECT_FALSE(target.sample_bank[3].names_a_file());
    EXPECT_EQ(target.sample_bank[1].samples, kept1.samples);
}

TEST_F(InstrumentLibrary, AFullPoolOrADamagedFileIsRefusedAndNothingChanges) {
    source.save_instrument();
    const fs::path file = fs::path("instruments") / "Source_I02.kmi";
    for (auto& slot : target.sample_bank) slot = SampleSlotData::from_samples("x.wav", {}, {0.5f});
    const ProjectData before = target.project;
    EXPECT_FALSE(target.load_instrument(file));
    EXPECT_EQ(target.instrument_message, "INSTRUMENT LOAD ERR: NEEDS 1 FREE SAMPLE SLOTS, 0 FREE");
    EXPECT_EQ(target.project, before);
    EXPECT_EQ(target.undo_history.undo_count(), 0u);

    std::ofstream(fs::path("instruments") / "broken.kmi", std::ios::binary) << "KMI1";
    TrackerModel fresh;
    const ProjectData fresh_before = fresh.project;
    EXPECT_FALSE(fresh.load_instrument(fs::path("instruments") / "broken.kmi"));
    EXPECT_TRUE(fresh.instrument_message.starts_with("INSTRUMENT LOAD ERR: ")) << fresh.instrument_message;
    EXPECT_EQ(fresh.project, fresh_before);
}

// A save that cannot be written says so on the instrument's screen, never "SAVED".
TEST_F(InstrumentLibrary, ASaveThatCannotBeWrittenSaysSo) {
    const fs::path folder("instruments");
    const fs::path file = folder / "Source_I02.kmi";
    const std::function<void()> blockers[] = {
        [&] { std::ofstream(folder) << "a file where the folder belongs"; },
        [&] { fs::create_directories(file); },  // a folder where the file belongs
    };
    for (const auto& block : blockers) {
        fs::remove_all(folder);
        block();
        source.save_instrument();
        EXPECT_TRUE(source.instrument_message.starts_with("INSTRUMENT SAVE ERR: "))
            << source.instrument_message;
        EXPECT_FALSE(fs::is_regular_file(file));
    }
}

TEST_F(InstrumentLibrary, TheLibraryOpensInTheBrowserAndConfirmingLoads) {
    source.save_instrument();
    target.active_screen =
        ScreenId::Phrase;  // the shortcut shows the Instrument screen, where the browser is
    target.active_instrument = 7;
    target.open_instrument_library();
    ASSERT_TRUE(target.sample_browser_open);
    EXPECT_EQ(target.active_screen, ScreenId::Instrument);
    ASSERT_EQ(target.browser_entries.size(), 1u);
    EXPECT_EQ(target.browser_entries[0].name, "Source_I02.kmi");
    target.sample_browser_confirm();
    EXPECT_FALSE(target.sample_browser_open);
    EXPECT_EQ(target.project.instruments[7].engine, ENGINE_SAMPLER);
}

}  // namespace
}  // namespace kilnmoth
