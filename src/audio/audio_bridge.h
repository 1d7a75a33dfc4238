// The UI thread's only handle on the real-time engine. Builds the engine, opens the default output
// (or starts the device-less fallback clock), and afterwards talks to the engine only through the
// four rings. Commands and uploads go through an EngineFeed, so nothing sent is ever dropped.
// The engine's MIDI goes to the MIDI output thread, which sends it on time and passes it on to
// midi_out() for the router's monitor.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "audio/audio_host.h"
#include "audio/audio_telemetry.h"
#include "audio/engine_command.h"
#include "audio/engine_feed.h"
#include "audio/engine_queues.h"
#include "audio/midi_output_thread.h"

namespace kilnmoth {

inline constexpr uint32_t ENGINE_SAMPLE_RATE = 48000;
inline constexpr uint32_t REQUESTED_BUFFER_FRAMES = 256;

class AudioBridge {
  public:
    // UI thread. Never fails: device problems end in the fallback clock and a "CLOCK (...)" status.
    // The bridge keeps the host for as long as the stream lives. The engine's MIDI is sent through
    // `midi_port` (the router's); without one it is only passed on to midi_out(). Inbound MIDI from
    // `midi_in` (the router's engine_input()) plays in the engine one device buffer after it arrived.
    explicit AudioBridge(std::unique_ptr<AudioHost> host, std::shared_ptr<MidiOutputPort> midi_port = nullptr,
                         std::shared_ptr<MidiEngineInput> midi_in = nullptr);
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
    // UI thread; the packets the MIDI output thread has handled, drained by the MIDI router's monitor.
    RingConsumer<MidiPacket>& midi_out() { return midi_output_->monitor(); }
    // UI thread; delays from a note's arrival at the MIDI input to its echo at the output, in ns.
    RingConsumer<int64_t>& midi_in_out_delays() { return midi_output_->in_out_delays(); }
    const EngineFeed& feed() const { return feed_; }
    // UI thread; the next note the engine played from MIDI input while the song ran, with its step.
    bool pop_played_input(RecordedInputNote& out) { return played_in_.pop(out); }

  private:
    void start_fallback(const std::string& failure);
    void take_ui_ends(UiQueueEnds ends, RingConsumer<CallbackTiming> timings, double sample_rate,
                      uint32_t midi_delay_frames);  // the output latency, or the fallback's hold

    std::unique_ptr<AudioHost> host_;
    std::unique_ptr<AudioStream> stream_;
    EngineFeed feed_;
    RingConsumer<AudioTelemetry> telemetry_;
    RingConsumer<RecordedInputNote> played_in_;
    std::shared_ptr<MidiOutputPort> midi_port_;
    std::shared_ptr<MidiEngineInput> midi_in_;
    std::unique_ptr<MidiOutputThread> midi_output_;
    std::shared_ptr<std::atomic<bool>> fallback_stop_;
    std::string status_text_;
    AudioTelemetry latest_{};
};

// The status line of an open stream: "ALSA 48kHz/256f".
std::string stream_status_text(const std::string& host_label, uint32_t sample_rate, uint32_t buffer_frames);

// Steps 4..6 of opening the output: the configuration to ask the device for (48 kHz stereo where a
// supported configuration offers it, a 256-frame buffer clamped into the device's range).
StreamConfig choose_output_config(const DeviceConfig& device_default,
                                  const std::optional<std::vector<SupportedConfigRange>>& supported);

}  // namespace kilnmoth
