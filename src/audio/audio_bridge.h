// The UI thread's only handle on the real-time engine. Builds the engine, opens the chosen output
// (or starts the device-less fallback clock), and afterwards talks to the engine only through the
// four rings. The engine outlives any one device: changing device, or losing one, hands it to the
// fallback clock and back (engine_handoff.h), so the song keeps its time. Commands and uploads go through an
// EngineFeed, so nothing sent is ever dropped. The engine's MIDI goes to the MIDI output thread, which sends
// it on time and passes it on to midi_out() for the router's monitor.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "audio/audio_telemetry.h"
#include "audio/engine_command.h"
#include "audio/engine_feed.h"
#include "audio/engine_handoff.h"
#include "audio/engine_queues.h"
#include "audio/midi_output_thread.h"
#include "platform/audio_host.h"

namespace kilnmoth {

inline constexpr uint32_t ENGINE_SAMPLE_RATE = 48000;
inline constexpr uint32_t REQUESTED_BUFFER_FRAMES = 256;
inline constexpr const char* SYSTEM_DEFAULT_DEVICE = "SYSTEM DEFAULT";

// The output the user chose: a device by the name the audio library lists (empty: the system's
// default) and the buffer to ask it for.
struct OutputChoice {
    std::string device;
    uint32_t buffer_frames = REQUESTED_BUFFER_FRAMES;
    bool operator==(const OutputChoice&) const = default;
};

class AudioBridge {
  public:
    // UI thread. Never fails: device problems end in the fallback clock and a "CLOCK (...)" status; a
    // chosen device that is not listed gives way to the default, with a status note. The bridge keeps
    // the host for as long as the stream lives. The engine's MIDI is sent through `midi_port` (the
    // router's); without one it is only passed on to midi_out(). Inbound MIDI from `midi_in` (the
    // router's engine_input()) plays in the engine one device buffer after it arrived.
    explicit AudioBridge(std::unique_ptr<AudioHost> host, std::shared_ptr<MidiOutputPort> midi_port = nullptr,
                         std::shared_ptr<MidiEngineInput> midi_in = nullptr, OutputChoice choice = {});
    ~AudioBridge();  // stops the stream and the MIDI output thread; a fallback clock thread is told to stop
    AudioBridge(const AudioBridge&) = delete;
    AudioBridge& operator=(const AudioBridge&) = delete;

    // UI thread; never dropped: waits in the feed while the ring is full. Wakes the MIDI output thread.
    void send(const EngineCommand& command);
    void upload_sample_slot(uint8_t slot, std::span<const float> samples) {  // UI thread; empty sends nothing
        feed_.upload_sample_slot(slot, samples);
    }
    void silence_sample_slot(uint8_t slot) {
        feed_.silence_sample_slot(slot);
    }                       // UI thread; the slot plays nothing
    bool poll_telemetry();  // UI thread; flushes waiting sends, keeps only the newest message in latest()

    const AudioTelemetry& latest() const { return latest_; }
    const std::string& status_text() const { return status_text_; }
    bool using_fallback_clock() const { return fallback_stop_ != nullptr; }

    // ---- Devices (UI thread) ----
    const OutputChoice& output_choice() const { return choice_; }
    // Reopens the output on `choice` when it differs from the current one: the fallback clock plays
    // on while the old stream closes and the new one opens.
    void choose_output(const OutputChoice& choice);
    // Once per pass and on the library's device events: an open device that went away hands the
    // engine to the fallback clock at once ("AUDIO DEVICE LOST: <name>").
    void check_device();
    // The library's device list changed: a lost device listed again is reopened and takes the engine
    // back ("AUDIO DEVICE BACK: <name>").
    void devices_changed();
    // The newest note about devices for the status line, once; empty when there is none.
    std::string take_device_note() { return std::exchange(device_note_, {}); }
    std::vector<std::string> output_devices() const { return host_->output_device_names(); }
    // What the open stream was granted; nullopt while the fallback clock plays.
    const std::optional<GrantedFormat>& granted() const { return granted_; }
    // UI thread; the packets the MIDI output thread has handled, drained by the MIDI router's monitor.
    RingConsumer<MidiPacket>& midi_out() { return midi_output_->monitor(); }
    // UI thread; delays from a note's arrival at the MIDI input to its echo at the output, in ns.
    RingConsumer<int64_t>& midi_in_out_delays() { return midi_output_->in_out_delays(); }
    const EngineFeed& feed() const { return feed_; }
    // UI thread; the next note the engine played from MIDI input while the song ran, with its step.
    bool pop_played_input(RecordedInputNote& out) { return played_in_.pop(out); }

  private:
    // The configuration for `device` (empty: the default), or the failure text.
    std::variant<StreamConfig, std::string> output_config(const std::string& device, uint32_t buffer_frames);
    // Opens and starts the stream on the engine; the failure text when it cannot.
    std::optional<std::string> open_stream(const StreamConfig& config);
    // Closes the stream (if any) and opens `choice_` again, the fallback clock playing meanwhile.
    void reopen();
    void play_on_fallback();  // the fallback clock takes the engine (started when not running)
    void play_on_stream();    // the open stream takes the engine, the fallback clock stops
    bool listed(const std::string& device) const;
    void take_ui_ends(UiQueueEnds ends, RingConsumer<CallbackTiming> timings, double sample_rate,
                      uint32_t midi_delay_frames);  // the output latency, or the fallback's hold

    std::unique_ptr<AudioHost> host_;
    std::shared_ptr<EngineHandoff> engine_;
    std::unique_ptr<AudioStream> stream_;
    uint32_t stream_driver_ = NO_ENGINE_DRIVER;
    std::string stream_device_;  // the name of the open device, for the status line
    OutputChoice choice_;
    std::optional<std::string> lost_device_;  // unplugged while open: reopened when it is listed again
    std::optional<GrantedFormat> granted_;
    std::string device_note_;
    EngineFeed feed_;
    RingConsumer<AudioTelemetry> telemetry_;
    RingConsumer<RecordedInputNote> played_in_;
    std::shared_ptr<MidiOutputPort> midi_port_;
    std::shared_ptr<MidiEngineInput> midi_in_;
    std::unique_ptr<MidiOutputThread> midi_output_;
    std::shared_ptr<std::atomic<bool>> fallback_stop_;  // the running fallback thread's; null when none
    std::string status_text_;
    AudioTelemetry latest_{};
};

// The status line of an open stream: "ALSA 48kHz/256f".
std::string stream_status_text(const std::string& host_label, uint32_t sample_rate, uint32_t buffer_frames);

// Steps 4..6 of opening the output: the configuration to ask the device for (48 kHz stereo where a
// supported configuration offers it, a 256-frame buffer clamped into the device's range).
StreamConfig choose_output_config(const DeviceConfig& device_default,
                                  const std::optional<std::vector<SupportedConfigRange>>& supported,
                                  uint32_t buffer_frames = REQUESTED_BUFFER_FRAMES);

// The granted format as the Project screen shows it: "48000 HZ F32 256 FRAMES = 5.3 MS".
std::string granted_format_text(const GrantedFormat& format);

}  // namespace kilnmoth
