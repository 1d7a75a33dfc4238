/*
 * Writes the song's MIDI file while a sequencer walks the song. create() opens one temporary file
 * per track, on_step() adds the notes of the current step, and finish() closes the tracks and
 * copies them behind the conductor into the target file. Events gather in memory and move to the
 * temporary file in batches, since a track's byte length has to stand before its events and is
 * known only at the end. Steps must arrive in rising tick order, because deltas are unsigned
 * differences.
 */
#include "persistence/song_midi_stream.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "audio/sequencer.h"

namespace kilnmoth {

namespace {

// Tested after a step has been written, so a buffer can run slightly past this size.
constexpr std::size_t SPOOL_AFTER_BYTES = 32 * 1024;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// An errno of 0 is reported as an I/O error, so the text never describes success.
std::string midi_error(int err) {
    return "MIDI SAVE ERR: " + std::generic_category().message(err != 0 ? err : EIO);
}

bool write_bytes(std::FILE* f, const std::vector<uint8_t>& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

}  // namespace

// The writer is bound to the events member beside it, so events must be declared first and the
// object must stay at one address; the stream holds it by pointer.
struct SongMidiStream::NoteTrack {
    NoteTrack(uint8_t channel, FileHandle spool_file)
        : notes(events, channel), spool(std::move(spool_file)) {}
    SmfTrack events;  // written since the last spool
    SongMidiNoteWriter notes;
    FileHandle spool;
    uint64_t spooled_bytes = 0;
    uint64_t position = 0;  // MIDI tick the writer stands at
};

SongMidiStream::SongMidiStream(const ProjectData& project) : project_(project) {}
SongMidiStream::~SongMidiStream() = default;

std::variant<std::unique_ptr<SongMidiStream>, std::string> SongMidiStream::create(
    const ProjectData& project) {
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<SongMidiStream> stream(new SongMidiStream(project));
    for (int t = 0; t < NUM_TRACKS; ++t) {
        errno = 0;
        FileHandle spool(std::tmpfile());  // removed by the system when closed, whatever happens
        if (!spool) return midi_error(errno);
        auto track = std::make_unique<NoteTrack>(static_cast<uint8_t>(t), std::move(spool));
        begin_song_midi_note_track(track->events, project, t);
        stream->tracks_[static_cast<size_t>(t)] = std::move(track);
    }
    return stream;
}

// Clearing the buffer doesn't disturb timing, as the pending delta lives in the writer.
std::optional<std::string> SongMidiStream::spool(NoteTrack& track) {
    const std::vector<uint8_t>& bytes = track.events.event_bytes();
    if (!write_bytes(track.spool.get(), bytes)) return midi_error(errno);
    track.spooled_bytes += bytes.size();
    track.events.clear_event_bytes();
    return std::nullopt;
}

void SongMidiStream::on_step(const Sequencer& sequencer) {
    const uint64_t tick = sequencer.tick_count() * MIDI_TICKS_PER_SEQUENCER_TICK;
    for (int t = 0; t < NUM_TRACKS; ++t) {
        const TrackPlayState& play = sequencer.track(t).play;
        if (!play.chain || !play.phrase) continue;
        const PhraseStep& step = project_.phrases[*play.phrase][play.step % ROWS_PER_BLOCK];
        // Steps without a note leave position alone, so the next note's wait spans the whole gap.
        // With notes at sequencer ticks 0 and 12, the second waits 48 MIDI ticks.
        if (!step.note) continue;
        NoteTrack& track = *tracks_[static_cast<size_t>(t)];
        track.notes.wait(static_cast<uint32_t>(tick - track.position));
        track.position = tick;
        track.notes.play_step(project_, step, project_.chains[*play.chain][play.chain_row].transpose);
        // There is no way to return an error here, so it is kept for finish() to report.
        if (track.events.event_bytes().size() >= SPOOL_AFTER_BYTES && spool(track)) spool_failed_ = true;
    }
}

std::optional<std::string> SongMidiStream::finish(uint64_t end_tick, const std::filesystem::path& path) {
    if (spool_failed_) return midi_error(EIO);
    const uint64_t end = end_tick * MIDI_TICKS_PER_SEQUENCER_TICK;
    for (auto& track : tracks_) {
        track->notes.wait(static_cast<uint32_t>(end - track->position));
        track->position = end;
        track->notes.finish();
        if (auto error = spool(*track)) return error;
    }

    errno = 0;
    FileHandle out(std::fopen(path.c_str(), "wb"));
    if (!out) return midi_error(errno);
    const SmfTrack conductor = song_midi_conductor_track(project_.bpm);
    bool ok =
        write_bytes(out.get(), standard_midi_file_header(SONG_MIDI_TICKS_PER_QUARTER,
                                                         static_cast<uint16_t>(1 + NUM_TRACKS))) &&
        write_bytes(out.get(), track_chunk_header(static_cast<uint32_t>(conductor.event_bytes().size()))) &&
        write_bytes(out.get(), conductor.event_bytes());
    std::vector<uint8_t> copy(64 * 1024);
    for (auto& track : tracks_) {
        if (!ok) break;
        // A stream that was written must be flushed or repositioned before it is read; the seek
        // also returns to the first event.
        ok = write_bytes(out.get(), track_chunk_header(static_cast<uint32_t>(track->spooled_bytes))) &&
             std::fflush(track->spool.get()) == 0 && std::fseek(track->spool.get(), 0, SEEK_SET) == 0;
        for (std::size_t n = 0; ok && (n = std::fread(copy.data(), 1, copy.size(), track->spool.get())) > 0;)
            ok = std::fwrite(copy.data(), 1, n, out.get()) == n;
        // fread gives 0 both at the end and on an error, and ferror tells them apart.
        ok = ok && std::ferror(track->spool.get()) == 0;
    }
    const int write_errno = errno;
    if (std::fclose(out.release()) != 0 || !ok) return midi_error(write_errno);
    return std::nullopt;
}

}  // namespace kilnmoth
