// Editing actions for a device: the controller glyph profile shown on the Mapping screen and the MIDI
// output port. A model without that device ignores them.
#include "state/tracker_model.h"

namespace kilnmoth {

void TrackerModel::cycle_glyph_profile(bool forward) {
    if (glyph_profile) glyph_profile->cycle(forward);
}

void TrackerModel::cycle_output_port() {
    if (devices.midi) device_requests.emplace_back(device_request::CycleMidiOutput{});
}

}  // namespace kilnmoth
