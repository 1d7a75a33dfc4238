// One track's insert effects: three-band EQ, character stage (decimation, bit crush, asymmetric
// drive, wet/dry), envelope follower, noise gate and compressor with make-up gain.
#pragma once

#include <array>

#include "dsp/state_variable_filter.h"
#include "dsp/stereo_frame.h"
#include "dsp/svf_lanes.h"
#include "dsp_mixer/track_insert_settings.h"
#include "project/project_records.h"

namespace kilnmoth {

class TrackInsertRack {
  public:
    explicit TrackInsertRack(float sample_rate);  // rates below 8000 Hz run as 8000; default bytes applied

    void apply_params(const TrackFxParams& params);      // derived settings only; filter, hold, envelope
                                                         // and gate state are kept
    StereoFrame process_frame(float left, float right);  // audio thread; one frame, never allocates
    void reset();  // audio thread; silence: filters, hold, envelope and gate cleared, settings kept

    const TrackInsertSettings& settings() const { return settings_; }
    float envelope() const { return envelope_; }    // follower level D
    float gate_gain() const { return gate_gain_; }  // 0..1, starts at 0

  private:
    float equalise(SvfLaneState& bands, float x) const;
    StereoFrame character(StereoFrame x);
    StereoFrame shape(StereoFrame stage) const;  // bit crush, then asymmetric drive

    float sample_rate_;
    TrackInsertSettings settings_;
    // The three bands' filters: low shelf, mid and high shelf in lanes 0, 1 and 2, one state per side.
    SvfCoefficients eq_low_;
    SvfCoefficients eq_mid_;
    SvfCoefficients eq_high_;
    SvfLaneCoefficients eq_lanes_;
    std::array<SvfLaneState, 2> eq_{};  // left, right
    StereoFrame hold_value_{};
    StereoFrame held_shaped_{};  // hold_value_ crushed and driven, while held_shaped_valid_
    bool held_shaped_valid_ = false;
    int hold_counter_ = 0;
    float envelope_ = 0.0f;
    float gate_gain_ = 0.0f;
};

}  // namespace kilnmoth
