// The common back end of every engine: two envelopes and two LFOs with routable destinations,
// pitch, a multimode state-variable filter, the amplifier with soft clipping and the pan law.
// It also keeps the track's effect-command state (VOL, CUT, RES, PAN, PIT, ARP, RET, table
// transpose). Audio thread only; nothing here allocates.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/signal_math.h"
#include "dsp/state_variable_filter.h"
#include "dsp/svf_lanes.h"
#include "project/project_records.h"
#include "synth/track_fx_state.h"

namespace kilnmoth {

// Modulation destinations of ENV2, LFO1 and LFO2; any other byte routes nowhere.
enum ModDestination : uint8_t {
    MOD_DEST_AMPLITUDE = 1,  // adds to a 1.0 gain factor, x 0.5
    MOD_DEST_CUTOFF = 2,     // normalised cutoff, x 0.45
    MOD_DEST_PITCH = 3,      // semitones, x 2
    MOD_DEST_X = 4,          // engine input X, x 0.35
    MOD_DEST_Y = 5,          // engine input Y, x 0.5
    MOD_DEST_PAN = 6,        // x 0.4
};

enum class EnvelopeState : uint8_t { Idle = 0, Attack = 1, Hold = 2, Decay = 3, Fade = 4, Release = 5 };

struct EnvelopeSettings {
    float attack = 0.001f;  // seconds
    float decay = 0.015f;   // seconds to fall from 1 to the sustain level
    float sustain = 0.0f;   // 0..0.9, a breakpoint: a held note keeps fading to silence from there
    float release = 0.01f;  // seconds
};

// Per-sample level steps of each phase, derived from the settings and dt whenever either changes.
struct EnvelopeSteps {
    float attack = 0.0f;   // dt / max(attack, 0.0005)
    float decay = 0.0f;    // (1 - sustain) / max(decay, 0.005) x dt
    float fade = 0.0f;     // dt / max(2.5 decay, 0.08)
    float release = 0.0f;  // dt / max(release, 0.005)
};

struct Envelope {
    EnvelopeSettings settings;
    EnvelopeSteps steps;
    EnvelopeState state = EnvelopeState::Idle;
    float level = 0.0f;
    float hold_timer = 0.0f;
};

struct Lfo {
    uint8_t destination = 0;
    float amount = 0.0f;  // 0..1
    uint8_t shape = 0;    // 0 sine, 1 triangle, 2 saw, 3 square
    float frequency = 0.1f;
    bool retrigger = false;
    float phase = 0.0f;
};

// One sample's worth of modulation, produced by tick_modulators.
struct ModulationFrame {
    float env1_level = 0.0f;
    float pitch_hz = 440.0f;  // already clamped to 20..18000
    float amplitude = 0.0f;   // destination 1, scaled
    float cutoff = 0.0f;      // destination 2, scaled
    float x = 0.0f;           // destination 4, scaled
    float y = 0.0f;           // destination 5, scaled
    float pan = 0.0f;         // destination 6, scaled
};

class VoiceModFilterStage;

// An engine's frame before its stage's filter, amplifier and pan: the engine's signal, the modulation
// that shapes it and the stage to finish it. Without a stage (silence) the frame is final as it is.
// finish() belongs before anything else touches the stage: it uses the filter coefficients the stage
// set up for this frame.
struct UnstagedFrame {
    StereoFrame signal;
    ModulationFrame mod;
    VoiceModFilterStage* stage = nullptr;

    StereoFrame finish() const;
};

class VoiceModFilterStage {
  public:
    static constexpr float HOLD_SECONDS = 0.004f;

    explicit VoiceModFilterStage(float sample_rate = 48000.0f);
    void set_sample_rate(float sample_rate);  // stores max(rate, 8000); recomputes the filter coefficients

    void apply_instrument_params(const InstrumentSlot& slot);
    void set_track_fx_state(const TrackFxState& fx) {
        fx_ = fx;
        drop_ahead();
    }
    const TrackFxState& track_fx_state() const { return fx_; }

    // Records note and velocity, puts both envelopes into attack from their current level and
    // restarts the LFOs that retrigger.
    void note_on(float note, float velocity);
    void note_off();  // every envelope that is not idle enters release

    // Advances envelopes and LFOs by one sample. Engines that ignore the modulated pitch (sampler, drum
    // kit) pass false: pitch_hz is then left as it was and LFOs routed only to pitch are not evaluated.
    // Engines without X and Y inputs (the drum kit) pass needs_inputs false: LFOs routed to those only
    // move their phase.
    // The frame stays valid until the next call of any non-const member.
    const ModulationFrame& tick_modulators(bool needs_pitch = true, bool needs_inputs = true);
    StereoFrame filter_and_pan_stereo(float left, float right, const ModulationFrame& mod);
    // The same for the frame tick_modulators last handed out, whose filter coefficients are in place.
    StereoFrame filter_and_pan_ticked(float left, float right, const ModulationFrame& mod);

