/*
 * Checks the window shell's small decisions on plain values, with no GPU or window: which adapter
 * and surface format to take, whether to use vsync, whether a frame can be drawn, and whether new
 * telemetry is worth a redraw. Only SurfaceSize carries state from one call to the next; the other
 * checks depend on their arguments alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "main/gpu_choices.h"
#include "main/surface_size.h"
#include "main/telemetry_view.h"

namespace kilnmoth {
namespace {

TEST(AdapterChoice, HardwareFirstAndCpuOnlyAsLastResort) {
    using K = AdapterKind;
    struct Case {
        std::vector<AdapterCandidate> candidates;
        // Index into candidates, or nullopt when none can present to the window.
        std::optional<std::size_t> chosen;
    };
    // Kind outweighs list position: Integrated beats Cpu, Discrete beats Integrated, and Virtual
    // beats Other. Between equals the earlier one wins, so two Integrated adapters give 0.
    const Case cases[] = {
        {{}, std::nullopt},
        {{{K::Cpu, true}}, 0},
        {{{K::Cpu, true}, {K::Integrated, true}}, 1},
        {{{K::Integrated, true}, {K::Discrete, true}}, 1},
        {{{K::Discrete, false}, {K::Cpu, true}}, 1},  // a GPU that cannot present to the window is skipped
        {{{K::Other, true}, {K::Virtual, true}}, 1},
        {{{K::Discrete, false}, {K::Integrated, false}}, std::nullopt},
        {{{K::Integrated, true}, {K::Integrated, true}}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_adapter(c.candidates), c.chosen);
}

TEST(SurfaceFormatChoice, FirstUnormEightBitElseFirstOffered) {
    using F = SurfaceFormatClass;
    // Bgra8Unorm and Rgba8Unorm rank equally, so list order decides: index 1 here, after Other,
    // and index 0 in the next list.
    EXPECT_EQ(choose_surface_format(std::vector<F>{F::Other, F::Bgra8Unorm, F::Rgba8Unorm}), 1u);
    EXPECT_EQ(choose_surface_format(std::vector<F>{F::Rgba8Unorm, F::Bgra8Unorm}), 0u);
    EXPECT_EQ(choose_surface_format(std::vector<F>{F::Other, F::Other}), 0u);
    EXPECT_EQ(choose_surface_format(std::vector<F>{}), std::nullopt);
}

TEST(Vsync, OffOnlyForSoftwareRasterisers) {
    EXPECT_FALSE(wants_vsync(AdapterKind::Cpu));
    EXPECT_TRUE(wants_vsync(AdapterKind::Discrete));
    EXPECT_TRUE(wants_vsync(AdapterKind::Integrated));
}

// Minimising reports 0 x 0: the configuration keeps its size and nothing is drawn until a real
// size arrives.
TEST(SurfaceSizeRule, ZeroSizeKeepsTheConfigurationAndDrawsNothing) {
    SurfaceSize s;
    EXPECT_TRUE(s.accept(1280, 800));
    EXPECT_FALSE(s.accept(0, 0));
    // One zero side is enough for a refusal, and a refused size leaves both stored sides
    // unchanged.
    EXPECT_FALSE(s.accept(1280, 0));
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 800);
    EXPECT_FALSE(can_render_frame(s, 0, 0, false));
    EXPECT_FALSE(can_render_frame(s, 1280, 800, true));
    EXPECT_TRUE(can_render_frame(s, 1280, 800, false));
    // A default SurfaceSize has not accepted any size yet, so nothing is drawn even though the
    // window already has a real one.
    EXPECT_FALSE(can_render_frame(SurfaceSize{}, 1280, 800, false));
    EXPECT_TRUE(s.accept(640, 400));
    EXPECT_EQ(s.width, 640);
}

TEST(TelemetryView, SilentStoppedEngineIsNoChange) {
    AudioTelemetry shown{};
    AudioTelemetry next{};
    EXPECT_FALSE(telemetry_changes_view(shown, next));
    next.scope[100].left = 0.5f * TELEMETRY_VISIBLE_EPSILON;  // a reverb tail far below a pixel
    next.track_peaks[3] = 0.5f * TELEMETRY_VISIBLE_EPSILON;
    EXPECT_FALSE(telemetry_changes_view(shown, next));
}

TEST(TelemetryView, EveryVisibleFieldCounts) {
    const AudioTelemetry base{};
    // Applies one edit to a fresh copy of the base, so a passing check shows that this field alone
    // is noticed.
    auto changed = [&](void (*edit)(AudioTelemetry&)) {
        AudioTelemetry next = base;
        edit(next);
        return telemetry_changes_view(base, next);
    };
    EXPECT_TRUE(changed([](AudioTelemetry& t) { t.playing = true; }));
    EXPECT_TRUE(changed([](AudioTelemetry& t) { t.drum_hits = 0x0010; }));
    EXPECT_TRUE(changed([](AudioTelemetry& t) { t.step_count = 1; }));
    EXPECT_TRUE(changed([](AudioTelemetry& t) { t.tick_count = 7; }));
    EXPECT_TRUE(changed([](AudioTelemetry& t) { t.track_states[15].step = 3; }));
    EXPECT_TRUE(changed([](AudioTelemetry& t) { t.track_peaks[0] = 0.2f; }));
    EXPECT_TRUE(changed([](AudioTelemetry& t) { t.bus_peaks[3] = 0.01f; }));
    // The last scope frame, the right channel and a negative value together: the comparison must
    // reach the end of the array and must not depend on sign.
    EXPECT_TRUE(changed([](AudioTelemetry& t) { t.scope[SCOPE_FRAMES - 1].right = -0.3f; }));
    // A meter falling back to silence is a change too: the bar must disappear.
    AudioTelemetry loud{};
    loud.track_peaks[5] = 0.5f;
    EXPECT_TRUE(telemetry_changes_view(loud, AudioTelemetry{}));
}

}  // namespace
}  // namespace kilnmoth
