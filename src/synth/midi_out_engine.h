// Engine 5, "MIDI OUT": sends program change, four controller lanes and notes to an external
// instrument through the voice's packet queue, and plays a quiet monitor tone while its envelope
// runs. Audio thread only after construction.
#pragma once

#include <array>
#include <cstdint>

#include "synth/midi_packet_queue.h"
#include "synth/voice_mod_filter_stage.h"

namespace kilnmoth {

class MidiOutEngine {
  public:
    static constexpr std::array<uint8_t, 4> LANE_CONTROLLERS = {1, 71, 74, 10};

    explicit MidiOutEngine(float sample_rate);

    // channel = a mod 16, program = b (sent when below 128), controller 1 = c div 2, 71 = d div 2;
    // controllers 74 and 10 follow the instrument cutoff and pan (or the track's CUT/PAN overrides).
    void apply_instrument_params(const InstrumentSlot& slot);
    // Messages go to `out` (the voice's queue); one that meets a full queue is dropped.
    void note_on(float note, float velocity, MidiPacketQueue& out);
    void note_off(MidiPacketQueue& out);                        // queues Note Off for a sounding note at once
    bool note_sounding() const { return sounding_note_ >= 0; }  // its Note Off not yet queued
    // Monitor tone; Note Off queued when the envelope has become idle.
    StereoFrame render_frame(MidiPacketQueue& out) { return render_unstaged(out).finish(); }
    // The frame without the stage's filter, amplifier and pan, which its finish() adds.
    UnstagedFrame render_unstaged(MidiPacketQueue& out);

    VoiceModFilterStage& stage() { return stage_; }
    const VoiceModFilterStage& stage() const { return stage_; }
    // An ended note still sends its Note Off on the next frame.
    bool at_rest() const { return stage_.amp_envelope_idle() && !note_sounding(); }
    bool silent() const { return at_rest(); }
    // Back to rest: a sounding note gets its Note Off, the sound starts again from rest, and what was
    // last sent (program, controllers) is kept.
    void restart(MidiPacketQueue& out);
    int channel() const { return channel_; }

  private:
    void send_note_off_if_sounding(MidiPacketQueue& out);
    int lane_value(int lane) const;

    VoiceModFilterStage stage_;
    int channel_ = 0;
    uint8_t program_ = 0;
    uint8_t lane_a_ = 0;       // controller 1
    uint8_t lane_b_ = 0;       // controller 71
    uint8_t cutoff_byte_ = 0;  // instrument cutoff, lane C without an override
    uint8_t pan_byte_ = 0;     // instrument pan, lane D without an override

    int last_program_ = -1;  // -1 = none sent yet
    std::array<int, 4> last_lane_values_{-1, -1, -1, -1};
    int sounding_note_ = -1;
    int sounding_channel_ = 0;
    float monitor_phase_ = 0.0f;
};

}  // namespace kilnmoth
