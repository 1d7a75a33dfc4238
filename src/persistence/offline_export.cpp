/*
 * Renders a project snapshot through a private engine into audio files and a MIDI file. A planning
 * step first settles the song's length in frames and writes the MIDI file to a temporary path;
 * ExportRun then renders that many frames block by block and hands each block to the writer. A
 * whole song that fits the time limit is followed by its tail. The files take their final names in
 * a commit at the end, after the writer has finished, so an error or a cancel at an earlier step
 * returns before anything is replaced.
 */
#include "persistence/offline_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>

#include "audio/audio_engine_core.h"
#include "audio/song_walk.h"
#include "persistence/export_block_writer.h"
#include "persistence/export_files.h"
#include "persistence/file_io.h"
#include "persistence/song_midi_export.h"
#include "persistence/song_midi_stream.h"

namespace kilnmoth {

namespace {

// The slowest tempo used to work out a block export's length; it also keeps the division in
// export_frame_count away from zero.
constexpr float MIN_EXPORT_BPM = 30.0f;
constexpr float TICKS_PER_QUARTER_F = 24.0f;
constexpr float FRAMES_PER_MINUTE = 2880000.0f;  // 60 s at 48 kHz

int limited_blocks(int blocks) {
    return std::clamp(blocks, 1, EXPORT_MAX_BLOCKS);  // 0 (or less) counts as one block
}

// The name is empty when the path is empty or ends in a separator.
std::string file_name_or(const std::filesystem::path& p, const char* fallback) {
    const std::string name = p.filename().string();
    return name.empty() ? fallback : name;
}

// Fills in what is known before rendering. The frame count, the seconds and the time limit flag
// keep their defaults until export_project sets them at the end.
ExportReport report_for(const std::filesystem::path& export_dir, const ExportSettings& format) {
    const std::string_view extension = export_encoding_info(format).extension;
    ExportReport r;
    r.export_dir = export_dir;
    r.master_wav = export_dir / (std::string(MASTER_FILE_STEM) + std::string(extension));
    for (int t = 0; t < NUM_TRACKS; ++t)
        r.stem_wavs[static_cast<size_t>(t)] = export_dir / stem_file_name(t, extension);
    r.format = format;
    r.sample_rate = export_rate_hz(format);
    r.midi_file = export_dir / MIDI_FILE_NAME;
    return r;
}

ExportFileNames file_names_of(const ExportReport& r) {
    return ExportFileNames{r.master_wav, r.stem_wavs, r.midi_file};
}

// How much of the song plays before the tail (if any).
struct SongSpan {
    // Counted at the engine's rate, not at the rate of the files.
    uint64_t frames = 0;
    bool limited = false;  // the time limit cut the song short
};

// The whole song: walked silently first, its MIDI file written on the way.
std::variant<SongSpan, std::string> plan_whole_song(const ExportEngine& engine, const ProjectData& project,
                                                    const ExportControl& control,
                                                    const std::filesystem::path& midi_path) {
    // Creation can fail, so this happens before the walk, which feeds every step to the stream.
    auto created = SongMidiStream::create(project);
    if (auto* error = std::get_if<std::string>(&created)) return *error;
    SongMidiStream& midi = *std::get<std::unique_ptr<SongMidiStream>>(created);

    // The walk takes its project, tempo and grooves from the engine that will render. Its frame
    // count is what render_song later renders exactly, so planning from other values could cut the
    // song off or run past its end.
    const Sequencer& engine_sequencer = engine.core().sequencer();
    const cmd::SetTempo tempo{engine_sequencer.groove_even(), engine_sequencer.groove_odd(),
                              engine_sequencer.tempo()};
    const SongEnd end = walk_song_once(engine.core().project(), tempo, control.max_frames, control.cancel,
                                       [&midi](const Sequencer& s) { midi.on_step(s); });
    // Checked before the empty test, so that a walk cancelled early is not reported as an empty
    // song. In the same way, zero frames count as empty only when the time limit was not what
    // ended the walk.
    if (end.cancelled) return std::string(EXPORT_CANCELLED_TEXT);
    if (end.frames == 0 && !end.limited) return std::string(EXPORT_EMPTY_SONG_TEXT);
    // The end tick comes from the walk, so this has to wait until the walk is over.
    if (auto error = midi.finish(end.ticks, midi_path)) return *error;
    return SongSpan{end.frames, end.limited};
}

// A number of blocks from the start; the MIDI file holds each song row's first chain row.
std::variant<SongSpan, std::string> plan_blocks(const ProjectData& project, int blocks,
                                                const ExportControl& control,
                                                const std::filesystem::path& midi_path) {
    // The length comes from the project's starting tempo and grooves by formula; no walk is made
    // here.
    const uint64_t frames = export_frame_count(project.bpm, project.project_params[PARAM_GROOVE_EVEN],
                                               project.project_params[PARAM_GROOVE_ODD], blocks);
    const std::vector<uint8_t> midi = song_midi_file_bytes(project, blocks);
    if (std::optional<FileError> e = write_file_replacing(midi_path, midi))
        return "MIDI SAVE ERR: " + e->description;
    // A song exactly as long as the limit is not marked as limited; one frame more is.
    return SongSpan{std::min(frames, control.max_frames), frames > control.max_frames};
}

// Left and right alternate in the master, so frame 3 is samples 6 and 7, and both must be below
// the level. A sample that is not a number fails the comparison and counts as sound.
bool frame_is_quiet(const ExportBlock& block, uint32_t frame) {
    const std::size_t at = static_cast<std::size_t>(frame) * 2;
    return std::fabs(block.master[at]) < EXPORT_TAIL_SILENCE_LEVEL &&
           std::fabs(block.master[at + 1]) < EXPORT_TAIL_SILENCE_LEVEL;
}

// Renders block by block while the writer takes the block before, reporting progress and stopping on
// request.
class ExportRun {
  public:
    // Keeps references to the engine, the files and the control, so all three must outlive the
    // run.
    ExportRun(ExportEngine& engine, ExportFiles& files, ExportControl& control, uint64_t expected)
        : engine_(engine), writer_(files), control_(control), expected_(expected) {}

