// One external MIDI input and one external MIDI output: port discovery and automatic connection,
// hot-plug, decoding of inbound bytes, and the two monitor logs.
// Everything here runs on the UI thread, with two exceptions: the input callback runs on the library's
// thread, stamps each message with its arrival time and only pushes into two rings (the engine's, read
// by the audio thread, and the router's own) and raises a flag; and the engine's MIDI is sent on time by
// the MIDI output thread (audio/midi_output_thread.h) through output_port(), which this router connects.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midi/midi_inbound_ring.h"
#include "midi/midi_output_port.h"
#include "midi/midi_packet.h"
#include "midi/midi_port_library.h"
#include "midi/parsed_midi_input.h"

namespace kilnmoth {

inline constexpr const char* MIDI_OUT_CONNECTION_NAME = "kilnmoth-usb-midi-out";
inline constexpr const char* MIDI_IN_CONNECTION_NAME = "kilnmoth-midi-in";
inline constexpr std::chrono::milliseconds MIDI_HOTPLUG_INTERVAL{200};
inline constexpr std::size_t MIDI_LOG_LINES = 10;
// The simulated keyboard walks this phrase, repeating: C-5 D#5 F-5 G-5 A#5 C-6 D#6 G-6.
inline constexpr std::array<uint8_t, 8> SIMULATED_NOTES = {0x3C, 0x3F, 0x41, 0x43, 0x46, 0x48, 0x4B, 0x4F};
inline constexpr uint8_t SIMULATED_VELOCITY = 0x70;
inline constexpr std::size_t IN_OUT_DELAY_NOTES = 8;

inline constexpr const char* MIDI_IN_STATUS_INITIAL = "NO USB MIDI IN";
inline constexpr const char* MIDI_OUT_STATUS_INITIAL = "VIRTUAL MIDI MONITOR";
inline constexpr const char* MIDI_IN_STATUS_STANDBY = "USB STANDBY ([M] SIMULATE)";
inline constexpr const char* MIDI_OUT_STATUS_NO_PORT = "INTERNAL MONITOR (NO EXT PORT)";

class MidiIoRouter {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;  // monotonic time for hot-plug

    // Scans and connects once before returning. The clock defaults to std::chrono::steady_clock.
    explicit MidiIoRouter(std::unique_ptr<MidiPortLibrary> library, Clock clock = {});
    ~MidiIoRouter();  // closes both connections
    MidiIoRouter(const MidiIoRouter&) = delete;
    MidiIoRouter& operator=(const MidiIoRouter&) = delete;

    void rescan_and_autoconnect();                // re-reads port names; connects the first suitable ports
    void connect_output_port(std::size_t index);  // unchanged when the port is gone or fails to open
    void cycle_output_port();                     // rescan, then the next output port (wraps)
    bool poll_hotplug();                          // every 200 ms at most; true when a status text changed
    std::vector<ParsedMidiInput> poll_inbound();  // drains the inbound ring, in arrival order
    // True once since messages arrived for poll_inbound: the UI loop checks it on each pass instead of
    // being woken from the library's thread (which must not block).
    bool take_input_waiting() { return input_waiting_->exchange(false, std::memory_order_acquire); }

    // The engine's end of the inbound MIDI: every message (notes, controllers, the clock) stamped with
    // its arrival. Handing it out means an engine plays inbound notes itself (engine_plays_input()).
    std::shared_ptr<MidiEngineInput> engine_input() {
        engine_plays_input_ = true;
        return engine_input_;
    }
    bool engine_plays_input() const { return engine_plays_input_; }

