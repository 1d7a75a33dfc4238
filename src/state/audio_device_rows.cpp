// The Project screen's audio device rows: the choice steps through "SYSTEM DEFAULT" and the devices
// the audio library lists; the shell opens what is chosen.
#include <algorithm>

#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

// Where `chosen` is in SYSTEM DEFAULT followed by `listed`: 0 for the default, and for a stored
// device that is not listed now (the default plays in its place).
std::size_t choice_position(const std::string& chosen, const std::vector<std::string>& listed) {
    if (chosen.empty()) return 0;
    const auto it = std::find(listed.begin(), listed.end(), chosen);
    return it == listed.end() ? 0 : static_cast<std::size_t>(it - listed.begin()) + 1;
}

std::string shown_name(const std::string& device) {
    return device.empty() ? "SYSTEM DEFAULT" : device;
}

}  // namespace

bool TrackerModel::on_audio_device_row() const {
    return active_screen == ScreenId::Project && !project_browser_open && !delete_confirm_open &&
           (cursors[ScreenId::Project].row == PROJECT_ROW_OUTPUT_DEVICE ||
            cursors[ScreenId::Project].row == PROJECT_ROW_INPUT_DEVICE);
}

void TrackerModel::cycle_audio_device(int delta) {
    const bool output = cursors[ScreenId::Project].row == PROJECT_ROW_OUTPUT_DEVICE;
    std::string& chosen = output ? output_device : input_device;
    const std::vector<std::string>& listed = output ? listed_output_devices : listed_input_devices;
    const std::size_t count = listed.size() + 1;
    const std::size_t at = choice_position(chosen, listed);
    const std::size_t next = delta < 0 ? (at + count - 1) % count : (at + 1) % count;
    chosen = next == 0 ? std::string() : listed[next - 1];
    activity_line = (output ? "AUDIO OUTPUT: " : "AUDIO INPUT: ") + shown_name(chosen);
}

void TrackerModel::reset_audio_device() {
    const bool output = cursors[ScreenId::Project].row == PROJECT_ROW_OUTPUT_DEVICE;
    (output ? output_device : input_device).clear();
    activity_line = std::string(output ? "AUDIO OUTPUT: " : "AUDIO INPUT: ") + "SYSTEM DEFAULT";
}

uint32_t TrackerModel::audio_buffer_frames() const {
    return 128u << (project.project_params[PARAM_AUDIO_BUFFER_TARGET] % 4);
}

}  // namespace kilnmoth