    uint64_t frames() const { return done_; }

    // The song itself: exactly `frames` frames.
    std::optional<std::string> render_song(uint64_t frames) {
        // Counts on done_ starting at zero, so this runs once and before render_tail. The last
        // block is shortened to end exactly at `frames`, and a cancel is noticed between blocks.
        while (done_ < frames) {
            if (control_.cancel.load()) return EXPORT_CANCELLED_TEXT;
            engine_.render_block(
                static_cast<uint32_t>(std::min<uint64_t>(EXPORT_BLOCK_FRAMES, frames - done_)), block_);
            if (auto error = write_block()) return error;
        }
        return std::nullopt;
    }

    // After the song: until the master has been quiet for 0.5 s, at most `room` frames. Sets
    // `cut_short` when `room` ran out first.
    std::optional<std::string> render_tail(uint64_t room, bool& cut_short) {
        uint64_t rendered = 0;
        // Lives outside the loop so that a quiet stretch can span several blocks; one louder frame
        // sets it back to zero.
        uint64_t quiet = 0;
        while (rendered < room) {
            if (control_.cancel.load()) return EXPORT_CANCELLED_TEXT;
            engine_.render_block(
                static_cast<uint32_t>(std::min<uint64_t>(EXPORT_BLOCK_FRAMES, room - rendered)), block_);
            bool silent = false;
            for (uint32_t i = 0; i < block_.frames && !silent; ++i) {
                // With 24000 quiet frames needed, a last loud frame at index 999 ends the tail
                // after index 24999, 25000 frames in all. A tail that is silent from the start is
                // 24000 frames long.
                quiet = frame_is_quiet(block_, i) ? quiet + 1 : 0;
                if (quiet >= EXPORT_TAIL_QUIET_FRAMES) {
                    block_.frames = i + 1;  // the frames after it are never written
                    silent = true;
                }
            }
            // Uses the shortened length. The block is written before the silent test returns, so
            // the final quiet frames reach the files too.
            rendered += block_.frames;
            if (auto error = write_block()) return error;
            if (silent) return std::nullopt;
        }
        // Reached when the room is used up without enough quiet, and also at once when there is no
        // room. A tail that turns quiet on its last allowed frame has already returned above and
        // is not cut short.
        cut_short = true;
        return std::nullopt;
    }

