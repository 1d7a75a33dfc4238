// Four tracks' insert racks side by side in the lanes of vectors: three-band EQ, character stage
// (decimation, bit crush, asymmetric drive, wet/dry), envelope follower, noise gate and compressor with
// make-up gain, each lane with its own settings and state. One frame of four racks costs little more
// than one, and each lane's result is what a rack of its own would give, to the bit.
#pragma once

#include <array>

#include "dsp/float4.h"
#include "dsp/state_variable_filter.h"
#include "dsp/svf_lanes.h"
#include "dsp_mixer/track_insert_settings.h"
#include "project/project_records.h"

namespace kilnmoth {

inline constexpr int RACK_LANES = 4;

struct StereoLanes {
    Float4 left{};
    Float4 right{};
};

class InsertRackLanes {
  public:
    explicit InsertRackLanes(float sample_rate);  // rates below 8000 Hz run as 8000; default bytes applied

    // Derived settings of one lane only; its filter, hold, envelope and gate state are kept.
    void apply_params(int lane, const TrackFxParams& params);
    // Audio thread; one frame of the lanes whose bits are set in `lanes` (bit 0 is lane 0). The other
    // lanes' state does not move and their output means nothing. Never allocates.
    StereoLanes process_frame(StereoLanes in, unsigned lanes);
    // Audio thread; one lane back to silence: filters, hold, envelope and gate cleared, settings kept.
    void reset(int lane);

    const TrackInsertSettings& settings(int lane) const { return settings_[static_cast<std::size_t>(lane)]; }
    float envelope(int lane) const { return envelope_[lane]; }    // follower level D
    float gate_gain(int lane) const { return gate_gain_[lane]; }  // 0..1, starts at 0

  private:
    // The settings in lanes: a mask is all ones in a lane where the stage is on.
    struct Lanes {
        Int4 eq_on{};
        Float4 low_gain{}, low_band_mix{}, mid_band_mix{}, high_gain{}, high_band_mix{};
        Int4 character_on{};  // mix above 0.001 and something to shape
        Float4 mix{};
        Int4 crush_on{};
        Float4 crush_levels{};
        Int4 drive_on{};
        Float4 drive_k{}, drive_bias{}, drive_norm{}, drive_tanh_bias{};
        Int4 hold_on{};  // decimation by 2 or more
        Float4 release_factor{};
        Int4 gate_on{};
        Float4 gate_floor{};
        Int4 compress_on{};  // ratio above 1
        Float4 threshold{}, threshold_floor{}, exponent{}, makeup{};
        Int4 makeup_on{};  // make-up gain above 1.01, applied to uncompressed sound too
    };

    Float4 equalise(std::array<SvfLaneState, 3>& bands, Float4 x, Int4 run) const;
    StereoLanes shape(StereoLanes stage) const;  // bit crush, then asymmetric drive
    StereoLanes character(StereoLanes x, Int4 run);

    float sample_rate_;
    std::array<TrackInsertSettings, RACK_LANES> settings_{};
    Lanes lanes_;
    // The three bands' filters in lanes of their own: low shelf, mid and high shelf, one state per side.
    SvfCoefficients eq_low_;
    SvfCoefficients eq_high_;
    std::array<SvfCoefficients, RACK_LANES> eq_mid_{};
    std::array<SvfLaneCoefficients, 3> eq_coefficients_{};
    std::array<std::array<SvfLaneState, 3>, 2> eq_{};  // left, right
    StereoLanes hold_value_{};
    StereoLanes held_shaped_{};  // hold_value_ crushed and driven, in the lanes of held_shaped_valid_
    Int4 held_shaped_valid_{};
    std::array<int, RACK_LANES> hold_counter_{};
    Float4 envelope_{};
    Float4 gate_gain_{};
};

}  // namespace kilnmoth
