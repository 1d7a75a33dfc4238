// The engine's own copy of the project, filled only by commands. Fixed-size arrays: nothing here ever
// allocates after construction.
#pragma once

#include <array>

#include "project/project_records.h"

namespace kilnmoth {

struct EngineProject {
    SongGrid song{};
    std::array<Chain, NUM_CHAINS> chains{};
    std::array<Phrase, NUM_PHRASES> phrases{};
    std::array<InstrumentSlot, NUM_INSTRUMENTS> instruments{};
    std::array<DrumKit, NUM_INSTRUMENTS> kits{};  // kit n belongs to instrument n
    std::array<Table, NUM_INSTRUMENTS> tables{};  // table n belongs to instrument n

    EngineProject() { kits.fill(default_kit()); }
};

}  // namespace kilnmoth
