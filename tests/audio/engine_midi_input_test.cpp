// Inbound MIDI on the engine's clock: a note stamped with its arrival plays one device buffer later,
// at the frame the callbacks' clock maps that time to, whatever the UI thread is doing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "../midi/fake_midi_port_library.h"
#include "engine_harness.h"
#include "midi/midi_io_router.h"
#include "synth/engine_tables.h"

namespace kilnmoth {
namespace {

constexpr uint32_t BUFFER = 256;
constexpr double RATE = 48000.0;
constexpr int64_t BUFFER_NS = static_cast<int64_t>(BUFFER * 1e9 / RATE);  // 5.333 ms

InstrumentSlot midi_out_instrument() {
    InstrumentSlot s;
    s.engine = static_cast<uint8_t>(ENGINE_MIDI_OUT);
    s.param_b = 0xFF;  // no program change
    return s;
}

using test::at_ns;

struct EchoedNote {
    uint8_t note = 0;
    uint64_t frame = 0;
    int64_t input_arrived_ns = 0;
};

// An engine whose live input plays a MIDI OUT instrument on track 0, so every inbound note comes back
// as a stamped note-on in the MIDI-out ring, at the frame it played.
struct LiveInputEngine {
    test::EngineHarness h;
    int64_t origin_ns = 1'000'000'000;  // the first callback's time
    uint64_t buffers = 0;

