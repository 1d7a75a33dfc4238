// Engine 1, "FM": four sine operators in eight algorithms with eight ratio presets, decaying
// modulator levels and operator-4 feedback. Audio thread only after construction.
#pragma once

#include <array>

#include "synth/voice_mod_filter_stage.h"

namespace kilnmoth {

class FmEngine {
  public:
    explicit FmEngine(float sample_rate);

    // algorithm = a mod 8, ratio preset = b mod 8, index = 5 c/255, feedback = 1.8 d/255
    void apply_instrument_params(const InstrumentSlot& slot);
    void note_on(float note, float velocity);  // also sets the operator levels to 1
    void note_off() { stage_.note_off(); }
    StereoFrame render_frame() { return render_unstaged().finish(); }  // exact zeros while ENV1 is idle
    // The frame without the stage's filter, amplifier and pan, which its finish() adds.
    UnstagedFrame render_unstaged();

    VoiceModFilterStage& stage() { return stage_; }
    const VoiceModFilterStage& stage() const { return stage_; }
    bool at_rest() const { return stage_.amp_envelope_idle(); }  // the next frame is exact silence
    bool silent() const { return at_rest(); }
    int algorithm() const { return algorithm_; }
    // Levels of operators 2, 3, 4 (index 0..2).
    float operator_level(int op) const { return levels_[op]; }

  private:
    VoiceModFilterStage stage_;
    int algorithm_ = 0;
    int ratio_preset_ = 0;
    float index_ = 0.0f;
    float feedback_ = 0.0f;

    // A modulator's own average shifts the average frequency of what it modulates: a stacked
    // operator's output has one (its spectrum reaches 0 Hz), and so does operator 4 with feedback.
    // The modulating copies of the outputs go through DC blockers, so every operator keeps its own
    // average frequency and the note stays in tune at any index. The outputs heard are unchanged.
    struct DcBlocker {
        float previous_input = 0.0f;
        float previous_output = 0.0f;
        float previous_input2 = 0.0f;
        float previous_output2 = 0.0f;
        float process(float x, float pole);
    };

    std::array<float, 4> phases_{};           // operators 1..4
    std::array<float, 3> levels_{1, 1, 1};    // operators 2..4
    float m4_previous_ = 0.0f;                // operator 4's last modulating output, for its feedback
    float dc_pole_;                           // a 10 Hz corner
    std::array<DcBlocker, 3> dc_blockers_{};  // modulating copies of operators 2, 3, 4
};

}  // namespace kilnmoth
