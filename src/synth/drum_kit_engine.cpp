#include "synth/drum_kit_engine.h"

#include <algorithm>
#include <cmath>

#include "synth/cut_fades.h"
#include "synth/drum_voice_render.h"
#include "synth/engine_tables.h"

namespace kilnmoth {

namespace {

constexpr double STORED_RATE = 48000.0;  // samples are stored at 48 kHz
constexpr float MAX_AGE_SECONDS = 3.0f;
constexpr float KIT_GAIN = 0.7f;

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

int DrumKitEngine::render_voices(int frames, float* left, float* right) {
    const drum_render::RunContext ctx{inverse_rate_, max_age_samples_, fade_out_frames_, pool_};
    int sounding_frames = 0;
    for (DrumVoice& v : voices_) {
        if (v.active)
            sounding_frames =
                std::max(sounding_frames, drum_render::render_voice_run(v, ctx, frames, left, right));
    }
    for (DrumVoice& v : fading_) {
        if (v.active)
            sounding_frames =
                std::max(sounding_frames, drum_render::render_voice_run(v, ctx, frames, left, right));
    }
    return sounding_frames;
}

StereoSample DrumKitEngine::render_frame() {
    if (stage_.amp_envelope_idle() && !sounding()) return {};

    const ModulationFrame mod = stage_.tick_modulators(false);  // the modulated pitch is not used here
    float left = 0.0f, right = 0.0f;
    render_voices(1, &left, &right);
    // With ENV1 idle the gain is zero: the voices above still age, but nothing is heard.
    if (stage_.amp_envelope_idle()) return {};
    return stage_.filter_and_pan_stereo(KIT_GAIN * left, KIT_GAIN * right, mod);
}

void DrumKitEngine::render_stereo(float* interleaved, int frames) {
    while (frames > 0) {
        // Silent until the next hit: ENV1 cannot start again, nor a voice, within the run.
        if (stage_.amp_envelope_idle() && !sounding()) {
            std::fill(interleaved, interleaved + 2 * frames, 0.0f);
            return;
        }
        const int n = std::min(frames, RUN_FRAMES);
        std::array<float, RUN_FRAMES> left{}, right{};
        // The voices do not read the stage, so they can go first; the stage then runs frame by frame
        // as render_frame runs it, skipped on the frames where render_frame would find all silent.
        const int sounding_frames = render_voices(n, left.data(), right.data());
        for (int i = 0; i < n; ++i) {
            StereoSample s;
            if (!stage_.amp_envelope_idle() || i < sounding_frames) {
                const ModulationFrame mod = stage_.tick_modulators(false);
                if (!stage_.amp_envelope_idle())
                    s = stage_.filter_and_pan_stereo(KIT_GAIN * left[i], KIT_GAIN * right[i], mod);
            }
            interleaved[2 * i] = s.left;
            interleaved[2 * i + 1] = s.right;
        }
        interleaved += 2 * n;
        frames -= n;
    }
}

}  // namespace kilnmoth
