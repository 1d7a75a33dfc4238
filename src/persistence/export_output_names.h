// The names an export writes into "exports", in every format it can write: when a new set replaces
// the old one, files of the old set under these names go with it (a FLAC export leaves no stale WAV
// stems beside its own), while any other file is the user's and moves into the new set.
#pragma once

#include <string_view>

namespace kilnmoth {

// "master_mix" or a stem ("01_Track01" ... "16_Track16") with any export format's extension, or
// "song.mid". Exact, with case.
bool is_export_output_name(std::string_view name);

}  // namespace kilnmoth
