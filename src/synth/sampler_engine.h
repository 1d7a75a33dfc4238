// Engine 4, "SAMPLER": plays a region of a pool slot in eight modes (one-shot, loop, reverse,
// ping-pong and three slice modes) with Hermite interpolation. Audio thread only after construction.
#pragma once

#include <cstdint>

#include "sampler/preallocated_sample_pool.h"
#include "synth/loop_crossfade.h"
#include "synth/voice_mod_filter_stage.h"

namespace kilnmoth {

class SamplerEngine {
  public:
    SamplerEngine(float sample_rate, const PreallocatedSamplePool* pool);

    // mode = a mod 8, slot = b div 16, start = (b mod 16) x 0.0625, length = clamp(c/255, 0.05, 1),
    // pitch offset = (d - 128) x 0.125 semitones
    void apply_instrument_params(const InstrumentSlot& slot);
    void note_on(float note, float velocity);  // stays inactive when the slot holds fewer than 4 samples
    void note_off() { stage_.note_off(); }
    // Silence while inactive or while ENV1 is idle.
    StereoFrame render_frame() { return render_unstaged().finish(); }
    // The frame without the stage's filter, amplifier and pan, which its finish() adds.
    UnstagedFrame render_unstaged();

    VoiceModFilterStage& stage() { return stage_; }
    const VoiceModFilterStage& stage() const { return stage_; }
    // Nothing plays and nothing fades: the envelope may still run, but its output is exact zeros.
    bool at_rest() const { return !active_ && !fading_out(); }
    bool silent() const { return at_rest() || stage_.amp_envelope_idle(); }
    bool active() const { return active_; }
    int mode() const { return mode_; }
    int slot() const { return slot_; }
    double position() const { return position_; }
    double direction() const { return direction_; }
    double region_start() const { return region_start_; }
    double region_end() const { return region_end_; }
    bool fixed_pitch() const { return fixed_pitch_; }

    bool fading_out() const { return tail_.frames_left > 0; }  // a cut-off sound still fading
    const LoopCrossfade& loop_seam() const { return loop_seam_; }

  private:
    // The sound a restart or a region's edge cut off: it plays on at its own speed and direction,
    // fading linearly to silence, so that the waveform has no step.
    struct FadingTail {
        int slot = 0;
        double position = 0.0;
        double step = 0.0;  // signed samples per output frame
        int frames_left = 0;
    };

    double playback_rate() const;
    void apply_edge_rule(double y);
    void retire_playhead(double step);  // the current playhead becomes the fading tail
    float next_tail_sample();

    VoiceModFilterStage stage_;
    const PreallocatedSamplePool* pool_;
    int mode_ = 0;
    int slot_ = 0;
    float start_fraction_ = 0.0f;
    float length_fraction_ = 1.0f;
    float pitch_offset_ = 0.0f;
    bool active_ = false;
    bool fixed_pitch_ = false;
    double position_ = 0.0;
    double direction_ = 1.0;
    double region_start_ = 0.0;
    double region_end_ = 0.0;

    int fade_out_frames_;  // about 2 ms
    int fade_in_frames_;   // about 1 ms
    int fade_in_left_ = 0;
    FadingTail tail_;
    LoopCrossfade loop_seam_;  // forward loop only; set with each note's region
};

}  // namespace kilnmoth