    LiveInputEngine() {
        h.send(cmd::SetInstrument{0, midi_out_instrument()});
        h.send(cmd::SetLiveInput{0, 0, 0});
        h.feed.flush();
    }
    int64_t callback_ns(uint64_t buffer) const {
        return origin_ns + static_cast<int64_t>(buffer) * BUFFER_NS;
    }
    // One device buffer whose callback came exactly on time.
    void render_buffer() {
        h.engine->begin_buffer(at_ns(callback_ns(buffers)), BUFFER);
        for (uint32_t i = 0; i < BUFFER; ++i) h.engine->render_stereo_frame_with_stems();
        ++buffers;
    }
    void arrive(uint8_t note, int64_t arrived_ns, uint8_t velocity = 100) {
        ASSERT_TRUE(
            h.midi_in->ring.push(StampedMidiInput{MidiPacket::three(0x90, note, velocity), arrived_ns}));
    }
    std::vector<EchoedNote> echoes() {
        std::vector<EchoedNote> out;
        StampedMidiPacket p;
        while (h.queues.ui.midi_out.pop(p)) {
            if ((p.packet.status & 0xF0) == 0x90 && p.packet.data2 != 0)
                out.push_back({p.packet.data1, p.frame, p.input_arrived_ns});
        }
        return out;
    }
};

TEST(EngineMidiInput, NotesPlayOneBufferAfterTheirArrivalToTheFrame) {
    LiveInputEngine e;
    for (int i = 0; i < 40; ++i) e.render_buffer();  // the callbacks' clock settles
    e.echoes();

    // (arrival after callback k, in ns) -> the frame one buffer later: first frame of buffer k + 1
    // plus the offset, rounded to the nearest frame.
    struct Case {
        int64_t after_callback_ns;
        uint64_t offset_frames;
    };
    const std::vector<Case> cases = {{0, 0},          {10'000, 0},      {20'834, 1},
                                     {1'000'000, 48}, {2'666'667, 128}, {5'300'000, 254}};
    uint8_t note = 40;
    for (const Case& c : cases) {
        const uint64_t k = e.buffers - 1;  // the newest callback
        e.arrive(note, e.callback_ns(k) + c.after_callback_ns);
        e.render_buffer();  // buffer k + 1: the one being rendered when the note is taken
        const std::vector<EchoedNote> echoes = e.echoes();
        ASSERT_EQ(echoes.size(), 1u) << "arrival +" << c.after_callback_ns << " ns";
        EXPECT_EQ(echoes[0].note, note);
        EXPECT_EQ(echoes[0].frame, (k + 1) * BUFFER + c.offset_frames) << "arrival +" << c.after_callback_ns;
        EXPECT_EQ(echoes[0].input_arrived_ns, e.callback_ns(k) + c.after_callback_ns);
        ++note;
    }
}

TEST(EngineMidiInput, AStreamOfNotesKeepsOneConstantDelay) {
    LiveInputEngine e;
    for (int i = 0; i < 40; ++i) e.render_buffer();
    e.echoes();
    // Notes every 7.1 ms against 5.33 ms buffers: their places within the buffers vary, the delay not.
    int64_t arrival = e.callback_ns(e.buffers - 1) + 300'000;
    std::vector<int64_t> arrivals;
    for (int i = 0; i < 60; ++i) {
        while (arrival < e.callback_ns(e.buffers)) {
            e.arrive(static_cast<uint8_t>(30 + i % 60), arrival);
            arrivals.push_back(arrival);
            arrival += 7'100'000;
            ++i;
        }
        e.render_buffer();
    }
    e.render_buffer();
    const std::vector<EchoedNote> echoes = e.echoes();
    ASSERT_EQ(echoes.size(), arrivals.size());
    for (std::size_t i = 0; i < echoes.size(); ++i) {
        const double heard_ns = static_cast<double>(echoes[i].frame) * 1e9 / RATE;
        const double sent_ns = static_cast<double>(arrivals[i] - e.origin_ns);
        EXPECT_NEAR(heard_ns - sent_ns, static_cast<double>(BUFFER_NS), 1e9 / RATE) << "note " << i;
    }
}

TEST(EngineMidiInput, ALateCallbackKeepsANoteForTheNextBufferAndOnlyThat) {
    LiveInputEngine e;
    for (int i = 0; i < 40; ++i) e.render_buffer();
    e.echoes();
    const uint64_t k = e.buffers - 1;
    // Arrived 5.3 ms after callback k; the next callback is on time: the last frames of buffer k + 1.
    e.arrive(60, e.callback_ns(k) + 5'300'000);
    // A second note arrived "after" the callback that renders buffer k + 1 (the device called late):
    // it plays in buffer k + 2, not later.
    e.arrive(61, e.callback_ns(k) + 9'000'000);
    e.render_buffer();
    e.render_buffer();
    const std::vector<EchoedNote> echoes = e.echoes();
    ASSERT_EQ(echoes.size(), 2u);
    EXPECT_EQ(echoes[0].frame, (k + 1) * BUFFER + 254);
    EXPECT_EQ(echoes[1].frame, (k + 2) * BUFFER + 176);  // 9 ms = 432 frames after callback k
}

TEST(EngineMidiInput, AKeyStampedWithItsPressPlaysOneBufferAfterItHoweverLateTheUiSendsIt) {
    LiveInputEngine e;
    for (int i = 0; i < 40; ++i) e.render_buffer();
    e.echoes();
    // (press after callback k, in ns; 0: unstamped) -> offset into buffer k + 1, whose callback takes
    // the command late (the UI was drawing). A press too long ago plays at once, as an unstamped key.
    struct Case {
        std::optional<int64_t> after_callback_ns;
        uint64_t offset_frames;
    };
    const std::vector<Case> cases = {{0, 0},           {1'000'000, 48},  {2'666'667, 128},
                                     {5'300'000, 254}, {-60'000'000, 0}, {std::nullopt, 0}};
    uint8_t note = 50;
    for (const Case& c : cases) {
        const uint64_t k = e.buffers - 1;
        const int64_t pressed = c.after_callback_ns ? e.callback_ns(k) + *c.after_callback_ns : 0;
        e.h.send(cmd::NoteOn{0, 0, note, 100, pressed});
        e.h.feed.flush();
        e.render_buffer();
        const std::vector<EchoedNote> echoes = e.echoes();
        ASSERT_EQ(echoes.size(), 1u) << "press +" << c.after_callback_ns.value_or(0);
        EXPECT_EQ(echoes[0].frame, (k + 1) * BUFFER + c.offset_frames)
            << "press +" << c.after_callback_ns.value_or(0);
        ++note;
    }

    // A key let go right after its press (both sent in one late batch) is released after it sounded.
    const uint64_t k = e.buffers - 1;
    e.h.send(cmd::NoteOn{0, 0, 70, 100, e.callback_ns(k) + 4'000'000});
    e.h.send(cmd::NoteOff{0, e.callback_ns(k) + 4'100'000});
    e.h.feed.flush();
    e.render_buffer();
    e.render_buffer();
    std::optional<uint64_t> on_frame, off_frame;
    StampedMidiPacket p;
    while (e.h.queues.ui.midi_out.pop(p)) {
        if (p.packet.data1 != 70) continue;
        const bool on = (p.packet.status & 0xF0) == 0x90 && p.packet.data2 != 0;
        (on ? on_frame : off_frame) = p.frame;
    }
    ASSERT_TRUE(on_frame && off_frame);
    EXPECT_EQ(*on_frame, (k + 1) * BUFFER + 192);  // 4 ms = 192 frames
    EXPECT_EQ(*off_frame, (k + 1) * BUFFER + 197);
}

TEST(EngineMidiInput, NotesReachTheEngineOnTimeWhileTheUiNeverReadsItsRing) {
    auto system = std::make_shared<kilnmoth::testing::FakeMidiSystem>();
    system->inputs = {{"USB Keyboard"}};
    MidiIoRouter router(std::make_unique<kilnmoth::testing::FakeMidiPortLibrary>(system));
    ASSERT_TRUE(router.input_connected());
    // The router's engine ring is the one the engine reads (as AudioBridge hands it over).
    auto queues = make_engine_queues();
    queues.engine.midi_in = router.engine_input();
    AudioEngineCore engine(48000, queues.engine);
    EngineFeed feed(queues.ui.commands, queues.ui.uploads);
    feed.send(cmd::SetInstrument{0, midi_out_instrument()});
    feed.send(cmd::SetLiveInput{0, 0, 0});
    feed.flush();
    EXPECT_TRUE(engine.listening_for_midi());

    // The UI is stuck in a long frame: it never polls, and its own ring overflows meanwhile. The
    // "device" calls back on a real-time schedule; the test plays the MIDI library's thread between
    // callbacks, and the router stamps each note as it arrives.
    const int64_t start_ns = monotonic_now_ns();
    std::vector<uint64_t> taken_by_buffer;  // the buffer whose callback comes first after each note
    for (int b = 0; b < 200; ++b) {
        const int64_t called_ns = start_ns + static_cast<int64_t>(b) * BUFFER_NS;
        engine.begin_buffer(at_ns(called_ns), BUFFER);
        for (uint32_t i = 0; i < BUFFER; ++i) engine.render_stereo_frame_with_stems();
        std::this_thread::sleep_until(at_ns(called_ns + (b % 5 + 1) * BUFFER_NS / 6));
        if (b < 20) continue;  // the clock settles first
        ASSERT_TRUE(system->deliver({0x90, static_cast<uint8_t>(b % 100), 90}));
        taken_by_buffer.push_back(static_cast<uint64_t>(b) + 1);
        for (int cc = 0; cc < 6; ++cc) ASSERT_TRUE(system->deliver({0xB0, 74, static_cast<uint8_t>(cc)}));
        ASSERT_TRUE(system->deliver({0x80, static_cast<uint8_t>(b % 100), 0}));
    }
    for (int b = 200; b < 202; ++b) {  // the last notes play in the buffers after them
        engine.begin_buffer(at_ns(start_ns + static_cast<int64_t>(b) * BUFFER_NS), BUFFER);
        for (uint32_t i = 0; i < BUFFER; ++i) engine.render_stereo_frame_with_stems();
    }
    std::vector<StampedMidiPacket> notes;
    StampedMidiPacket p;
    while (queues.ui.midi_out.pop(p)) {
        if ((p.packet.status & 0xF0) == 0x90 && p.packet.data2 != 0) notes.push_back(p);
    }
    ASSERT_EQ(notes.size(), 180u);
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const StampedMidiPacket& n = notes[k];
        // The callbacks keep exact time, so the clock maps a time to its frame exactly: the note plays a
        // buffer after it, or within the buffer after the one that took it when the machine ran late.
        // (The callbacks come every BUFFER_NS, a whole number of nanoseconds: that is the frame period.)
        const double arrived_frame =
            static_cast<double>(n.input_arrived_ns - start_ns) / (static_cast<double>(BUFFER_NS) / BUFFER);
        const auto stated = static_cast<uint64_t>(std::llround(arrived_frame)) + BUFFER;
        const uint64_t taken_by = taken_by_buffer[k] * BUFFER;
        EXPECT_EQ(n.frame, std::clamp(stated, taken_by, taken_by + 2 * BUFFER - 1));
    }
    EXPECT_EQ(router.packets_in(), 0u);  // the UI read nothing
}

}  // namespace
}  // namespace kilnmoth
