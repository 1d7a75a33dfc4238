#include "synth/drum_kit_engine.h"

#include <algorithm>
#include <cmath>

#include "dsp/fast_tanh.h"
#include "synth/cut_fades.h"
#include "synth/engine_tables.h"
#include "synth/sample_reader.h"
#include "synth/state_variable_filter.h"

namespace kilnmoth {

namespace {

constexpr double STORED_RATE = 48000.0;  // samples are stored at 48 kHz
constexpr float SILENCE_AMPLITUDE = 0.0003f;
constexpr float MAX_AGE_SECONDS = 3.0f;
constexpr float KIT_GAIN = 0.7f;

// One-pole low-pass y += (u - y) k on the voice's filter state.
float lowpass(DrumVoice& v, float u, float k) {
    v.filter_state = (v.filter_state + (u - v.filter_state) * k + DENORMAL_GUARD) - DENORMAL_GUARD;
    return v.filter_state;
}
float highpass(DrumVoice& v, float u, float k) {
    return u - lowpass(v, u, k);
}

// Linear congruential noise, -1..1.
float lcg_noise(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return 2.0f * static_cast<float>(s) * (1.0f / 4294967296.0f) - 1.0f;
}

// Square from the hit counter: +amp while the fractional phase c x ratio x f / sr is above 0.5.
float counter_square(uint32_t c, double ratio_times_cycles, float amp) {
    return fractional(static_cast<double>(c) * ratio_times_cycles) > 0.5 ? amp : -amp;
}

// Models that use the noise source; the others leave its state alone.
constexpr bool USES_NOISE[16] = {false, true,  true, true, true, false, false, false,
                                 false, false, true, true, true, false, true,  false};
// Models that read the running phase (the hats, crash and ride derive theirs from the hit counter).
constexpr bool USES_PHASE[16] = {true, true, false, false, false, true, true,  true,
                                 true, true, false, false, false, true, false, true};

// CLAP: three bursts counted in samples since the hit, then a tail.
float clap_shape(uint32_t c) {
    if (c < 150) return 1.0f;
    if (c >= 451 && c <= 599) return 0.85f;
    if (c >= 901 && c <= 1049) return 0.7f;
    if (c >= 1050) return 0.6f;
    return 0.05f;
}

}  // namespace

DrumKitEngine::DrumKitEngine(float sample_rate, const PreallocatedSamplePool* pool)
    : stage_(sample_rate),
      pool_(pool),
      sample_rate_(std::max(sample_rate, 8000.0f)),
      inverse_rate_(1.0f / sample_rate_),
      max_age_samples_(static_cast<uint32_t>(MAX_AGE_SECONDS * sample_rate_)),
      kit_(default_kit()),
      fade_out_frames_(fade_frames(CUT_FADE_OUT_SECONDS, sample_rate_)) {}

int DrumKitEngine::active_drum_voices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const DrumVoice& v) { return v.active; }));
}

int DrumKitEngine::fading_drum_voices() const {
    return static_cast<int>(
        std::count_if(fading_.begin(), fading_.end(), [](const DrumVoice& v) { return v.active; }));
}

void DrumKitEngine::cut_voice(DrumVoice& v) {
    if (!v.active) return;
    // A free fading slot, else the one nearest its end (cutting that costs the least).
    DrumVoice* slot = &fading_[0];
    for (DrumVoice& f : fading_) {
        if (!f.active) {
            slot = &f;
            break;
        }
        if (f.fade_left < slot->fade_left) slot = &f;
    }
    *slot = v;
    slot->fade_left = fade_out_frames_;
    v.active = false;
}

int DrumKitEngine::choose_voice() const {
    int oldest = 0;
    for (int i = 0; i < NUM_DRUM_VOICES; ++i) {
        if (!voices_[i].active) return i;
        if (voices_[i].counter > voices_[oldest].counter) oldest = i;
    }
    return oldest;
}

