// "song.kmb": one ProjectBinaryBundle in a plain, untagged, little-endian field-by-field form.
// Counts and string lengths are 64-bit; an optional byte is a 0/1 tag and, when 1, the byte.
// There is no header, version or checksum; the older file simply lacks the drum kits, and files
// written before the clock source lack its byte at the end.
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

// The current layout: 14 fields and the clock source byte, which older files lack. Bytes after the
// last field are ignored.
SongDecodeResult decode_project_bundle(std::span<const uint8_t> bytes);

// The older 13-field layout, converted: drum_kits becomes 64 default kits.
SongDecodeResult decode_legacy_project_bundle(std::span<const uint8_t> bytes);

// The whole file as a load reads it: the current layout, else the older one. When both fail
// the error is the older layout's (the first attempt's error says little about an old file).
SongDecodeResult decode_song_file(std::span<const uint8_t> bytes);

}  // namespace kilnmoth
