/*
 * Builds the engine once and then moves it between two drivers, an open stream and the fallback
 * clock thread, by handing it to a driver id. Opening an output runs from output_config through
 * choose_output_config to open_stream, and a failure travels back as text that ends up in the
 * status line. On a device change or loss the fallback takes the engine before the old stream is
 * closed, and a new stream takes it after it has started. The members stream_, fallback_stop_,
 * granted_ and lost_device_ record which driver plays and which device is awaited, so the order in
 * which they change matters.
 */
#include "audio/audio_bridge.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "audio/audio_engine_core.h"
#include "audio/fallback_clock.h"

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
    // F32 leaves the switch by break and shares this return with values outside the enum, so the
    // function returns a valid string whatever it is given.
    return "STREAM F32: ";
}

const char* sample_format_name(SampleFormat format) {
    switch (format) {
        case SampleFormat::I16:
            return "I16";
        case SampleFormat::U16:
            return "U16";
        case SampleFormat::F32:
            break;
    }
    return "F32";
}
}  // namespace

std::string stream_status_text(const std::string& host_label, uint32_t sample_rate, uint32_t buffer_frames) {
    // Integer division drops the fraction of the rate: 44100 shows as 44kHz.
    return host_label + " " + std::to_string(sample_rate / 1000) + "kHz/" + std::to_string(buffer_frames) +
           "f";
}

