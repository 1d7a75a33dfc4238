// Any audio file libsndfile reads, turned into the sampler's internal form (mono, 48 kHz, 32-bit float,
// at most MAX_SAMPLE_FRAMES): WAV, FLAC, Ogg Vorbis, Opus, MP3, AIFF, W64, RF64 and CAF. A rate other
// than 48 kHz is converted once, with libsamplerate's best sinc; more than two channels are mixed down
// and the import says so. Runs on the calling thread (the UI), never on the audio thread.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kilnmoth {

// The file name extensions the sample browser lists (compared without case), each with the type it
// shows.
struct AudioFileType {
    std::string_view extension;  // with its dot
    std::string_view label;      // "FLAC"
};
inline constexpr std::array<AudioFileType, 12> AUDIO_FILE_TYPES{{
    {".wav", "WAV"},
    {".flac", "FLAC"},
    {".ogg", "OGG"},
    {".oga", "OGG"},
    {".opus", "OPUS"},
    {".mp3", "MP3"},
    {".aif", "AIFF"},
    {".aiff", "AIFF"},
    {".aifc", "AIFC"},
    {".w64", "W64"},
    {".rf64", "RF64"},
    {".caf", "CAF"},
}};

// The type a file name's extension names, or none for a file the browser does not list.
std::optional<std::string_view> audio_file_type(const std::filesystem::path& name);

struct ImportedAudio {
    std::vector<float> samples;  // mono, 48 kHz
    int channels = 0;            // of the file
    int sample_rate = 0;         // of the file
    // Whether the file is a WAV at 48 kHz that the project's WAV reader takes as it is: such a file
    // can be kept byte for byte; any other is written again as the project's own WAV.
    bool same_as_file = false;
    std::string note;  // "MIXED 6 CHANNELS TO MONO" when channels were mixed down beyond stereo
};

// Error: "UNSUPPORTED FORMAT ({type}: {why})" when libsndfile cannot open or decode the file, or
// "EMPTY FILE" for a readable file without audio.
std::variant<ImportedAudio, std::string> import_audio_file(const std::filesystem::path& path);

}  // namespace kilnmoth
