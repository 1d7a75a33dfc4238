// One track's voice: one of each engine (VoiceEngines), each with its own modulation/filter stage,
// of which the instrument's engine byte selects one. Built on the UI thread before the stream starts; every
// other call is audio-thread only and never allocates, locks or makes a system call.
#pragma once

#include <memory>

#include "midi/midi_packet.h"
#include "project/project_records.h"
#include "sampler/preallocated_sample_pool.h"
#include "synth/band_limited.h"
#include "synth/drum_kit_engine.h"
#include "synth/instrument_engine.h"
#include "synth/midi_packet_queue.h"
#include "synth/track_fx_state.h"
#include "synth/voice_engines.h"
#include "synth/voice_mod_filter_stage.h"

namespace kilnmoth {

class MultiSynthVoice final : public InstrumentEngine {
  public:
    // UI thread, before the stream starts. Sample rates below 8000 Hz are treated as 8000. The pool
    // may be null (sampler and sample pads then stay silent). Starts with the default instrument
    // and the default kit.
    MultiSynthVoice(float sample_rate, std::shared_ptr<PreallocatedSamplePool> pool);

    void render_stereo(float* interleaved, int frames) override;  // audio thread; no allocation
    StereoFrame render_frame();                                   // audio thread; one frame
    // The same frame in two halves: the engine here, then its stage's filter, amplifier and pan in the
    // frame's finish(). A caller with many voices runs every engine before every stage, so that the
    // stages' filter coefficients, a chain of divisions, are worked out while the other engines run
    // rather than waited for.
    UnstagedFrame begin_frame();
    // Audio thread. Engine = slot engine mod 7; switching engines releases the voice first. Every
    // engine takes its own reading of the slot, active or not.
    void apply_instrument_params(const InstrumentSlot& slot) override;
    void note_on(float note, float velocity) override;  // audio thread; only the active engine reacts
    void note_off() override;                           // audio thread; every engine releases
    // Audio thread; never allocates. Back to silence after NaN or infinity reached the sound: every
    // engine starts again from rest with the current instrument, kit and effect state. A sounding
    // MIDI note still gets its Note Off.
    void reset_to_silence();

    void set_drum_kit(const DrumKit& kit);            // audio thread; the kit the drum engine plays
    void set_track_fx_state(const TrackFxState& fx);  // audio thread; the track's effect state
    bool pop_midi_packet(MidiPacket& out) { return midi_out_.pop(out); }  // audio thread; false when empty
    template <typename Sink>
    int drain_midi_packets(Sink&& sink) {  // audio thread; hands every queued packet to sink, oldest first
        int n = 0;
        MidiPacket p;
        while (midi_out_.pop(p)) {
            sink(p);
            ++n;
        }
        return n;
    }
    int pending_midi_packets() const { return midi_out_.size(); }

    int active_engine() const { return active_engine_; }
    // True when the active engine's amplitude envelope is idle (and, for the drum kit, no drum voice
    // sounds): its output is exact zeros until the next note.
    bool silent() const;
    // Stricter than silent(): the next frame is exact silence and rendering it changes no state,
    // so the engine may skip the call. Cheap enough to ask for every voice in every frame.
    bool at_rest() const {
        if (engine_fade_left_ > 0) return false;
        return engines_.with_engine(active_engine_, [](const auto& e) { return e.at_rest(); });
    }
    float sample_rate() const { return sample_rate_; }
    const DrumKit& drum_kit() const { return engine<DrumKitEngine>().kit(); }
    const TrackFxState& track_fx_state() const { return engine<WavsynthEngine>().stage().track_fx_state(); }
    const VoiceModFilterStage& stage(int engine) const;

    template <typename E>
    const E& engine() const {
        return engines_.get<E>();
    }

  private:
    UnstagedFrame render_unstaged(int engine);
    StereoFrame render_engine(int engine);
    bool engine_silent(int engine) const;
    EngineResources resources() const { return {sample_rate_, *tables_, pool_.get()}; }

    float sample_rate_;
    std::shared_ptr<PreallocatedSamplePool> pool_;
    std::shared_ptr<const BandLimitedWavetables> tables_;
    int active_engine_ = 0;
    MidiPacketQueue midi_out_;
    InstrumentSlot instrument_{};  // the last applied, for reset_to_silence

    VoiceEngines engines_;

    int engine_fade_frames_;    // about 2 ms
    int fading_engine_ = 0;     // the engine switched away from while it sounded
    int engine_fade_left_ = 0;  // frames of its fade still to play
};

}  // namespace kilnmoth
