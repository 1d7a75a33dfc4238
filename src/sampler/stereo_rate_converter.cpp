/*
 * Feeds 48 kHz stereo blocks to libsamplerate and passes its output to a sink, counting frames in
 * and out. write() and finish() both run process(), which caps the output at target_frames();
 * finish() then pads with silence up to that count. The libsamplerate state and both counters span
 * the whole stream, so one converter serves one stream, ended by a single finish().
 */
#include "sampler/stereo_rate_converter.h"

#include <samplerate.h>

#include <algorithm>
#include <utility>

namespace kilnmoth {

namespace {
constexpr uint32_t INPUT_RATE = 48000;
// Medium sinc: 121 dB of signal to noise over 90 % of the band, at a fraction of the best
// converter's cost. An export converts seventeen stereo files at once.
constexpr int EXPORT_CONVERTER = SRC_SINC_MEDIUM_QUALITY;
}  // namespace

struct StereoRateConverter::State {
    SRC_STATE* src = nullptr;
    ~State() {
        if (src != nullptr) src_delete(src);
    }
};

StereoRateConverter::StereoRateConverter(uint32_t output_rate)
    : state_(std::make_unique<State>()), output_rate_(output_rate) {}

StereoRateConverter::~StereoRateConverter() = default;

std::variant<std::unique_ptr<StereoRateConverter>, std::string> StereoRateConverter::create(
    uint32_t output_rate) {
    // The constructor is private, so make_unique cannot call it. If src_new() fails, c frees the
    // half-built object on return.
    std::unique_ptr<StereoRateConverter> c(new StereoRateConverter(output_rate));
    int error = 0;
    c->state_->src = src_new(EXPORT_CONVERTER, 2, &error);
    if (c->state_->src == nullptr) return std::string(src_strerror(error));
    return c;
}

// Integer ceiling of the frames due so far: 100 frames in at 44100 Hz give (4410000 + 47999) /
// 48000 = 92, where the exact value is 91.875.
uint64_t StereoRateConverter::target_frames() const {
    return (frames_in_ * output_rate_ + INPUT_RATE - 1) / INPUT_RATE;
}

WavWriteError StereoRateConverter::process(std::span<const float> input, bool end_of_input,
                                           const Sink& sink) {
    const double ratio = static_cast<double>(output_rate_) / static_cast<double>(INPUT_RATE);
    std::size_t used = 0;
    const std::size_t frames = input.size() / 2;
    // One pass yields at most CHUNK_FRAMES frames, so a large block takes several. Without
    // end_of_input the loop stops once the input is used up; with it, the loop goes on until the
    // converter gives nothing more or the target is reached.
    for (;;) {
        SRC_DATA data{};
        data.data_in = input.data() + used * 2;
        data.input_frames = static_cast<long>(frames - used);
        data.data_out = out_.data();
        data.output_frames = static_cast<long>(CHUNK_FRAMES);
        data.end_of_input = end_of_input ? 1 : 0;
        data.src_ratio = ratio;
        if (const int error = src_process(state_->src, &data); error != 0)
            return "RESAMPLE ERR: " + std::string(src_strerror(error));
        used += static_cast<std::size_t>(data.input_frames_used);
        // Never past the exact length: the converter's flush can run a few frames long.
        const uint64_t room = target_frames() - std::min(frames_out_, target_frames());
        const auto keep =
            static_cast<std::size_t>(std::min<uint64_t>(static_cast<uint64_t>(data.output_frames_gen), room));
        if (keep > 0) {
            if (WavWriteError e = sink(std::span<const float>(out_).first(keep * 2))) return e;
            // Counted only after the sink has accepted the run, so a failed run is not taken as
            // delivered.
            frames_out_ += keep;
        }
        const bool input_left = used < frames;
        if (!input_left && (!end_of_input || data.output_frames_gen == 0 || frames_out_ >= target_frames()))
            return std::nullopt;
    }
}

WavWriteError StereoRateConverter::write(std::span<const float> interleaved, const Sink& sink) {
    // Must come before process(), whose cap is computed from frames_in_: with the count still at
    // 0, the first block's target would be 0 and its output would be dropped.
    frames_in_ += interleaved.size() / 2;
    return process(interleaved, false, sink);
}

WavWriteError StereoRateConverter::finish(const Sink& sink) {
    if (WavWriteError e = process({}, true, sink)) return e;
    // out_ still holds the last converted run, so it is cleared before it serves as padding.
    out_.fill(0.0f);
    while (frames_out_ < target_frames()) {
        const auto n =
            static_cast<std::size_t>(std::min<uint64_t>(CHUNK_FRAMES, target_frames() - frames_out_));
        if (WavWriteError e = sink(std::span<const float>(out_).first(n * 2))) return e;
        frames_out_ += n;
    }
    return std::nullopt;
}

}  // namespace kilnmoth
