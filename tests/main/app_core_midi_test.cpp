// AppCore owns the MIDI router: it hands each inbound message to the model in arrival order, plays
// the simulated keyboard and cycles the output port when the model asks, and keeps the model's
// readings of the router (port states, monitor logs) current for the screens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_environment.h"
#include "main/app_core.h"
#include "midi/fake_midi_port_library.h"

namespace kilnmoth {
namespace {

KeyEvent press(PhysicalKey k) {
    return {k, KeyState::Pressed, false};
}

// The application with a router on a fake port library: one input and two output ports.
class AppCoreMidi : public ::testing::Test {
  protected:
    FakeClock clock;
    std::shared_ptr<testing::FakeMidiSystem> system = std::make_shared<testing::FakeMidiSystem>();
    std::unique_ptr<AppCore> core;

    AppCoreMidi() {
        system->inputs = {{"KEYS IN"}};
        system->outputs = {{"SYNTH A"}, {"SYNTH B"}};
    }
    // engine_reads_input: an engine was handed the router's input, as the application's is.
    void start(bool engine_reads_input = false) {
        AppDevices devices =
            open_app_devices(nullptr, std::make_unique<testing::FakeMidiPortLibrary>(system));
        if (engine_reads_input) (void)devices.midi_router->engine_input();
        TrackerModel m;
        m.splash_visible = false;
        core = std::make_unique<AppCore>(std::move(m), InputSystem(nullptr), nullptr, clock, nullptr,
                                         std::move(devices));
    }
    TrackerModel& model() { return core->model(); }
    const MidiIoRouter& router() const { return *core->devices().midi_router; }
    void deliver(std::vector<uint8_t> bytes) { ASSERT_TRUE(system->deliver(std::move(bytes))); }
};

TEST_F(AppCoreMidi, InboundMessagesReachTheModelInArrivalOrder) {
    start();
    EXPECT_TRUE(core->listening_for_midi());
    ASSERT_TRUE(model().devices.midi.has_value());
    EXPECT_EQ(model().devices.midi->in_status, router().in_status());
    model().active_screen = ScreenId::Phrase;
    model().active_phrase = 0x12;
    model().cursors[ScreenId::Phrase].row = 4;
    deliver({0x90, 0x3C, 0x7F});
    deliver({0x91, 0x40, 0x50});
    deliver({0x91, 0x40, 0x00});  // velocity 0 arrives as a note-off
    EXPECT_TRUE(core->about_to_wait());
    EXPECT_EQ(model().project.phrases[0x12][4].note, 0x3C);
    EXPECT_EQ(model().project.phrases[0x12][5].note, 0x40);
    EXPECT_EQ(model().cursors[ScreenId::Phrase].row, 6u);
    EXPECT_EQ(model().activity_line, "MIDI IN CH02 NOTE OFF: E-5 40");
    // The monitor reads the router's log as it is after the pass.
    EXPECT_EQ(model().devices.midi->in_log, router().in_log());
    EXPECT_EQ(model().devices.midi->in_log.size(), 3u);
    EXPECT_FALSE(core->about_to_wait());  // nothing new
}

// With an engine reading the input, the note has sounded already; while the song plays the engine's
// report records it, so the model records nothing itself.
TEST_F(AppCoreMidi, NotesTheEnginePlaysAreHandedOverAsPlayedByIt) {
    start(true);
    model().active_screen = ScreenId::Phrase;
    model().active_phrase = 0x12;
    model().cursors[ScreenId::Phrase].row = 4;
    model().playing = true;
    deliver({0x90, 0x3C, 0x7F});
    core->about_to_wait();
    EXPECT_FALSE(model().project.phrases[0x12][4].note.has_value());
    EXPECT_EQ(model().activity_line, "MIDI IN CH01 NOTE ON: C-5 3C VEL:7F -> INST 00");
}

TEST_F(AppCoreMidi, TheMKeyPlaysTheSimulatedKeyboardThroughTheRouter) {
    start();
    model().project.project_params[PARAM_MIDI_INPUT_CHANNEL] = 0x03;
    EXPECT_TRUE(core->handle_key_event(press(PhysicalKey::KeyM)));
    EXPECT_TRUE(core->handle_key_event(press(PhysicalKey::KeyM)));
    EXPECT_EQ(model().activity_line, "MIDI IN CH03 NOTE ON: D#5 3F VEL:70 -> INST 00");
    EXPECT_EQ(router().virtual_note_step(), 2);
    EXPECT_EQ(router().packets_in(), 2u);
    EXPECT_TRUE(model().device_requests.empty());
    EXPECT_EQ(model().devices.midi->in_log, router().in_log());  // shown at once, before any pass
}

TEST_F(AppCoreMidi, TheMidiChannelRowCyclesTheOutputPort) {
    start();
    ASSERT_EQ(router().output_index(), std::optional<std::size_t>(0));
    const std::string first_port = model().devices.midi->out_status;
    model().active_screen = ScreenId::Project;
    model().cursors[ScreenId::Project].row = PROJECT_ROW_MIDI_CHANNEL;
    EXPECT_TRUE(core->handle_key_event(press(PhysicalKey::KeyZ)));  // EDIT taps the row
    EXPECT_EQ(router().output_index(), std::optional<std::size_t>(1));
    EXPECT_EQ(model().devices.midi->out_status, router().out_status());
    EXPECT_NE(model().devices.midi->out_status, first_port);
}

TEST(AppCoreWithoutMidi, ReadsNoneAndPlaysNoSimulatedNote) {
    FakeClock clock;
    TrackerModel m;
    m.splash_visible = false;
    AppCore core(std::move(m), InputSystem(nullptr), nullptr, clock);
    const std::string before = core.model().activity_line;
    EXPECT_TRUE(core.handle_key_event(press(PhysicalKey::KeyM)));
    EXPECT_EQ(core.model().activity_line, before);
    EXPECT_FALSE(core.model().devices.midi.has_value());
    EXPECT_FALSE(core.listening_for_midi());
    EXPECT_FALSE(core.about_to_wait());
}

}  // namespace
}  // namespace kilnmoth
