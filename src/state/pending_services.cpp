// Operations the editing actions already call but whose services are not part of the model yet.
// Each one deliberately does nothing until its subsystem lands; the call sites in navigation and
// cell editing are final, so wiring a service means filling in its body here (or moving it to the
// service's own file). None of them reports success.
#include "state/tracker_model.h"

namespace kilnmoth {

// Waits for the transport: flips playing and queues a Transport from the song cursor row.
void TrackerModel::toggle_transport() {}

// Waits for previews: plays the note, sample, slice or pad under the cursor.
void TrackerModel::trigger_instrument_preview(uint8_t /*mode*/) {}

// Waits for MIDI input handling: plays the next note of the virtual keyboard as MIDI input.
void TrackerModel::trigger_virtual_midi_input() {}

// Waits for the MidiIoRouter: applies every inbound MIDI event; true when there was one.
bool TrackerModel::poll_midi_input() {
    return false;
}

// Waits for the sample browser: loads the selected WAV for auditioning without closing.
void TrackerModel::sample_browser_audition() {}

// Waits for the frame visuals: pad flash decay and the splash timeout.
void TrackerModel::tick_ui_visuals(std::chrono::steady_clock::time_point /*now*/) {}

// Waits for the SteamInputManager: cycles the controller glyph profile and marks it chosen by the user.
void TrackerModel::cycle_glyph_profile(bool /*forward*/) {}

// Waits for the MidiIoRouter: selects the next MIDI output port.
void TrackerModel::cycle_output_port() {}

// Waits for the project folders: re-reads the saved project names under "projects".
void TrackerModel::refresh_project_list() {}

// Waits for the project list actions: refresh, then step project_list_index with wrap-around.
void TrackerModel::cycle_project_slot(int /*delta*/) {}

// Waits for the project folders: loads the selected project by name.
void TrackerModel::load_selected_project() {}

// Waits for the project folders: saves the project bundle and "state.toml".
void TrackerModel::save_project() {}

// Waits for save_project and the blank-project reset.
void TrackerModel::create_new_project() {}

// Waits for the project list actions: opens the delete confirmation for the selected project.
void TrackerModel::prompt_delete_project() {}

// Waits for the project folders: deletes the confirmed project folder.
void TrackerModel::confirm_delete_project() {}

// Waits for the offline export: saves, then renders the master, stems and MIDI file.
void TrackerModel::run_offline_export() {}

// Waits for the demo arrangement and save_project: puts the demo song back and saves.
void TrackerModel::reset_default_project() {}

// Waits for the sample browser: opens it on "samples" or a drum category folder and lists it.
void TrackerModel::open_sample_browser(std::optional<std::string_view> /*category*/) {}

// Waits for the sample browser: lists browser_dir into browser_entries.
void TrackerModel::refresh_sample_browser_entries() {}

// Waits for WAV loading into the sample bank: enters a folder or loads the selected WAV.
void TrackerModel::sample_browser_confirm() {}

// Waits for the MicCaptureManager: starts a take, or finishes it into a sampler slot.
void TrackerModel::toggle_mic_recording() {}

// Waits for the sample bank (the slot name goes into the message): slices the sample across a phrase.
void TrackerModel::auto_slice_sampler_to_phrase() {}

}  // namespace kilnmoth
