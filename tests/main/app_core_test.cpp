/*
 * Drives the application core through the calls a window loop makes: window creation, clicks,
 * keys, dropped files, the pass before waiting, and the close request. The AppCore tests build a
 * CoreRig, put the model in a starting state by writing its fields, make the call and read the
 * model back. The IdleRedraw tests instead ask the redraw decision directly, on a bare model. The
 * close tests read the saved files back from disk; their temporary working folder is declared
 * before the rig, so it is removed only after the core is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <variant>

#include "fakes/fake_environment.h"
#include "input/input_system.h"
#include "main/app_core.h"
#include "persistence/boot_state_toml.h"
#include "persistence/project_folders.h"
#include "persistence/song_file_io.h"
#include "sampler/wav_io.h"
#include "state/export_actions.h"
#include "support/input_test_support.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::ScriptedGamepad;

// The clock is declared before the core so that it is destroyed after it: the core goes on reading
// this same clock, which is how advancing it later can time out the splash.
struct CoreRig {
    FakeClock clock;
    // Borrowed. The gamepad belongs to the InputSystem handed to the core, so this pointer must
    // not be used once the core is destroyed.
    ScriptedGamepad* pad = nullptr;
    std::unique_ptr<AppCore> core;

    CoreRig() {
        // The raw pointer has to be taken before the move, because p is null afterwards.
        auto p = std::make_unique<ScriptedGamepad>();
        pad = p.get();
        clock.advance(std::chrono::seconds(100));
        core = std::make_unique<AppCore>(TrackerModel{}, InputSystem(std::move(p)), nullptr, clock);
    }
    TrackerModel& model() { return core->model(); }
    // Leaves the same state as a click on the splash, without going through the core. Tests about
    // idling, rest or keys call it first, since a visible splash makes a pass ask for a redraw and
    // keeps the core from being at rest.
    void dismiss_splash() {
        model().splash_visible = false;
        model().splash_started.reset();
    }
};

// Builds only the press. No test here sends the matching release, so a pressed key counts as held
// until the test ends.
KeyEvent press(PhysicalKey k) {
    return {k, KeyState::Pressed, false};
}

TEST(IdleRedraw, NothingHappeningMeansNoRedraw) {
    TrackerModel model;
    model.splash_visible = false;
    EXPECT_FALSE(idle_pass_needs_redraw(model, {}));
    model.pad_flash[4] = 0.0009f;  // faded below what shows
    EXPECT_FALSE(idle_pass_needs_redraw(model, {}));
}

TEST(IdleRedraw, InputOrAnimationRedraws) {
    TrackerModel idle;
    idle.splash_visible = false;
    // Each entry sets one flag and leaves the others at their defaults, so each kind of activity
    // must be enough by itself to cause a redraw.
    const PassActivity activities[] = {{.gamepad_event = true}, {.steam_action = true},
                                       {.mic_recording = true}, {.midi_input = true},
                                       {.midi_output = true},   {.midi_port_changed = true}};
    for (const PassActivity& a : activities) EXPECT_TRUE(idle_pass_needs_redraw(idle, a));
    idle.splash_visible = true;
    EXPECT_TRUE(idle_pass_needs_redraw(idle, {}));
    // The previous cause is switched off before the next is switched on, so each expectation rests
    // on a single one.
    idle.splash_visible = false;
    idle.playing = true;
    EXPECT_TRUE(idle_pass_needs_redraw(idle, {}));
    idle.playing = false;
    // The limit for a pad flash lies between the two tested values: 0.0009 asks for no redraw,
    // 0.0011 does. Using pad 15 here also catches a scan that stops after the first pads.
    idle.pad_flash[15] = 0.0011f;
    EXPECT_TRUE(idle_pass_needs_redraw(idle, {}));
}

TEST(AppCoreWindow, CreationTimesTheSplash) {
    CoreRig rig;
    // Cleared first, so the time checked below can only come from window_created. The clock stands
    // still in between, which allows an exact comparison.
    rig.model().splash_started.reset();
    rig.core->window_created();
    EXPECT_EQ(rig.model().splash_started, rig.clock.now());
}

TEST(AppCoreMouse, AClickHidesTheSplashOnce) {
    CoreRig rig;
    rig.core->window_created();
    // The result tells whether the click was used up by the splash: true while it was showing,
    // false for the second click, which finds nothing to hide.
    EXPECT_TRUE(rig.core->mouse_button_pressed());
    EXPECT_FALSE(rig.model().splash_visible);
    EXPECT_FALSE(rig.model().splash_started.has_value());
    EXPECT_FALSE(rig.core->mouse_button_pressed());
}

// A handled key's commands go out at once instead of waiting for the next pass.
TEST(AppCoreKeys, HandledKeyFlushesTheOutbox) {
    CoreRig rig;
    rig.dismiss_splash();
    // Starts from an empty outbox, so a command still there at the end could only come from the
    // key.
    rig.model().pending_commands.clear();
    EXPECT_TRUE(rig.core->handle_key_event(press(PhysicalKey::Digit4)));
    // The first hex digit typed fills the high half of the cell: 4 gives 0x40. A second digit
    // fills the low half, as in the close test below, where B and then 2 give 0xB2.
    EXPECT_EQ(rig.model().song_cell_at_cursor(), OptByte{0x40});
    EXPECT_TRUE(rig.model().pending_commands.empty());
    EXPECT_FALSE(rig.core->handle_key_event(press(PhysicalKey::KeyQ)));
}

TEST(AppCoreDrop, AnAudioFileDroppedOnTheWindowLoadsIntoTheSlotUnderTheCursor) {
    const testing::TempDir dir;
    // 480 samples at 48 kHz are 10 ms of sound; the same count is expected in the slot, so loading
    // must neither resample nor trim.
    ASSERT_EQ(save_wav_48k(dir.path() / "hit.wav", std::vector<float>(480, 0.5f)), std::nullopt);
    std::ofstream(dir.path() / "notes.txt") << "not audio";
    CoreRig rig;
    rig.dismiss_splash();
    TrackerModel& m = rig.model();
    m.project.instruments[m.active_instrument].engine = ENGINE_SAMPLER;
    m.project.instruments[m.active_instrument].param_b = 0x50;  // slot 5

    EXPECT_TRUE(rig.core->file_dropped(dir.path() / "hit.wav"));
    EXPECT_EQ(m.sample_bank[5].name, "hit.wav");
    EXPECT_EQ(m.sample_bank[5].samples.size(), 480u);
    EXPECT_TRUE(m.pending_uploads.empty());  // handed to the engine at once

    // A full copy rather than a reference, since a reference would compare the slot with itself
    // after the failed load.
    const SampleSlotData before = m.sample_bank[5];
    // Still true although the load fails: the result does not report success. The failure shows
    // only in instrument_message, and the slot keeps its earlier name and samples.
    EXPECT_TRUE(rig.core->file_dropped(dir.path() / "notes.txt"));
    EXPECT_TRUE(m.instrument_message.starts_with("SAMPLE LOAD ERR: UNSUPPORTED FORMAT ("))
        << m.instrument_message;
    EXPECT_EQ(m.sample_bank[5].name, before.name);
    EXPECT_EQ(m.sample_bank[5].samples, before.samples);
}

TEST(AppCoreKeys, HeldModifiersMirrorTheInputSystem) {
    CoreRig rig;
    rig.dismiss_splash();
    rig.core->handle_key_event(press(PhysicalKey::ShiftLeft));
    rig.core->handle_key_event(press(PhysicalKey::Space));
    const HeldModifiers held = rig.core->held_modifiers();
    EXPECT_TRUE(held.shift);
    EXPECT_TRUE(held.play);
    EXPECT_FALSE(held.edit);
    EXPECT_FALSE(held.opt);
}

TEST(AppCorePass, IdlePassAsksForNoRedraw) {
    CoreRig rig;
    rig.dismiss_splash();
    EXPECT_FALSE(rig.core->about_to_wait());
    // Asked twice, so a first pass that left something behind for the next one would be noticed.
    EXPECT_FALSE(rig.core->about_to_wait());
}

TEST(AppCorePass, SplashGamepadAndPlaybackRedraw) {
    CoreRig rig;
    EXPECT_TRUE(rig.core->about_to_wait());  // the splash animates
    rig.dismiss_splash();
    // The change waits in the pad's queue until the next pass reads it, and that pass moves the
    // song cursor from row 0 to row 1.
    rig.pad->pending.push_back(GamepadButtonChange{GamepadButton::DPadDown, true});
    EXPECT_TRUE(rig.core->about_to_wait());
    EXPECT_EQ(rig.model().cursors[ScreenId::Song].row, 1u);
    // The button is still down, but holding it without any time passing gives no further redraw.
    EXPECT_FALSE(rig.core->about_to_wait());
    rig.model().playing = true;
    EXPECT_TRUE(rig.core->about_to_wait());
}

// The loop may sleep longer only while nothing moves without input.
TEST(AppCorePass, AtRestOnlyWhileNothingMovesByItself) {
    CoreRig rig;
    EXPECT_FALSE(rig.core->at_rest());  // the splash animates
    rig.dismiss_splash();
    EXPECT_TRUE(rig.core->at_rest());
    rig.model().playing = true;
    EXPECT_FALSE(rig.core->at_rest());
    rig.model().playing = false;
    // With playback off again, the connected pad is the only difference from the resting state
    // above, so a pad alone must prevent rest. It counts only after a pass has read the queue.
    rig.pad->pending.push_back(GamepadConnected{});
    rig.core->about_to_wait();  // the pass notices the pad
    EXPECT_FALSE(rig.core->at_rest());
}

// The pass in which the splash times out draws once more, so the tracker frame replaces it.
TEST(AppCorePass, SplashTimeoutRedrawsOnceThenIdles) {
    CoreRig rig;
    // Starts the splash time, so it has to come before the clock is advanced. The splash is still
    // up at 5000 ms and gone at 5200 ms.
    rig.core->window_created();
    rig.clock.advance(std::chrono::milliseconds(5000));
    EXPECT_TRUE(rig.core->about_to_wait());
    EXPECT_TRUE(rig.model().splash_visible);
    rig.clock.advance(std::chrono::milliseconds(200));
    EXPECT_TRUE(rig.core->about_to_wait());
    EXPECT_FALSE(rig.model().splash_visible);
    EXPECT_FALSE(rig.core->about_to_wait());
}

TEST(AppCorePass, DrainsTheOutboxEveryPass) {
    CoreRig rig;
    rig.dismiss_splash();
    // Both queues are filled behind the core's back, with no key or drop event, so the pass itself
    // has to empty them.
    rig.model().pending_commands.push_back(cmd::NoteOff{3});
    rig.model().pending_uploads.push_back(2);
    rig.core->about_to_wait();
    EXPECT_TRUE(rig.model().pending_commands.empty());
    EXPECT_TRUE(rig.model().pending_uploads.empty());
}

// Closing saves the song file, the metadata and the state file into the working folder: the edit
// and the screen read back from them.
TEST(AppCoreClose, SavesTheProjectAndTheScreen) {
    const testing::TempWorkingDir dir;
    // Copied out of the model because the rig is destroyed before the files are read. What is
    // checked below can then come only from disk.
    size_t row = 0, track = 0;
    {
        CoreRig rig;
        rig.dismiss_splash();
        rig.core->handle_key_event(press(PhysicalKey::KeyB));
        rig.core->handle_key_event(press(PhysicalKey::Digit2));
        ASSERT_EQ(rig.model().song_cell_at_cursor(), OptByte{0xB2});
        row = rig.model().cursors[ScreenId::Song].row;
        track = rig.model().cursors[ScreenId::Song].col;
        // Switched after the digits are typed, because they are meant for the song screen. It also
        // makes the saved screen differ from the one the core started on.
        rig.model().active_screen = ScreenId::Chain;
        rig.core->close_requested();
    }
    const std::filesystem::path folder = dir.path() / PROJECTS_BASE_FOLDER / DEFAULT_PROJECT_NAME;
    EXPECT_TRUE(std::filesystem::exists(folder / PROJECT_JSON_FILE_NAME));
    const auto song = read_song_file(folder / SONG_FILE_NAME);
    ASSERT_TRUE(std::holds_alternative<ProjectBinaryBundle>(song));
    EXPECT_EQ(std::get<ProjectBinaryBundle>(song).song_chains.at(row).at(track), OptByte{0xB2});

    std::ifstream state_file(dir.path() / STATE_FILE_PATH, std::ios::binary);
    const std::string state_text{std::istreambuf_iterator<char>(state_file),
                                 std::istreambuf_iterator<char>()};
    const auto state = parse_boot_state_toml(state_text);
    ASSERT_TRUE(std::holds_alternative<BootStateToml>(state));
    EXPECT_EQ(std::get<BootStateToml>(state).active_screen, ScreenId::Chain);
}

// Closing during a long whole-song export stops it at once: no export file is left, and the
// project, with an edit made while it ran, is saved as usual.
TEST(AppCoreClose, CancelsARunningExportThenSaves) {
    const testing::TempWorkingDir dir;
    const std::filesystem::path folder = dir.path() / PROJECTS_BASE_FOLDER / DEFAULT_PROJECT_NAME;
    {
        CoreRig rig;
        rig.dismiss_splash();
        ProjectData& p = rig.model().project;
        p.bpm = 30.0f;  // with 255 ticks a step, an hour of audio
        p.project_params[PARAM_GROOVE_EVEN] = 0xFF;
        p.project_params[PARAM_GROOVE_ODD] = 0xFF;
        // Song row 0, track 0 plays chain 0x00, whose first entry is phrase 0x00, so the export
        // has something to render.
        p.song_chains[0][0] = 0x00;
        p.chains[0][0].phrase = 0x00;
        run_song_export(rig.model());
        // A value here means an export is running. Without this guard the test could pass on an
        // export that never started or had already finished.
        ASSERT_TRUE(export_percent(rig.model()).has_value());
        // Made after the export began. Reading 0x42 back at the end shows that closing saves the
        // live project and not the state the export started from.
        p.song_chains[5][3] = 0x42;
        rig.core->close_requested();
        EXPECT_FALSE(export_percent(rig.model()).has_value());
    }
    // A cancelled export leaves nothing: no set, and no staging folder beside it.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find("exports"), std::string::npos) << e.path();
    EXPECT_FALSE(std::filesystem::exists(folder / "exports") &&
                 !std::filesystem::is_empty(folder / "exports"));
    const auto song = read_song_file(folder / SONG_FILE_NAME);
    ASSERT_TRUE(std::holds_alternative<ProjectBinaryBundle>(song));
    EXPECT_EQ(std::get<ProjectBinaryBundle>(song).song_chains.at(5).at(3), OptByte{0x42});
}

// A closing save that fails (here: a file stands where the song's backups go) is said on stderr,
// the song goes to a new file under "rescue/", and the close reports it so the exit code is not 0.
// A second close in the same second never writes over the first rescue.
TEST(AppCoreClose, AFailedSaveRescuesTheSongAndFailsTheExit) {
    const testing::TempWorkingDir dir;
    const std::filesystem::path folder = dir.path() / PROJECTS_BASE_FOLDER / DEFAULT_PROJECT_NAME;
    CoreRig rig;
    // This first close must succeed: it creates the project folder that the blocking file goes
    // into, and it writes the good song compared at the end.
    ASSERT_TRUE(rig.core->close_requested());
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // next close tries to make its backup.
    std::ofstream(folder / "backups", std::ios::binary) << "a file where the backups folder should be";

    // A different note each round gives the two rescue files different contents, and the model
    // must accept a second close after a failed one.
    for (uint8_t note : {0x41, 0x42}) {
        rig.model().project.phrases[0x22][1].note = note;
        EXPECT_FALSE(rig.core->close_requested());
        EXPECT_TRUE(rig.model().save_error.starts_with("SAVE ERR: BACKUP KMB ERR: "))
            << rig.model().save_error;
    }
    std::vector<std::filesystem::path> rescued;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "rescue"))
        rescued.push_back(e.path());
    // Directory iteration has no defined order; sorting makes the failure output stable.
    std::sort(rescued.begin(), rescued.end());
    ASSERT_EQ(rescued.size(), 2u);
    for (std::size_t i = 0; i < rescued.size(); ++i) {
        EXPECT_TRUE(rescued[i].filename().string().starts_with("CHIP_SYNTH_16-")) << rescued[i];
        const auto song = read_song_file(rescued[i]);
        ASSERT_TRUE(std::holds_alternative<ProjectBinaryBundle>(song));
        // A missing note becomes 0 and fails the check. Either note is accepted, as a file is not
        // matched to its round.
        const uint8_t note = std::get<ProjectBinaryBundle>(song).phrases.at(0x22).at(1).note.value_or(0);
        EXPECT_TRUE(note == 0x41 || note == 0x42) << int(note);
    }
    // The project's own song is the one saved before the failure.
    const auto kept = read_song_file(folder / SONG_FILE_NAME);
    // The first close ran before any note was entered, so an empty note here shows that neither
    // failed save touched the project's song.
    ASSERT_TRUE(std::holds_alternative<ProjectBinaryBundle>(kept));
    EXPECT_FALSE(std::get<ProjectBinaryBundle>(kept).phrases.at(0x22).at(1).note.has_value());
}

}  // namespace
}  // namespace kilnmoth
