// The platform's MIDI port library: list ports, read their names, open an input with a callback and
// an output under a connection name, send bytes. Real adapter: RtMidi (rtmidi_port_library.cpp);
// tests use a fake whose ports appear, vanish, rename and fail to open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace kilnmoth {

template <typename T>
using MidiResult = std::variant<T, std::string>;  // value, or the library's error message

// Runs on the library's own thread with (timestamp in seconds, message bytes); must not block.
using MidiInputCallback = std::function<void(double, std::span<const uint8_t>)>;

// An open input port. Destroying it closes the port; once the destructor returns the callback is
// never called again, and the library has released it.
class MidiInputConnection {
  public:
    virtual ~MidiInputConnection() = default;
};

// An open output port, closed on destruction.
class MidiOutputConnection {
  public:
    virtual ~MidiOutputConnection() = default;
    virtual std::optional<std::string> send(std::span<const uint8_t> message) = 0;  // error message
};

class MidiPortLibrary {
  public:
    virtual ~MidiPortLibrary() = default;

    virtual std::size_t input_port_count() = 0;
    virtual std::size_t output_port_count() = 0;
    virtual std::optional<std::string> input_port_name(std::size_t index) = 0;  // nullopt: unreadable
    virtual std::optional<std::string> output_port_name(std::size_t index) = 0;

    // Active Sensing is not delivered to the callback.
    virtual MidiResult<std::unique_ptr<MidiInputConnection>> open_input(std::size_t index,
                                                                        const std::string& connection_name,
                                                                        MidiInputCallback callback) = 0;
    virtual MidiResult<std::unique_ptr<MidiOutputConnection>> open_output(
        std::size_t index, const std::string& connection_name) = 0;
};

// No MIDI system: no ports, nothing opens. For headless runs (offline export) and tests elsewhere.
class NullMidiPortLibrary final : public MidiPortLibrary {
  public:
    std::size_t input_port_count() override { return 0; }
    std::size_t output_port_count() override { return 0; }
    std::optional<std::string> input_port_name(std::size_t) override { return std::nullopt; }
    std::optional<std::string> output_port_name(std::size_t) override { return std::nullopt; }
    MidiResult<std::unique_ptr<MidiInputConnection>> open_input(std::size_t, const std::string&,
                                                                MidiInputCallback) override {
        return std::string("no MIDI system");
    }
    MidiResult<std::unique_ptr<MidiOutputConnection>> open_output(std::size_t, const std::string&) override {
        return std::string("no MIDI system");
    }
};

}  // namespace kilnmoth
