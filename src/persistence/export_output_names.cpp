/*
 * Checks a name against the MIDI file's, then against the master and stem names under each
 * extension in EXPORT_ENCODINGS, so a format added to that table is recognised without a change
 * here.
 */
#include "persistence/export_output_names.h"

#include <string>

#include "persistence/offline_export.h"
#include "project/export_settings.h"

namespace kilnmoth {

bool is_export_output_name(std::string_view name) {
    if (name == MIDI_FILE_NAME) return true;
    for (const ExportEncodingInfo& encoding : EXPORT_ENCODINGS) {
        if (name == std::string(MASTER_FILE_STEM) + std::string(encoding.extension)) return true;
        for (int t = 0; t < NUM_TRACKS; ++t)
            if (name == stem_file_name(t, encoding.extension)) return true;
    }
    return false;
}

}  // namespace kilnmoth
