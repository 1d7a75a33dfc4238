// Offline export: renders the song faster than real time with a private engine and streams, into
// <base>/<project folder>/exports, the master mix, one stereo stem per track and a Standard MIDI File
// of the notes. Either a fixed number of sixteen-step blocks from the start of the song, or the whole
// song played through once followed by its tail. Memory stays flat whatever the length: output is
// rendered and written one block at a time. Runs on any thread against a snapshot of the project.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "persistence/offline_render.h"
#include "project/project_records.h"

namespace kilnmoth {

inline constexpr int EXPORT_BLOCK_COUNT = 2;  // sixteen-step blocks the export action renders
inline constexpr int EXPORT_MAX_BLOCKS = 32;  // every song row
inline constexpr uint64_t EXPORT_MAX_FRAMES = 60ull * 60 * EXPORT_SAMPLE_RATE;  // 60 minutes of audio
// The whole song's tail ends once the master has stayed below -90 dBFS for 0.5 s, or after 10 s.
inline constexpr float EXPORT_TAIL_SILENCE_LEVEL = 3.1622776e-5f;  // -90 dBFS
inline constexpr uint64_t EXPORT_TAIL_QUIET_FRAMES = EXPORT_SAMPLE_RATE / 2;
inline constexpr uint64_t EXPORT_TAIL_MAX_FRAMES = 10ull * EXPORT_SAMPLE_RATE;
inline constexpr const char* EXPORTS_FOLDER_NAME = "exports";
inline constexpr const char* MASTER_WAV_FILE_NAME = "master_mix.wav";
inline constexpr std::string_view MASTER_FILE_STEM = "master_mix";  // then the format's extension
inline constexpr const char* MIDI_FILE_NAME = "song.mid";
inline constexpr std::string_view EXPORT_ERROR_PREFIX = "EXPORT ERR: ";
inline constexpr const char* EXPORT_EMPTY_SONG_TEXT = "EMPTY SONG: NO TRACK HAS A CHAIN";

struct ExportReport {
    std::filesystem::path export_dir;                         // base / project folder / "exports"
    std::filesystem::path master_wav;                         // export_dir / "master_mix.wav" (or .flac)
    std::array<std::filesystem::path, NUM_TRACKS> stem_wavs;  // export_dir / "01_Track01.wav" ...
    std::filesystem::path midi_file;                          // export_dir / "song.mid"
    uint64_t frames = 0;                                      // frames in each audio file
    ExportSettings format{};                                  // of the audio files
    uint32_t sample_rate = EXPORT_SAMPLE_RATE;                // of the audio files
    float seconds = 0.0f;                                     // frames / sample_rate
    bool time_limited = false;                                // the 60-minute limit ended it
};

using ExportResult = std::variant<ExportReport, std::string>;  // the report, or an error text

struct ExportRequest {
    bool whole_song = false;          // the song played through once, then its tail
    int blocks = EXPORT_BLOCK_COUNT;  // otherwise: this many blocks, limited to 1..32 (0 counts as 1)
    // In place of the project's own export settings (the command line's --format and --rate).
    std::optional<uint8_t> encoding = std::nullopt;
    std::optional<uint8_t> rate = std::nullopt;
};

// The format an export writes: the project's settings with the request's choices over them.
ExportSettings export_format_of(const ProjectData& project, const ExportRequest& request);

// Shared between the exporting thread and whoever watches it.
struct ExportControl {
    std::atomic<bool> cancel{false};  // set from any thread: the export stops after its current block
    // Called on the exporting thread after every block: frames written so far and the frames
    // expected in all (the whole song's tail is counted at its shortest).
    std::function<void(uint64_t done, uint64_t expected)> on_progress;
    uint64_t max_frames = EXPORT_MAX_FRAMES;  // tests shorten the 60-minute limit
};

// Any thread; the snapshot and the control must outlive the call. Builds its own engine, queues,
// sample pool and project copy (opens no device). Errors: "MKDIR EXPORT ERR: {}", the WAV writer's
// texts, "MIDI SAVE ERR: {}", EXPORT_EMPTY_SONG_TEXT, EXPORT_CANCELLED_TEXT. After an error no new
// file exists under a final name and no temporary file is left.
ExportResult export_project(const ExportSnapshot& snapshot, const std::filesystem::path& export_dir,
                            const ExportRequest& request, ExportControl& control);

// Frames the export renders for a tempo, the two groove tick counts and a block count (already
// limited): round(blocks x 16 x average ticks per step x frames per tick), in 32-bit floats.
uint64_t export_frame_count(float bpm, uint8_t groove_even, uint8_t groove_odd, int blocks);

// "WAV 24-BIT 48 KHZ", "FLAC 16-BIT 44.1 KHZ": how the Project screen and the status name a format.
std::string export_format_text(const ExportSettings& format);

// Stem file name of track 0..15: "01_Track01.wav" ... "16_Track16.wav", or with another extension.
std::string stem_file_name(int track, std::string_view extension = ".wav");

// "EXPORTED {:.2}s ({}f): {master} + {n} STEMS + {midi} -> {export_dir}"; for any format but the
// default, " [FLAC 24-BIT 44.1 KHZ]" (its label and rate); and when the time limit ended the export,
// " (STOPPED AT THE 60 MIN LIMIT)".
std::string export_status_text(const ExportReport& report);

struct ExportStatus {
    bool ok = false;
    std::string text;  // the "EXPORTED ..." status text, or "EXPORT ERR: " + the error text
};

ExportStatus export_status_of(const ExportResult& result);

}  // namespace kilnmoth
