// Whether a new telemetry message changes anything the window shows. The engine sends about 90
// messages a second even when nothing plays; redrawing for each would keep an idle window busy.
#pragma once

#include "audio/audio_telemetry.h"

namespace kilnmoth {

// Peaks and scope samples closer than this draw the same (-80 dB, far below a pixel).
inline constexpr float TELEMETRY_VISIBLE_EPSILON = 1.0e-4f;

// True when `next` differs visibly from `shown`: transport, play positions, a drum hit, a meter or
// a scope sample. Two silent messages of a stopped engine compare as no change.
bool telemetry_changes_view(const AudioTelemetry& shown, const AudioTelemetry& next);

}  // namespace kilnmoth
