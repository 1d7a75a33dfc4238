// The UI thread's only handle on the real-time engine. Builds the engine, opens the default output
// (or starts the device-less fallback clock), and afterwards talks to the engine only through the
// four rings.
//
// Unlike a plain ring push, nothing the UI sends is ever dropped: a command or upload chunk that meets
// a full ring waits here, in order, and goes out first on the next call (a full project sync is larger
// than the command ring, and a dropped chunk would leave stale samples in a slot).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_host.h"
#include "audio/audio_telemetry.h"
#include "audio/engine_command.h"
#include "audio/engine_queues.h"

namespace kilnmoth {

inline constexpr uint32_t ENGINE_SAMPLE_RATE = 48000;
inline constexpr uint32_t REQUESTED_BUFFER_FRAMES = 256;

class AudioBridge {
public:
    // UI thread. Never fails: device problems end in the fallback clock and a "CLOCK (...)" status.
    // The bridge keeps the host for as long as the stream lives.
    explicit AudioBridge(std::unique_ptr<AudioHost> host);
    ~AudioBridge();  // stops the stream; a fallback clock thread is told to stop
    AudioBridge(const AudioBridge&) = delete;
    AudioBridge& operator=(const AudioBridge&) = delete;

    void send(const EngineCommand& command);                           // UI thread; kept when the ring is full
    void upload_sample_slot(uint8_t slot, std::span<const float> samples);  // UI thread; empty sends nothing
    void flush_backlog();  // UI thread; pushes what waits, uploads first; called by the three calls here
    bool poll_telemetry();  // UI thread; keeps only the newest message in latest(); true if any arrived

    const AudioTelemetry& latest() const { return latest_; }
    const std::string& status_text() const { return status_text_; }
    bool using_fallback_clock() const { return fallback_stop_ != nullptr; }
    RingConsumer<MidiPacket>& midi_out() { return ui_.midi_out; }  // drained by the MIDI router

    std::size_t pending_commands() const { return command_backlog_.size(); }  // waiting for ring room
    std::size_t pending_upload_chunks() const;

private:
    struct PendingUpload {
        uint8_t slot = 0;
        std::vector<float> samples;
        uint32_t next_chunk = 0;
        uint32_t chunk_count = 0;
    };

    void start_fallback(const std::string& failure);
    bool push_pending_uploads();
    void push_pending_commands();

    std::unique_ptr<AudioHost> host_;
    std::unique_ptr<AudioStream> stream_;
    UiQueueEnds ui_;
    std::shared_ptr<std::atomic<bool>> fallback_stop_;
    std::string status_text_;
    AudioTelemetry latest_{};
    std::deque<EngineCommand> command_backlog_;
    std::deque<PendingUpload> upload_backlog_;
};

// The status line of an open stream: "ALSA 48kHz/256f".
std::string stream_status_text(const std::string& host_label, uint32_t sample_rate, uint32_t buffer_frames);

// Steps 4..6 of opening the output: the configuration to ask the device for (48 kHz stereo where a
// supported configuration offers it, a 256-frame buffer clamped into the device's range).
StreamConfig choose_output_config(const DeviceConfig& device_default,
                                  const std::optional<std::vector<SupportedConfigRange>>& supported);

}  // namespace kilnmoth
