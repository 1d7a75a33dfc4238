/*
 * Checks which ports the router opens at start, on a rescan, on a direct request and when cycling,
 * and what it reports when none can be used. Inputs and outputs share the name filter but not its
 * effect: an input never takes a filtered port, an output takes one when nothing better is listed.
 * The lists are set before start_router() because construction already connects. The fake's
 * input_opens and output_opens record each successful open, open_inputs and open_outputs what is
 * open now.
 */
#include <gtest/gtest.h>

#include "midi/midi_port_filter.h"
#include "router_fixture.h"

namespace kilnmoth::testing {
namespace {

TEST(MidiPortFilter, PassThroughAndOwnPortsInAnyCase) {
    struct Case {
        const char* name;
        bool filtered;
    };
    // The words match in upper or lower case and not just at the start of the name, but their
    // spelling is exact: a hyphen in "Midi-Through" or a space in "kiln moth" lets the name pass,
    // as does an empty one.
    for (const Case& c : {Case{"Midi Through Port-0", true}, Case{"MIDI THROUGH", true},
                          Case{"Kilnmoth 123 in:kilnmoth-midi-in", true}, Case{"my KILNMOTH", true},
                          Case{"USB Keyboard", false}, Case{"Midi-Through", false}, Case{"", false},
                          Case{"kiln moth", false}}) {
        EXPECT_EQ(port_name_is_filtered(c.name), c.filtered) << c.name;
    }
}

TEST_F(RouterTest, InitialStateWithoutPorts) {
    MidiIoRouter& r = start_router();
    EXPECT_EQ(r.in_status(), "USB STANDBY ([M] SIMULATE)");
    EXPECT_EQ(r.out_status(), "INTERNAL MONITOR (NO EXT PORT)");
    EXPECT_FALSE(r.input_index());
    EXPECT_FALSE(r.output_index());
    EXPECT_FALSE(r.input_connected());
    EXPECT_FALSE(r.output_connected());
    EXPECT_TRUE(r.in_log().empty());
    EXPECT_TRUE(r.out_log().empty());
    EXPECT_EQ(r.packets_in() + r.notes_out() + r.clock_ticks_out() + r.virtual_note_step(), 0u);
}

TEST_F(RouterTest, ConnectsFirstInputThatIsNotFiltered) {
    system_->inputs = {{"Midi Through Port-0"}, {"USB Keyboard"}};
    MidiIoRouter& r = start_router();
    EXPECT_EQ(r.in_status(), "IN #1: USB Keyboard");
    EXPECT_EQ(r.input_index(), 1u);
    // The filter affects the choice, not the list: the pass-through port stays listed and keeps
    // index 0, which is why the keyboard is number 1.
    EXPECT_EQ(r.in_port_names(), (std::vector<std::string>{"Midi Through Port-0", "USB Keyboard"}));
    ASSERT_EQ(system_->input_opens.size(), 1u);
    EXPECT_EQ(system_->input_opens[0].first, 1u);
    EXPECT_EQ(system_->open_inputs, 1);
}

TEST_F(RouterTest, InputWithOnlyFilteredPortsStaysOnStandby) {
    system_->inputs = {{"Midi Through Port-0"}, {"kilnmoth 99 out:kilnmoth-usb-midi-out"}};
    MidiIoRouter& r = start_router();
    EXPECT_EQ(r.in_status(), "USB STANDBY ([M] SIMULATE)");
    EXPECT_TRUE(system_->input_opens.empty());
}

TEST_F(RouterTest, LoneFilteredOutputIsStillConnected) {
    system_->outputs = {{"Midi Through Port-0"}};
    MidiIoRouter& r = start_router();
    EXPECT_EQ(r.out_status(), "OUT #0: Midi Through Port-0");
    EXPECT_EQ(r.output_index(), 0u);
    ASSERT_EQ(system_->output_opens.size(), 1u);
    // The name the router gives its own port contains "kilnmoth", so the filter recognises that
    // port when it turns up in a list.
    EXPECT_EQ(system_->output_opens[0].second, "kilnmoth-usb-midi-out");
}

TEST_F(RouterTest, OutputPrefersFirstUnfilteredPort) {
    // Ports 0 and 1 are both filtered, the second by its upper-case name; of the two that remain
    // the earlier one wins.
    system_->outputs = {{"Midi Through Port-0"}, {"KILNMOTH loop"}, {"Synth Module"}, {"Other"}};
    MidiIoRouter& r = start_router();
    EXPECT_EQ(r.out_status(), "OUT #2: Synth Module");
}

TEST_F(RouterTest, PortsThatFailToOpenChangeNothing) {
    system_->inputs = {{"USB Keyboard", true}};
    system_->outputs = {{"Synth Module", true}};
    MidiIoRouter& r = start_router();
    EXPECT_EQ(r.in_status(), "USB STANDBY ([M] SIMULATE)");
    EXPECT_FALSE(r.input_index());
    // The list is not empty, so the no-port text does not apply either.
    EXPECT_EQ(r.out_status(), "VIRTUAL MIDI MONITOR");
    EXPECT_FALSE(r.output_connected());

    system_->inputs[0].fails_to_open = false;
    system_->outputs[0].fails_to_open = false;
    // An explicit rescan acts at once: the clock has not moved since the start, so the hot-plug
    // interval plays no part.
    r.rescan_and_autoconnect();
    EXPECT_EQ(r.in_status(), "IN #0: USB Keyboard");
    EXPECT_EQ(r.out_status(), "OUT #0: Synth Module");
}

TEST_F(RouterTest, NameUnreadableAtOpenFallsBackToPortNumber) {
    // The listing reads the name, the read just before opening fails.
    system_->inputs = {{"USB Keyboard", false, 1}};
    // The last number is how many name reads succeed. One is enough to be listed, and the failed
    // second read costs only the label, not the connection.
    system_->outputs = {{"Synth", false, 1}};
    MidiIoRouter& r = start_router();
    EXPECT_EQ(r.in_status(), "IN #0: PORT #0");
    EXPECT_EQ(r.out_status(), "OUT #0: PORT #0");
}

TEST_F(RouterTest, UnreadableNamesAreLeftOutOfTheLists) {
    system_->inputs = {{"USB Keyboard"}, {"Ghost", false, 0}};
    system_->outputs = {{"Ghost", false, 0}};
    MidiIoRouter& r = start_router();
    EXPECT_EQ(r.in_port_names(), std::vector<std::string>{"USB Keyboard"});
    EXPECT_TRUE(r.out_port_names().empty());
    // With its only port unreadable the output list counts as empty, so the no-port text applies,
    // unlike after a failed open.
    EXPECT_EQ(r.out_status(), "INTERNAL MONITOR (NO EXT PORT)");
}

TEST_F(RouterTest, ConnectOutputPortOutOfRangeDoesNothing) {
    system_->outputs = {{"Synth Module"}};
    MidiIoRouter& r = start_router();
    // With one port the valid indexes end at 0, so 1 is the first bad one. The request is refused
    // before the current output is touched: it stays open and is not reopened.
    r.connect_output_port(1);
    EXPECT_EQ(r.out_status(), "OUT #0: Synth Module");
    EXPECT_EQ(system_->output_opens.size(), 1u);
    EXPECT_EQ(system_->open_outputs, 1);
}

TEST_F(RouterTest, ConnectingAnotherOutputClosesThePrevious) {
    system_->outputs = {{"A"}, {"B"}};
    MidiIoRouter& r = start_router();
    r.connect_output_port(1);
    EXPECT_EQ(r.out_status(), "OUT #1: B");
    EXPECT_EQ(system_->open_outputs, 1);
}

TEST_F(RouterTest, CyclingWalksTheOutputsAndWraps) {
    system_->outputs = {{"A"}, {"B"}, {"C"}};
    MidiIoRouter& r = start_router();
    ASSERT_EQ(r.output_index(), 0u);
    // From index 0 each step is (index + 1) mod 3, giving 1, 2, 0 and 1 again.
    for (const char* expected : {"OUT #1: B", "OUT #2: C", "OUT #0: A", "OUT #1: B"}) {
        r.cycle_output_port();
        EXPECT_EQ(r.out_status(), expected);
    }
    EXPECT_EQ(system_->open_outputs, 1);
}

TEST_F(RouterTest, CyclingWithoutPortsDoesNothing) {
    MidiIoRouter& r = start_router();
    r.cycle_output_port();
    EXPECT_EQ(r.out_status(), "INTERNAL MONITOR (NO EXT PORT)");
    EXPECT_TRUE(system_->output_opens.empty());
}

TEST_F(RouterTest, CyclingWithoutAConnectedOutputTakesPortZero) {
    system_->outputs = {{"A", false, -1, 2}, {"B"}};  // fails at start-up and in the cycle's rescan
    MidiIoRouter& r = start_router();
    // B could be opened, yet it is not tried: a failed open does not move on to the next port.
    EXPECT_EQ(r.out_status(), "VIRTUAL MIDI MONITOR");
    // The rescan inside this call uses up A's second failure. With no current index to step from,
    // the cycle then asks for port 0, and this third attempt succeeds.
    r.cycle_output_port();
    EXPECT_EQ(r.out_status(), "OUT #0: A");
    r.cycle_output_port();
    EXPECT_EQ(r.out_status(), "OUT #1: B");
}

TEST_F(RouterTest, CyclingAfterTheConnectedPortVanishedStaysInRange) {
    system_->outputs = {{"A"}, {"B"}, {"C"}};
    MidiIoRouter& r = start_router();
    r.connect_output_port(2);
    // The step must use the fresh list length: with the old count of three, (2 + 1) mod 3 would
    // lead to A.
    system_->outputs.resize(2);
    r.cycle_output_port();
    EXPECT_EQ(r.out_status(), "OUT #1: B");  // (2 + 1) mod 2
}

TEST_F(RouterTest, DroppingTheRouterClosesBothConnections) {
    system_->inputs = {{"USB Keyboard"}};
    system_->outputs = {{"Synth"}};
    start_router();
    EXPECT_EQ(system_->open_inputs, 1);
    EXPECT_EQ(system_->open_outputs, 1);
    // The fixture shares ownership of the fake system, so its counters can still be read once the
    // router and its port library are destroyed.
    router_.reset();
    EXPECT_EQ(system_->open_inputs, 0);
    EXPECT_EQ(system_->open_outputs, 0);
}

}  // namespace
}  // namespace kilnmoth::testing
