// Writing the engine's stereo frames into a device buffer of any supported format and channel count.
#pragma once

#include <algorithm>
#include <cstdint>

#include "audio/audio_telemetry.h"
#include "platform/audio_host.h"

namespace kilnmoth {

// x * 32767, clamped to -32768..32767, truncated toward zero. x is never NaN (see below).
inline int16_t float_to_i16(float x) {
    const float scaled = std::clamp(x * 32767.0f, -32768.0f, 32767.0f);
    return static_cast<int16_t>(scaled);
}

// (x * 0.5 + 0.5) * 65535, clamped to 0..65535, truncated.
inline uint16_t float_to_u16(float x) {
    const float scaled = std::clamp((x * 0.5f + 0.5f) * 65535.0f, 0.0f, 65535.0f);
    return static_cast<uint16_t>(scaled);
}

inline constexpr uint16_t U16_SILENCE = 32768;

// Fills every frame of `buffer` from `next_frame()` (called once per device frame):
// - float: one channel gets (L + R) * 0.5; two or more get L, R and 0.0 in every further channel;
// - signed 16-bit: one channel gets the saturating sum of both converted sides halved; further 0;
// - unsigned 16-bit: one channel gets the converted left side only; further channels 32768.
// Audio thread; never allocates.
template <typename FrameSource>
void fill_device_buffer(AudioBuffer& buffer, FrameSource&& next_frame) {
    const int channels = std::max(buffer.channels, 1);
    for (int f = 0; f < buffer.frames; ++f) {
        const StereoFrame frame = next_frame();
        const float l = frame.left == frame.left ? frame.left : 0.0f;  // NaN never reaches the device
        const float r = frame.right == frame.right ? frame.right : 0.0f;
        const int base = f * channels;
        if (buffer.f32 != nullptr) {
            float* out = buffer.f32 + base;
            if (channels == 1) {
                out[0] = (l + r) * 0.5f;
            } else {
                out[0] = l;
                out[1] = r;
                std::fill(out + 2, out + channels, 0.0f);
            }
        } else if (buffer.i16 != nullptr) {
            int16_t* out = buffer.i16 + base;
            const int16_t li = float_to_i16(l);
            const int16_t ri = float_to_i16(r);
            if (channels == 1) {
                const int sum = std::clamp(li + ri, -32768, 32767);
                out[0] = static_cast<int16_t>(sum / 2);
            } else {
                out[0] = li;
                out[1] = ri;
                std::fill(out + 2, out + channels, int16_t{0});
            }
        } else if (buffer.u16 != nullptr) {
            uint16_t* out = buffer.u16 + base;
            out[0] = float_to_u16(l);
            if (channels >= 2) {
                out[1] = float_to_u16(r);
                std::fill(out + 2, out + channels, U16_SILENCE);
            }
        }
    }
}

// What fill_device_buffer writes for silent frames, without converting frame by frame.
inline void fill_device_silence(AudioBuffer& buffer) {
    const auto samples = static_cast<std::size_t>(std::max(buffer.frames, 0)) *
                         static_cast<std::size_t>(std::max(buffer.channels, 1));
    if (buffer.f32 != nullptr) {
        std::fill_n(buffer.f32, samples, 0.0f);
    } else if (buffer.i16 != nullptr) {
        std::fill_n(buffer.i16, samples, int16_t{0});
    } else {
        fill_device_buffer(buffer, [] { return StereoFrame{}; });  // unsigned: its zero is no plain fill
    }
}

}  // namespace kilnmoth
