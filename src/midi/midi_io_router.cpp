/*
 * Connects MIDI ports and keeps the status texts, logs and counters about them. The input callback
 * runs on the library's thread and only fills two rings: one for the engine, one that
 * poll_inbound() empties, decodes and logs. poll_hotplug() periodically checks the input and
 * rescans when it is lost or no output is connected. On the output side the router opens ports and
 * hands them to a shared output port, while flush_outbound() merely accounts for packets.
 */
#include "midi/midi_io_router.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "midi/midi_port_filter.h"
#include "midi/midi_status.h"

namespace kilnmoth {

namespace {

std::string port_fallback_name(std::size_t index) {
    return "PORT #" + std::to_string(index);
}

// Index 1 and name "Synth" with direction "OUT" give "OUT #1: Synth".
std::string connected_status(const char* direction, std::size_t index, const std::string& name) {
    return std::string(direction) + " #" + std::to_string(index) + ": " + name;
}

void append_log_line(std::deque<std::string>& log, std::string line) {
    // Drops the oldest line first, so the log never grows beyond MIDI_LOG_LINES.
    if (log.size() >= MIDI_LOG_LINES) log.pop_front();
    log.push_back(std::move(line));
}

std::optional<std::size_t> first_unfiltered(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!port_name_is_filtered(names[i])) return i;
    }
    return std::nullopt;
}

}  // namespace

// A null library or an empty clock is replaced by a working default, so the other methods need no
// null checks. The hotplug timer starts now, as the ports are scanned right here.
MidiIoRouter::MidiIoRouter(std::unique_ptr<MidiPortLibrary> library, Clock clock)
    : library_(library ? std::move(library) : std::make_unique<NullMidiPortLibrary>()),
      clock_(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)),
      inbound_(std::make_shared<MidiInboundRing>()),
      last_hotplug_check_(clock_()) {
    rescan_and_autoconnect();
}

MidiIoRouter::~MidiIoRouter() {
    close_input();
    output_port_->replace(nullptr);  // the output thread may outlive the router: it sends nowhere then
}

// Refreshes both name lists, then fills only the sides that are unconnected; a working connection
// is left alone.
void MidiIoRouter::rescan_and_autoconnect() {
    in_port_names_.clear();
    out_port_names_.clear();
    const std::size_t in_count = library_->input_port_count();
    for (std::size_t i = 0; i < in_count; ++i) {
        if (auto name = library_->input_port_name(i)) in_port_names_.push_back(std::move(*name));
    }
    const std::size_t out_count = library_->output_port_count();
    for (std::size_t i = 0; i < out_count; ++i) {
        if (auto name = library_->output_port_name(i)) out_port_names_.push_back(std::move(*name));
    }
    autoconnect_input();
    autoconnect_output();
}

// Opens the first unfiltered input if none is connected. The member state changes only after the
// open succeeds, so a failed open leaves the standby status.
void MidiIoRouter::autoconnect_input() {
    const std::optional<std::size_t> chosen = first_unfiltered(in_port_names_);
    if (chosen && !input_connected() && *chosen < library_->input_port_count()) {
        const std::size_t index = *chosen;
        const std::string name = library_->input_port_name(index).value_or(port_fallback_name(index));
        // A fresh ring for the new connection; the callback holds its own reference.
        auto ring = std::make_shared<MidiInboundRing>();
        // Captures the rings and the flag but not `this`, since it runs on the library's thread
        // and must not touch the router's own members.
        MidiInputCallback callback = [ring, engine = engine_input_, waiting = input_waiting_](
                                         double, std::span<const uint8_t> message) {
            if (message.empty() || message[0] == MIDI_ACTIVE_SENSING) return;
            // Stamped first: the engine plays the message a fixed time after this (full ring: dropped).
            engine->ring.push(StampedMidiInput{packet_from_message(message), monotonic_now_ns()});
            // The clock's 24 pulses a quarter note are the engine's alone: nothing on screen shows them.
            if (message[0] == MIDI_TIMING_CLOCK) return;
            // Raised only after the packet is in the ring. The release order means that a thread
            // which sees the flag through an acquire load also sees the packet.
            if (push_midi_message(*ring, message)) waiting->store(true, std::memory_order_release);
        };
        auto opened = library_->open_input(index, MIDI_IN_CONNECTION_NAME, std::move(callback));
        if (auto* connection = std::get_if<std::unique_ptr<MidiInputConnection>>(&opened)) {
            close_input();
            input_connection_ = std::move(*connection);
            inbound_ = std::move(ring);  // packets left in the old ring are dropped with it
            engine_input_->port_open.store(true, std::memory_order_relaxed);
            input_index_ = index;
            in_status_ = connected_status("IN", index, name);
        }
    }
    if (!input_connected()) in_status_ = MIDI_IN_STATUS_STANDBY;
}

// Prefers the first unfiltered port, then port 0, and reports "no port" only if the list is empty
// and nothing is connected.
void MidiIoRouter::autoconnect_output() {
    if (const std::optional<std::size_t> chosen = first_unfiltered(out_port_names_)) {
        if (!output_connected()) connect_output_port(*chosen);
    } else if (!out_port_names_.empty()) {
        // A lone pass-through port is still better than no output at all.
        if (!output_connected()) connect_output_port(0);
    } else if (!output_connected()) {
        out_status_ = MIDI_OUT_STATUS_NO_PORT;
    }
}

