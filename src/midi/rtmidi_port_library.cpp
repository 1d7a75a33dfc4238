#include "midi/rtmidi_port_library.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <unistd.h>

#include <rtmidi/RtMidi.h>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kilnmoth {

namespace {

// RtMidi reports through this when a callback is set instead of throwing. Warnings (no JACK server,
// a bad port number) are kept as text so the caller can tell a failed open from a good one.
void keep_error_text(RtMidiError::Type type, const std::string& text, void* user) {
    if (type == RtMidiError::DEBUG_WARNING) return;
    if (auto* error = static_cast<std::string*>(user); error != nullptr && error->empty()) *error = text;
}

void ignore_error(RtMidiError::Type, const std::string&, void*) {}

// A machine without an ALSA sequencer or a JACK server is normal here: the program works without
// MIDI ports and says so in one line of its own. ALSA's and JACK's libraries print their failures
// to the terminal through these handlers; RtMidi prints its own while a client is being made,
// before an error callback can be set, so std::cerr is quiet for that moment (UI thread only).
void silent_alsa_message(const char*, int, const char*, int, const char*, ...) {}
void silent_jack_message(const char*) {}

void silence_midi_system_messages() {
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(&silent_alsa_message);
        jack_set_error_function(&silent_jack_message);
        jack_set_info_function(&silent_jack_message);
    });
}

class QuietStandardError {
  public:
    QuietStandardError() : saved_(std::cerr.rdbuf(nullptr)) {}
    ~QuietStandardError() { std::cerr.rdbuf(saved_); }  // also clears the failure the quiet writes set
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    std::streambuf* saved_;
};

template <typename Port>
std::unique_ptr<Port> make_port(RtMidi::Api api, const std::string& client) {
    const QuietStandardError quiet;
    return std::make_unique<Port>(api, client);
}

// "ALSA SEQUENCER", "JACK SERVER": what a MIDI system needs to be running.
std::string system_name(RtMidi::Api api) {
    switch (api) {
        case RtMidi::LINUX_ALSA:
            return "ALSA SEQUENCER";
        case RtMidi::UNIX_JACK:
            return "JACK SERVER";
        default: {
            std::string name = RtMidi::getApiDisplayName(api);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            return name;
        }
    }
}

// Every client this process opens starts with this, so its own ports can be left out of the lists:
// connecting our output to our own input would loop the engine's MIDI back in.
std::string own_client_prefix() {
    return "kilnmoth " + std::to_string(::getpid()) + " ";
}

template <typename Port>
std::vector<unsigned int> foreign_ports(Port& port, const std::string& own_prefix) {
    std::vector<unsigned int> numbers;
    const unsigned int count = port.getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
        if (port.getPortName(i).rfind(own_prefix, 0) != 0) numbers.push_back(i);
    }
    return numbers;
}

template <typename Port>
std::optional<unsigned int> library_port_number(Port& port, const std::string& own_prefix,
                                                std::size_t index) {
    const std::vector<unsigned int> numbers = foreign_ports(port, own_prefix);
    if (index >= numbers.size()) return std::nullopt;
    return numbers[index];
}

class RtMidiInputConnection final : public MidiInputConnection {
  public:
    explicit RtMidiInputConnection(MidiInputCallback callback) : callback_(std::move(callback)) {}
    ~RtMidiInputConnection() override {
        // Closing joins the library's input thread, so the callback is released only afterwards.
        port_.reset();
    }

    std::optional<std::string> open(RtMidi::Api api, const std::string& client, const std::string& own_prefix,
                                    std::size_t index, const std::string& connection_name) {
        try {
            port_ = make_port<RtMidiIn>(api, client);
            port_->setErrorCallback(&keep_error_text, &error_);
            const std::optional<unsigned int> number = library_port_number(*port_, own_prefix, index);
            if (!number) return "no input port #" + std::to_string(index);
            port_->ignoreTypes(false, false, true);  // sysex and timing pass, Active Sensing does not
            port_->setCallback(&RtMidiInputConnection::deliver, this);
            port_->openPort(*number, connection_name);
        } catch (const RtMidiError& e) {
            return e.getMessage();
        }
        if (!port_->isPortOpen()) return error_.empty() ? "input port did not open" : error_;
        return std::nullopt;
    }

  private:
    static void deliver(double timestamp, std::vector<unsigned char>* message, void* user) {
        if (message == nullptr || user == nullptr) return;
        auto* self = static_cast<RtMidiInputConnection*>(user);
        self->callback_(timestamp, std::span<const uint8_t>(message->data(), message->size()));
    }

    MidiInputCallback callback_;
    std::string error_;  // written by RtMidi while opening; read only then
    std::unique_ptr<RtMidiIn> port_;
};

class RtMidiOutputConnection final : public MidiOutputConnection {
  public:
    std::optional<std::string> open(RtMidi::Api api, const std::string& client, const std::string& own_prefix,
                                    std::size_t index, const std::string& connection_name) {
        try {
            port_ = make_port<RtMidiOut>(api, client);
            port_->setErrorCallback(&keep_error_text, &error_);
            const std::optional<unsigned int> number = library_port_number(*port_, own_prefix, index);
            if (!number) return "no output port #" + std::to_string(index);
            port_->openPort(*number, connection_name);
        } catch (const RtMidiError& e) {
            return e.getMessage();
        }
        if (!port_->isPortOpen()) return error_.empty() ? "output port did not open" : error_;
        error_.clear();
        return std::nullopt;
    }

