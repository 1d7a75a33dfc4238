// Records takes from the chosen audio input (or the default one) into the sample bank folder, trims them and
// returns them as a SampleSlotData. Works without a microphone: without an input stream, or while the device
// delivers only silence, the take fills with a synthetic tone (never mixed into real input), and a take that
// stays too short becomes the built-in vocal phrase.
#pragma once

#include <array>
#include <boost/lockfree/policies.hpp>
#include <boost/lockfree/spsc_queue.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/audio_host.h"
#include "sampler/sample_slot_data.h"

namespace kilnmoth {

inline constexpr int MIC_RING_CAPACITY = 192000;
inline constexpr float MIC_TRIGGER_THRESHOLD = 0.015f;
inline constexpr int MIC_CAPTURE_RATE = 48000;  // takes are stored at the engine's rate

using MicSampleRing = boost::lockfree::spsc_queue<float, boost::lockfree::capacity<MIC_RING_CAPACITY>>;
using MicTakeResult = std::variant<SampleSlotData, std::string>;  // the take's slot, or an error text

class MicCaptureManager {
  public:
    // UI thread. Opens the input `device` of `host` (empty: the default; null host: no audio library)
    // at 48 kHz, the adapter converting from the device's rate. Never fails: the status says
    // "MIC {}kHz" with the device's own rate, or "SYNTH MIC ({})" with the reason. `host` must
    // outlive the manager.
    explicit MicCaptureManager(AudioHost* host, const std::string& device = {});
    ~MicCaptureManager();
    MicCaptureManager(const MicCaptureManager&) = delete;
    MicCaptureManager& operator=(const MicCaptureManager&) = delete;

    void poll_input();       // UI thread, every loop pass; drains the ring, meters, captures
    void start_recording();  // UI thread; discards waiting input and empties the take
    // UI thread; trims, writes "mic_take_NN.wav" (the next number with no file yet) into `folder`
    // and reads it back, so the slot holds exactly the file's 16-bit samples.
    MicTakeResult finish_recording(const std::filesystem::path& folder);

    // ---- Devices (UI thread) ----
    // Reopens the input on `device` (empty: the default) when it differs from the current choice; a
    // device that is not listed gives way to the default, with a note.
    void choose_input(const std::string& device);
    const std::string& input_choice() const { return choice_; }
    // An open device that went away closes its stream ("AUDIO DEVICE LOST: <name>"); true when that
    // happened now (a take in progress must then be finished by the caller, and is kept).
    bool check_device();
    // The library's device list changed: a lost input listed again is reopened.
    void devices_changed();
    std::vector<std::string> input_devices() const;
    std::string take_device_note() { return std::exchange(device_note_, {}); }  // once; empty: none

    const std::string& status() const { return status_; }
    float level() const { return level_; }  // input meter, 0..1, decays by 0.92 per poll
    bool recording() const { return recording_; }
    bool triggered() const { return triggered_; }
    const std::vector<float>& take() const { return take_; }
    bool has_input_stream() const { return stream_ != nullptr; }

  private:
    void open_input();
    bool listed(const std::string& device) const;
    void capture_sample(float x, float& loudest);
    void append_synthetic_tone(size_t count);

    // Declared before the stream so that it outlives the input callback that pushes into it.
    std::unique_ptr<MicSampleRing> ring_;
    std::unique_ptr<AudioStream> stream_;
    AudioHost* host_;
    std::string choice_;       // the chosen input's name; empty: the default
    std::string open_device_;  // the name of the open input, for the status line
    std::optional<std::string> lost_device_;
    std::string device_note_;
    std::string status_;
    std::vector<float> take_;
    std::array<float, 1024> drain_buffer_{};
    float threshold_ = MIC_TRIGGER_THRESHOLD;
    float level_ = 0.0f;
    uint32_t take_counter_ = 1;  // number 01 belongs to the built-in bank
    float synth_phase_ = 0.0f;
    bool recording_ = false;
    bool triggered_ = false;
    bool heard_input_ = false;  // a real sample reached the threshold in this take
};

// Trim bounds of a take: from 240 samples (5 ms) before the first sample at or above `gate` to 240
// after the last one; the whole take when none reaches it. Returns [begin, end), never empty
// unless the take is.
std::pair<size_t, size_t> mic_take_trim_range(const std::vector<float>& take, float gate);

}  // namespace kilnmoth
