#include "audio/song_walk.h"

#include <algorithm>
#include <memory>

namespace kilnmoth {

namespace {

// The walk plays nothing: every output of the sequencer goes nowhere.
class SilentOutputs final : public SequencerOutputs {
  public:
    void voice_note_on(int, float, float) override {}
    void voice_note_off(int) override {}
    void voice_apply_instrument(int, const InstrumentSlot&) override {}
    void voice_set_kit(int, const DrumKit&) override {}
    void voice_set_fx_state(int, const TrackFxState&) override {}
    void emit_midi(const MidiPacket&) override {}
    void tempo_changed(float) override {}
};

bool column_holds_a_chain(const SongGrid& song, int track) {
    return std::any_of(song.begin(), song.end(),
                       [track](const auto& row) { return row[static_cast<size_t>(track)].has_value(); });
}

constexpr double WALK_SAMPLE_RATE = 48000.0;

}  // namespace

bool song_played_through(const Sequencer& sequencer) {
    for (int t = 0; t < NUM_TRACKS; ++t) {
        const TrackSequencerState& s = sequencer.track(t);
        if (!column_holds_a_chain(sequencer.project().song, t) || !s.play.playing) continue;
        if (s.column_loops == 0) return false;
    }
    return true;
}

SongEnd walk_song_once(const EngineProject& project, const cmd::SetTempo& tempo, uint64_t max_frames,
                       const std::atomic<bool>& cancel,
                       const std::function<void(const Sequencer&)>& on_step) {
    SilentOutputs silent;
    auto sequencer = std::make_unique<Sequencer>(WALK_SAMPLE_RATE, silent);  // ~200 KB of records
    sequencer->project() = project;
    sequencer->set_tempo(tempo);
    sequencer->transport(cmd::Transport{0, true});
    if (song_played_through(*sequencer)) return {0, 0, false};  // no track plays: an empty song
    if (max_frames == 0) return {0, 0, true};
    if (cancel.load(std::memory_order_relaxed)) return {0, 0, false, true};
    on_step(*sequencer);

    // As in the engine: frame 0 starts the transport, then every frame advances the clock once. The
    // step a frame starts belongs to that frame, so the song ends just before the frame that would
    // start the second pass.
    sequencer->advance_clock();
    uint64_t last_step = sequencer->step_count();
    for (uint64_t frame = 1; frame < max_frames; ++frame) {
        if (frame % SONG_WALK_CANCEL_CHECK_FRAMES == 0 && cancel.load(std::memory_order_relaxed))
            return {frame, sequencer->tick_count(), false, true};
        sequencer->advance_clock();
        if (sequencer->step_count() == last_step) continue;
        last_step = sequencer->step_count();
        if (song_played_through(*sequencer)) return {frame, sequencer->tick_count(), false};
        on_step(*sequencer);
    }
    return {max_frames, sequencer->tick_count(), true};
}

}  // namespace kilnmoth
