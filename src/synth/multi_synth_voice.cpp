/*
 * Plays one track through whichever engine its instrument selects. Instrument settings, releases
 * and track effect state go to all engines, while a note reaches only the active one. Rendering
 * normally runs the active engine alone; after a switch away from a sounding engine, that engine
 * is mixed in with a falling gain until its fade runs out. MIDI packets from any engine call
 * gather in one queue that the caller drains.
 */
#include "synth/multi_synth_voice.h"

#include <algorithm>

#include "synth/cut_fades.h"
#include "synth/engine_tables.h"

namespace kilnmoth {

namespace {
constexpr float MIN_SAMPLE_RATE = 8000.0f;
}

// resources() reads the sample rate, pool and tables, so those members must stay declared ahead of
// engines_: members are initialised in declaration order, not in the order of this list.
MultiSynthVoice::MultiSynthVoice(float sample_rate, std::shared_ptr<PreallocatedSamplePool> pool)
    : sample_rate_(std::max(sample_rate, MIN_SAMPLE_RATE)),
      pool_(std::move(pool)),
      tables_(BandLimitedWavetables::shared()),
      engines_(resources()),
      engine_fade_frames_(fade_frames(CUT_FADE_OUT_SECONDS, sample_rate_)) {
    const InstrumentSlot default_instrument{};
    apply_instrument_params(default_instrument);
    engines_.get<DrumKitEngine>().set_kit(default_kit());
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
        // This must happen during the switch: an external MIDI note gets its Note Off here, since
        // the old engine is no longer rendered once its fade is over.
        note_off();
        active_engine_ = engine;
    }
    instrument_ = slot;
    engines_.for_each([&slot](auto& e) { e.apply_instrument_params(slot); });
}

void MultiSynthVoice::note_on(float note, float velocity) {
    note = std::clamp(note, 0.0f, 127.0f);
    velocity = std::clamp(velocity, 0.0f, 1.5f);
    // The queue is passed along for the engine that sends MIDI.
    engines_.with_engine(active_engine_, [&](auto& e) { engine_note_on(e, note, velocity, midi_out_); });
}

void MultiSynthVoice::note_off() {
    engines_.for_each([this](auto& e) { engine_note_off(e, midi_out_); });
}

// Rebuilds each engine and then restores what the rebuild wiped. The MIDI queue itself is not
// cleared, so packets already waiting still go out.
void MultiSynthVoice::reset_to_silence() {
    // State and kit are copied by value because their getters return references into the engines
    // about to be rebuilt.
    const TrackFxState fx = track_fx_state();
    const DrumKit kit = drum_kit();
    const EngineResources r = resources();
    engines_.for_each([&](auto& e) { VoiceEngines::rebuild(e, r, midi_out_); });
    // The engine that was fading has just been rebuilt too, so nothing is left to fade.
    engine_fade_left_ = 0;
    engines_.for_each([this](auto& e) { e.apply_instrument_params(instrument_); });
    set_drum_kit(kit);
    set_track_fx_state(fx);
}

void MultiSynthVoice::set_drum_kit(const DrumKit& kit) {
    engines_.get<DrumKitEngine>().set_kit(kit);
}

void MultiSynthVoice::set_track_fx_state(const TrackFxState& fx) {
    // Every stage gets the copy, so an engine switched in later starts from the track's current state.
    engines_.for_each([&fx](auto& e) { e.stage().set_track_fx_state(fx); });
}

StereoFrame MultiSynthVoice::render_frame() {
    StereoFrame s = render_engine(active_engine_);
    if (engine_fade_left_ > 0) {
        // The gain never reaches exactly 1 or 0: with 96 fade frames it runs from 96/97 down to
        // 1/97. The new engine is not faded in; it plays at full level from its first frame.
        const float gain =
            static_cast<float>(engine_fade_left_--) / static_cast<float>(engine_fade_frames_ + 1);
        const StereoFrame old = render_engine(fading_engine_);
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
    return engines_.with_engine(engine, [this](auto& e) { return engine_render_unstaged(e, midi_out_); });
}

StereoFrame MultiSynthVoice::render_engine(int engine) {
    return render_unstaged(engine).finish();
}

void MultiSynthVoice::render_stereo(float* interleaved, int frames) {
    // One engine for the whole block: the engine choice is made once, not per frame.
    const auto render_block = [interleaved, frames](auto&& render) {
        for (int i = 0; i < frames; ++i) {
            const StereoFrame s = render();
            interleaved[2 * i] = s.left;
            interleaved[2 * i + 1] = s.right;
        }
    };
    // A block that begins during a fade takes the per-frame path to its end, even if the fade
    // finishes midway; render_frame stops adding the old engine by itself. Otherwise no fade can
    // start inside the block, since switches happen only between render calls.
    if (engine_fade_left_ > 0) return render_block([this] { return render_frame(); });
    engines_.with_engine(active_engine_, [&](auto& e) {
        // An engine with a block render of its own (the drum kit's voices run ahead) uses it.
        if constexpr (requires { e.render_stereo(interleaved, frames); }) {
            e.render_stereo(interleaved, frames);
        } else {
            // MIDI packets are not drained between these frames, so a whole block's packets must
            // fit the queue along with those already waiting.
            render_block([&] { return engine_render_unstaged(e, midi_out_).finish(); });
        }
    });
}

const VoiceModFilterStage& MultiSynthVoice::stage(int engine) const {
    // The lambda returns a pointer because its deduced return type would otherwise copy the whole
    // stage and leave a reference to a temporary.
    return *engines_.with_engine(engine % NUM_ENGINES, [](const auto& e) { return &e.stage(); });
}

// A running fade counts as sound even when the active engine is quiet, so a caller that skips
// silent voices does not cut the old engine short.
bool MultiSynthVoice::silent() const {
    return engine_fade_left_ == 0 && engine_silent(active_engine_);
}

bool MultiSynthVoice::engine_silent(int engine) const {
    return engines_.with_engine(engine, [](const auto& e) { return e.silent(); });
}

}  // namespace kilnmoth
