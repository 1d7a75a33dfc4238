// Editing actions that only drive a device service: the controller glyph profile shown on the
// Mapping screen and the MIDI output port. A model without that service ignores them.
#include "midi/midi_io_router.h"
#include "state/tracker_model.h"
#include "steam/steam_input_manager.h"

namespace kilnmoth {

void TrackerModel::cycle_glyph_profile(bool forward) {
    if (services.steam_input) services.steam_input->cycle_glyph_profile(forward);
}

void TrackerModel::cycle_output_port() {
    if (services.midi_router) services.midi_router->cycle_output_port();
}

}  // namespace kilnmoth
