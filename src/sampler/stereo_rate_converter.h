// Streams stereo audio from 48 kHz to another rate through libsamplerate, block by block in fixed
// buffers, so an export of any length converts in flat memory. The output length is exact:
// ceil(input frames x rate / 48000), whatever the converter's own look-ahead.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "sampler/wav_io.h"

namespace kilnmoth {

class StereoRateConverter {
  public:
    // Receives each run of converted interleaved samples; its error ends the write.
    using Sink = std::function<WavWriteError(std::span<const float> interleaved)>;

    // Error: libsamplerate's description of why it could not start.
    static std::variant<std::unique_ptr<StereoRateConverter>, std::string> create(uint32_t output_rate);
    ~StereoRateConverter();
    StereoRateConverter(const StereoRateConverter&) = delete;
    StereoRateConverter& operator=(const StereoRateConverter&) = delete;

    // Converts interleaved 48 kHz input and hands what comes out to `sink`.
    WavWriteError write(std::span<const float> interleaved, const Sink& sink);
    // Drains the converter and hands out the frames that complete the exact length (silence if the
    // converter gave fewer).
    WavWriteError finish(const Sink& sink);

  private:
    static constexpr std::size_t CHUNK_FRAMES = 2048;
    explicit StereoRateConverter(uint32_t output_rate);
    WavWriteError process(std::span<const float> input, bool end_of_input, const Sink& sink);
    uint64_t target_frames() const;

    struct State;
    std::unique_ptr<State> state_;
    uint32_t output_rate_;
    uint64_t frames_in_ = 0;
    uint64_t frames_out_ = 0;
    std::array<float, CHUNK_FRAMES * 2> out_{};
};

}  // namespace kilnmoth