void DrumKitEngine::start_voice(DrumVoice& v, int pad, float velocity) {
    const DrumPadConfig& cfg = kit_[pad];
    const float sr = sample_rate_;
    v.active = true;
    v.pad = pad;
    v.counter = 0;
    v.amplitude = 1.0f;
    v.velocity = std::clamp(velocity, 0.05f, 1.5f);
    v.level = cfg.level / 255.0f * 1.25f;
    const float p = std::min(cfg.pan / 255.0f, 1.0f);
    v.gain_left = std::min(std::max(2.0f * (1.0f - p), 0.0f), 1.0f);
    v.gain_right = std::min(2.0f * p, 1.0f);
    v.mix_left = v.velocity * v.level * v.gain_left;
    v.mix_right = v.velocity * v.level * v.gain_right;
    v.tone = cfg.tone / 255.0f;
    v.body_level = 1.0f - 0.6f * v.tone;
    v.noise_level = 0.2f + 0.8f * v.tone;
    // 5.333 tune steps per semitone: +-24 semitones over the byte.
    v.pitch_ratio = std::exp2(((static_cast<float>(cfg.tune) - 128.0f) / 5.333f) / 12.0f);
    v.is_sample = cfg.source == 1;
    v.model_or_slot = cfg.model_or_slot % 16;
    v.phase = 0.0f;
    v.phase2 = 0.0f;
    v.filter_state = 0.0f;

    const float d = cfg.decay / 255.0f;
    float seconds = d * d * 2.5f + 0.015f;
    if (!v.is_sample && v.model_or_slot == DRUM_CHH) seconds = d * 0.06f + 0.02f;
    if (!v.is_sample && v.model_or_slot == DRUM_OHH) seconds = d * 0.65f + 0.15f;
    v.amplitude_factor = std::exp(-5.0f / (seconds * sr));

    if (v.is_sample) {
        v.sample_position = 0.0;
        v.sample_rate_ratio = STORED_RATE / sr * v.pitch_ratio;
        v.filter_coefficient = std::clamp(0.85f * v.tone + 0.1f, 0.05f, 0.95f);
        return;
    }
    const DrumModelPitch& model = DRUM_MODELS[v.model_or_slot];
    v.frequency = model.start_hz * v.pitch_ratio;
    v.cycles_per_sample = static_cast<double>(v.frequency) / sr;
    v.end_frequency = model.end_hz * v.pitch_ratio;
    v.sweep = model.sweep_seconds > 0.0f ? std::exp(-1.0f / (model.sweep_seconds * sr)) : 1.0f;
    switch (v.model_or_slot) {
        case DRUM_SNARE:
            v.filter_coefficient = std::clamp(0.4f * v.tone + 0.2f, 0.1f, 0.7f);
            break;
        case DRUM_CLAP:
            v.filter_coefficient = std::clamp(0.25f * v.tone + 0.15f, 0.08f, 0.5f);
            break;
        case DRUM_COWBELL:
            v.filter_coefficient = 0.25f;
            break;
        case DRUM_SHAKER:
            v.filter_coefficient = 0.35f;
            break;
        case DRUM_NOISE:
            v.filter_coefficient = std::clamp(0.6f * v.tone + 0.05f, 0.05f, 0.9f);
            break;
        default:
            v.filter_coefficient = 0.5f;
            break;
    }
}

void DrumKitEngine::note_on(float note, float velocity) {
    stage_.note_on(note, velocity);
    const int pad = std::max(round_to_int(note), 0) % 16;
    if (pad == CHOKE_PAD) {
        for (DrumVoice& v : voices_) {
            if (v.active && v.pad == CHOKED_PAD) cut_voice(v);
        }
    }
    DrumVoice& voice = voices_[choose_voice()];
    cut_voice(voice);  // a stolen voice fades out under the new hit
    start_voice(voice, pad, velocity);
}

void DrumKitEngine::note_off() {
    stage_.note_off();
    for (DrumVoice& v : voices_) cut_voice(v);
}