    // Waits for the last block to reach the files.
    std::optional<std::string> finish() { return writer_.finish(); }

  private:
    std::optional<std::string> write_block() {
        // Read before submit is given the block, so the count does not depend on what submit
        // leaves in block_.
        const uint32_t frames = block_.frames;
        if (WavWriteError e = writer_.submit(block_)) return e;
        done_ += frames;
        // Reported once the writer has accepted the block, which may be before it is in the files.
        // A long tail takes done_ past expected_, so a progress display must allow for more than
        // 100 percent.
        if (control_.on_progress) control_.on_progress(done_, expected_);
        return std::nullopt;
    }

    ExportEngine& engine_;
    ExportBlockWriter writer_;
    ExportControl& control_;
    uint64_t expected_;
    // Runs on through the tail, so frames() gives song and tail together.
    uint64_t done_ = 0;
    ExportBlock block_;
};

}  // namespace

// At 120 BPM with grooves 6 and 6, a tick is 2880000 / (120 * 24) = 1000 frames, so 2 blocks are 2
// * 16 * 6 * 1000 = 192000 frames, or 4 seconds. A groove of 0 counts as 1 tick, which keeps the
// length above zero.
uint64_t export_frame_count(float bpm, uint8_t groove_even, uint8_t groove_odd, int blocks) {
    const float average_ticks = (static_cast<float>(std::max<uint8_t>(groove_even, 1)) +
                                 static_cast<float>(std::max<uint8_t>(groove_odd, 1))) *
                                0.5f;
    const float tempo = bpm > MIN_EXPORT_BPM ? bpm : MIN_EXPORT_BPM;  // also a tempo that is not a number
    const float frames_per_tick = FRAMES_PER_MINUTE / (tempo * TICKS_PER_QUARTER_F);
    const float frames = std::round(static_cast<float>(blocks) * static_cast<float>(ROWS_PER_BLOCK) *
                                    average_ticks * frames_per_tick);
    // Converting a negative float to an unsigned integer is undefined, so a negative block count
    // gives 0 here.
    return frames > 0.0f ? static_cast<uint64_t>(frames) : 0;
}

std::string stem_file_name(int track, std::string_view extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%02d_Track%02d", track + 1, track + 1);
    return name + std::string(extension);
}

std::string export_format_text(const ExportSettings& format) {
    const uint32_t rate = export_rate_hz(format);
    char khz[16];
    // Whole kilohertz are shown without a decimal: 48000 gives "48", 44100 gives "44.1".
    if (rate % 1000 == 0)
        std::snprintf(khz, sizeof khz, "%u", rate / 1000);
    else
        std::snprintf(khz, sizeof khz, "%.1f", static_cast<double>(rate) / 1000.0);
    return std::string(export_encoding_info(format).label) + " " + khz + " KHZ";
}

ExportSettings export_format_of(const ProjectData& project, const ExportRequest& request) {
    // Each choice is replaced on its own: a request that names just an encoding keeps the
    // project's rate.
    ExportSettings format = project.export_settings;
    if (request.encoding) format.encoding = *request.encoding;
    if (request.rate) format.rate = *request.rate;
    return format;
}

std::string export_status_text(const ExportReport& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(r.seconds));
    std::string text = "EXPORTED " + std::string(seconds) + "s (" + std::to_string(r.frames) +
                       "f): " + file_name_or(r.master_wav, MASTER_WAV_FILE_NAME) + " + " +
                       std::to_string(r.stem_wavs.size()) + " STEMS + " +
                       file_name_or(r.midi_file, MIDI_FILE_NAME) + " -> " + r.export_dir.string();
    if (!is_plain_export_format(r.format)) text += " [" + export_format_text(r.format) + "]";
    if (r.time_limited) text += " (STOPPED AT THE 60 MIN LIMIT)";
    return text;
}

