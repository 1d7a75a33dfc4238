// The sampler slots' audio in a project's "samples" folder, as a save leaves it. A slot's file name
// is never dropped and two different sounds never end up in one file.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "persistence/project_binary_bundle.h"
#include "sampler/sample_slot_data.h"

namespace kilnmoth {

struct StoredSampleFiles {
    SampleFilenames names;  // the file name recorded for each slot, "" for a slot without one
    std::optional<std::string>
        error;  // the first file that could not be written: "SAMPLE COPY ERR: {path}: {why}"
};

// For each slot with audio: its safe file name, or the next numbered one ("chord_stab-2.wav") while
// the name is taken by other audio. A file already holding the slot's audio is left as it is;
// otherwise the slot's source file is copied there, or the audio written as a new WAV.
// A slot whose file could not be played (missing, unreadable) keeps its name: its file is left
// alone, or copied from its source when the project moves to another folder.
StoredSampleFiles store_slot_samples(std::span<const SampleSlotData, NUM_SAMPLE_SLOTS> bank,
                                     const std::filesystem::path& samples_dir);

}  // namespace kilnmoth