    // Drains the packets the MIDI output thread has handled (sent when an output is connected):
    // `pop_next` fills its argument and returns true, or returns false when the queue is empty.
    // Counts and logs them, with or without an output. True when at least one packet was drained.
    bool flush_outbound(const std::function<bool(MidiPacket&)>& pop_next);
    // The same for any queue with `bool pop(MidiPacket&)`, e.g. the engine's spsc_queue.
    template <typename Queue>
    requires requires(Queue& q, MidiPacket& p) {
        { q.pop(p) } -> std::convertible_to<bool>;
    }
    bool flush_outbound(Queue& queue) {
        return flush_outbound(
            std::function<bool(MidiPacket&)>([&queue](MidiPacket& p) { return queue.pop(p); }));
    }

    void record_in_packet(const MidiPacket& packet);  // counts and logs one inbound packet
    // One note's measured delay from its arrival at the input to its echo leaving the output.
    void record_in_out_delay(std::chrono::nanoseconds delay);
    // The mean of the last IN_OUT_DELAY_NOTES delays in milliseconds; none before the first.
    std::optional<double> in_out_delay_ms() const;
    ParsedMidiInput inject_virtual_midi_note(uint8_t channel);  // next simulated note, logged as inbound

    std::optional<std::size_t> input_index() const { return input_index_; }
    std::optional<std::size_t> output_index() const { return output_index_; }
    bool input_connected() const { return input_connection_ != nullptr; }
    bool output_connected() const { return output_port_->connected(); }
    // The output connection as the MIDI output thread sends through it; lives as long as either side.
    const std::shared_ptr<MidiOutputPort>& output_port() const { return output_port_; }
    const std::vector<std::string>& in_port_names() const { return in_port_names_; }
    const std::vector<std::string>& out_port_names() const { return out_port_names_; }
    const std::string& in_status() const { return in_status_; }
    const std::string& out_status() const { return out_status_; }
    const std::deque<std::string>& in_log() const { return in_log_; }    // oldest first, at most 10
    const std::deque<std::string>& out_log() const { return out_log_; }  // oldest first, at most 10
    uint64_t clock_ticks_out() const { return clock_ticks_out_; }
    uint64_t notes_out() const { return notes_out_; }
    uint64_t packets_in() const { return packets_in_; }
    uint8_t virtual_note_step() const { return virtual_note_step_; }

  private:
    void autoconnect_input();
    void autoconnect_output();
    bool input_is_healthy();
    void close_input();

    // Declared first so it outlives the connections it opened.
    std::unique_ptr<MidiPortLibrary> library_;
    Clock clock_;
    // Both outlive any callback: the callbacks hold their own references.
    std::shared_ptr<MidiEngineInput> engine_input_ = std::make_shared<MidiEngineInput>();
    std::shared_ptr<std::atomic<bool>> input_waiting_ = std::make_shared<std::atomic<bool>>(false);
    bool engine_plays_input_ = false;
    std::optional<std::size_t> input_index_;
    std::optional<std::size_t> output_index_;
    std::shared_ptr<MidiOutputPort> output_port_ = std::make_shared<MidiOutputPort>();
    std::unique_ptr<MidiInputConnection> input_connection_;
    std::vector<std::string> in_port_names_;
    std::vector<std::string> out_port_names_;
    std::string in_status_ = MIDI_IN_STATUS_INITIAL;
    std::string out_status_ = MIDI_OUT_STATUS_INITIAL;
    std::deque<std::string> out_log_;
    std::deque<std::string> in_log_;
    // Shared with the input callback that fills it, so a callback still running while its connection
    // closes writes into a ring that stays alive until the callback is released.
    std::shared_ptr<MidiInboundRing> inbound_;
    std::chrono::steady_clock::time_point last_hotplug_check_;
    uint64_t clock_ticks_out_ = 0;
    uint64_t notes_out_ = 0;
    uint64_t packets_in_ = 0;
    uint8_t virtual_note_step_ = 0;
    std::array<std::chrono::nanoseconds, IN_OUT_DELAY_NOTES> in_out_delays_{};
    std::size_t in_out_delay_count_ = 0;  // delays recorded ever
};

}  // namespace kilnmoth
