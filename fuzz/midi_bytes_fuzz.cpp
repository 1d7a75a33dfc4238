// Arbitrary bytes arriving on a MIDI input, and arbitrary packets leaving towards the output, through
// the whole router: the input callback, the inbound ring, decoding, both logs and the descriptions.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "midi/midi_io_router.h"

namespace {

using namespace kilnmoth;

class NoInputConnection final : public MidiInputConnection {};

// One input port whose callback the fuzzer drives directly, as the library thread would.
class OneInputLibrary final : public MidiPortLibrary {
  public:
    explicit OneInputLibrary(MidiInputCallback* slot) : slot_(slot) {}
    std::size_t input_port_count() override { return 1; }
    std::size_t output_port_count() override { return 0; }
    std::optional<std::string> input_port_name(std::size_t) override { return std::string("Fuzz Keys"); }
    std::optional<std::string> output_port_name(std::size_t) override { return std::nullopt; }
    MidiResult<std::unique_ptr<MidiInputConnection>> open_input(std::size_t, const std::string&,
                                                                MidiInputCallback callback) override {
        *slot_ = std::move(callback);
        return std::unique_ptr<MidiInputConnection>(std::make_unique<NoInputConnection>());
    }
    MidiResult<std::unique_ptr<MidiOutputConnection>> open_output(std::size_t, const std::string&) override {
        return std::string("no output");
    }

  private:
    MidiInputCallback* slot_;
};

void require(bool condition) {
    if (!condition) __builtin_trap();
}

bool in_range(const ParsedMidiInput& event) {
    if (const auto* on = std::get_if<midi_in::NoteOn>(&event)) {
        return on->channel < 16 && on->note < 128 && on->velocity >= 1 && on->velocity < 128;
    }
    if (const auto* off = std::get_if<midi_in::NoteOff>(&event)) return off->channel < 16 && off->note < 128;
    const auto& cc = std::get<midi_in::ControlChange>(event);
    return cc.channel < 16 && cc.controller < 128 && cc.value < 128;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    MidiInputCallback callback;
    MidiIoRouter router(std::make_unique<OneInputLibrary>(&callback));
    require(static_cast<bool>(callback));

    // Inbound: a length byte (0..4) then that many message bytes, repeated.
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t length = data[pos++] % 5;
        const std::size_t available = size - pos < length ? size - pos : length;
        callback(0.0, std::span<const uint8_t>(data + pos, available));
        pos += available;
    }
    const std::vector<ParsedMidiInput> events = router.poll_inbound();
    for (const ParsedMidiInput& event : events) require(in_range(event));
    require(router.packets_in() == events.size());
    require(router.in_log().size() <= MIDI_LOG_LINES);

    // Outbound: every four bytes are a packet exactly as stored, count included.
    std::size_t next = 0;
    const bool drained = router.flush_outbound([&](MidiPacket& p) {
        if (next + 4 > size) return false;
        p = MidiPacket{data[next], data[next + 1], data[next + 2], data[next + 3]};
        next += 4;
        return true;
    });
    require(drained == (size >= 4));
    require(router.out_log().size() <= MIDI_LOG_LINES);
    for (const std::string& line : router.out_log()) require(!line.empty() && line.size() < 64);
    return 0;
}
