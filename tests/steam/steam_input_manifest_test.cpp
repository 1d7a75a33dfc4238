/*
 * Pins the text of the Steam Input manifest and the rule for writing it to disk. The generated
 * text must match a copy written out by hand, tabs included. ensure_steam_input_manifest then runs
 * against a fake environment: it writes that text only when nothing has the file's name, and
 * returns true only when it wrote. The action names in the text are the ones the manager looks up
 * by string, so a rename has to be made in both places.
 */
#include "steam/steam_input_manifest.h"

#include <gtest/gtest.h>

#include "fakes/fake_environment.h"

namespace kilnmoth {
namespace {

// The manifest as the Steam client must receive it, written out line by line.
constexpr const char* EXPECTED_MANIFEST =
    "\"In Game Actions\"\n"
    "{\n"
    "\t\"actions\"\n"
    "\t{\n"
    "\t\t\"TrackerCore\"\n"
    "\t\t{\n"
    "\t\t\t\"title\"\t\t\t\t\t\"#Set_TrackerCore\"\n"
    "\t\t\t\"StickPadGyro\"\n"
    "\t\t\t{\n"
    "\t\t\t\t\"navigate_stick\"\n"
    "\t\t\t\t{\n"
    "\t\t\t\t\t\"title\"\t\t\t\"#Action_NavigateStick\"\n"
    "\t\t\t\t\t\"input_mode\"\t\"joystick_move\"\n"
    "\t\t\t\t}\n"
    "\t\t\t}\n"
    "\t\t\t\"Button\"\n"
    "\t\t\t{\n"
    "\t\t\t\t\"up\"\t\t\t\t\"#Action_Up\"\n"
    "\t\t\t\t\"down\"\t\t\t\t\"#Action_Down\"\n"
    "\t\t\t\t\"left\"\t\t\t\t\"#Action_Left\"\n"
    "\t\t\t\t\"right\"\t\t\t\t\"#Action_Right\"\n"
    "\t\t\t\t\"edit\"\t\t\t\t\"#Action_Edit\"\n"
    "\t\t\t\t\"opt\"\t\t\t\t\"#Action_Opt\"\n"
    "\t\t\t\t\"shift\"\t\t\t\t\"#Action_Shift\"\n"
    "\t\t\t\t\"play\"\t\t\t\t\"#Action_Play\"\n"
    "\t\t\t\t\"preview_note\"\t\t\"#Action_PreviewNote\"\n"
    "\t\t\t\t\"step_slice\"\t\t\"#Action_StepSlice\"\n"
    "\t\t\t\t\"new_project\"\t\t\"#Action_NewProject\"\n"
    "\t\t\t\t\"save_project\"\t\t\"#Action_SaveProject\"\n"
    "\t\t\t\t\"export_audio\"\t\t\"#Action_ExportAudio\"\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t}\n"
    "\t\"localization\"\n"
    "\t{\n"
    "\t\t\"english\"\n"
    "\t\t{\n"
    "\t\t\t\"Set_TrackerCore\"\t\t\"Q7 Hexadecimal Tracker Controls\"\n"
    "\t\t\t\"Action_NavigateStick\"\t\"2D Cursor / Screen Navigation Stick\"\n"
    "\t\t\t\"Action_Up\"\t\t\t\t\"Cursor Up / Coarse +10\"\n"
    "\t\t\t\"Action_Down\"\t\t\t\"Cursor Down / Coarse -10\"\n"
    "\t\t\t\"Action_Left\"\t\t\t\"Cursor Left / Fine -01\"\n"
    "\t\t\t\"Action_Right\"\t\t\t\"Cursor Right / Fine +01\"\n"
    "\t\t\t\"Action_Edit\"\t\t\t\"Edit / Insert / Increment Chord\"\n"
    "\t\t\t\"Action_Opt\"\t\t\t\"Option / Copy / Clear Chord\"\n"
    "\t\t\t\"Action_Shift\"\t\t\t\"Shift / 2D Screen Navigation Modifier\"\n"
    "\t\t\t\"Action_Play\"\t\t\t\"Play / Stop Master Transport\"\n"
    "\t\t\t\"Action_PreviewNote\"\t\"Solo Audition Active Instrument / Sample\"\n"
    "\t\t\t\"Action_StepSlice\"\t\t\"Step-Preview Next Sampler Slice\"\n"
    "\t\t\t\"Action_NewProject\"\t\t\"Create New Blank Project Bundle\"\n"
    "\t\t\t\"Action_SaveProject\"\t\"Save Active Project Bundle\"\n"
    "\t\t\t\"Action_ExportAudio\"\t\"Offline Export Master WAV + 16 Stems + MIDI\"\n"
    "\t\t}\n"
    "\t}\n"
    "}\n";

TEST(SteamInputManifest, TextIsExactBytes) {
    const std::string text = steam_input_manifest_text();
    // The size is compared first, so a missing or extra byte shows up as two numbers before the
    // long text difference.
    EXPECT_EQ(text.size(), 1544u);
    EXPECT_EQ(text, EXPECTED_MANIFEST);
}

TEST(SteamInputManifest, WrittenWhenNothingIsThere) {
    FakeEnvironment env;
    EXPECT_TRUE(ensure_steam_input_manifest(env));
    ASSERT_TRUE(env.files.contains("steam_input_manifest.vdf"));
    EXPECT_EQ(env.files["steam_input_manifest.vdf"], EXPECTED_MANIFEST);
}

TEST(SteamInputManifest, ExistingFileIsKeptWhateverItHolds) {
    FakeEnvironment env;
    env.files["steam_input_manifest.vdf"] = "my own bindings";
    // False means "not written", which covers a file that was kept as well as a failed write. A
    // caller that needs the file must check for it separately.
    EXPECT_FALSE(ensure_steam_input_manifest(env));
    EXPECT_EQ(env.files["steam_input_manifest.vdf"], "my own bindings");
    // The text alone would not reveal a rewrite with the same contents, so the writes are counted
    // too.
    EXPECT_EQ(env.write_count, 0);

    // Something there that cannot be read (a folder, say) is also left alone.
    FakeEnvironment folder_env;
    // The name exists in paths but has no entry in files, so it is present yet has no readable
    // text. The decision must rest on existence; testing whether a read succeeds would lead to a
    // write here.
    folder_env.paths.insert("steam_input_manifest.vdf");
    EXPECT_FALSE(ensure_steam_input_manifest(folder_env));
    EXPECT_EQ(folder_env.write_count, 0);
}

TEST(SteamInputManifest, FailedWriteIsReportedNotThrown) {
    FakeEnvironment env;
    // Nothing exists beforehand, so the write is attempted and fails. The result is false with no
    // entry left behind, and an exception escaping from the call would fail the test.
    env.fail_writes = true;
    EXPECT_FALSE(ensure_steam_input_manifest(env));
    EXPECT_FALSE(env.files.contains("steam_input_manifest.vdf"));
}

}  // namespace
}  // namespace kilnmoth
