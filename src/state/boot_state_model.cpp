/*
 * Copies the start-up settings between the editor's view and the saved record, in both directions.
 * Saving takes the view's values as they are; loading clamps a copy of the record before any of it
 * reaches the view. A setting added to one function needs its counterpart in the other to survive
 * a restart.
 */
#include "state/boot_state_model.h"

#include "state/editor_view.h"

namespace kilnmoth {

BootStateToml boot_state_from_view(const EditorView& m, std::string last_project_dir) {
    BootStateToml s;
    s.last_project_dir = std::move(last_project_dir);
    s.active_screen = m.active_screen;
    s.active_track = m.active_track;
    s.active_chain = m.active_chain;
    s.active_phrase = m.active_phrase;
    s.active_instrument = m.active_instrument;
    s.active_table = m.active_table;
    copy_kept_cursors(m.cursors, s.cursors);
    s.ui_scale_percent = m.ui_scale_percent;
    // An empty name stands for the default device and is not written to the record; loading turns
    // an absent name back into an empty one.
    if (!m.output_device.empty()) s.audio_output_device = m.output_device;
    if (!m.input_device.empty()) s.audio_input_device = m.input_device;
    return s;
}

void apply_boot_state(const BootStateToml& state, EditorView& m) {
    const BootStateToml s = clamp_boot_state(state);
    m.active_screen = s.active_screen;
    m.active_track = s.active_track;
    m.active_chain = s.active_chain;
    m.active_phrase = s.active_phrase;
    m.active_instrument = s.active_instrument;
    m.active_table = s.active_table;
    copy_kept_cursors(s.cursors, m.cursors);
    m.ui_scale_percent = s.ui_scale_percent;
    m.output_device = s.audio_output_device.value_or("");
    m.input_device = s.audio_input_device.value_or("");
}

}  // namespace kilnmoth
