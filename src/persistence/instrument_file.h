// "instruments/NAME.kmi": one instrument with everything it needs to sound the same in another
// project. A versioned container, all integers little-endian:
//   header   the four bytes "KMI1", then the format version (one byte, now 1)
//   records  the instrument (with its modulators), its table and its drum kit, in the song file's
//            own encoding (song_file_codec.h)
//   samples  a 64-bit count (at most 16), then for each: the slot it played from (one byte), its
//            name (a song-file string), and a complete mono 48 kHz WAV file (32-bit float) as a
//            64-bit byte length followed by the bytes
// Bytes after the last sample are ignored, so a later version may add fields there.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "persistence/song_file_codec.h"

namespace kilnmoth {

inline constexpr std::array<uint8_t, 4> INSTRUMENT_FILE_MAGIC = {'K', 'M', 'I', '1'};
inline constexpr uint8_t INSTRUMENT_FILE_VERSION = 1;
inline constexpr std::string_view INSTRUMENTS_FOLDER_NAME = "instruments";  // beside "projects"
inline constexpr std::string_view INSTRUMENT_FILE_EXTENSION = ".kmi";

struct InstrumentSample {
    uint8_t slot = 0;            // the slot the instrument played it from (its references name it)
    std::string name;            // the sample's name in the project it came from
    std::vector<float> samples;  // mono, 48 kHz, 1 to MAX_SAMPLE_FRAMES frames
    bool operator==(const InstrumentSample&) const = default;
};

struct InstrumentFile {
    InstrumentRecords records;
    std::vector<InstrumentSample> samples;  // each slot once
    bool operator==(const InstrumentFile&) const = default;
};

// Whether a file name ends in ".kmi" (in any case).
bool is_instrument_file(const std::filesystem::path& name);

std::vector<uint8_t> encode_instrument_file(const InstrumentFile& file);

// Error: why the bytes are no instrument file this program reads ("not an instrument file", "made
// by a newer Kilnmoth (format 2)", the encoding's own errors, a bad sample).
std::variant<InstrumentFile, std::string> decode_instrument_file(std::span<const uint8_t> bytes);

// The sampler slots an instrument plays, in ascending order: the sampler's slot (param B's high
// digit) or the slots of the drum kit's sample pads. Other engines play none.
std::vector<uint8_t> instrument_sample_slots(const InstrumentRecords& records);

// The same instrument with each slot reference that `moved` names changed to its new slot.
InstrumentRecords renumber_sample_slots(InstrumentRecords records,
                                        const std::array<std::optional<uint8_t>, NUM_SAMPLE_SLOTS>& moved);

}  // namespace kilnmoth
