// What the status line says when a local control meets a song that follows the MIDI input's clock.
#pragma once

namespace kilnmoth {

// Play pressed while the sender's clock is stopped: the song starts on the sender's Start or Continue.
inline constexpr const char* CLOCK_WAITING_FOR_START = "CLOCK SOURCE MIDI IN: WAITING FOR ITS START";
// The song's tempo edited while following: it is kept in the song, the sender's tempo plays.
inline constexpr const char* CLOCK_TEMPO_NOT_PLAYED = "CLOCK SOURCE MIDI IN: SONG TEMPO KEPT, NOT PLAYED";

}  // namespace kilnmoth
