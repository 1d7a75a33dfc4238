// The demo song: song rows 00..03 on tracks 0..3, chains, instruments and phrases 00..0F. Everything
// else (tables, drum kits, mixer, effects, theme, name and tempo) is left as it is.
#pragma once

#include "project/project_records.h"

namespace kilnmoth {

void write_default_arrangement(ProjectData& project);

}  // namespace kilnmoth
