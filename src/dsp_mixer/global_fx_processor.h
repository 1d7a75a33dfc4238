// The shared send effects (stereo chorus, tempo-synced ping-pong delay, small reverb) and the master
// bus (returns, master volume, limiter, soft ceiling). Fed once per frame by the frame renderer.
#pragma once

#include "dsp/stereo_frame.h"
#include "dsp_mixer/global_fx_settings.h"
#include "dsp_mixer/master_bus.h"
#include "dsp_mixer/ping_pong_delay.h"
#include "dsp_mixer/stereo_chorus.h"
#include "dsp_mixer/stereo_reverb.h"
#include "project/project_records.h"

namespace kilnmoth {

inline constexpr float MASTER_HEADROOM = 0.34f;  // fixed headroom for sixteen summed tracks

class GlobalFxProcessor {
  public:
    // Allocates every line (zeroed) and applies DEFAULT_GLOBAL_FX at 120 BPM. Rates below 8000 Hz
    // run as 8000.
    explicit GlobalFxProcessor(float sample_rate);

    void apply_params(const GlobalFxParams& params);  // derived settings; delay length from stored tempo
    void set_bpm(float bpm);                          // clamped to 30..300; recomputes the delay length

    // One frame: dry sum, chorus bus, delay bus and reverb sends in; master output out.
    // Audio thread; never allocates, locks or calls the system.
    StereoFrame process_frame(StereoFrame dry, StereoFrame chorus_bus, StereoFrame delay_bus,
                              StereoFrame reverb_send);

    const GlobalFxSettings& settings() const { return settings_; }
    float bpm() const { return bpm_; }
    int delay_length() const { return delay_.length(); }  // samples, 256..95996
    float limiter_envelope() const { return limiter_.envelope(); }

  private:
    void update_delay_length();

    float sample_rate_;
    float bpm_ = INITIAL_BPM;
    GlobalFxSettings settings_;
    StereoChorus chorus_;
    PingPongDelay delay_;
    StereoReverb reverb_;
    MasterLimiter limiter_;
};

}  // namespace kilnmoth
