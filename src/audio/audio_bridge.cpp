#include "audio/audio_bridge.h"

#include <algorithm>
#include <utility>

#include "audio/audio_engine_core.h"
#include "audio/device_output.h"
#include "audio/fallback_clock.h"
#include "dsp/denormals.h"

namespace kilnmoth {

namespace {
const char* stream_error_prefix(SampleFormat format) {
    switch (format) {
        case SampleFormat::I16:
            return "STREAM I16: ";
        case SampleFormat::U16:
            return "STREAM U16: ";
        case SampleFormat::F32:
            break;
    }
    return "STREAM F32: ";
}
}  // namespace

std::string stream_status_text(const std::string& host_label, uint32_t sample_rate, uint32_t buffer_frames) {
    return host_label + " " + std::to_string(sample_rate / 1000) + "kHz/" + std::to_string(buffer_frames) +
           "f";
}

StreamConfig choose_output_config(const DeviceConfig& device_default,
                                  const std::optional<std::vector<SupportedConfigRange>>& supported) {
    StreamConfig config;
    config.channels = std::max(device_default.channels, 1);
    config.sample_rate = device_default.sample_rate;
    config.format = device_default.format;
    std::optional<std::pair<uint32_t, uint32_t>> range = device_default.buffer_range;
    if (supported) {
        for (const SupportedConfigRange& s : *supported) {
            if (s.channels >= 2 && s.min_rate <= ENGINE_SAMPLE_RATE && ENGINE_SAMPLE_RATE <= s.max_rate) {
                config.channels = s.channels;
                config.format = s.format;
                config.sample_rate = ENGINE_SAMPLE_RATE;
                range = s.buffer_range;
                break;
            }
        }
    }
    // An inverted range cannot be clamped into: leave the buffer to the device.
    if (range && range->first <= range->second) {
        config.buffer_frames = std::clamp(REQUESTED_BUFFER_FRAMES, range->first, range->second);
    }
    return config;
}

AudioBridge::AudioBridge(std::unique_ptr<AudioHost> host, std::shared_ptr<MidiOutputPort> midi_port,
                         std::shared_ptr<MidiEngineInput> midi_in)
    : host_(std::move(host)), midi_port_(std::move(midi_port)), midi_in_(std::move(midi_in)) {
    EngineQueues queues = make_engine_queues();
    queues.engine.midi_in = midi_in_;
    CallbackTimingRing timings = make_callback_timing_ring();
    const std::string label = host_->host_label();
    if (!host_->has_default_output()) {
        start_fallback("NO AUDIO DEVICE");
        return;
    }
    HostResult<DeviceConfig> device_default = host_->default_output_config();
    if (const auto* error = std::get_if<std::string>(&device_default)) {
        start_fallback("CFG ERR: " + *error);
        return;
    }
    const StreamConfig config =
        choose_output_config(std::get<DeviceConfig>(device_default), host_->supported_output_configs());

    // All engine memory is allocated here, on the UI thread, before the device calls back.
    auto engine = std::make_shared<AudioEngineCore>(config.sample_rate, std::move(queues.engine));
    AudioCallback callback = [engine, timing = timings.producer](AudioBuffer& buffer) mutable {
        const uint64_t first_frame = engine->next_frame();
        engine->begin_buffer(buffer.callback_time, static_cast<uint32_t>(buffer.frames));
        {
            const ScopedFlushDenormals flush_denormals;
            if (engine->render_idle_silence(static_cast<uint32_t>(buffer.frames))) {
                fill_device_silence(buffer);
            } else {
                fill_device_buffer(buffer,
                                   [&engine] { return engine->render_stereo_frame_with_stems().master; });
            }
        }
        // Where this buffer falls in time, for the MIDI output thread, once its MIDI is in the ring
        // (full ring: skipped).
        if (buffer.callback_time) {
            // With an input port open a note may make MIDI at any buffer: the output thread keeps looking.
            timing.push(CallbackTiming{first_frame, *buffer.callback_time, static_cast<uint32_t>(buffer.frames),
                                       engine->idle() && !engine->listening_for_midi()});
        }
    };
    engine.reset();  // the callback owns the engine from here on

    HostResult<std::unique_ptr<AudioStream>> opened = host_->open_output(config, std::move(callback));
    if (const auto* error = std::get_if<std::string>(&opened)) {
        start_fallback(stream_error_prefix(config.format) + *error);
        return;
    }
    stream_ = std::move(std::get<std::unique_ptr<AudioStream>>(opened));
    if (std::optional<std::string> error = stream_->start()) {
        stream_.reset();
        start_fallback("PLAY ERR: " + *error);
        return;
    }
    take_ui_ends(std::move(queues.ui), std::move(timings.consumer), config.sample_rate,
                 stream_->output_latency_frames());
    status_text_ =
        stream_status_text(label, config.sample_rate, config.buffer_frames.value_or(REQUESTED_BUFFER_FRAMES));
}

AudioBridge::~AudioBridge() {
    stream_.reset();
    if (fallback_stop_) fallback_stop_->store(true, std::memory_order_relaxed);
    midi_output_.reset();  // sends what still waits before the router closes the port
}

void AudioBridge::start_fallback(const std::string& failure) {
    stream_.reset();
    EngineQueues queues = make_engine_queues();
    queues.engine.midi_in = midi_in_;
    CallbackTimingRing timings = make_callback_timing_ring();
    take_ui_ends(std::move(queues.ui), std::move(timings.consumer), FALLBACK_SAMPLE_RATE,
                 FALLBACK_MIDI_DELAY_FRAMES);
    fallback_stop_ = std::make_shared<std::atomic<bool>>(false);
    start_fallback_clock_thread(std::move(queues.engine), std::move(timings.producer), fallback_stop_);
    status_text_ = "CLOCK (" + failure + ")";
}

void AudioBridge::take_ui_ends(UiQueueEnds ends, RingConsumer<CallbackTiming> timings, double sample_rate,
                               uint32_t midi_delay_frames) {
    feed_ = EngineFeed(std::move(ends.commands), std::move(ends.uploads));
    telemetry_ = std::move(ends.telemetry);
    played_in_ = std::move(ends.played_in);
    const auto latency = std::chrono::nanoseconds(
        static_cast<int64_t>(static_cast<double>(midi_delay_frames) * 1e9 / sample_rate));
    midi_output_ = std::make_unique<MidiOutputThread>(
        MidiOutputFeed{std::move(ends.midi_out), std::move(timings), sample_rate, latency}, midi_port_);
}

void AudioBridge::send(const EngineCommand& command) {
    feed_.send(command);
    midi_output_->commands_sent();
}

bool AudioBridge::poll_telemetry() {
    const bool commands_waited = feed_.pending_commands() > 0;
    feed_.flush();
    if (commands_waited) midi_output_->commands_sent();
    bool any = false;
    while (telemetry_.pop(latest_)) any = true;
    return any;
}

}  // namespace kilnmoth
