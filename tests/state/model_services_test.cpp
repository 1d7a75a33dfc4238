/*
 * Builds the device services from fake platform interfaces and checks what a TrackerModel does
 * with them and without them. The fakes record what opening the services did: the environment
 * counts file writes and the loader counts Steam loads. The last test drives the glyph profile
 * through the same cursor and edit calls the Mapping screen receives.
 */
#include <gtest/gtest.h>

#include "fakes/fake_environment.h"
#include "midi/midi_io_router.h"
#include "sampler/mic_capture_manager.h"
#include "state/tracker_model.h"
#include "steam/glyph_profile.h"
#include "steam/steam_input_manager.h"

namespace kilnmoth {
namespace {

// Services built from fake platform interfaces: no Steam start condition holds, so the loader must
// never be called.
struct FakePlatform {
    FakeEnvironment env;
    int steam_loads = 0;
    // The result points at env and its loader captures this, so the FakePlatform has to outlive
    // the services. Declared before the model in each test that uses it, it is destroyed after it.
    ModelPlatform platform() {
        ModelPlatform p;
        p.environment = &env;
        p.steam_loader = [this]() -> std::unique_ptr<SteamApi> {
            ++steam_loads;
            return nullptr;
        };
        return p;
    }
};

TEST(ModelServices, AreBuiltFromThePlatformInterfaces) {
    FakePlatform fake;
    fake.env.vars["HOME"] = "/home/user";
    TrackerModel m(open_model_services(fake.platform()));
    ASSERT_NE(m.services.mic_capture, nullptr);
    EXPECT_FALSE(m.services.mic_capture->has_input_stream());
    ASSERT_NE(m.services.midi_router, nullptr);
    EXPECT_FALSE(m.services.midi_router->output_connected());  // no port library: no ports
    ASSERT_NE(m.services.steam_input, nullptr);
    EXPECT_FALSE(m.services.steam_input->has_steam_connection());
    EXPECT_EQ(fake.steam_loads, 0);
    EXPECT_EQ(fake.env.write_count, 1);  // the Steam Input manifest
}

TEST(ModelServices, AModelWithoutServicesOpensNothingAndIgnoresDeviceActions) {
    TrackerModel m;
    EXPECT_EQ(m.services.mic_capture, nullptr);
    EXPECT_EQ(m.services.midi_router, nullptr);
    EXPECT_EQ(m.services.steam_input, nullptr);
    // The Mapping screen's actions are meant for the services, so with all three pointers null
    // they must neither reach a device nor queue a command.
    m.active_screen = ScreenId::Mapping;
    m.move_cursor(Direction::Right);
    m.tap_edit();
    m.edit_step(-1);
    m.cycle_output_port();
    EXPECT_TRUE(m.pending_commands.empty());
}

TEST(ModelServices, TheMappingScreenCyclesTheGlyphProfileAndMakesItTheUsers) {
    FakePlatform fake;
    TrackerModel m(open_model_services(fake.platform()));
    SteamInputManager& steam = *m.services.steam_input;
    const uint8_t start = steam.glyph_profile();
    m.active_screen = ScreenId::Mapping;
    m.move_cursor(Direction::Right);
    EXPECT_EQ(steam.glyph_profile(), cycled_glyph_profile(start, true));
    EXPECT_TRUE(steam.manual_profile());
    // Left takes the profile back to start and the edit step then goes one before it, so the
    // single tap further down lands on start again.
    m.move_cursor(Direction::Left);
    m.edit_step(-1);  // EDIT + Left
    EXPECT_EQ(steam.glyph_profile(), cycled_glyph_profile(start, false));
    m.tap_edit();
    EXPECT_EQ(steam.glyph_profile(), start);
    m.move_cursor(Direction::Down);  // rows do not cycle
    EXPECT_EQ(steam.glyph_profile(), start);
    EXPECT_EQ(m.mapping_cursor_row, 1u);
}

}  // namespace
}  // namespace kilnmoth
