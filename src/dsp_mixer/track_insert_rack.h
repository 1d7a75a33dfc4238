// One track's insert effects: three-band EQ, character stage (decimation, bit crush, asymmetric
// drive, wet/dry), envelope follower, noise gate and compressor with make-up gain. The first lane of
// an InsertRackLanes: the engine runs four tracks' racks at once, this is the rack of one.
#pragma once

#include "dsp/stereo_frame.h"
#include "dsp_mixer/insert_rack_lanes.h"

namespace kilnmoth {

class TrackInsertRack {
  public:
    explicit TrackInsertRack(float sample_rate) : lanes_(sample_rate) {}  // below 8000 Hz runs as 8000

    // Derived settings only; filter, hold, envelope and gate state are kept.
    void apply_params(const TrackFxParams& params) { lanes_.apply_params(0, params); }
    StereoFrame process_frame(float left, float right) {  // audio thread; one frame, never allocates
        const StereoLanes out = lanes_.process_frame({Float4{left}, Float4{right}}, 1u);
        return {out.left[0], out.right[0]};
    }
    // Audio thread; silence: filters, hold, envelope and gate cleared, settings kept.
    void reset() { lanes_.reset(0); }

    const TrackInsertSettings& settings() const { return lanes_.settings(0); }
    float envelope() const { return lanes_.envelope(0); }    // follower level D
    float gate_gain() const { return lanes_.gate_gain(0); }  // 0..1, starts at 0

  private:
    InsertRackLanes lanes_;
};

}  // namespace kilnmoth
