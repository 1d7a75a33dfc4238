// The drum voices' sound, one loop per model: a voice is rendered through a run of frames by a loop
// compiled for its model (and for whether it is fading out), so the model's choice, the tables of which
// models use noise or the running phase, and the sweep test are settled once per run instead of once
// per frame. The frame-by-frame render runs the same loops (a few frames ahead), so both add the same
// values in the same voice order and their sums are the same to the bit.
// Internal to the drum kit engine; audio thread only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "dsp/denormals.h"
#include "dsp/fast_tanh.h"
#include "dsp/signal_math.h"
#include "synth/drum_kit_engine.h"
#include "synth/engine_tables.h"
#include "synth/sample_reader.h"

namespace kilnmoth::drum_render {

inline constexpr float SILENCE_AMPLITUDE = 0.0003f;

// What every voice's loop reads from the engine; fixed through a run.
struct RunContext {
    float inverse_rate;
    uint32_t max_age_samples;
    int fade_out_frames;
    const PreallocatedSamplePool* pool;
};

// One-pole low-pass y += (u - y) k on the voice's filter state.
inline float lowpass(DrumVoice& v, float u, float k) {
    v.filter_state = flush_denormal(v.filter_state + (u - v.filter_state) * k);
    return v.filter_state;
}
inline float highpass(DrumVoice& v, float u, float k) {
    return u - lowpass(v, u, k);
}

// Linear congruential noise, -1..1.
inline float lcg_noise(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return 2.0f * static_cast<float>(s) * (1.0f / 4294967296.0f) - 1.0f;
}

// Square from the hit counter: +amp while the fractional phase c x ratio x f / sr is above 0.5.
inline float counter_square(uint32_t c, double ratio_times_cycles, float amp) {
    return fractional(static_cast<double>(c) * ratio_times_cycles) > 0.5 ? amp : -amp;
}

constexpr bool uses_noise(int model) {
    return DRUM_MODELS[static_cast<std::size_t>(model)].uses_noise;
}
constexpr bool uses_phase(int model) {
    return DRUM_MODELS[static_cast<std::size_t>(model)].uses_phase;
}
constexpr bool sweeps(int model) {
    return DRUM_MODELS[static_cast<std::size_t>(model)].sweep_seconds > 0.0f;
}

// CLAP: three bursts counted in samples since the hit, then a tail.
inline float clap_shape(uint32_t c) {
    if (c < 150) return 1.0f;
    if (c >= 451 && c <= 599) return 0.85f;
    if (c >= 901 && c <= 1049) return 0.7f;
    if (c >= 1050) return 0.6f;
    return 0.05f;
}

// One frame of a model's raw output; c is the hit counter, already advanced for this frame.
template <int MODEL>
[[gnu::always_inline]] inline float model_output(DrumVoice& v, uint32_t c, float inv_sr) {
    float u = 0.0f;
    if constexpr (uses_noise(MODEL)) u = lcg_noise(v.noise);
    // ZAP's end frequency is 0, so the same step makes it fall exponentially.
    if constexpr (sweeps(MODEL)) {
        if (v.sweep != 1.0f) v.frequency = v.end_frequency + (v.frequency - v.end_frequency) * v.sweep;
    }
    const float f = v.frequency;
    if constexpr (uses_phase(MODEL)) advance_phase(v.phase, f * inv_sr);

    if constexpr (MODEL == DRUM_KICK) {
        const float click =
            c <= 159 ? 0.9f * v.tone * (1.0f - static_cast<float>(c) * (1.0f / 160.0f)) : 0.0f;
        return fast_tanh(sin2pi(v.phase) + click);
    } else if constexpr (MODEL == DRUM_SNARE) {
        return v.body_level * sin2pi(v.phase) + v.noise_level * highpass(v, u, v.filter_coefficient);
    } else if constexpr (MODEL == DRUM_CHH || MODEL == DRUM_OHH) {
        const double cps = v.cycles_per_sample;
        const float metal = counter_square(c, 2.0 * cps, 0.4f) + counter_square(c, 3.14 * cps, 0.3f) +
                            counter_square(c, 4.67 * cps, 0.3f);
        if constexpr (MODEL == DRUM_CHH) return 0.5f * highpass(v, u, 0.3f) + 0.5f * metal;
        return 0.55f * highpass(v, u, 0.25f) + 0.45f * metal;
    } else if constexpr (MODEL == DRUM_CLAP) {
        return highpass(v, u, v.filter_coefficient) * clap_shape(c);
    } else if constexpr (MODEL == DRUM_TOM_L || MODEL == DRUM_TOM_M || MODEL == DRUM_TOM_H) {
        const float thump = c <= 99 ? (1.0f - static_cast<float>(c) * 0.01f) * v.tone * 0.4f : 0.0f;
        return sin2pi(v.phase) + thump;
    } else if constexpr (MODEL == DRUM_RIM) {
        advance_phase(v.phase2, 1.62f * f * inv_sr);
        return 0.6f * sin2pi(v.phase) + 0.4f * sin2pi(v.phase2) + (c < 80 ? 0.5f : 0.0f);
    } else if constexpr (MODEL == DRUM_COWBELL) {
        advance_phase(v.phase2, 1.481f * f * inv_sr);
        const float squares = (v.phase > 0.5f ? 0.5f : -0.5f) + (v.phase2 > 0.5f ? 0.5f : -0.5f);
        return lowpass(v, squares, 0.25f);
    } else if constexpr (MODEL == DRUM_CRASH) {
        const bool high = fractional(static_cast<double>(c) * v.cycles_per_sample) > 0.5;
        return 0.7f * highpass(v, u, 0.2f) + (high ? 0.09f : 0.0f);
    } else if constexpr (MODEL == DRUM_RIDE) {
        const auto bell = static_cast<float>(fractional(static_cast<double>(c) * 3.2 * v.cycles_per_sample));
        return 0.4f * highpass(v, u, 0.25f) + 0.6f * sin2pi(bell);
    } else if constexpr (MODEL == DRUM_SHAKER) {
        return highpass(v, u, 0.35f);
    } else if constexpr (MODEL == DRUM_ZAP) {
        return sin2pi(v.phase);
    } else if constexpr (MODEL == DRUM_NOISE) {
        return highpass(v, u, v.filter_coefficient);
    } else {  // GLITCH: a square whose rate a fast sine bends
        static_assert(MODEL == DRUM_GLITCH);
        const float m = sin2pi(v.phase2);
        advance_phase(v.phase2, 3.7f * f * inv_sr);
        // The main phase moved by f above; add the bend on top.
        advance_phase(v.phase, 500.0f * v.tone * m * inv_sr);
        return v.phase > 0.5f ? 0.7f : -0.7f;
    }
}

// The envelope, cut fade and pad gains applied to one frame's output, added to the frame's sums.
// False once a fading voice has played its last frame.
template <bool FADING>
[[gnu::always_inline]] inline bool mix_into(DrumVoice& v, float out, int fade_out_frames, float& left,
                                            float& right) {
    v.amplitude *= v.amplitude_factor;
    float a = v.amplitude * out;
    if constexpr (FADING) a *= static_cast<float>(v.fade_left--) / static_cast<float>(fade_out_frames + 1);
    left += a * v.mix_left;
    right += a * v.mix_right;
    return !FADING || v.fade_left > 0;
}

// True when the voice has died away or outlived its age; the frame's counter step is taken first.
[[gnu::always_inline]] inline bool ends_this_frame(DrumVoice& v, uint32_t max_age_samples) {
    v.counter += 1;
    return v.amplitude < SILENCE_AMPLITUDE || v.counter > max_age_samples;
}

// Renders a model's voice through up to `frames` frames, adding it into left[i] and right[i]. Returns
// the frames it was sounding at the start of: `frames`, or the frame in which it ended plus one (it is
// then inactive).
template <int MODEL, bool FADING>
int render_model_run(DrumVoice& v, const RunContext& ctx, int frames, float* __restrict left,
                     float* __restrict right) {
    for (int i = 0; i < frames; ++i) {
        if (ends_this_frame(v, ctx.max_age_samples) ||
            !mix_into<FADING>(v, model_output<MODEL>(v, v.counter, ctx.inverse_rate), ctx.fade_out_frames,
                              left[i], right[i])) {
            v.active = false;
            return i + 1;
        }
    }
    return frames;
}

// The same for a sample pad: its slot through the pad's rate and low-pass, until the slot's end.
template <bool FADING>
int render_sample_run(DrumVoice& v, const RunContext& ctx, int frames, float* __restrict left,
                      float* __restrict right) {
    // Uploads reach the pool between runs, on this thread: the length holds through the run.
    const uint64_t length = ctx.pool ? ctx.pool->length(v.model_or_slot) : 0;
    for (int i = 0; i < frames; ++i) {
        if (ends_this_frame(v, ctx.max_age_samples) || length < 4 ||
            v.sample_position >= static_cast<double>(length)) {
            v.active = false;
            return i + 1;
        }
        const float s = read_sample_hermite(*ctx.pool, v.model_or_slot, length, v.sample_position);
        v.sample_position += v.sample_rate_ratio;
        if (!mix_into<FADING>(v, lowpass(v, s, v.filter_coefficient), ctx.fade_out_frames, left[i],
                              right[i])) {
            v.active = false;
            return i + 1;
        }
    }
    return frames;
}

using VoiceRun = int (*)(DrumVoice&, const RunContext&, int, float*, float*);

// The loop for each kind of voice: models 0..15, then the sample pad.
template <bool FADING, std::size_t... MODELS>
constexpr std::array<VoiceRun, 17> voice_runs(std::index_sequence<MODELS...>) {
    return {&render_model_run<static_cast<int>(MODELS), FADING>..., &render_sample_run<FADING>};
}
template <bool FADING>
inline constexpr std::array<VoiceRun, 17> VOICE_RUNS = voice_runs<FADING>(std::make_index_sequence<16>{});

// A voice that is fading out stays so until it ends, so the choice holds through the run.
inline int render_voice_run(DrumVoice& v, const RunContext& ctx, int frames, float* left, float* right) {
    const std::size_t kind = v.is_sample ? 16 : static_cast<std::size_t>(v.model_or_slot & 15);
    return (v.fade_left > 0 ? VOICE_RUNS<true> : VOICE_RUNS<false>)[kind](v, ctx, frames, left, right);
}

// Every sounding voice of a kit through `frames` frames, the playing ones then the fading ones, each
// added into left[i] and right[i]; returns the frames at whose start some voice still sounded.
template <std::size_t N>
int render_kit(std::array<DrumVoice, N>& playing, std::array<DrumVoice, N>& fading, const RunContext& ctx,
               int frames, float* left, float* right) {
    int sounding_frames = 0;
    for (auto* voices : {&playing, &fading}) {
        for (DrumVoice& v : *voices) {
            if (v.active)
                sounding_frames = std::max(sounding_frames, render_voice_run(v, ctx, frames, left, right));
        }
    }
    return sounding_frames;
}

}  // namespace kilnmoth::drum_render
