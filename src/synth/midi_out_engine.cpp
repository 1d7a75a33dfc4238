/*
 * Turns a track's notes into MIDI packets and plays a sine as a monitor. A note first ends the
 * previous one, then sends whichever program and controller values differ from the last sent, then
 * its Note On. The number and channel of the sounding note are remembered until its Note Off,
 * which comes from the next note, an explicit release, or the first rendered frame after the
 * envelope has run out.
 */
#include "synth/midi_out_engine.h"

#include <algorithm>

#include "midi/midi_status.h"

namespace kilnmoth {

MidiOutEngine::MidiOutEngine(float sample_rate) : stage_(sample_rate) {}

void MidiOutEngine::restart(MidiPacketQueue& out) {
    note_off(out);
    // The fresh stage holds neither instrument nor track effect state, so the caller must apply
    // both again, as MultiSynthVoice::reset_to_silence does.
    stage_ = VoiceModFilterStage(stage_.sample_rate());
}

// Nothing is sent from here; new values go out with the next note_on. Halving maps a byte to the
// MIDI range, 255 to 127.
void MidiOutEngine::apply_instrument_params(const InstrumentSlot& slot) {
    stage_.apply_instrument_params(slot);
    channel_ = slot.param_a % 16;
    program_ = slot.param_b;
    lane_a_ = slot.param_c / 2;
    lane_b_ = slot.param_d / 2;
    cutoff_byte_ = slot.cutoff;
    pan_byte_ = slot.pan;
}

// An active track override wins over the instrument byte. Overrides scale from 0..1, so 1.0 gives
// 127, while a cutoff byte of 200 gives 100.
int MidiOutEngine::lane_value(int lane) const {
    const TrackFxState& fx = stage_.track_fx_state();
    switch (lane) {
        case 0:
            return lane_a_;
        case 1:
            return lane_b_;
        case 2:
            if (fx.cutoff.active) return std::clamp(round_to_int(fx.cutoff.value * 127.0f), 0, 127);
            return cutoff_byte_ / 2;
        default:
            if (fx.pan.active) return std::clamp(round_to_int(fx.pan.value * 127.0f), 0, 127);
            return pan_byte_ / 2;
    }
}

void MidiOutEngine::send_note_off_if_sounding(MidiPacketQueue& out) {
    if (sounding_note_ < 0) return;
    // On the channel the note was started on, so a channel change cannot leave it hanging.
    out.push(MidiPacket::three(midi_channel_status(MIDI_NOTE_OFF, static_cast<uint8_t>(sounding_channel_)),
                               static_cast<uint8_t>(sounding_note_), 0));
    // Clearing the number makes further calls do nothing, so release, retrigger and idle envelope
    // can all call this for the same note.
    sounding_note_ = -1;
}

void MidiOutEngine::note_on(float note, float velocity, MidiPacketQueue& out) {
    send_note_off_if_sounding(out);
    stage_.note_on(note, velocity);
    const auto ch = static_cast<uint8_t>(channel_);
    // A program byte of 128 or more means that no program change is sent.
    if (program_ < 128 && program_ != last_program_) {
        out.push(MidiPacket::two(midi_channel_status(MIDI_PROGRAM_CHANGE, ch), program_));
        last_program_ = program_;
    }
    // Program and controllers precede the Note On so that the note starts with them. The stored
    // values begin at -1, which no lane can produce, so the first note sends all four.
    for (int lane = 0; lane < 4; ++lane) {
        const int value = lane_value(lane);
        if (value == last_lane_values_[lane]) continue;
        out.push(MidiPacket::three(midi_channel_status(MIDI_CONTROL_CHANGE, ch), LANE_CONTROLLERS[lane],
                                   static_cast<uint8_t>(value)));
        last_lane_values_[lane] = value;
    }
    const TrackFxState& fx = stage_.track_fx_state();
    // MIDI notes are whole semitones, and each part is rounded on its own: two offsets of 0.4 add
    // nothing.
    const int number = std::clamp(round_to_int(note) + round_to_int(stage_.instrument_transpose()) +
                                      round_to_int(fx.table_transpose) + round_to_int(fx.pitch_offset),
                                  0, 127);
    // Velocity 1.0 becomes 100, and 1.5 would be 150 but stops at 127. The floor is 1 because a
    // Note On with velocity 0 means Note Off in MIDI.
    const int vel = std::clamp(round_to_int(velocity * 100.0f), 1, 127);
    out.push(MidiPacket::three(midi_channel_status(MIDI_NOTE_ON, ch), static_cast<uint8_t>(number),
                               static_cast<uint8_t>(vel)));
    sounding_note_ = number;
    sounding_channel_ = channel_;
}

void MidiOutEngine::note_off(MidiPacketQueue& out) {
    // The monitor tone may still ring through its release, but the external note ends at once.
    stage_.note_off();
    send_note_off_if_sounding(out);
}

UnstagedFrame MidiOutEngine::render_unstaged(MidiPacketQueue& out) {
    // An envelope can run out without any note_off call, so the external note is ended here. That
    // is why at_rest() also waits for note_sounding().
    if (stage_.amp_envelope_idle()) {
        send_note_off_if_sounding(out);
        return {};
    }
    const ModulationFrame& mod = stage_.tick_modulators();
    const float tone = 0.45f * sin2pi(monitor_phase_);
    // Modulated pitch reaches only the monitor tone; the MIDI note keeps the number it was started
    // with.
    advance_phase(monitor_phase_, mod.pitch_hz * stage_.dt());
    return {{tone, tone}, mod, &stage_};
}

}  // namespace kilnmoth
