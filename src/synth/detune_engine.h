// Engine 3, "DETUNE": six saw/square oscillator pairs in eight voicings, spread across the stereo
// field, with a sub triangle an octave down. Audio thread only after construction.
#pragma once

#include <array>

#include "synth/band_limited.h"
#include "synth/voice_mod_filter_stage.h"

namespace kilnmoth {

class DetuneEngine {
  public:
    static constexpr int NUM_PAIRS = 6;
    static constexpr int LANES = 8;  // the pairs in the lanes of two vectors, the last two lanes unheard

    DetuneEngine(float sample_rate, const BandLimitedWavetables& tables);

    // voicing = a mod 8, spread = b/255, sub = c/255, width = d/255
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
    // Pan position of pair k: 0.5 + 0.45 width (k - 2.5)/2.5.
    float pair_pan(int k) const { return pans_[k]; }

  private:
    void update_ratios(float spread);

    VoiceModFilterStage stage_;
    const BandLimitedWavetables* tables_;
    int voicing_ = 0;
    float spread_ = 0.5f;
    float sub_ = 0.25f;
    float width_ = 0.0f;

    // 2^((d_k s 1.4 + offset_k)/12), cached for the spread and voicing they were computed for.
    alignas(16) std::array<float, LANES> ratios_{};
    float ratios_spread_ = -1.0f;
    int ratios_voicing_ = -1;
    std::array<float, LANES> pans_{};

    // The saw and the square of a pair start together and always advance by the same amount, so one
    // phase serves both (and their edge corrections share the wrap).
    alignas(16) std::array<float, LANES> phases_{};
    WavetableOscillator sub_triangle_;
};

}  // namespace kilnmoth
