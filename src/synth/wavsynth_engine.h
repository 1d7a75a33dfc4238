// Engine 0, "WAVE": one band-limited oscillator (pulse, saw, square, triangle, noise, wavetable
// scan) with optional hard sync. Audio thread only after construction.
#pragma once

#include <cstdint>

#include "synth/band_limited.h"
#include "synth/voice_mod_filter_stage.h"

namespace kilnmoth {

class WavsynthEngine {
  public:
    WavsynthEngine(float sample_rate, const BandLimitedWavetables& tables);

    // shape = a mod 6, pulse width = clamp(b/255, 0.05, 0.95), scan = c/255, hard sync = 3 d/255
    void apply_instrument_params(const InstrumentSlot& slot);
    void note_on(float note, float velocity);
    void note_off() { stage_.note_off(); }
    StereoFrame render_frame() { return render_unstaged().finish(); }  // exact zeros while ENV1 is idle
    // The frame without the stage's filter, amplifier and pan, which its finish() adds.
    UnstagedFrame render_unstaged();

    VoiceModFilterStage& stage() { return stage_; }
    const VoiceModFilterStage& stage() const { return stage_; }
    bool at_rest() const { return stage_.amp_envelope_idle(); }  // the next frame is exact silence
    bool silent() const { return at_rest(); }
    int shape() const { return shape_; }

  private:
    float oscillator(float hz, const ModulationFrame& mod);

    VoiceModFilterStage stage_;
    const BandLimitedWavetables* tables_;
    int shape_ = 0;
    float pulse_width_ = 0.5f;
    float scan_ = 0.0f;
    float hard_sync_ = 0.0f;

    float phase_ = 0.0f;         // pulse, saw, triangle and wavetable scan
    float square_phase_ = 0.0f;  // the square (alone and under the noise)
    float master_phase_ = 0.0f;  // hard sync
    float slave_phase_ = 0.0f;
    uint32_t noise_counter_ = 0;
};

}  // namespace kilnmoth