ExportResult export_project(const ExportSnapshot& snapshot, const std::filesystem::path& export_dir,
                            const ExportRequest& request, ExportControl& control) {
    const ProjectData& project = snapshot.project;
    const ExportSettings format = export_format_of(project, request);
    ExportReport report = report_for(export_dir, format);
    std::error_code ec;
    // The export folder itself is swapped in whole at the end; only the folder that holds it is made.
    std::filesystem::create_directories(report.export_dir.parent_path(), ec);
    if (ec) return "MKDIR EXPORT ERR: " + ec.message();

    // Owns the files for the rest of the call. The engine and the run are declared later and so
    // are destroyed first on every return, which matters because the run's writer refers to the
    // files.
    auto created = ExportFiles::create(file_names_of(report), format);
    if (auto* error = std::get_if<std::string>(&created)) return *error;
    ExportFiles& files = *std::get<std::unique_ptr<ExportFiles>>(created);

    // One engine serves both steps: the planning reads its state through a const reference, and
    // start_song is called only after that.
    auto engine = std::make_unique<ExportEngine>(snapshot);
    auto planned = request.whole_song
                       ? plan_whole_song(*engine, project, control, files.midi_temp())
                       : plan_blocks(project, limited_blocks(request.blocks), control, files.midi_temp());
    if (auto* error = std::get_if<std::string>(&planned)) return *error;
    const SongSpan song = std::get<SongSpan>(planned);

    // A song cut off by the limit has used up all its frames, so no tail can follow.
    const bool with_tail = request.whole_song && !song.limited;
    // The shortest possible tail is added to the expected total, as its real length is known only
    // once it is rendered.
    ExportRun run(*engine, files, control, song.frames + (with_tail ? EXPORT_TAIL_QUIET_FRAMES : 0));
    engine->start_song();
    if (auto error = run.render_song(song.frames)) return *error;
    bool tail_cut_short = false;
    if (with_tail) {
        // Must come after the song's last frame and before the tail, which is what still sounds
        // once the song has stopped.
        engine->stop_song();
        // The subtraction is unsigned and would wrap around if the planned song were longer than
        // max_frames. A song of 59 min 55 s under the 60 minute limit leaves 5 s of room instead
        // of 10.
        const uint64_t room = std::min(EXPORT_TAIL_MAX_FRAMES, control.max_frames - song.frames);
        if (auto error = run.render_tail(room, tail_cut_short)) return *error;
    }
    // The writer may still be busy with the last block, so it has to finish before the files are
    // committed.
    if (auto error = run.finish()) return *error;
    if (auto error = files.commit(control.cancel)) return *error;

    // At another rate the files hold the rendered time in that rate's frames (rounded up).
    report.frames = (run.frames() * report.sample_rate + EXPORT_SAMPLE_RATE - 1) / EXPORT_SAMPLE_RATE;
    // Both numbers are at the files' rate: 192000 rendered frames become 176400 at 44.1 kHz, and
    // the time stays 4 seconds.
    report.seconds = static_cast<float>(report.frames) / static_cast<float>(report.sample_rate);
    // A tail that reaches its 10 s is simply long; one cut before that by the limit is not.
    report.time_limited =
        song.limited || (tail_cut_short && control.max_frames - song.frames < EXPORT_TAIL_MAX_FRAMES);
    return report;
}

ExportStatus export_status_of(const ExportResult& result) {
    if (const auto* error = std::get_if<std::string>(&result))
        return {false, std::string(EXPORT_ERROR_PREFIX) + *error};
    return {true, export_status_text(std::get<ExportReport>(result))};
}

}  // namespace kilnmoth