    bool amp_envelope_idle() const { return envelopes_[0].state == EnvelopeState::Idle; }
    const Envelope& envelope(int index) const { return envelopes_[index & 1]; }
    const Lfo& lfo(int index) const { return lfos_[index & 1]; }
    float note() const { return note_; }
    float velocity() const { return velocity_; }
    float instrument_transpose() const { return transpose_; }
    // 0, interval 1 or interval 2 for arpeggio steps 0, 1, 2 while the arpeggio is on.
    float arpeggio_offset() const;
    // Semitones added to every pitch besides the note and pitch modulation: table transpose,
    // instrument transpose, arpeggio and pitch offset.
    float pitch_offsets() const;
    float sample_rate() const { return sample_rate_; }
    float dt() const { return dt_; }
    // The filter's current cutoff in Hz and Q for a given cutoff modulation (what the next sample uses).
    float cutoff_hz(float cutoff_mod) const;
    float normalised_cutoff(float cutoff_mod) const;  // base (or CUT) + modulation, within 0.02..1
    float filter_q() const;
    const SvfCoefficients& filter_coefficients() const { return coefficients_; }

  private:
    // What moves in the modulators from one frame to the next.
    struct ModulatorProgress {
        std::array<EnvelopeState, 2> envelope_state;
        std::array<float, 2> envelope_level;
        std::array<float, 2> hold_timer;
        std::array<float, 2> lfo_phase;
    };
    // The modulation of the next eight frames, worked out together: the envelopes and LFOs tick frame by
    // frame on copies, then the frames' cutoff exponentials, tangents and divisions run four at a time
    // in the lanes of a vector, off the chain of any one frame. tick_modulators hands the frames out one
    // by one and moves the modulators themselves on. Whatever changes what the modulators or the filter
    // read drops the frames not yet handed out.
    struct ModulationAhead {
        static constexpr int FRAMES = 8;
        struct Lanes {
            Float4 cutoff_key{};  // normalised cutoff
            Float4 cutoff_hz{};
            SvfGains<Float4> gains{};
        };
        std::array<ModulationFrame, FRAMES> mod{};
        std::array<ModulatorProgress, FRAMES> progress{};
        std::array<Lanes, FRAMES / 4> lanes{};
        int count = 0;
        int played = 0;
        bool needs_pitch = true;
        bool needs_inputs = true;
    };

    static bool routed(uint8_t destination) { return destination >= 1 && destination <= 6; }
    void tick_envelope(Envelope& env);
    void update_envelope_steps();
    void compute_ahead(bool needs_pitch, bool needs_inputs);
    void drop_ahead() { ahead_.count = ahead_.played = 0; }
    void update_filter(float cutoff_mod);  // cutoff and Q -> cached coefficients

    float sample_rate_ = 48000.0f;
    float dt_ = 1.0f / 48000.0f;

    float transpose_ = 0.0f;
    FilterMode filter_mode_ = FilterMode::LowPass;
    float base_cutoff_ = 1.0f;     // 0.02..1
    float base_resonance_ = 0.0f;  // 0..0.95
    float amp_level_ = 1.0f;       // 0..1
    float pan_ = 0.5f;             // 0..1
    uint8_t env2_destination_ = 0;
    float env2_amount_ = 0.0f;

    std::array<Envelope, 2> envelopes_{};  // ENV1 is the amplitude envelope
    std::array<Lfo, 2> lfos_{};

    float note_ = 60.0f;
    float velocity_ = 1.0f;

    SvfCoefficients coefficients_;
    std::array<SvfLaneState, 4> filters_{};  // per mode; the left side in lane 0, the right in lane 1
    float pitch_key_ = -1.0f;                // the semitones pitch_hz_ belongs to
    float pitch_hz_ = 440.0f;
    float cutoff_key_ = -1.0f;  // the normalised cutoff cutoff_hz_ belongs to
    float cutoff_hz_ = 16800.0f;
    float pan_key_ = -1.0f;  // the pan position the two gains below belong to
    float pan_left_ = 0.0f;
    float pan_right_ = 0.0f;
    TrackFxState fx_{};
    ModulationAhead ahead_;
};

inline StereoFrame UnstagedFrame::finish() const {
    return stage != nullptr ? stage->filter_and_pan_ticked(signal.left, signal.right, mod) : signal;
}

}  // namespace kilnmoth
