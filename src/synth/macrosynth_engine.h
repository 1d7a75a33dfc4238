// Engine 2, "MACRO": six compact algorithms steered by timbre, colour and morph, with a pluck
// envelope restarted by every note. Audio thread only after construction.
#pragma once

#include <cstdint>

#include "dsp/state_variable_filter.h"
#include "synth/band_limited.h"
#include "synth/voice_mod_filter_stage.h"

namespace kilnmoth {

class MacrosynthEngine {
  public:
    MacrosynthEngine(float sample_rate, const BandLimitedWavetables& tables);

    // algorithm = a mod 6, timbre = b/255, colour = c/255, morph/decay = d/255
    void apply_instrument_params(const InstrumentSlot& slot);
    void note_on(float note, float velocity);  // also sets the pluck envelope to 1
    void note_off() { stage_.note_off(); }
    StereoFrame render_frame() { return render_unstaged().finish(); }  // exact zeros while ENV1 is idle
    // The frame without the stage's filter, amplifier and pan, which its finish() adds.
    UnstagedFrame render_unstaged();

    VoiceModFilterStage& stage() { return stage_; }
    const VoiceModFilterStage& stage() const { return stage_; }
    bool at_rest() const { return stage_.amp_envelope_idle(); }  // the next frame is exact silence
    bool silent() const { return at_rest(); }
    int algorithm() const { return algorithm_; }
    float pluck() const { return pluck_; }

  private:
    float saw(float& phase, float hz);
    StereoFrame algorithm_signal(float f, float t, float c);

    VoiceModFilterStage stage_;
    const BandLimitedWavetables* tables_;
    int algorithm_ = 0;
    float timbre_ = 0.5f;
    float colour_ = 0.25f;
    float morph_ = 0.0f;
    float pluck_ = 0.0f;

    float saw_phase_ = 0.0f;
    float saw2_phase_ = 0.0f;
    float pulse_phase_ = 0.0f;
    float modulator_phase_ = 0.0f;
    float carrier_phase_ = 0.0f;
    WavetableOscillator triangle_;
    WavetableOscillator organ_;
    WavetableOscillator hammond_;
    WavetableOscillator fifth_triangle_;
    StateVariableFilter formant1_;
    StateVariableFilter formant2_;
    StateVariableFilter string_;
    uint32_t noise_counter_ = 0;
};

}  // namespace kilnmoth