void MidiIoRouter::connect_output_port(std::size_t index) {
    // The count is asked for again, because ports may have disappeared since the names were read.
    if (index >= library_->output_port_count()) return;
    const std::string name = library_->output_port_name(index).value_or(port_fallback_name(index));
    auto opened = library_->open_output(index, MIDI_OUT_CONNECTION_NAME);
    auto* connection = std::get_if<std::unique_ptr<MidiOutputConnection>>(&opened);
    // A failed open returns before anything is replaced, so the current output and its status text
    // stay in force.
    if (connection == nullptr) return;
    output_port_->replace(std::move(*connection));  // the previous output closes here
    output_index_ = index;
    out_status_ = connected_status("OUT", index, name);
}

void MidiIoRouter::cycle_output_port() {
    rescan_and_autoconnect();
    if (out_port_names_.empty()) return;
    const std::size_t count = out_port_names_.size();
    // Wraps at the end: from port 2 of 3, (2 + 1) % 3 gives 0. Filtered ports take part, so the
    // user can reach them by hand.
    connect_output_port(output_connected() && output_index_ ? (*output_index_ + 1) % count : 0);
}

void MidiIoRouter::close_input() {
    // Destroying the connection stops its callback; the callback's ring dies with the last reference.
    input_connection_.reset();
    input_index_.reset();
    engine_input_->port_open.store(false, std::memory_order_relaxed);
}

// Compares the name as well as the index, because unplugging one device can move another into its
// slot.
bool MidiIoRouter::input_is_healthy() {
    if (!input_connected() || !input_index_) return false;
    const std::size_t index = *input_index_;
    if (index >= library_->input_port_count() || index >= in_port_names_.size()) return false;
    const std::optional<std::string> current = library_->input_port_name(index);
    return current && *current == in_port_names_[index];
}

// Returns true only if a status text changed, so a check that finds everything as before reports
// nothing.
bool MidiIoRouter::poll_hotplug() {
    const auto now = clock_();
    if (now - last_hotplug_check_ < MIDI_HOTPLUG_INTERVAL) return false;
    last_hotplug_check_ = now;
    const std::string in_before = in_status_;
    const std::string out_before = out_status_;

    if (input_is_healthy()) {
        if (!output_connected()) rescan_and_autoconnect();
    } else {
        // The dead connection has to go first, as autoconnect_input() opens nothing while an input
        // counts as connected.
        close_input();
        rescan_and_autoconnect();
    }
    // An output is never checked for removal: it stays until the user cycles to another port.
    return in_status_ != in_before || out_status_ != out_before;
}

// Empties the ring in arrival order. Packets that don't decode are dropped without being counted
// or logged.
std::vector<ParsedMidiInput> MidiIoRouter::poll_inbound() {
    std::vector<ParsedMidiInput> events;
    MidiPacket packet;
    while (inbound_->pop(packet)) {
        if (std::optional<ParsedMidiInput> event = decode_midi_packet(packet)) {
            record_in_packet(packet);
            events.push_back(*event);
        }
    }
    return events;
}

// Sends nothing itself: it takes packets from `pop_next` until that returns false, and counts and
// logs them. The result is true even if all of them were empty or clock ticks.
bool MidiIoRouter::flush_outbound(const std::function<bool(MidiPacket&)>& pop_next) {
    bool drained = false;
    MidiPacket packet;
    while (pop_next(packet)) {
        drained = true;
        if (packet.empty()) continue;
        if (packet.status == MIDI_TIMING_CLOCK) {
            ++clock_ticks_out_;  // 24 per quarter note: counted, never logged
            continue;
        }
        if (packet.is_sounding_note_on()) ++notes_out_;
        append_log_line(out_log_, packet.describe());
    }
    return drained;
}

void MidiIoRouter::record_in_packet(const MidiPacket& packet) {
    ++packets_in_;
    append_log_line(in_log_, packet.describe());
}

void MidiIoRouter::record_in_out_delay(std::chrono::nanoseconds delay) {
    // The running count modulo the array size picks the slot, so once the array is full each new
    // delay overwrites the oldest.
    in_out_delays_[in_out_delay_count_++ % in_out_delays_.size()] = delay;
}

std::optional<double> MidiIoRouter::in_out_delay_ms() const {
    // Until the array has filled, only the slots written so far count towards the mean. Delays of
    // 2 ms and 4 ms sum to 6,000,000 ns; divided by 2 and by 1e6 that gives 3.0.
    const std::size_t n = std::min(in_out_delay_count_, in_out_delays_.size());
    if (n == 0) return std::nullopt;
    std::chrono::nanoseconds sum{0};
    for (std::size_t i = 0; i < n; ++i) sum += in_out_delays_[i];
    return static_cast<double>(sum.count()) / static_cast<double>(n) / 1e6;
}

// Steps through SIMULATED_NOTES, wrapping at its end, and logs each note like a received packet.
// The event goes back to the caller and enters neither ring.
ParsedMidiInput MidiIoRouter::inject_virtual_midi_note(uint8_t channel) {
    const uint8_t ch = channel & MIDI_CHANNEL_MASK;
    const uint8_t note = SIMULATED_NOTES[virtual_note_step_ % SIMULATED_NOTES.size()];
    ++virtual_note_step_;
    record_in_packet(MidiPacket::three(midi_channel_status(MIDI_NOTE_ON, ch), note, SIMULATED_VELOCITY));
    return midi_in::NoteOn{ch, note, SIMULATED_VELOCITY};
}

}  // namespace kilnmoth
