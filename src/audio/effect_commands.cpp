/*
 * Turns a command byte into changes of a track's TrackFxState and undoes them at three depths.
 * Level commands store a value with an active flag, while arpeggio, retrigger and kill use plain
 * fields that rest at 0. Neither partial reset touches the pitch offset; here only PIT and the
 * full reset change it.
 */
#include "audio/effect_commands.h"

#include <algorithm>

namespace kilnmoth {

namespace {
constexpr float byte_level(uint8_t v) {
    return static_cast<float>(v) / 255.0f;
}
constexpr float MAX_RESONANCE = 0.95f;
}  // namespace

void apply_fx_command(TrackFxState& fx, FxCommand command, uint8_t value) {
    switch (command) {
        case FxCommand::Arp:
            // The high nibble is the first interval, the low nibble the second: 0x37 gives 3 and
            // 7.
            fx.arp_interval_1 = static_cast<float>(value >> 4);
            fx.arp_interval_2 = static_cast<float>(value & 0x0F);
            fx.arp_on = value != 0 ? 1 : 0;
            fx.arp_step = 0;
            fx.arp_position = 0.0f;
            break;
        case FxCommand::Pit:
            // The byte is read as signed, so 0xFE is -2.
            fx.pitch_offset = static_cast<float>(static_cast<int8_t>(value));
            break;
        case FxCommand::Vol:
            fx.volume = {true, byte_level(value)};
            break;
        case FxCommand::Cut:
            fx.cutoff = {true, byte_level(value)};
            break;
        case FxCommand::Res:
            // Bytes from 243 up all land on the cap, since 243 / 255 is about 0.953.
            fx.resonance = {true, std::min(byte_level(value), MAX_RESONANCE)};
            break;
        case FxCommand::Pan:
            fx.pan = {true, byte_level(value)};
            break;
        case FxCommand::Ret:
            // Only the low nibble counts; 0 is raised to 1 because 0 is the resting value, so 0x30
            // gives 1.
            fx.retrigger_rate = static_cast<uint8_t>(std::max(value & 0x0F, 1));
            fx.retrigger_level = 1.0f;
            break;
        case FxCommand::Cho:
            fx.send_chorus = {true, byte_level(value)};
            break;
        case FxCommand::Dly:
            fx.send_delay = {true, byte_level(value)};
            break;
        case FxCommand::Rev:
            fx.send_reverb = {true, byte_level(value)};
            break;
        case FxCommand::Kil:
            fx.kill_tick = static_cast<uint8_t>(std::max(value & 0x0F, 1));
            break;
        case FxCommand::Hop:
        case FxCommand::Sli:
        case FxCommand::Vib:
        case FxCommand::Amp:
        case FxCommand::Lim:
            break;
    }
}

void reset_track_fx(TrackFxState& fx) {
    fx = TrackFxState{};
}

void clear_fx_overrides(TrackFxState& fx) {
    // Only the flags drop; the old values stay, so active must be tested before a value is used.
    fx.volume.active = false;
    fx.cutoff.active = false;
    fx.resonance.active = false;
    fx.pan.active = false;
    fx.send_chorus.active = false;
    fx.send_delay.active = false;
    fx.send_reverb.active = false;
}

void reset_step_fx(TrackFxState& fx) {
    fx.arp_position = 0.0f;
    fx.arp_interval_1 = 0.0f;
    fx.arp_interval_2 = 0.0f;
    fx.arp_on = 0;
    fx.arp_step = 0;
    fx.retrigger_rate = 0;
    fx.retrigger_level = 1.0f;
    fx.kill_tick = 0;
}

}  // namespace kilnmoth