    std::optional<std::string> send(std::span<const uint8_t> message) override {
        error_.clear();
        try {
            port_->sendMessage(message.data(), message.size());
        } catch (const RtMidiError& e) {
            return e.getMessage();
        }
        if (!error_.empty()) return error_;
        return std::nullopt;
    }

  private:
    std::string error_;
    std::unique_ptr<RtMidiOut> port_;
};

class RtMidiPortLibrary final : public MidiPortLibrary {
  public:
    explicit RtMidiPortLibrary(MidiSystemChoice choice) : own_prefix_(own_client_prefix()) {
        silence_midi_system_messages();
        std::vector<RtMidi::Api> compiled;
        RtMidi::getCompiledApi(compiled);
        std::vector<RtMidi::Api> candidates;
        // The default system is asked for by name: RtMidi's unspecified choice moves on to JACK while
        // the default system has no ports yet, and would then miss a device plugged in later.
        if (choice == MidiSystemChoice::DefaultThenJack && !compiled.empty())
            candidates.push_back(compiled.front());
        if (candidates.empty() || candidates.front() != RtMidi::UNIX_JACK)
            candidates.push_back(RtMidi::UNIX_JACK);
        std::string missing;
        for (RtMidi::Api api : candidates) {
            if (start(api)) {
                status_ = "MIDI: " + (missing.empty() ? "" : missing + ", ") + system_name(api);
                return;
            }
            missing += (missing.empty() ? "NO " : ", NO ") + system_name(api);
        }
        status_ = "MIDI: " + missing + ": NO PORTS";
    }

    const std::string& status() const { return status_; }

    std::size_t input_port_count() override {
        return in_list_ ? foreign_ports(*in_list_, own_prefix_).size() : 0;
    }
    std::size_t output_port_count() override {
        return out_list_ ? foreign_ports(*out_list_, own_prefix_).size() : 0;
    }
    std::optional<std::string> input_port_name(std::size_t index) override {
        return port_name(in_list_, index);
    }
    std::optional<std::string> output_port_name(std::size_t index) override {
        return port_name(out_list_, index);
    }

    MidiResult<std::unique_ptr<MidiInputConnection>> open_input(std::size_t index,
                                                                const std::string& connection_name,
                                                                MidiInputCallback callback) override {
        if (!api_) return std::string("no MIDI system");
        auto connection = std::make_unique<RtMidiInputConnection>(std::move(callback));
        if (auto error = connection->open(*api_, own_prefix_ + "in", own_prefix_, index, connection_name)) {
            return *error;
        }
        return std::unique_ptr<MidiInputConnection>(std::move(connection));
    }

    MidiResult<std::unique_ptr<MidiOutputConnection>> open_output(
        std::size_t index, const std::string& connection_name) override {
        if (!api_) return std::string("no MIDI system");
        auto connection = std::make_unique<RtMidiOutputConnection>();
        if (auto error = connection->open(*api_, own_prefix_ + "out", own_prefix_, index, connection_name)) {
            return *error;
        }
        return std::unique_ptr<MidiOutputConnection>(std::move(connection));
    }

  private:
    // A MIDI system works when both listing clients start; JACK only warns when no server runs, so
    // ask it for its ports to find out. The input client asks first: RtMidi's JACK output client
    // leaks its buffers when it cannot reach a server, so it is only made once one answered.
    bool start(RtMidi::Api api) {
        std::string error;
        try {
            auto in = make_port<RtMidiIn>(api, own_prefix_ + "list");
            in->setErrorCallback(&keep_error_text, &error);
            in->getPortCount();
            if (!error.empty()) return false;
            auto out = make_port<RtMidiOut>(api, own_prefix_ + "list");
            out->setErrorCallback(&keep_error_text, &error);
            out->getPortCount();
            if (!error.empty()) return false;
            in->setErrorCallback(&ignore_error, nullptr);
            out->setErrorCallback(&ignore_error, nullptr);
            in_list_ = std::move(in);
            out_list_ = std::move(out);
            api_ = api;
            return true;
        } catch (const RtMidiError&) {
            return false;
        }
    }

    template <typename Port>
    std::optional<std::string> port_name(const std::unique_ptr<Port>& list, std::size_t index) {
        if (!list) return std::nullopt;
        const std::optional<unsigned int> number = library_port_number(*list, own_prefix_, index);
        if (!number) return std::nullopt;
        std::string name = list->getPortName(*number);
        if (name.empty()) return std::nullopt;  // the port went away between listing and reading
        return name;
    }

    std::string own_prefix_;
    std::string status_;  // one line on the system in use, or why there is none
    std::optional<RtMidi::Api> api_;
    std::unique_ptr<RtMidiIn> in_list_;
    std::unique_ptr<RtMidiOut> out_list_;
};

}  // namespace

std::unique_ptr<MidiPortLibrary> make_rtmidi_port_library(MidiSystemChoice choice,
                                                          std::string* system_status) {
    auto library = std::make_unique<RtMidiPortLibrary>(choice);
    if (system_status != nullptr) *system_status = library->status();
    return library;
}

}  // namespace kilnmoth