inline float DrumKitEngine::model_output(DrumVoice& v) {
    const float inv_sr = inverse_rate_;
    const uint32_t c = v.counter;
    const float u = USES_NOISE[v.model_or_slot] ? lcg_noise(v.noise) : 0.0f;
    // ZAP's end frequency is 0, so the same step makes it fall exponentially.
    if (v.sweep != 1.0f) v.frequency = v.end_frequency + (v.frequency - v.end_frequency) * v.sweep;
    const float f = v.frequency;
    if (USES_PHASE[v.model_or_slot]) advance_phase(v.phase, f * inv_sr);

    switch (v.model_or_slot) {
        case DRUM_KICK: {
            const float click =
                c <= 159 ? 0.9f * v.tone * (1.0f - static_cast<float>(c) * (1.0f / 160.0f)) : 0.0f;
            return fast_tanh(sin2pi(v.phase) + click);
        }
        case DRUM_SNARE:
            return v.body_level * sin2pi(v.phase) + v.noise_level * highpass(v, u, v.filter_coefficient);
        case DRUM_CHH:
        case DRUM_OHH: {
            const double cps = v.cycles_per_sample;
            const float metal = counter_square(c, 2.0 * cps, 0.4f) + counter_square(c, 3.14 * cps, 0.3f) +
                                counter_square(c, 4.67 * cps, 0.3f);
            if (v.model_or_slot == DRUM_CHH) return 0.5f * highpass(v, u, 0.3f) + 0.5f * metal;
            return 0.55f * highpass(v, u, 0.25f) + 0.45f * metal;
        }
        case DRUM_CLAP:
            return highpass(v, u, v.filter_coefficient) * clap_shape(c);
        case DRUM_TOM_L:
        case DRUM_TOM_M:
        case DRUM_TOM_H: {
            const float thump = c <= 99 ? (1.0f - static_cast<float>(c) * 0.01f) * v.tone * 0.4f : 0.0f;
            return sin2pi(v.phase) + thump;
        }
        case DRUM_RIM: {
            advance_phase(v.phase2, 1.62f * f * inv_sr);
            return 0.6f * sin2pi(v.phase) + 0.4f * sin2pi(v.phase2) + (c < 80 ? 0.5f : 0.0f);
        }
        case DRUM_COWBELL: {
            advance_phase(v.phase2, 1.481f * f * inv_sr);
            const float squares = (v.phase > 0.5f ? 0.5f : -0.5f) + (v.phase2 > 0.5f ? 0.5f : -0.5f);
            return lowpass(v, squares, 0.25f);
        }
        case DRUM_CRASH: {
            const bool high = fractional(static_cast<double>(c) * v.cycles_per_sample) > 0.5;
            return 0.7f * highpass(v, u, 0.2f) + (high ? 0.09f : 0.0f);
        }
        case DRUM_RIDE: {
            const auto bell =
                static_cast<float>(fractional(static_cast<double>(c) * 3.2 * v.cycles_per_sample));
            return 0.4f * highpass(v, u, 0.25f) + 0.6f * sin2pi(bell);
        }
        case DRUM_SHAKER:
            return highpass(v, u, 0.35f);
        case DRUM_ZAP:
            return sin2pi(v.phase);
        case DRUM_NOISE:
            return highpass(v, u, v.filter_coefficient);
        default: {  // GLITCH: a square whose rate a fast sine bends
            const float m = sin2pi(v.phase2);
            advance_phase(v.phase2, 3.7f * f * inv_sr);
            // The main phase moved by f above; add the bend on top.
            advance_phase(v.phase, 500.0f * v.tone * m * inv_sr);
            return v.phase > 0.5f ? 0.7f : -0.7f;
        }
    }
}

float DrumKitEngine::sample_output(DrumVoice& v) {
    const uint64_t length = pool_->length(v.model_or_slot);
    const float s = read_sample_hermite(*pool_, v.model_or_slot, length, v.sample_position);
    v.sample_position += v.sample_rate_ratio;
    return lowpass(v, s, v.filter_coefficient);
}

bool DrumKitEngine::render_voice(DrumVoice& v, float& left, float& right) {
    v.counter += 1;
    if (v.amplitude < SILENCE_AMPLITUDE || v.counter > max_age_samples_) return false;
    float out;
    if (v.is_sample) {
        const uint64_t length = pool_ ? pool_->length(v.model_or_slot) : 0;
        if (length < 4 || v.sample_position >= static_cast<double>(length)) return false;
        out = sample_output(v);
    } else {
        out = model_output(v);
    }
    v.amplitude *= v.amplitude_factor;
    float a = v.amplitude * out;
    const bool fading = v.fade_left > 0;
    if (fading) a *= static_cast<float>(v.fade_left--) / static_cast<float>(fade_out_frames_ + 1);
    left += a * v.mix_left;
    right += a * v.mix_right;
    return !fading || v.fade_left > 0;
}

StereoSample DrumKitEngine::render_frame() {
    if (stage_.amp_envelope_idle() && !sounding()) return {};

    const ModulationFrame mod = stage_.tick_modulators(false);  // the modulated pitch is not used here
    float left = 0.0f, right = 0.0f;
    for (DrumVoice& v : voices_) {
        if (v.active) v.active = render_voice(v, left, right);
    }
    for (DrumVoice& v : fading_) {
        if (v.active) v.active = render_voice(v, left, right);
    }
    // With ENV1 idle the gain is zero: the voices above still age, but nothing is heard.
    if (stage_.amp_envelope_idle()) return {};
    return stage_.filter_and_pan_stereo(KIT_GAIN * left, KIT_GAIN * right, mod);
}

}  // namespace kilnmoth
