// Messages from the UI thread to the engine. Every variant is a plain, trivially copyable value so a
// ring push never allocates. Applied at the start of the engine's next frame.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "project/project_records.h"

namespace kilnmoth {

namespace cmd {
struct Transport {  // start (from start_row mod 32) or stop playback; emits MIDI Start/Stop
    uint8_t start_row = 0;
    bool playing = false;
};
struct SetTempo {  // tempo clamped to 30..300, tick counts raised to at least 1
    uint8_t groove_even = 6;
    uint8_t groove_odd = 6;
    float bpm = 120.0f;
};
struct SetSongCell {  // ignored unless row < 32 and track < 16
    uint8_t row = 0;
    uint8_t track = 0;
    OptByte chain;
};
struct SetChainRow {  // ignored when row > 15
    uint8_t chain = 0;
    uint8_t row = 0;
    OptByte phrase;
    int8_t transpose = 0;
};
struct SetPhraseStep {  // ignored when step > 15
    uint8_t phrase = 0;
    uint8_t step = 0;
    PhraseStep value;
};
struct SetInstrument {  // instrument mod 64; tracks using it re-apply it with its kit
    uint8_t instrument = 0;
    InstrumentSlot value;
};
struct SetDrumKit {  // instrument mod 64; tracks using it get the new kit (no re-apply)
    uint8_t instrument = 0;
    DrumKit pads{};
};
struct SetMixerChannel {  // ignored when track > 15
    uint8_t track = 0;
    ChannelStrip value;
};
struct SetTrackFx {  // ignored when track > 15; the track's insert rack applies the bytes
    uint8_t track = 0;
    TrackFxSlot value;
};
struct SetGlobalFx {  // the send-effect processor applies the bytes
    GlobalFxParams params{};
};
struct SetTableRow {  // table mod 64, row mod 16
    uint8_t table = 0;
    uint8_t row = 0;
    TableRow value;
};
struct NoteOn {  // live note: track mod 16, instrument mod 64, velocity on a 0..127 scale
    uint8_t track = 0;
    uint8_t instrument = 0;
    uint8_t note = 0;
    uint8_t velocity = 0;
    // When its key went down (steady_clock ns): it then plays one device buffer after that, as inbound
    // MIDI does, however late the UI sent it. 0: at once.
    int64_t pressed_ns = 0;
};
struct NoteOff {  // releases the track's voice (track mod 16)
    uint8_t track = 0;
    int64_t pressed_ns = 0;  // when its key went up, as NoteOn's
};
struct SetLiveInput {   // inbound MIDI notes play the instrument (mod 64) on the track (mod 16), from
    uint8_t track = 0;  // the channels the input channel setting (the project byte) accepts
    uint8_t instrument = 0;
    uint8_t channel_setting = 0;
    bool operator==(const SetLiveInput&) const = default;
};
struct SetClockSource {  // follow the MIDI input's clock (tempo, Start, Continue, Stop) or the song's tempo
    bool follow_midi_in = false;
};
}  // namespace cmd

// Tag order matters: it is the variant index.
using EngineCommand =
    std::variant<cmd::Transport, cmd::SetTempo, cmd::SetSongCell, cmd::SetChainRow, cmd::SetPhraseStep,
                 cmd::SetInstrument, cmd::SetDrumKit, cmd::SetMixerChannel, cmd::SetTrackFx, cmd::SetGlobalFx,
                 cmd::SetTableRow, cmd::NoteOn, cmd::NoteOff, cmd::SetLiveInput, cmd::SetClockSource>;

static_assert(std::is_trivially_copyable_v<EngineCommand>);

}  // namespace kilnmoth