StreamConfig choose_output_config(const DeviceConfig& device_default,
                                  const std::optional<std::vector<SupportedConfigRange>>& supported,
                                  uint32_t buffer_frames) {
    StreamConfig config;
    // Starts from the device's default, with at least one channel, so these values stand when no
    // supported range fits.
    config.channels = std::max(device_default.channels, 1);
    config.sample_rate = device_default.sample_rate;
    config.format = device_default.format;
    std::optional<std::pair<uint32_t, uint32_t>> range = device_default.buffer_range;
    if (supported) {
        for (const SupportedConfigRange& s : *supported) {
            // The first range in list order with two or more channels and 48000 inside its limits
            // wins. Its buffer range replaces the default's too, since the limits must belong to
            // the configuration being asked for.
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
        // A request for 256 frames against a range of 512 to 4096 becomes 512. Without a usable
        // range the field stays unset, and open_stream then reports REQUESTED_BUFFER_FRAMES.
        config.buffer_frames = std::clamp(buffer_frames, range->first, range->second);
    }
    return config;
}

std::string granted_format_text(const GrantedFormat& format) {
    // The double constant keeps the product out of integer arithmetic: 1000.0 * 256 / 48000 is
    // 5.33, shown as 5.3. A rate of zero gives 0.0 instead of a division by zero.
    const double ms = format.sample_rate > 0 ? 1000.0 * format.buffer_frames / format.sample_rate : 0.0;
    char text[96];
    std::snprintf(text, sizeof text, "%u HZ %s %u FRAMES = %.1f MS",
                  static_cast<unsigned>(format.sample_rate), sample_format_name(format.format),
                  static_cast<unsigned>(format.buffer_frames), ms);
    return text;
}

AudioBridge::AudioBridge(std::unique_ptr<AudioHost> host, std::shared_ptr<MidiOutputPort> midi_port,
                         std::shared_ptr<MidiEngineInput> midi_in, OutputChoice choice)
    : host_(std::move(host)),
      choice_(std::move(choice)),
      midi_port_(std::move(midi_port)),
      midi_in_(std::move(midi_in)) {
    EngineQueues queues = make_engine_queues();
    queues.engine.midi_in = midi_in_;
    CallbackTimingRing timings = make_callback_timing_ring();
    std::string device = choice_.device;
    if (!device.empty() && !listed(device)) {
        device_note_ = "AUDIO DEVICE NOT FOUND: " + device + " (" + SYSTEM_DEFAULT_DEVICE + " USED)";
        device.clear();
    }
    std::variant<StreamConfig, std::string> config = output_config(device, choice_.buffer_frames);
    const auto* chosen = std::get_if<StreamConfig>(&config);
    // All engine memory is allocated here, on the UI thread, before any clock calls back.
    const uint32_t rate = chosen != nullptr ? chosen->sample_rate : FALLBACK_SAMPLE_RATE;
    // The engine must exist before open_stream, whose callback captures it. Its rate is fixed
    // here, from the chosen configuration or the fallback rate when there is none.
    engine_ = std::make_shared<EngineHandoff>(
        std::make_unique<AudioEngineCore>(rate, std::move(queues.engine)), std::move(timings.producer));
    std::optional<std::string> failure =
        chosen != nullptr ? open_stream(*chosen) : std::get<std::string>(config);
    // Runs after the open attempt because the MIDI delay depends on whether a stream exists, and
    // before either driver is handed the engine.
    take_ui_ends(std::move(queues.ui), std::move(timings.consumer), rate,
                 stream_ ? stream_->output_latency_frames() : FALLBACK_MIDI_DELAY_FRAMES);
    if (failure) {
        play_on_fallback();
        status_text_ = "CLOCK (" + *failure + ")";
    } else {
        play_on_stream();
    }
}

AudioBridge::~AudioBridge() {
    // Takes the engine from its driver first, so closing the stream does not depend on who was
    // playing. The fallback thread is signalled but not joined here.
    engine_->hand_to(NO_ENGINE_DRIVER);
    stream_.reset();
    if (fallback_stop_) fallback_stop_->store(true, std::memory_order_relaxed);
    midi_output_.reset();  // sends what still waits before the router closes the port
}

bool AudioBridge::listed(const std::string& device) const {
    const std::vector<std::string> names = host_->output_device_names();
    return std::find(names.begin(), names.end(), device) != names.end();
}

std::variant<StreamConfig, std::string> AudioBridge::output_config(const std::string& device,
                                                                   uint32_t buffer_frames) {
    // A named device may go on without a system default; an empty name may not.
    if (device.empty() && !host_->has_default_output()) return std::string("NO AUDIO DEVICE");
    HostResult<DeviceConfig> device_default = host_->default_output_config();
    if (const auto* error = std::get_if<std::string>(&device_default)) return "CFG ERR: " + *error;
    StreamConfig config = choose_output_config(std::get<DeviceConfig>(device_default),
                                               host_->supported_output_configs(), buffer_frames);
    config.device_name = device;
    return config;
}

std::optional<std::string> AudioBridge::open_stream(const StreamConfig& config) {
    const uint32_t driver = engine_->new_driver_id();
    // The callback holds a shared reference to the engine and its own driver id, so it keeps the
    // engine alive and can be told apart from other drivers.
    AudioCallback callback = [engine = engine_, driver](AudioBuffer& buffer) {
        engine->render_device_buffer(driver, buffer);
    };
    HostResult<std::unique_ptr<AudioStream>> opened = host_->open_output(config, std::move(callback));
    if (const auto* error = std::get_if<std::string>(&opened))
        return stream_error_prefix(config.format) + *error;
    stream_ = std::move(std::get<std::unique_ptr<AudioStream>>(opened));
    if (std::optional<std::string> error = stream_->start()) {
        // Dropping a stream that failed to start keeps the rule that a non-null stream_ has been
        // started, which choose_output and devices_changed rely on.
        stream_.reset();
        return "PLAY ERR: " + *error;
    }
    stream_driver_ = driver;
    // Keeps the actual name even for the default device, because check_device and devices_changed
    // need it after the stream is gone.
    stream_device_ = config.device_name.empty() ? host_->default_output_name().value_or(SYSTEM_DEFAULT_DEVICE)
                                                : config.device_name;
    const uint32_t frames = config.buffer_frames.value_or(REQUESTED_BUFFER_FRAMES);
    granted_ = stream_->granted().value_or(
        GrantedFormat{config.channels, config.sample_rate, config.format, frames});
    status_text_ = stream_status_text(host_->host_label(), config.sample_rate, frames);
    return std::nullopt;
}

void AudioBridge::play_on_fallback() {
    // A set flag means the fallback thread already has the engine, so a repeated call starts no
    // second thread.
    if (!fallback_stop_) {
        const uint32_t driver = engine_->new_driver_id();
        fallback_stop_ = std::make_shared<std::atomic<bool>>(false);
        // The thread's first block is rendered as it starts: the clock goes on within one block.
        engine_->hand_to(driver);
        start_fallback_clock_thread(engine_, driver, fallback_stop_);
    }
    granted_.reset();
}

void AudioBridge::play_on_stream() {
    engine_->hand_to(stream_driver_);
    if (fallback_stop_) fallback_stop_->store(true, std::memory_order_relaxed);
    // Dropping the flag makes the next fallback create a fresh one, so the stopped thread's flag
    // is not cleared again.
    fallback_stop_.reset();
}

void AudioBridge::reopen() {
    play_on_fallback();
    stream_.reset();  // waits for a callback in progress; it renders nothing now
    std::string device = choice_.device;
    if (!device.empty() && !listed(device)) {
        device_note_ = "AUDIO DEVICE NOT FOUND: " + device + " (" + SYSTEM_DEFAULT_DEVICE + " USED)";
        device.clear();
    }
    std::variant<StreamConfig, std::string> config = output_config(device, choice_.buffer_frames);
    std::optional<std::string> failure;
    if (auto* chosen = std::get_if<StreamConfig>(&config)) {
        chosen->sample_rate = engine_->sample_rate();  // the engine keeps its rate; the device converts
        failure = open_stream(*chosen);
    } else {
        failure = std::get<std::string>(config);
    }
    if (failure) {
        status_text_ = "CLOCK (" + *failure + ")";
        device_note_ = "AUDIO OUT ERR: " + *failure;
        return;
    }
    play_on_stream();
}

void AudioBridge::choose_output(const OutputChoice& choice) {
    // The same choice is still tried again when no stream is open.
    if (choice == choice_ && stream_) return;
    choice_ = choice;
    lost_device_.reset();
    device_note_.clear();
    reopen();
    // An empty note after reopen means that it neither failed nor replaced a missing device, so
    // success can be reported without hiding such a message.
    if (device_note_.empty() && granted_)
        device_note_ = "AUDIO OUT: " + stream_device_ + " " + granted_format_text(*granted_);
}

void AudioBridge::check_device() {
    // Once a loss is handled stream_ is null, so later calls return here and the note is posted
    // once.
    if (!stream_ || !stream_->lost()) return;
    play_on_fallback();
    stream_.reset();
    lost_device_ = stream_device_;
    status_text_ = "CLOCK (AUDIO DEVICE LOST: " + stream_device_ + ")";
    device_note_ = "AUDIO DEVICE LOST: " + stream_device_;
}

void AudioBridge::devices_changed() {
    if (!lost_device_) {
        // A chosen device that was missing (the default played in its place) has come.
        if (choice_.device.empty() || !stream_ || stream_device_ == choice_.device || !listed(choice_.device))
            return;
        reopen();
        if (stream_ && granted_)
            device_note_ = "AUDIO OUT: " + stream_device_ + " " + granted_format_text(*granted_);
        return;
    }
    // The default device is back when the library has a default again under the lost name (or
    // cannot name its default); a chosen one when its name is listed again.
    const bool back = choice_.device.empty()
                          ? host_->has_default_output() &&
                                host_->default_output_name().value_or(*lost_device_) == *lost_device_
                          : listed(choice_.device);
    if (!back) return;
    // Copied because lost_device_ is cleared before the note is built. If reopening fails it stays
    // set, and the next device list change tries again.
    const std::string name = *lost_device_;
    reopen();
    if (!stream_) return;  // still lost: its status says why
    lost_device_.reset();
    device_note_ = "AUDIO DEVICE BACK: " + name;
}

void AudioBridge::take_ui_ends(UiQueueEnds ends, RingConsumer<CallbackTiming> timings, double sample_rate,
                               uint32_t midi_delay_frames) {
    feed_ = EngineFeed(std::move(ends.commands), std::move(ends.uploads));
    telemetry_ = std::move(ends.telemetry);
    played_in_ = std::move(ends.played_in);
    // Frames become nanoseconds: 256 frames at 48000 give 5333333, the fraction cut off.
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
    // Read before the flush, which can empty the feed and hide that commands were waiting.
    const bool commands_waited = feed_.pending_commands() > 0;
    feed_.flush();
    if (commands_waited) midi_output_->commands_sent();
    // Each pop overwrites latest_, so of three waiting messages the third remains.
    bool any = false;
    while (telemetry_.pop(latest_)) any = true;
    return any;
}

}  // namespace kilnmoth
