// The router on real MIDI ports: a JACK server with the dummy driver and a second RtMidi client that
// plays a keyboard (a port sending to us) and a synth (a port receiving from us).
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "jack_server.h"
#include "midi/midi_io_router.h"
#include "midi/rtmidi_port_library.h"

namespace kilnmoth::testing {
namespace {

using namespace std::chrono_literals;

bool alsa_sequencer_present() {
    struct stat st {};
    return ::stat("/dev/snd/seq", &st) == 0;
}

// Polls the router until an inbound event arrives or a second has passed.
std::vector<ParsedMidiInput> wait_for_events(MidiIoRouter& router) {
    const auto give_up = std::chrono::steady_clock::now() + 1s;
    std::vector<ParsedMidiInput> events;
    while (events.empty() && std::chrono::steady_clock::now() < give_up) {
        events = router.poll_inbound();
        std::this_thread::sleep_for(5ms);
    }
    return events;
}

std::vector<unsigned char> wait_for_message(RtMidiIn& port) {
    const auto give_up = std::chrono::steady_clock::now() + 1s;
    std::vector<unsigned char> message;
    while (message.empty() && std::chrono::steady_clock::now() < give_up) {
        port.getMessage(&message);
        if (message.empty()) std::this_thread::sleep_for(5ms);
    }
    return message;
}

struct EnginePackets {
    std::vector<MidiPacket> packets;
    std::size_t next = 0;
    bool pop(MidiPacket& p) {
        if (next >= packets.size()) return false;
        p = packets[next++];
        return true;
    }
};

bool jack_server_running() {
    struct stat st {};
    return ::stat(("/dev/shm/jack-" + std::to_string(::getuid()) + "/default/jack_0").c_str(), &st) == 0;
}

// One test, so that the part without a server never runs while the other part's server is up.
TEST(RtMidiRouter, WithoutAnyMidiSystemThenOnAJackServer) {
    if (!alsa_sequencer_present() && !jack_server_running()) {
        MidiIoRouter monitor(make_rtmidi_port_library());
        EXPECT_EQ(monitor.in_status(), "USB STANDBY ([M] SIMULATE)");
        EXPECT_EQ(monitor.out_status(), "INTERNAL MONITOR (NO EXT PORT)");
        EnginePackets engine{{MidiPacket::three(0x90, 0x3C, 0x64)}};
        EXPECT_TRUE(monitor.flush_outbound(engine));
        EXPECT_EQ(monitor.out_log().size(), 1u);
    }

    auto started = JackServer::start();
    if (auto* reason = std::get_if<std::string>(&started)) GTEST_SKIP() << "no JACK server: " << *reason;
    const auto& server = std::get<std::unique_ptr<JackServer>>(started);

    RtMidiOut keyboard(RtMidi::UNIX_JACK, "peer keys");
    keyboard.openVirtualPort("keys");
    RtMidiIn synth(RtMidi::UNIX_JACK, "peer synth");
    synth.ignoreTypes(false, false, false);
    synth.openVirtualPort("synth");

    // Where an ALSA sequencer exists the adapter would take it first; JACK is what is under test here.
    const MidiSystemChoice choice =
        alsa_sequencer_present() ? MidiSystemChoice::JackOnly : MidiSystemChoice::DefaultThenJack;
    MidiIoRouter router(make_rtmidi_port_library(choice));
    ASSERT_EQ(router.in_status(), "IN #0: peer keys:keys") << server->log_tail();
    EXPECT_EQ(router.out_status(), "OUT #0: peer synth:synth");

    // Our own connection ports are not offered back to us.
    router.rescan_and_autoconnect();
    EXPECT_EQ(router.in_port_names(), std::vector<std::string>{"peer keys:keys"});
    EXPECT_EQ(router.out_port_names(), std::vector<std::string>{"peer synth:synth"});

    std::this_thread::sleep_for(50ms);  // let the connections settle in the server's graph
    const std::vector<unsigned char> sensing = {0xFE};
    const std::vector<unsigned char> note_on = {0x90, 0x3C, 0x64};
    keyboard.sendMessage(&sensing);
    keyboard.sendMessage(&note_on);
    const std::vector<ParsedMidiInput> events = wait_for_events(router);
    ASSERT_EQ(events, (std::vector<ParsedMidiInput>{midi_in::NoteOn{0, 0x3C, 0x64}}));
    EXPECT_EQ(router.in_log().back(), "CH01 NOTE ON  C-5 3C VEL 64 [90 3C 64]");
    EXPECT_EQ(router.packets_in(), 1u);

    // The MIDI output thread sends through the router's port, then hands the packets to its monitor.
    EnginePackets engine{{MidiPacket::three(0x91, 0x40, 0x50), MidiPacket::one(0xF8)}};
    for (const MidiPacket& p : engine.packets) EXPECT_TRUE(router.output_port()->send(p));
    ASSERT_TRUE(router.flush_outbound(engine));
    EXPECT_EQ(wait_for_message(synth), (std::vector<unsigned char>{0x91, 0x40, 0x50}));
    EXPECT_EQ(wait_for_message(synth), (std::vector<unsigned char>{0xF8}));
    EXPECT_EQ(router.notes_out(), 1u);
    EXPECT_EQ(router.clock_ticks_out(), 1u);

    // Unplugged: the next check after 200 ms notices, once.
    keyboard.closePort();
    std::this_thread::sleep_for(MIDI_HOTPLUG_INTERVAL);
    EXPECT_TRUE(router.poll_hotplug());
    EXPECT_EQ(router.in_status(), "USB STANDBY ([M] SIMULATE)");
    std::this_thread::sleep_for(MIDI_HOTPLUG_INTERVAL);
    EXPECT_FALSE(router.poll_hotplug());

    // Plugged in again: reconnected, and notes flow into the new connection.
    keyboard.openVirtualPort("keys");
    std::this_thread::sleep_for(MIDI_HOTPLUG_INTERVAL);
    EXPECT_TRUE(router.poll_hotplug());
    EXPECT_EQ(router.in_status(), "IN #0: peer keys:keys");
    std::this_thread::sleep_for(50ms);
    const std::vector<unsigned char> control = {0xB3, 0x07, 0x20};
    keyboard.sendMessage(&control);
    EXPECT_EQ(wait_for_events(router), (std::vector<ParsedMidiInput>{midi_in::ControlChange{3, 0x07, 0x20}}));
}

}  // namespace
}  // namespace kilnmoth::testing
