// The whole song's MIDI file, written while the song is walked (see audio/song_walk.h): every chain
// row with its transpose, each note at the tick the sequencer plays it, the groove included. Each
// note track's events go to an anonymous spool file as they come, so memory stays flat however long
// the song; finish() joins the conductor and the sixteen spools into one format 1 file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "persistence/song_midi_export.h"

namespace kilnmoth {

class Sequencer;

inline constexpr uint32_t MIDI_TICKS_PER_SEQUENCER_TICK = SONG_MIDI_TICKS_PER_QUARTER / 24;

class SongMidiStream {
  public:
    // Keeps a reference to `project`: the records the sequencer plays. Error: "MIDI SAVE ERR: ...".
    static std::variant<std::unique_ptr<SongMidiStream>, std::string> create(const ProjectData& project);
    ~SongMidiStream();  // closes (and so deletes) the spools
    SongMidiStream(const SongMidiStream&) = delete;
    SongMidiStream& operator=(const SongMidiStream&) = delete;

    // The notes of every track's current step, at the sequencer's tick count.
    void on_step(const Sequencer& sequencer);
    // Ends every track at end_tick (sequencer ticks) and writes the file to `path`.
    // Error: "MIDI SAVE ERR: ...".
    std::optional<std::string> finish(uint64_t end_tick, const std::filesystem::path& path);

  private:
    struct NoteTrack;
    explicit SongMidiStream(const ProjectData& project);
    std::optional<std::string> spool(NoteTrack& track);

    const ProjectData& project_;
    std::array<std::unique_ptr<NoteTrack>, NUM_TRACKS> tracks_;
    bool spool_failed_ = false;
};

}  // namespace kilnmoth
