/*
 * Exercises the router's periodic port check against a fake port system. A test fills
 * system_->inputs and outputs before start_router(), which connects at once, then edits the lists,
 * moves the hand-held clock and calls poll_hotplug(). That call returns true when the check made,
 * replaced or dropped a connection and false when nothing changed or the interval had not passed.
 * The later tests follow messages across a reconnect: what is still queued, what an old callback
 * writes, and what a second thread delivers meanwhile.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "router_fixture.h"

namespace kilnmoth::testing {
namespace {

using namespace std::chrono_literals;

// The interval bound is inclusive: at 199 ms the listed keyboard is still ignored, at exactly 200
// ms the check runs and connects it.
TEST_F(RouterTest, HotplugWaitsTwoHundredMilliseconds) {
    MidiIoRouter& r = start_router();
    system_->inputs = {{"USB Keyboard"}};
    clock_.advance(199ms);
    EXPECT_FALSE(r.poll_hotplug());
    EXPECT_FALSE(r.input_connected());
    clock_.advance(1ms);
    EXPECT_TRUE(r.poll_hotplug());
    EXPECT_EQ(r.in_status(), "IN #0: USB Keyboard");
    // The interval starts again from this check.
    system_->outputs = {{"Synth"}};
    // A timer still counting from the start would stand at 350 ms here and run the check; only one
    // restarted at 200 ms refuses at 150 and agrees at 200.
    clock_.advance(150ms);
    EXPECT_FALSE(r.poll_hotplug());
    clock_.advance(50ms);
    EXPECT_TRUE(r.poll_hotplug());
    EXPECT_EQ(r.out_status(), "OUT #0: Synth");
}

TEST_F(RouterTest, UnpluggedInputIsNoticedOnce) {
    system_->inputs = {{"Midi Through Port-0"}, {"USB Keyboard"}};
    system_->outputs = {{"Synth"}};
    MidiIoRouter& r = start_router();
    ASSERT_EQ(r.in_status(), "IN #1: USB Keyboard");

    // Only the pass-through port is left, and an input never falls back to a filtered port, so the
    // status returns to standby.
    system_->inputs.pop_back();
    clock_.advance(200ms);
    EXPECT_TRUE(r.poll_hotplug());
    EXPECT_EQ(r.in_status(), "USB STANDBY ([M] SIMULATE)");
    EXPECT_FALSE(r.input_index());
    EXPECT_EQ(system_->open_inputs, 0);
    // Each round moves a full interval, so these checks are due and still return false: the loss
    // is reported by one check, not repeated.
    for (int i = 0; i < 3; ++i) {
        clock_.advance(200ms);
        EXPECT_FALSE(r.poll_hotplug());
    }
    // Plugged in again: connected on the next check.
    system_->inputs.push_back({"USB Keyboard"});
    clock_.advance(200ms);
    EXPECT_TRUE(r.poll_hotplug());
    EXPECT_EQ(r.in_status(), "IN #1: USB Keyboard");
    EXPECT_EQ(system_->open_inputs, 1);
}

TEST_F(RouterTest, RenamedInputIsReconnected) {
    system_->inputs = {{"USB Keyboard"}};
    MidiIoRouter& r = start_router();
    // Index and port count stay the same, so only a comparison of names can tell that another
    // device sits in the slot.
    system_->inputs[0].name = "Drum Pads";
    clock_.advance(200ms);
    EXPECT_TRUE(r.poll_hotplug());
    EXPECT_EQ(r.in_status(), "IN #0: Drum Pads");
    // Two opens, the first at start and the second for the new name, with one input open in the
    // end: the old connection was closed.
    EXPECT_EQ(system_->input_opens.size(), 2u);
    EXPECT_EQ(system_->open_inputs, 1);
}

TEST_F(RouterTest, InputWhoseNameTurnsUnreadableIsDropped) {
    system_->inputs = {{"USB Keyboard"}};
    MidiIoRouter& r = start_router();
    // The port stays in the list but its name can no longer be read, which counts as the device
    // being gone.
    system_->inputs[0].readable_name_reads = 0;
    clock_.advance(200ms);
    EXPECT_TRUE(r.poll_hotplug());
    EXPECT_EQ(r.in_status(), "USB STANDBY ([M] SIMULATE)");
}

TEST_F(RouterTest, HealthyInputLeavesAConnectedOutputAlone) {
    system_->inputs = {{"USB Keyboard"}};
    system_->outputs = {{"Midi Through Port-0"}};
    MidiIoRouter& r = start_router();
    ASSERT_EQ(r.out_status(), "OUT #0: Midi Through Port-0");
    // A better output appearing later is not taken over the connected one.
    system_->outputs.push_back({"Synth"});
    clock_.advance(200ms);
    EXPECT_FALSE(r.poll_hotplug());
    EXPECT_EQ(r.out_status(), "OUT #0: Midi Through Port-0");
    // The single open dates from start-up, so the check did not reopen the working input either.
    EXPECT_EQ(system_->input_opens.size(), 1u);
}

TEST_F(RouterTest, VanishedOutputStaysConnectedUntilCycled) {
    system_->outputs = {{"Synth"}};
    MidiIoRouter& r = start_router();
    // Outputs differ from inputs here: the check does not drop an output that has left the list,
    // and both the status and the connected flag stay.
    system_->outputs.clear();
    clock_.advance(200ms);
    EXPECT_FALSE(r.poll_hotplug());
    EXPECT_EQ(r.out_status(), "OUT #0: Synth");
    EXPECT_TRUE(r.output_connected());
}

TEST_F(RouterTest, ReconnectingStartsAnEmptyRing) {
    system_->inputs = {{"USB Keyboard"}};
    MidiIoRouter& r = start_router();
    ASSERT_TRUE(system_->deliver({0x90, 0x3C, 0x40}));  // queued but never polled

    system_->inputs[0].name = "Drum Pads";
    clock_.advance(200ms);
    ASSERT_TRUE(r.poll_hotplug());
    // The note left in the first connection's ring is gone after the switch; it must not appear as
    // if the new device had played it.
    EXPECT_TRUE(r.poll_inbound().empty());

    ASSERT_TRUE(system_->deliver({0x90, 0x24, 0x40}));
    const auto events = r.poll_inbound();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], ParsedMidiInput(midi_in::NoteOn{0, 0x24, 0x40}));
}

// The old connection's callback may still be delivering when the router moves on: it must keep writing
// into its own ring, which stays alive, and nothing it writes reaches the new connection's events.
TEST_F(RouterTest, LateCallbackOfAReplacedConnectionWritesIntoItsOwnRing) {
    // Makes the fake hold on to the callback of a closed connection, so the test can call it after
    // the router has moved on.
    system_->keep_closed_callbacks = true;
    system_->inputs = {{"USB Keyboard"}};
    MidiIoRouter& r = start_router();

    system_->inputs[0].name = "Drum Pads";
    clock_.advance(200ms);
    ASSERT_TRUE(r.poll_hotplug());
    ASSERT_EQ(system_->retired_callbacks.size(), 1u);

    const std::vector<uint8_t> stale_note = {0x90, 0x3C, 0x40};
    for (int i = 0; i < 2000; ++i) (*system_->retired_callbacks[0])(0.0, stale_note);  // overfills it
    // Channel and note differ from the stale message, so the one expected event can only come from
    // the new connection.
    ASSERT_TRUE(system_->deliver({0x91, 0x24, 0x40}));

    EXPECT_EQ(r.poll_inbound(), (std::vector<ParsedMidiInput>{midi_in::NoteOn{1, 0x24, 0x40}}));
    EXPECT_EQ(r.packets_in(), 1u);
}

// Run under AddressSanitizer: a library thread delivers without pause while the device is unplugged and
// plugged back again and again.
TEST_F(RouterTest, DeliveriesDuringRepeatedReconnectsAreSafe) {
    system_->inputs = {{"USB Keyboard"}};
    MidiIoRouter& r = start_router();
    std::atomic<bool> stop{false};
    std::atomic<long> delivered{0};
    std::thread library_thread([&] {
        uint8_t note = 0;
        while (!stop.load()) {
            // The mask keeps the note a valid data byte, 0 to 127, while the counter runs on and
            // wraps. Only deliveries the fake reports as made are counted.
            if (system_->deliver({0x90, static_cast<uint8_t>(note++ & 0x7F), 0x40})) ++delivered;
            std::this_thread::yield();  // a real device pauses between messages
        }
    });

    // Lets the library thread deliver a few messages to the connection of this round.
    const auto wait_for_deliveries = [&] {
        // Waits for three more than the count at this moment; the one-second limit keeps a stalled
        // thread from hanging the test.
        const long target = delivered.load() + 3;
        const auto give_up = std::chrono::steady_clock::now() + 1s;
        while (delivered.load() < target && std::chrono::steady_clock::now() < give_up)
            std::this_thread::yield();
    };

    std::size_t events = 0;
    for (int round = 0; round < 60; ++round) {
        wait_for_deliveries();
        // Even rounds change the name and force a reconnect, 30 in all; odd rounds let the check
        // pass over a healthy connection.
        if (round % 2 == 0) {
            system_->inputs[0].name = "USB Keyboard " + std::to_string(round);
        }
        clock_.advance(200ms);
        r.poll_hotplug();
        events += r.poll_inbound().size();
    }
    // The thread is joined before the last poll, so no message can arrive after the final count,
    // and before the locals it captured by reference go away.
    stop = true;
    library_thread.join();
    events += r.poll_inbound().size();

    EXPECT_GE(delivered.load(), 60 * 3);
    // Not an equality: messages still queued in a ring when its connection is replaced are
    // delivered but never become events.
    EXPECT_LE(events, static_cast<std::size_t>(delivered.load()));
    EXPECT_EQ(r.packets_in(), events);
    EXPECT_TRUE(r.input_connected());
}

}  // namespace
}  // namespace kilnmoth::testing
