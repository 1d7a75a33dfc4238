// A MIDI port library for tests: ports appear, vanish, rename, become unreadable and fail to open, and
// the test plays the library's input thread by delivering messages to the open input.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "midi/midi_port_library.h"

namespace kilnmoth::testing {

struct FakePort {
    std::string name;
    bool fails_to_open = false;
    int readable_name_reads = -1;  // name reads that succeed before it becomes unreadable; -1: always
    int failing_opens = 0;         // this many opens fail before one succeeds
};

struct SentMessage {
    std::size_t port = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const SentMessage&) const = default;
};

// Everything the test sets and inspects; shared with the library the router owns.
struct FakeMidiSystem {
    std::vector<FakePort> inputs;
    std::vector<FakePort> outputs;
    bool send_fails = false;

    std::vector<std::pair<std::size_t, std::string>> input_opens;  // (port, connection name)
    std::vector<std::pair<std::size_t, std::string>> output_opens;
    std::vector<SentMessage> sent;
    int open_inputs = 0;
    int open_outputs = 0;

    // When set, every callback ever handed over stays callable after its connection closed, as a
    // library thread caught mid-delivery would.
    bool keep_closed_callbacks = false;
    std::vector<std::shared_ptr<MidiInputCallback>> retired_callbacks;

    // Delivers to the open input as the library thread would; false when no input is open.
    bool deliver(std::vector<uint8_t> bytes) {
        std::lock_guard lock(delivery_mutex);
        if (!live_callback) return false;
        (*live_callback)(0.0, bytes);
        return true;
    }

    // A real library joins its input thread when a port closes: the mutex stands for that.
    std::mutex delivery_mutex;
    std::shared_ptr<MidiInputCallback> live_callback;
};

class FakeInputConnection final : public MidiInputConnection {
  public:
    FakeInputConnection(std::shared_ptr<FakeMidiSystem> system, std::shared_ptr<MidiInputCallback> callback)
        : system_(std::move(system)), callback_(std::move(callback)) {
        std::lock_guard lock(system_->delivery_mutex);
        system_->live_callback = callback_;
        ++system_->open_inputs;
    }
    ~FakeInputConnection() override {
        std::lock_guard lock(system_->delivery_mutex);
        if (system_->live_callback == callback_) system_->live_callback.reset();
        if (system_->keep_closed_callbacks) system_->retired_callbacks.push_back(callback_);
        --system_->open_inputs;
    }

  private:
    std::shared_ptr<FakeMidiSystem> system_;
    std::shared_ptr<MidiInputCallback> callback_;
};

class FakeOutputConnection final : public MidiOutputConnection {
  public:
    FakeOutputConnection(std::shared_ptr<FakeMidiSystem> system, std::size_t port)
        : system_(std::move(system)), port_(port) {
        ++system_->open_outputs;
    }
    ~FakeOutputConnection() override { --system_->open_outputs; }
    std::optional<std::string> send(std::span<const uint8_t> message) override {
        if (system_->send_fails) return std::string("device unplugged");
        system_->sent.push_back({port_, std::vector<uint8_t>(message.begin(), message.end())});
        return std::nullopt;
    }

  private:
    std::shared_ptr<FakeMidiSystem> system_;
    std::size_t port_;
};

class FakeMidiPortLibrary final : public MidiPortLibrary {
  public:
    explicit FakeMidiPortLibrary(std::shared_ptr<FakeMidiSystem> system) : system_(std::move(system)) {}

    std::size_t input_port_count() override { return system_->inputs.size(); }
    std::size_t output_port_count() override { return system_->outputs.size(); }
    std::optional<std::string> input_port_name(std::size_t i) override {
        return read_name(system_->inputs, i);
    }
    std::optional<std::string> output_port_name(std::size_t i) override {
        return read_name(system_->outputs, i);
    }

    MidiResult<std::unique_ptr<MidiInputConnection>> open_input(std::size_t index, const std::string& name,
                                                                MidiInputCallback callback) override {
        if (refuses(system_->inputs, index)) return std::string("port busy");
        system_->input_opens.emplace_back(index, name);
        return std::unique_ptr<MidiInputConnection>(std::make_unique<FakeInputConnection>(
            system_, std::make_shared<MidiInputCallback>(std::move(callback))));
    }

    MidiResult<std::unique_ptr<MidiOutputConnection>> open_output(std::size_t index,
                                                                  const std::string& name) override {
        if (refuses(system_->outputs, index)) return std::string("port busy");
        system_->output_opens.emplace_back(index, name);
        return std::unique_ptr<MidiOutputConnection>(std::make_unique<FakeOutputConnection>(system_, index));
    }

  private:
    static bool refuses(std::vector<FakePort>& ports, std::size_t i) {
        if (i >= ports.size() || ports[i].fails_to_open) return true;
        if (ports[i].failing_opens == 0) return false;
        --ports[i].failing_opens;
        return true;
    }

    static std::optional<std::string> read_name(std::vector<FakePort>& ports, std::size_t i) {
        if (i >= ports.size()) return std::nullopt;
        FakePort& port = ports[i];
        if (port.readable_name_reads == 0) return std::nullopt;
        if (port.readable_name_reads > 0) --port.readable_name_reads;
        return port.name;
    }

    std::shared_ptr<FakeMidiSystem> system_;
};

// Monotonic time the test moves by hand.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    void advance(std::chrono::milliseconds ms) { now += ms; }
};

}  // namespace kilnmoth::testing
