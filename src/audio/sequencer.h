// The sequencer: a tick clock derived from the tempo, and sixteen tracks walking song rows, chain
// rows and phrase steps, sample-accurately, once per output frame on the audio thread. Also answers
// live notes and runs the per-tick effects (tables, arpeggio, retrigger, kill).
#pragma once

#include <array>
#include <cstdint>

#include "audio/audio_telemetry.h"
#include "audio/engine_command.h"
#include "audio/engine_project.h"
#include "midi/midi_packet.h"
#include "synth/track_fx_state.h"

namespace kilnmoth {

// What the sequencer drives. The engine core forwards these to its voices, its MIDI-out ring and the
// synced delay; tests record them. Audio thread only; implementations must not allocate.
class SequencerOutputs {
  public:
    virtual void voice_note_on(int track, float note, float velocity) = 0;
    virtual void voice_note_off(int track) = 0;
    virtual void voice_apply_instrument(int track, const InstrumentSlot& slot) = 0;
    virtual void voice_set_kit(int track, const DrumKit& kit) = 0;
    virtual void voice_set_fx_state(int track, const TrackFxState& fx) = 0;
    virtual void emit_midi(const MidiPacket& packet) = 0;
    virtual void tempo_changed(float bpm) = 0;

  protected:
    ~SequencerOutputs() = default;
};

inline constexpr float MIN_TEMPO_BPM = 30.0f;
inline constexpr float MAX_TEMPO_BPM = 300.0f;
inline constexpr int TICKS_PER_QUARTER = 24;
// At most this many steps are walked to reach a Song Position Pointer (a Continue costs the audio
// thread a few microseconds a step); a position further on starts there.
inline constexpr uint64_t MAX_CONTINUE_STEPS = 4096;

struct TrackSequencerState {
    TrackPlayState play;
    uint8_t instrument = 0;          // current instrument, 0..63
    uint8_t table_row = 0;           // 0..15
    uint8_t table_tick_counter = 0;  // saturating
    bool hop_requested = false;
    uint8_t hop_target = 0;  // 0..15
    float last_note = 0.0f;  // for retrigger
    float last_velocity = 0.0f;
    TrackFxState fx;
    // Times the track went back up its song column (to a row at or above the one it left) since the
    // transport started: the song has played through once when every track that plays has done so.
    uint32_t column_loops = 0;
};

class Sequencer {
  public:
    // sample_rate: the engine's rate (already at least 8000).
    Sequencer(double sample_rate, SequencerOutputs& outputs);

    // Commands; audio thread, never allocate.
    void transport(const cmd::Transport& c);
    void set_tempo(const cmd::SetTempo& c);
    void set_instrument(const cmd::SetInstrument& c);
    void set_drum_kit(const cmd::SetDrumKit& c);
    void live_note_on(const cmd::NoteOn& c);
    void live_note_off(const cmd::NoteOff& c);
    EngineProject& project() { return project_; }  // the record-storing commands write here
    const EngineProject& project() const { return project_; }

    // Once per frame after the commands: a frame without a tick costs one addition and compare.
    // Does nothing while an external clock drives the ticks.
    void advance_clock();

    // An external clock (MIDI in) makes the ticks instead of the tempo: one external_tick per pulse.
    void set_external_clock(bool on);
    bool external_clock() const { return external_clock_; }
    void external_tick();
    // The followed tempo, for the step lengths and the synced delay; never the song's tempo setting.
    void follow_tempo(float bpm);
    // Plays from `ticks` ticks after the start of song row 0 (a Song Position Pointer), walking the
    // tracks there without sounding the steps passed; sends Continue on MIDI out.
    void continue_from(uint64_t ticks);
    // Plays the current step of every track (and the idle arpeggio of an empty song).
    void trigger_current_step();
    // One effect slot coming from a table row (HOP moves the table position).
    void apply_fx_slot(int track, const FxSlot& slot);

    bool playing() const { return playing_; }
    uint64_t tick_count() const { return tick_count_; }
    uint64_t step_count() const { return step_count_; }
    float tempo() const { return tempo_; }
    uint8_t groove_even() const { return groove_even_; }
    uint8_t groove_odd() const { return groove_odd_; }
    double samples_per_tick() const { return samples_per_tick_; }
    const TrackSequencerState& track(int t) const { return tracks_[static_cast<size_t>(t)]; }
    // Where track t goes at the next step, as things stand (a later edit may still change it).
    TrackPlayState next_play_state(int t) const;
    // Ticks the current step lasts, by the groove.
    uint8_t ticks_this_step() const { return step_count_ % 2 == 0 ? groove_even_ : groove_odd_; }
    uint16_t drum_hits() const { return drum_hits_; }
    void clear_drum_hits() { drum_hits_ = 0; }

  private:
    void start(uint8_t start_row);
    void reset_tracks_to(uint8_t start_row);  // every track at the row's first step, nothing sounded
    void stop();
    void tick();  // one tick of the clock: the per-tick pass, or the next step
    void per_tick_pass();
    void advance_track(TrackSequencerState& s, int t) const;  // moves s on by one step of track t
    void enter_song_row(TrackSequencerState& s, int t, uint8_t row) const;
    uint8_t next_song_row(int t, uint8_t row) const;
    bool apply_table_row(int t);  // true when the track's state changed
    void trigger_track(int t, bool& any_note);
    void play_idle_arpeggio();
    void change_instrument(int t, uint8_t instrument);
    void mark_drum_hit(uint8_t instrument, uint8_t note);

    double sample_rate_;
    SequencerOutputs& out_;
    EngineProject project_;
    std::array<TrackSequencerState, NUM_TRACKS> tracks_{};

    bool playing_ = false;
    bool external_clock_ = false;
    double tick_phase_ = 0.0;
    double samples_per_tick_;
    uint64_t tick_count_ = 0;
    uint64_t step_count_ = 0;
    uint8_t tick_within_step_ = 0;
    uint8_t groove_even_ = 6;
    uint8_t groove_odd_ = 6;
    float tempo_ = 120.0f;
    uint16_t drum_hits_ = 0;
};

}  // namespace kilnmoth
