// A mono 48 kHz sample as the bytes of a complete WAV file in memory (32-bit float, so nothing of
// the sample is lost), and back: what an instrument file carries for each of its samples.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace kilnmoth {

std::vector<uint8_t> mono_wav_bytes(std::span<const float> samples);

// Any WAV libsndfile reads from memory, as long as it is mono at 48 kHz with 1 to MAX_SAMPLE_FRAMES
// frames. Error: why not ("not a WAV file: ...", "2 channels", "44100 Hz", "no frames", "too long").
std::variant<std::vector<float>, std::string> samples_from_wav_bytes(std::span<const uint8_t> bytes);

}  // namespace kilnmoth
