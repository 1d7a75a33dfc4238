// The start-up state record taken from, and put back into, the editor's view.
#pragma once

#include <string>

#include "persistence/boot_state_toml.h"

namespace kilnmoth {

struct EditorView;

// The view's screen, selection and cursors as they are, with the saved project folder.
BootStateToml boot_state_from_view(const EditorView& view, std::string last_project_dir);

// Sets the active screen, the selections and the cursor coordinates the file keeps (each clamped to
// its bounds), the UI scale when the file has one, and the audio devices (the default where it
// names none).
void apply_boot_state(const BootStateToml& state, EditorView& view);

}  // namespace kilnmoth
