#include "synth/multi_synth_voice.h"

#include <algorithm>

#include "synth/cut_fades.h"
#include "synth/engine_tables.h"

namespace kilnmoth {

namespace {
constexpr float MIN_SAMPLE_RATE = 8000.0f;
}

MultiSynthVoice::MultiSynthVoice(float sample_rate, std::shared_ptr<PreallocatedSamplePool> pool)
    : sample_rate_(std::max(sample_rate, MIN_SAMPLE_RATE)),
      sample_dt_(1.0f / sample_rate_),
      pool_(std::move(pool)),
      tables_(BandLimitedWavetables::shared()),
      wave_(sample_rate_, *tables_),
      fm_(sample_rate_),
      macro_(sample_rate_, *tables_),
      detune_(sample_rate_, *tables_),
      sampler_(sample_rate_, pool_.get()),
      midi_engine_(sample_rate_),
      drum_(sample_rate_, pool_.get()),
      engine_fade_frames_(fade_frames(CUT_FADE_OUT_SECONDS, sample_rate_)) {
    const InstrumentSlot default_instrument{};
    apply_instrument_params(default_instrument);
    drum_.set_kit(default_kit());
}

void MultiSynthVoice::apply_instrument_params(const InstrumentSlot& slot) {
    const int engine = slot.engine % NUM_ENGINES;
    if (engine != active_engine_) {
        // The released engine stops being rendered: a sound it still makes fades out over 2 ms
        // instead of stopping dead.
        if (!engine_silent(active_engine_)) {
            fading_engine_ = active_engine_;
            engine_fade_left_ = engine_fade_frames_;
        }
        note_off();
        active_engine_ = engine;
    }
    instrument_ = slot;
    wave_.apply_instrument_params(slot);
    fm_.apply_instrument_params(slot);
    macro_.apply_instrument_params(slot);
    detune_.apply_instrument_params(slot);
    sampler_.apply_instrument_params(slot);
    midi_engine_.apply_instrument_params(slot);
    drum_.apply_instrument_params(slot);
}

void MultiSynthVoice::note_on(float note, float velocity) {
    note = std::clamp(note, 0.0f, 127.0f);
    velocity = std::clamp(velocity, 0.0f, 1.5f);
    switch (active_engine_) {
        case ENGINE_WAVE:
            wave_.note_on(note, velocity);
            break;
        case ENGINE_FM:
            fm_.note_on(note, velocity);
            break;
        case ENGINE_MACRO:
            macro_.note_on(note, velocity);
            break;
        case ENGINE_DETUNE:
            detune_.note_on(note, velocity);
            break;
        case ENGINE_SAMPLER:
            sampler_.note_on(note, velocity);
            break;
        case ENGINE_MIDI_OUT:
            midi_engine_.note_on(note, velocity, midi_out_);
            break;
        default:
            drum_.note_on(note, velocity);
            break;
    }
}

void MultiSynthVoice::note_off() {
    wave_.note_off();
    fm_.note_off();
    macro_.note_off();
    detune_.note_off();
    sampler_.note_off();
    midi_engine_.note_off(midi_out_);
    drum_.note_off();
}

void MultiSynthVoice::reset_to_silence() {
    const TrackFxState fx = track_fx_state();
    const DrumKit kit = drum_.kit();
    midi_engine_.note_off(midi_out_);
    wave_ = WavsynthEngine(sample_rate_, *tables_);
    fm_ = FmEngine(sample_rate_);
    macro_ = MacrosynthEngine(sample_rate_, *tables_);
    detune_ = DetuneEngine(sample_rate_, *tables_);
    sampler_ = SamplerEngine(sample_rate_, pool_.get());
    drum_ = DrumKitEngine(sample_rate_, pool_.get());
    // The MIDI-out engine keeps what it last sent (program, controllers); only its sound restarts.
    midi_engine_.stage() = VoiceModFilterStage(sample_rate_);
    engine_fade_left_ = 0;
    wave_.apply_instrument_params(instrument_);
    fm_.apply_instrument_params(instrument_);
    macro_.apply_instrument_params(instrument_);
    detune_.apply_instrument_params(instrument_);
    sampler_.apply_instrument_params(instrument_);
    midi_engine_.apply_instrument_params(instrument_);
    drum_.apply_instrument_params(instrument_);
    drum_.set_kit(kit);
    set_track_fx_state(fx);
}

void MultiSynthVoice::set_drum_kit(const DrumKit& kit) {
    drum_.set_kit(kit);
}

void MultiSynthVoice::set_track_fx_state(const TrackFxState& fx) {
    // Every stage gets the copy, so an engine switched in later starts from the track's current state.
    wave_.stage().set_track_fx_state(fx);
    fm_.stage().set_track_fx_state(fx);
    macro_.stage().set_track_fx_state(fx);
    detune_.stage().set_track_fx_state(fx);
    sampler_.stage().set_track_fx_state(fx);
    midi_engine_.stage().set_track_fx_state(fx);
    drum_.stage().set_track_fx_state(fx);
}

StereoSample MultiSynthVoice::render_frame() {
    StereoSample s = render_engine(active_engine_);
    if (engine_fade_left_ > 0) {
        const float gain =
            static_cast<float>(engine_fade_left_--) / static_cast<float>(engine_fade_frames_ + 1);
        const StereoSample old = render_engine(fading_engine_);
        s.left += gain * old.left;
        s.right += gain * old.right;
    }
    return s;
}

UnstagedFrame MultiSynthVoice::begin_frame() {
    // While two engines cross-fade, their two stages run in the first half.
    if (engine_fade_left_ > 0) return {render_frame(), {}, nullptr};
    return render_unstaged(active_engine_);
}

UnstagedFrame MultiSynthVoice::render_unstaged(int engine) {
    switch (engine) {
        case ENGINE_WAVE:
            return wave_.render_unstaged();
        case ENGINE_FM:
            return fm_.render_unstaged();
        case ENGINE_MACRO:
            return macro_.render_unstaged();
        case ENGINE_DETUNE:
            return detune_.render_unstaged();
        case ENGINE_SAMPLER:
            return sampler_.render_unstaged();
        case ENGINE_MIDI_OUT:
            return midi_engine_.render_unstaged(midi_out_);
        default:
            return drum_.render_unstaged();
    }
}

StereoSample MultiSynthVoice::render_engine(int engine) {
    return render_unstaged(engine).finish();
}

namespace {
// One engine for the whole block: the engine choice is made once, not per frame.
template <typename RenderFrame>
void render_block(float* interleaved, int frames, RenderFrame&& render) {
    for (int i = 0; i < frames; ++i) {
        const StereoSample s = render();
        interleaved[2 * i] = s.left;
        interleaved[2 * i + 1] = s.right;
    }
}
}  // namespace

void MultiSynthVoice::render_stereo(float* interleaved, int frames) {
    if (engine_fade_left_ > 0) return render_block(interleaved, frames, [this] { return render_frame(); });
    switch (active_engine_) {
        case ENGINE_WAVE:
            return render_block(interleaved, frames, [this] { return wave_.render_frame(); });
        case ENGINE_FM:
            return render_block(interleaved, frames, [this] { return fm_.render_frame(); });
        case ENGINE_MACRO:
            return render_block(interleaved, frames, [this] { return macro_.render_frame(); });
        case ENGINE_DETUNE:
            return render_block(interleaved, frames, [this] { return detune_.render_frame(); });
        case ENGINE_SAMPLER:
            return render_block(interleaved, frames, [this] { return sampler_.render_frame(); });
        case ENGINE_MIDI_OUT:
            return render_block(interleaved, frames, [this] { return midi_engine_.render_frame(midi_out_); });
        default:
            return drum_.render_stereo(interleaved, frames);
    }
}

const VoiceModFilterStage& MultiSynthVoice::stage(int engine) const {
    switch (engine % NUM_ENGINES) {
        case ENGINE_WAVE:
            return wave_.stage();
        case ENGINE_FM:
            return fm_.stage();
        case ENGINE_MACRO:
            return macro_.stage();
        case ENGINE_DETUNE:
            return detune_.stage();
        case ENGINE_SAMPLER:
            return sampler_.stage();
        case ENGINE_MIDI_OUT:
            return midi_engine_.stage();
        default:
            return drum_.stage();
    }
}

bool MultiSynthVoice::silent() const {
    return engine_fade_left_ == 0 && engine_silent(active_engine_);
}

bool MultiSynthVoice::engine_silent(int engine) const {
    switch (engine) {
        case ENGINE_SAMPLER:
            return (!sampler_.active() && !sampler_.fading_out()) || sampler_.stage().amp_envelope_idle();
        case ENGINE_DRUM:
            return !drum_.sounding() && drum_.stage().amp_envelope_idle();
        case ENGINE_MIDI_OUT:  // a note whose envelope ended gets its Note Off on the next frame
            return midi_engine_.stage().amp_envelope_idle() && !midi_engine_.note_sounding();
        default:
            return stage(engine).amp_envelope_idle();
    }
}

}  // namespace kilnmoth
