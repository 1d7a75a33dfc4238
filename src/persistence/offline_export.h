// Offline export: renders the start of the song faster than real time with a private engine and
// writes, into <base>/<project folder>/exports, the master mix, one stereo stem per track and a
// Standard MIDI File of the notes. One synchronous call on the UI thread; the live engine, the
// model and everything the user sees stay as they are.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "project/project_records.h"

namespace kilnmoth {

class TrackerModel;

inline constexpr int EXPORT_BLOCK_COUNT = 2;  // sixteen-step blocks the export action renders
inline constexpr int EXPORT_MAX_BLOCKS = 8;
inline constexpr const char* EXPORTS_FOLDER_NAME = "exports";
inline constexpr const char* MASTER_WAV_FILE_NAME = "master_mix.wav";
inline constexpr const char* MIDI_FILE_NAME = "song.mid";
inline constexpr std::string_view EXPORT_ERROR_PREFIX = "EXPORT ERR: ";

struct ExportReport {
    std::filesystem::path export_dir;                         // base / project folder / "exports"
    std::filesystem::path master_wav;                         // export_dir / "master_mix.wav"
    std::array<std::filesystem::path, NUM_TRACKS> stem_wavs;  // export_dir / "01_Track01.wav" ...
    std::filesystem::path midi_file;                          // export_dir / "song.mid"
    uint64_t frames = 0;                                      // rendered frames per file
    float seconds = 0.0f;                                     // frames / 48000
};

using ExportResult = std::variant<ExportReport, std::string>;  // the report, or an error text

// UI thread. Blocks limited to 1..8 (0 counts as 1). Reads the model's project and its 16 sample
// slots; builds its own engine, queues, sample pool and project copy (opens no device). Errors:
// "MKDIR EXPORT ERR: {}", the WAV writer's texts, "MIDI SAVE ERR: {}". Files written before a
// failure stay.
ExportResult export_offline_bundle(const TrackerModel& model, const std::filesystem::path& base, int blocks);

// The same into a given folder (created with its parents when missing).
ExportResult export_offline_bundle_into(const TrackerModel& model, const std::filesystem::path& export_dir,
                                        int blocks);

// Frames the export renders for a tempo, the two groove tick counts and a block count (already
// limited): round(blocks x 16 x average ticks per step x frames per tick), in 32-bit floats.
uint64_t export_frame_count(float bpm, uint8_t groove_even, uint8_t groove_odd, int blocks);

// Stem file name of track 0..15: "01_Track01.wav" ... "16_Track16.wav".
std::string stem_file_name(int track);

// "EXPORTED {:.2}s ({}f): {master} + {n} STEMS + {midi} -> {export_dir}".
std::string export_status_text(const ExportReport& report);

struct ExportStatus {
    bool ok = false;
    std::string text;  // the "EXPORTED ..." status text, or "EXPORT ERR: " + the error text
};

// The export action's rendering half (the caller saves first): export_offline_bundle under `base`
// with `blocks`, turned into the text for status_line (and, on success, activity_line). From inside
// a TrackerModel member call it as kilnmoth::run_offline_export(*this).
ExportStatus run_offline_export(const TrackerModel& model, const std::filesystem::path& base = "projects",
                                int blocks = EXPORT_BLOCK_COUNT);

// run_offline_export into a given export folder (the headless export of one project folder).
ExportStatus run_offline_export_into(const TrackerModel& model, const std::filesystem::path& export_dir,
                                     int blocks);

}  // namespace kilnmoth
