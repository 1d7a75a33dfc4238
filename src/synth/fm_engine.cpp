#include "synth/fm_engine.h"

#include <algorithm>

#include "dsp/denormals.h"
#include "synth/engine_tables.h"

namespace kilnmoth {

namespace {

// A modulated operator frequency may swing through zero: the phase then runs backwards, which keeps
// the average frequency at the operator's own and the note in tune at any index. Only the magnitude
// is limited, to 20 kHz.
constexpr float MAX_OPERATOR_HZ = 20000.0f;
float fm_hz(float base, float modulation) {
    return std::clamp(base * (1.0f + modulation), -MAX_OPERATOR_HZ, MAX_OPERATOR_HZ);
}

// Linear fall per second and floor of the levels of operators 2, 3, 4.
constexpr std::array<float, 3> LEVEL_FALL_PER_SECOND = {1.4f, 2.6f, 4.2f};
constexpr std::array<float, 3> LEVEL_FLOOR = {0.25f, 0.15f, 0.1f};

}  // namespace

// Below the lowest note (about 8 Hz apart from notes 0..11): the modulators' audible content passes.
constexpr float DC_BLOCK_HZ = 30.0f;

FmEngine::FmEngine(float sample_rate)
    : stage_(sample_rate), dc_pole_(1.0f - TWO_PI * DC_BLOCK_HZ / stage_.sample_rate()) {}

float FmEngine::DcBlocker::process(float x, float pole) {
    const float y = x - previous_input + pole * previous_output;
    previous_input = x;
    previous_output = flush_denormal(y);
    const float z = y - previous_input2 + pole * previous_output2;
    previous_input2 = y;
    previous_output2 = flush_denormal(z);
    return z;
}

void FmEngine::apply_instrument_params(const InstrumentSlot& slot) {
    stage_.apply_instrument_params(slot);
    algorithm_ = slot.param_a % 8;
    ratio_preset_ = slot.param_b % 8;
    index_ = 5.0f * slot.param_c / 255.0f;
    feedback_ = 1.8f * slot.param_d / 255.0f;
}

void FmEngine::note_on(float note, float velocity) {
    stage_.note_on(note, velocity);
    levels_ = {1.0f, 1.0f, 1.0f};
}

UnstagedFrame FmEngine::render_unstaged() {
    if (stage_.amp_envelope_idle()) return {};
    const ModulationFrame& mod = stage_.tick_modulators();
    const float dt = stage_.dt();
    const float f = mod.pitch_hz;
    const auto& ratios = FM_RATIO_PRESETS[ratio_preset_];
    const float f2 = f * ratios[1];
    const float f3 = f * ratios[2];
    const float f4 = f * ratios[3];

    for (int i = 0; i < 3; ++i) {
        levels_[i] = std::max(levels_[i] - LEVEL_FALL_PER_SECOND[i] * dt, LEVEL_FLOOR[i]);
    }
    const float l2 = levels_[0];
    const float l3 = levels_[1];
    const float l4 = levels_[2];
    const float b = std::clamp(mod.x + feedback_, 0.0f, 2.2f);
    const float index = std::clamp(3.0f * mod.y + index_, 0.0f, 7.0f);

    // Operator 4 with feedback from its previous output.
    const float hz4 = fm_hz(f4, b * m4_previous_);
    // The four operators' sines in one go.
    const Float4 sines = sin2pi(Float4{phases_[0], phases_[1], phases_[2], phases_[3]});
    const float e4 = sines[3] * l4;

    const float o1 = sines[0];
    const float o2 = sines[1];
    const float o3 = sines[2];
    // The modulating copies, without their averages.
    const float m2 = dc_blockers_[0].process(o2, dc_pole_);
    const float m3 = dc_blockers_[1].process(o3, dc_pole_);
    const float m4 = dc_blockers_[2].process(e4, dc_pole_);
    m4_previous_ = m4;
    const float op3_by_op4 = fm_hz(f3, index * m4);

    float hz1 = f, hz2 = f2, hz3 = f3;
    StereoFrame s;
    switch (algorithm_) {
        case 0:  // 4>3>2>1 STACK
            hz3 = op3_by_op4;
            hz2 = fm_hz(f2, index * l3 * m3);
            hz1 = fm_hz(f, index * l2 * m2);
            s = {o1, o1};
            break;
        case 1:  // (3+4)>2>1 BRANCH
            hz2 = fm_hz(f2, 0.65f * index * (m4 + l3 * m3));
            hz1 = fm_hz(f, index * l2 * m2);
            s = {o1, o1};
            break;
        case 2:  // (4>3>1)+(2>1)
            hz3 = op3_by_op4;
            hz1 = fm_hz(f, index * 0.6f * (l2 * m2 + l3 * m3));
            s = {o1, o1};
            break;
        case 3:  // (4>3)+(2>1) DUAL: the two stacks lean to opposite sides
            hz3 = op3_by_op4;
            hz1 = fm_hz(f, index * l2 * m2);
            s = {0.3f * o3 + 0.7f * o1, 0.7f * o3 + 0.3f * o1};
            break;
        case 4:  // 4>(1+2+3) COMMON
            hz1 = fm_hz(f, index * m4);
            hz2 = fm_hz(f2, index * m4);
            hz3 = op3_by_op4;
            s = {0.55f * (0.3f * o3 + 0.7f * o2 + o1), 0.55f * (0.7f * o3 + 0.3f * o2 + o1)};
            break;
        case 5: {  // (4>3)+1+2 ORGAN
            hz3 = op3_by_op4;
            const float v = 0.85f * (0.4f * l3 * o3 + 0.3f * l2 * o2 + 0.5f * o1);
            s = {v, v};
            break;
        }
        case 6:  // (4>3)+2+1 HARM
            hz3 = op3_by_op4;
            s = {0.6f * (0.6f * o2 + o1), 0.6f * (0.6f * o3 + o1)};
            break;
        default: {  // 1+2+3+4 ADDITIVE
            const float v = 0.5f * (0.3f * e4 + 0.45f * l3 * o3 + 0.65f * l2 * o2 + o1);
            s = {v, v};
            break;
        }
    }
    advance_phase(phases_[0], hz1 * dt);
    advance_phase(phases_[1], hz2 * dt);
    advance_phase(phases_[2], hz3 * dt);
    advance_phase(phases_[3], hz4 * dt);
    return {{s.left, s.right}, mod, &stage_};
}

}  // namespace kilnmoth
