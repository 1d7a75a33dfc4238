// The document being edited: the project's records, the samples its slots hold and the undo steps
// of its edits. What a save writes and a load replaces; nothing about where the user looks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "project/project_records.h"
#include "sampler/sample_slot_data.h"
#include "state/undo_history.h"

namespace kilnmoth {

struct EditorDocument {
    ProjectData project;
    // UI-side copy of the 16 sampler slots; their names are the project's sample file names.
    std::array<SampleSlotData, NUM_SAMPLE_SLOTS> sample_bank{};
    // The folder under "projects" the project was loaded or restored from, with the name it had
    // then. While the project keeps that name, saves and exports go back to that folder, even one
    // the folder-name rule would spell differently (a copy named "MY SONG (copy)").
    struct LoadedFolder {
        std::string project_name;
        std::string folder_name;
    };
    std::optional<LoadedFolder> loaded_folder;
    uint8_t new_song_counter = 1;  // number of the next "SONG_nn" blank project
    // Every change of project data is one step; see undo_history.h.
    UndoHistory undo_history;
};

}  // namespace kilnmoth
