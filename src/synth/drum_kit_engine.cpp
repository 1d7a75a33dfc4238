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

namespace {
int count_active(const std::array<DrumVoice, DrumKitEngine::NUM_DRUM_VOICES>& voices) {
    return static_cast<int>(
        std::count_if(voices.begin(), voices.end(), [](const DrumVoice& v) { return v.active; }));
}
}  // namespace

int DrumKitEngine::active_drum_voices() const {
    return count_active(voices_now().playing);
}

int DrumKitEngine::fading_drum_voices() const {
    return count_active(voices_now().fading);
}

bool DrumKitEngine::sounding() const {
    if (ahead_.live()) return ahead_.played < ahead_.sounding;
    return count_active(voices_) > 0 || count_active(fading_) > 0;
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
    const DecayRule decay = v.is_sample ? LONG_DECAY : DRUM_MODELS[v.model_or_slot].decay;
    const float seconds = (decay.squared ? d * d : d) * decay.scale + decay.offset;
    v.amplitude_factor = std::exp(-5.0f / (seconds * sr));

    if (v.is_sample) {
        v.sample_position = 0.0;
        v.sample_rate_ratio = STORED_RATE / sr * v.pitch_ratio;
        v.filter_coefficient = std::clamp(0.85f * v.tone + 0.1f, 0.05f, 0.95f);
        return;
    }
    const DrumModelTraits& model = DRUM_MODELS[v.model_or_slot];
    v.frequency = model.start_hz * v.pitch_ratio;
    v.cycles_per_sample = static_cast<double>(v.frequency) / sr;
    v.end_frequency = model.end_hz * v.pitch_ratio;
    v.sweep = model.sweep_seconds > 0.0f ? std::exp(-1.0f / (model.sweep_seconds * sr)) : 1.0f;
    v.filter_coefficient =
        std::clamp(model.filter.slope * v.tone + model.filter.offset, model.filter.low, model.filter.high);
}

void DrumKitEngine::note_on(float note, float velocity) {
    catch_up();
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
    catch_up();
    stage_.note_off();
    for (DrumVoice& v : voices_) cut_voice(v);
}

drum_render::RunContext DrumKitEngine::run_context() const {
    return {inverse_rate_, max_age_samples_, fade_out_frames_, pool_};
}

int DrumKitEngine::render_voices(int frames, float* left, float* right) {
    return drum_render::render_kit(voices_, fading_, run_context(), frames, left, right);
}

void DrumKitEngine::render_ahead() {
    // A sample pad reads the pool, which an upload may change between two frames: while one sounds,
    // the voices go one frame at a time (and nothing is left to catch up from).
    const auto is_sample = [](const DrumVoice& v) { return v.active && v.is_sample; };
    const bool samples = std::any_of(voices_.begin(), voices_.end(), is_sample) ||
                         std::any_of(fading_.begin(), fading_.end(), is_sample);
    const int frames = samples ? 1 : Ahead::FRAMES;
    ahead_.saved = 0;
    if (frames > 1) {
        for (int i = 0; i < NUM_DRUM_VOICES; ++i) {
            if (voices_[i].active) {
                ahead_.before.playing[i] = voices_[i];
                ahead_.saved |= 1u << i;
            }
            if (fading_[i].active) {
                ahead_.before.fading[i] = fading_[i];
                ahead_.saved |= 1u << (NUM_DRUM_VOICES + i);
            }
        }
    }
    std::fill_n(ahead_.left.begin(), frames, 0.0f);
    std::fill_n(ahead_.right.begin(), frames, 0.0f);
    ahead_.sounding = render_voices(frames, ahead_.left.data(), ahead_.right.data());
    ahead_.frames = frames;
    ahead_.played = 0;
}

DrumKitEngine::Voices DrumKitEngine::voices_now() const {
    if (!ahead_.live()) return {voices_, fading_};
    // The same runs again from where they started, as far as the frames played.
    Voices now{voices_, fading_};
    for (int i = 0; i < NUM_DRUM_VOICES; ++i) {
        if (ahead_.saved & (1u << i)) now.playing[i] = ahead_.before.playing[i];
        if (ahead_.saved & (1u << (NUM_DRUM_VOICES + i))) now.fading[i] = ahead_.before.fading[i];
    }
    std::array<float, Ahead::FRAMES> left{}, right{};
    drum_render::render_kit(now.playing, now.fading, run_context(), ahead_.played, left.data(), right.data());
    return now;
}

void DrumKitEngine::catch_up() {
    if (!ahead_.live()) return;
    const Voices now = voices_now();
    voices_ = now.playing;
    fading_ = now.fading;
    ahead_.frames = ahead_.played = 0;
}

UnstagedFrame DrumKitEngine::render_unstaged() {
    if (stage_.amp_envelope_idle() && !sounding()) return {};

    // The kit reads neither the modulated pitch nor the X and Y inputs.
    const ModulationFrame& mod = stage_.tick_modulators(false, false);
    if (!ahead_.live()) render_ahead();
    const float left = ahead_.left[ahead_.played];
    const float right = ahead_.right[ahead_.played];
    ++ahead_.played;
    // With ENV1 idle the gain is zero: the voices above still age, but nothing is heard.
    if (stage_.amp_envelope_idle()) return {};
    return {{KIT_GAIN * left, KIT_GAIN * right}, mod, &stage_};
}

void DrumKitEngine::render_stereo(float* interleaved, int frames) {
    // The frames already rendered ahead first, as render_frame hands them out.
    for (; frames > 0 && ahead_.live(); --frames, interleaved += 2) {
        const StereoFrame s = render_frame();
        interleaved[0] = s.left;
        interleaved[1] = s.right;
    }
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
            StereoFrame s;
            if (!stage_.amp_envelope_idle() || i < sounding_frames) {
                const ModulationFrame& mod = stage_.tick_modulators(false, false);
                if (!stage_.amp_envelope_idle())
                    s = stage_.filter_and_pan_ticked(KIT_GAIN * left[i], KIT_GAIN * right[i], mod);
            }
            interleaved[2 * i] = s.left;
            interleaved[2 * i + 1] = s.right;
        }
        interleaved += 2 * n;
        frames -= n;
    }
}

}  // namespace kilnmoth
