// The whole editable project as stored in "song.kmb", and the rules that take a decoded
// record back into the project.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "project/project_records.h"

namespace kilnmoth {

using SongRow = std::array<OptByte, NUM_TRACKS>;
using SampleFilenames = std::array<std::string, NUM_SAMPLE_SLOTS>;

// Field order is the file's byte order. Unlike ProjectData, the lists hold whatever count the
// file carried; a writer always stores the fixed counts.
struct ProjectBinaryBundle {
    std::string project_name;
    float bpm = DEFAULT_BPM;
    ProjectParams project_params = DEFAULT_PROJECT_PARAMS;
    std::vector<SongRow> song_chains;
    std::vector<Chain> chains;
    std::vector<Phrase> phrases;
    std::vector<InstrumentSlot> instruments;
    std::vector<Table> tables;
    std::array<ChannelStrip, NUM_TRACKS> mixer{};
    std::array<TrackFxSlot, NUM_TRACKS> track_fx{};
    GlobalFxParams global_fx = DEFAULT_GLOBAL_FX;
    ThemePalette theme{};
    std::vector<std::string> sample_filenames;
    std::vector<DrumKit> drum_kits;  // absent from the older 13-field file
    uint8_t clock_source = 0;        // ClockSource; absent from files written before it (internal)
    ExportSettings export_settings;  // absent from files older than the export formats: the default
    bool operator==(const ProjectBinaryBundle&) const = default;
};

inline constexpr float MIN_LOADED_BPM = 30.0f;
inline constexpr float MAX_LOADED_BPM = 255.9f;

// The record the save writes: every project field at its fixed count, plus the file name of
// each sampler slot ("" for a slot without samples). Text that is not valid UTF-8 is stored
// with U+FFFD in place of the bad bytes, so the file always decodes again.
ProjectBinaryBundle make_project_bundle(const ProjectData& project, const SampleFilenames& sample_filenames);

// Applies a decoded record to the project: name, parameters, mixer, inserts, sends and theme
// always; tempo clamped to 30.0..255.9; a clock source other than 1 (MIDI in) is internal; song grid cleared
// and refilled from at most 32 rows; chains, phrases, instruments and tables only at their exact counts (else
// kept); drum kits at exactly 64, else 64 default kits; export settings with bytes out of range as the
// default. Sample file names are not project fields: see below.
void apply_project_bundle(const ProjectBinaryBundle& bundle, ProjectData& project);

// Entry i names the file of sampler slot i; entries past 16 are ignored, missing ones are "".
SampleFilenames slot_sample_filenames(const ProjectBinaryBundle& bundle);

// The tempo a load takes from a stored value. A NaN (only a damaged or foreign file holds one)
// falls back to the tempo the project bytes describe, which is always in range.
float loaded_bpm(float stored_bpm, const ProjectParams& params);

}  // namespace kilnmoth
