// "song.kmb": one ProjectBinaryBundle in a plain, untagged, little-endian field-by-field form.
// Counts and string lengths are 64-bit; an optional byte is a 0/1 tag and, when 1, the byte.
// There is no header, version or checksum; an older file simply lacks the trailing fields (the
// export settings, before them the clock source byte, and before that the drum kits).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "persistence/project_binary_bundle.h"

namespace kilnmoth {

struct SongDecodeError {
    std::string description;  // what went wrong and at which byte
};

using SongDecodeResult = std::variant<ProjectBinaryBundle, SongDecodeError>;

// Exact encoded size of the record; the encoder allocates this once.
size_t encoded_song_size(const ProjectBinaryBundle& bundle);

// The file bytes. Cannot fail for these record types: every value has an encoding.
std::vector<uint8_t> encode_song_file(const ProjectBinaryBundle& bundle);

// The current layout: 14 fields, then the clock source byte and the export settings when the file
// holds them (older files lack them: internal clock, the default format). Bytes after the last field
// are ignored.
SongDecodeResult decode_project_bundle(std::span<const uint8_t> bytes);

// The older 13-field layout, converted: drum_kits becomes 64 default kits.
SongDecodeResult decode_legacy_project_bundle(std::span<const uint8_t> bytes);

// What an instrument file (instrument_file.h) carries of an instrument, in this file's encoding:
// the instrument with its modulators, its table and its drum kit.
struct InstrumentRecords {
    InstrumentSlot instrument{};
    Table table{};
    DrumKit kit{};
    bool operator==(const InstrumentRecords&) const = default;
};

void append_instrument_records(std::vector<uint8_t>& out, const InstrumentRecords& records);
void append_text(std::vector<uint8_t>& out, const std::string& text);  // a 64-bit length, then UTF-8

class ByteCursor;
// False (the cursor holds why) when the data ends early or breaks a rule of the encoding.
bool read_instrument_records(ByteCursor& cursor, InstrumentRecords& records);
bool read_text(ByteCursor& cursor, std::string& text);

// The whole file as a load reads it: the current layout, else the older one. When both fail
// the error is the older layout's (the first attempt's error says little about an old file).
SongDecodeResult decode_song_file(std::span<const uint8_t> bytes);

}  // namespace kilnmoth
