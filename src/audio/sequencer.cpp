/*
 * Turns the stored project and a tick clock into notes, effect state and MIDI messages on out_.
 * Ticks come from advance_clock(), called per frame, or from external_tick() when an outside clock
 * leads; both end in tick(), which either updates running effects inside a step or moves the
 * tracks on and triggers their new steps. tracks_ holds each track's position, instrument and
 * effects, shared by song playback and live notes. A HOP found while triggering a phrase step
 * waits in its track until the next advance_track().
 */
#include "audio/sequencer.h"

#include <algorithm>
#include <cmath>

#include "audio/effect_commands.h"
#include "midi/midi_status.h"
#include "synth/engine_tables.h"

namespace kilnmoth {

namespace {
constexpr float DEFAULT_STEP_VELOCITY = 100.0f / 127.0f;
constexpr float MAX_VELOCITY = 1.5f;
constexpr float MIN_LIVE_VELOCITY = 0.05f;
constexpr float RETRIGGER_DECAY = 0.84f;
// From a level of 1.0, the tenth repeat is the first to be held at this floor.
constexpr float RETRIGGER_FLOOR = 0.2f;

// The idle arpeggio an empty song plays: a minor-pentatonic figure, every fourth note an octave down.
constexpr std::array<int, 8> IDLE_ARPEGGIO = {0, 3, 5, 7, 10, 12, 15, 19};

// At 48000 Hz and 120 bpm a quarter note lasts 24000 samples, which TICKS_PER_QUARTER then
// divides. The result stays fractional.
double samples_per_tick_at(double sample_rate, float bpm) {
    return sample_rate * 60.0 / (static_cast<double>(bpm) * TICKS_PER_QUARTER);
}

// Holding at 255 keeps the >= comparisons on these counters true, where a wrap to 0 would start
// the count over.
uint8_t saturating_increment(uint8_t v) {
    return v == 255 ? v : static_cast<uint8_t>(v + 1);
}
}  // namespace

Sequencer::Sequencer(double sample_rate, SequencerOutputs& outputs)
    : sample_rate_(sample_rate), out_(outputs), samples_per_tick_(samples_per_tick_at(sample_rate, 120.0f)) {}

void Sequencer::transport(const cmd::Transport& c) {
    if (c.playing) {
        start(static_cast<uint8_t>(c.start_row % SONG_ROWS));
    } else {
        stop();
    }
}

void Sequencer::start(uint8_t start_row) {
    reset_tracks_to(start_row);
    trigger_current_step();
    out_.emit_midi(MidiPacket::one(MIDI_START));
}

void Sequencer::reset_tracks_to(uint8_t start_row) {
    playing_ = true;
    // The frame that applies Start is sample 0 of the first step, and its own clock advance follows
    // in the same frame: starting one below zero makes that advance land on 0, so the first step lasts
    // its full length like every other.
    tick_phase_ = -1.0;
    tick_within_step_ = 0;
    tick_count_ = 0;
    step_count_ = 0;
    for (int t = 0; t < NUM_TRACKS; ++t) {
        TrackSequencerState& s = tracks_[static_cast<size_t>(t)];
        const OptByte cell = project_.song[start_row][static_cast<size_t>(t)];
        s.play = TrackPlayState{};
        s.play.playing = true;
        s.play.chain = cell;
        // A track whose cell is empty keeps no phrase, and trigger_current_step() passes it over.
        if (cell) s.play.phrase = project_.chains[*cell][0].phrase;
        s.play.song_row = start_row;
        s.hop_requested = false;
        s.column_loops = 0;
        reset_track_fx(s.fx);
        // The track's instrument survives the reset, so the voice is given that instrument again
        // along with the cleared effects.
        out_.voice_apply_instrument(t, project_.instruments[s.instrument]);
        out_.voice_set_fx_state(t, s.fx);
    }
}

// Finds a position by walking from song row 0, spending each step's ticks in turn. With 6 ticks in
// every step, 20 ticks pass three steps and leave 2 within the fourth. The steps passed over are
// not triggered, so their notes and effect slots have no part in the result.
void Sequencer::continue_from(uint64_t ticks) {
    reset_tracks_to(0);
    uint64_t steps = 0;
    while (ticks >= ticks_this_step() && steps < MAX_CONTINUE_STEPS) {
        ticks -= ticks_this_step();
        tick_count_ += ticks_this_step();
        ++step_count_;
        ++steps;
        for (int t = 0; t < NUM_TRACKS; ++t) advance_track(tracks_[static_cast<size_t>(t)], t);
    }
    // At the cap the remaining ticks are dropped, and playback resumes at the start of the step
    // reached.
    if (steps == MAX_CONTINUE_STEPS) ticks = 0;
    // Mid-step, the step already began before the position: it is not sounded again.
    tick_within_step_ = static_cast<uint8_t>(std::min<uint64_t>(ticks, 255));
    tick_count_ += tick_within_step_;
    if (tick_within_step_ == 0) trigger_current_step();
    out_.emit_midi(MidiPacket::one(MIDI_CONTINUE));
}

// While this is on, advance_clock() does nothing. Clearing the phase gives the internal clock a
// full tick period when it takes over again.
void Sequencer::set_external_clock(bool on) {
    external_clock_ = on;
    tick_phase_ = 0.0;
}

void Sequencer::external_tick() {
    if (playing_) tick();
}

void Sequencer::follow_tempo(float bpm) {
    // Written as a negation so that NaN is turned away too.
    if (!(bpm > 0.0f)) return;
    const float clamped = std::clamp(bpm, MIN_TEMPO_BPM, MAX_TEMPO_BPM);
    samples_per_tick_ = samples_per_tick_at(sample_rate_, clamped);
    // The synced delay follows whole changes, not every wobble of the estimate.
    if (std::fabs(clamped - tempo_) >= 0.5f) {
        // The comparison is with the last tempo announced, so slow drift adds up: from 120, an
        // estimate of 120.3 is not announced but 120.6 is. The tick length follows both.
        tempo_ = clamped;
        out_.tempo_changed(tempo_);
    }
}

// The tracks keep their place in the song; it is reset_tracks_to() that clears it on the next
// start. Notes played live are released here too.
void Sequencer::stop() {
    playing_ = false;
    for (int t = 0; t < NUM_TRACKS; ++t) {
        tracks_[static_cast<size_t>(t)].play.playing = false;
        out_.voice_note_off(t);
    }
    out_.emit_midi(MidiPacket::one(MIDI_STOP));
}

void Sequencer::set_tempo(const cmd::SetTempo& c) {
    // NaN would poison the clock; treat it as the slowest tempo.
    tempo_ = std::isnan(c.bpm) ? MIN_TEMPO_BPM : std::clamp(c.bpm, MIN_TEMPO_BPM, MAX_TEMPO_BPM);
    groove_even_ = std::max<uint8_t>(c.groove_even, 1);
    groove_odd_ = std::max<uint8_t>(c.groove_odd, 1);
    samples_per_tick_ = samples_per_tick_at(sample_rate_, tempo_);
    out_.tempo_changed(tempo_);
}

// Tracks set to this instrument hear the change at once. The others read it from project_ when a
// step or live note selects it.
void Sequencer::set_instrument(const cmd::SetInstrument& c) {
    const uint8_t i = c.instrument % NUM_INSTRUMENTS;
    project_.instruments[i] = c.value;
    for (int t = 0; t < NUM_TRACKS; ++t) {
        if (tracks_[static_cast<size_t>(t)].instrument != i) continue;
        out_.voice_set_kit(t, project_.kits[i]);
        out_.voice_apply_instrument(t, project_.instruments[i]);
    }
}

void Sequencer::set_drum_kit(const cmd::SetDrumKit& c) {
    const uint8_t i = c.instrument % NUM_INSTRUMENTS;
    project_.kits[i] = c.pads;
    for (int t = 0; t < NUM_TRACKS; ++t) {
        if (tracks_[static_cast<size_t>(t)].instrument == i) out_.voice_set_kit(t, project_.kits[i]);
    }
}

// The live note takes over the track's instrument, and song steps that name none go on using it.
void Sequencer::live_note_on(const cmd::NoteOn& c) {
    const int t = c.track % NUM_TRACKS;
    const uint8_t i = c.instrument % NUM_INSTRUMENTS;
    TrackSequencerState& s = tracks_[static_cast<size_t>(t)];
    s.instrument = i;
    reset_track_fx(s.fx);
    s.table_row = 0;
    s.table_tick_counter = 0;
    out_.voice_set_kit(t, project_.kits[i]);
    out_.voice_apply_instrument(t, project_.instruments[i]);
    out_.voice_set_fx_state(t, s.fx);
    s.last_note = static_cast<float>(c.note);
    // Velocity 0 still sounds, at 0.05, while 127 gives 1.0.
    s.last_velocity = std::clamp(static_cast<float>(c.velocity) / 127.0f, MIN_LIVE_VELOCITY, MAX_VELOCITY);
    out_.voice_note_on(t, s.last_note, s.last_velocity);
    mark_drum_hit(i, c.note);
}

void Sequencer::live_note_off(const cmd::NoteOff& c) {
    out_.voice_note_off(c.track % NUM_TRACKS);
}

void Sequencer::mark_drum_hit(uint8_t instrument, uint8_t note) {
    if (project_.instruments[instrument].engine % NUM_ENGINES == ENGINE_DRUM) {
        // Hits gather as one bit per pad: note 36 sets bit 4, as note 52 does.
        drum_hits_ = static_cast<uint16_t>(drum_hits_ | (1u << (note % 16)));
    }
}

void Sequencer::advance_clock() {
    if (!playing_ || external_clock_) return;
    tick_phase_ += 1.0;
    if (tick_phase_ < samples_per_tick_) return;
    // Keeping the remainder stops rounding from adding up: at 1000.5 samples per tick, the first
    // two ticks after a start come on calls 1001 and 2001.
    tick_phase_ -= samples_per_tick_;
    tick();
}

void Sequencer::tick() {
    ++tick_count_;
    tick_within_step_ = saturating_increment(tick_within_step_);
    out_.emit_midi(MidiPacket::one(MIDI_TIMING_CLOCK));
    // In a 6-tick step, ticks 1 to 5 run the per-tick pass and the sixth begins the next step
    // instead.
    if (tick_within_step_ < ticks_this_step()) {
        per_tick_pass();
        return;
    }
    tick_within_step_ = 0;
    ++step_count_;
    for (int t = 0; t < NUM_TRACKS; ++t) advance_track(tracks_[static_cast<size_t>(t)], t);
    trigger_current_step();
}

// Applies the current row of the table numbered like the track's instrument. The result tells
// per_tick_pass() whether the voice needs the effect state again; nothing is sent from here.
bool Sequencer::apply_table_row(int t) {
    TrackSequencerState& s = tracks_[static_cast<size_t>(t)];
    const TableRow& row = project_.tables[s.instrument][s.table_row];
    bool changed = false;
    const float transpose = static_cast<float>(row.transpose);
    if (std::fabs(transpose - s.fx.table_transpose) > 0.001f) {
        s.fx.table_transpose = transpose;
        changed = true;
    }
    if (row.velocity) {
        // Table velocity is scaled by 255, so 255 is full volume, unlike step velocity, where 127
        // is 1.0.
        s.fx.volume = {true, static_cast<float>(*row.velocity) / 255.0f};
        changed = true;
    }
    // row stays bound to the row first read, so slots after a HOP still come from it.
    for (const FxSlot& slot : row.fx) {
        if (!slot.cmd) continue;
        apply_fx_slot(t, slot);
        changed = true;
    }
    return changed;
}

// Serves table rows only; a HOP in a phrase step is handled by trigger_track().
void Sequencer::apply_fx_slot(int track, const FxSlot& slot) {
    if (!slot.cmd) return;
    TrackSequencerState& s = tracks_[static_cast<size_t>(track % NUM_TRACKS)];
    const FxCommand command = fx_command_of(*slot.cmd);
    if (command == FxCommand::Hop) {
        // In a table, HOP moves the position; the next advance reads the row after it.
        s.table_row = slot.val % ROWS_PER_BLOCK;
        return;
    }
    apply_fx_command(s.fx, command, slot.val);
}

// Gathers the track's changes from table, arpeggio and retrigger so that the voice gets its effect
// state at most once per tick.
void Sequencer::per_tick_pass() {
    for (int t = 0; t < NUM_TRACKS; ++t) {
        TrackSequencerState& s = tracks_[static_cast<size_t>(t)];
        bool changed = false;

        // A table_tic of 0 or 1 advances every tick.
        s.table_tick_counter = saturating_increment(s.table_tick_counter);
        if (s.table_tick_counter >= project_.instruments[s.instrument].table_tic) {
            s.table_tick_counter = 0;
            s.table_row = static_cast<uint8_t>((s.table_row + 1) % ROWS_PER_BLOCK);
            changed |= apply_table_row(t);
        }

        if (s.fx.arp_on != 0) {
            s.fx.arp_step = static_cast<uint8_t>((s.fx.arp_step + 1) % 3);
            s.fx.arp_position = static_cast<float>(s.fx.arp_step);
            changed = true;
        }

        // Rate 2 in a 6-tick step repeats the note at ticks 2 and 4, each time at 0.84 of the
        // previous level until the floor.
        if (s.fx.retrigger_rate != 0 && tick_within_step_ % s.fx.retrigger_rate == 0) {
            s.fx.retrigger_level = std::max(s.fx.retrigger_level * RETRIGGER_DECAY, RETRIGGER_FLOOR);
            changed = true;
            out_.voice_note_on(t, s.last_note, s.last_velocity);
        }

        // Coming after the retrigger, the note-off has the last word when both fall on one tick.
        if (s.fx.kill_tick != 0 && tick_within_step_ == s.fx.kill_tick) out_.voice_note_off(t);

        if (changed) out_.voice_set_fx_state(t, s.fx);
    }
}

// With rows 0 to 3 used, row 3 leads back to row 0. In a column with no used row the plain next
// row is returned, so the position still moves.
uint8_t Sequencer::next_song_row(int t, uint8_t row) const {
    const uint8_t next = static_cast<uint8_t>((row + 1) % SONG_ROWS);
    if (project_.song[next][static_cast<size_t>(t)]) return next;
    // An empty row ends the column: loop back to its first used row.
    for (uint8_t r = 0; r < SONG_ROWS; ++r) {
        if (project_.song[r][static_cast<size_t>(t)]) return r;
    }
    return next;
}

void Sequencer::enter_song_row(TrackSequencerState& s, int t, uint8_t row) const {
    const OptByte cell = project_.song[row][static_cast<size_t>(t)];
    // Staying on the same row counts as a loop as well, which covers a column with a single used
    // row.
    if (row <= s.play.song_row) ++s.column_loops;
    s.play.song_row = row;
    s.play.chain_row = 0;
    s.play.chain = cell;
    s.play.phrase = cell ? project_.chains[*cell][0].phrase : OptByte{};
}

// Advances a copy, so looking ahead leaves the track alone. A HOP already requested by the current
// step is included.
TrackPlayState Sequencer::next_play_state(int t) const {
    TrackSequencerState copy = tracks_[static_cast<size_t>(t % NUM_TRACKS)];
    advance_track(copy, t % NUM_TRACKS);
    return copy.play;
}

// Moves a position by one step, trying the phrase, then the next chain row, then the song. It
// writes only to s, which is what lets next_play_state() run it on a copy.
void Sequencer::advance_track(TrackSequencerState& s, int t) const {
    TrackPlayState& p = s.play;
    const bool hop = s.hop_requested;
    const uint8_t target = s.hop_target;
    // The request is used up here, so a HOP acts once.
    s.hop_requested = false;
    p.playing = true;
    const uint8_t next_step = static_cast<uint8_t>((p.step + 1) % ROWS_PER_BLOCK);
    const uint8_t r = p.chain_row;

    if (p.chain) {
        const Chain& chain = project_.chains[*p.chain];
        // The bound is tested first because the last chain row has no row after it.
        const bool next_row_has_phrase = r < ROWS_PER_BLOCK - 1 && chain[r + 1u].phrase.has_value();
        if (hop) {
            if (next_row_has_phrase) {
                // A HOP leaves the phrase as well as the step: from chain row 2, HOP 8 goes to
                // step 8 of chain row 3 if that row has a phrase.
                p.chain_row = static_cast<uint8_t>(r + 1);
                p.phrase = chain[r + 1u].phrase;
            } else {
                enter_song_row(s, t, next_song_row(t, p.song_row));
            }
            p.step = target;
        } else if (chain[r].phrase && next_step != 0) {
            p.step = next_step;
        } else if (next_row_has_phrase) {
            p.chain_row = static_cast<uint8_t>(r + 1);
            p.phrase = chain[r + 1u].phrase;
            p.step = next_step;
        } else {
            enter_song_row(s, t, next_song_row(t, p.song_row));
            p.step = next_step;
        }
    } else if (hop) {
        p.phrase.reset();
        p.step = target;
    } else {
        // Without a chain the track looks for a song row on each step instead of waiting out a
        // phrase.
        enter_song_row(s, t, next_song_row(t, p.song_row));
        p.step = next_step;
    }
}

void Sequencer::change_instrument(int t, uint8_t instrument) {
    TrackSequencerState& s = tracks_[static_cast<size_t>(t)];
    s.instrument = instrument % NUM_INSTRUMENTS;
    out_.voice_set_kit(t, project_.kits[s.instrument]);
    out_.voice_apply_instrument(t, project_.instruments[s.instrument]);
    // Overrides are dropped before the step's own effect slots are read, so those still count.
    // trigger_track() sends the resulting state.
    clear_fx_overrides(s.fx);
}

// Requires a chain and a phrase, which trigger_current_step() checks. A step without a note still
// changes instrument and effects.
void Sequencer::trigger_track(int t, bool& any_note) {
    TrackSequencerState& s = tracks_[static_cast<size_t>(t)];
    const PhraseStep& step = project_.phrases[*s.play.phrase][s.play.step % ROWS_PER_BLOCK];

    if (step.instrument) change_instrument(t, *step.instrument);
    reset_step_fx(s.fx);
    if (step.note) {
        s.fx.pitch_offset = 0.0f;
        s.table_row = 0;
        s.table_tick_counter = 0;
        // Table row 0 goes first so that the step's own effects are applied on top. Its result is
        // not needed, as the state is sent below anyway.
        apply_table_row(t);
    }
    for (const FxSlot& slot : step.fx) {
        if (!slot.cmd) continue;
        const FxCommand command = fx_command_of(*slot.cmd);
        if (command == FxCommand::Hop) {
            // Only noted here: the present step plays to its end and advance_track() makes the
            // jump.
            s.hop_requested = true;
            s.hop_target = slot.val % ROWS_PER_BLOCK;
        } else {
            apply_fx_command(s.fx, command, slot.val);
        }
    }
    // Sent before the note so that the note starts with this step's effects.
    out_.voice_set_fx_state(t, s.fx);

    if (!step.note) return;
    any_note = true;
    const uint8_t n = *step.note;
    // Values from 128 up release the voice. They count as a note for any_note, which keeps the
    // idle arpeggio silent.
    if (n >= 128) {
        out_.voice_note_off(t);
        return;
    }
    const int transpose = project_.chains[*s.play.chain][s.play.chain_row].transpose;
    // Note 60 with transpose -12 plays 48; 120 with +12 is held at 127.
    const int note = std::clamp(static_cast<int>(n) + transpose, 0, 127);
    const float velocity = step.velocity ? std::min(static_cast<float>(*step.velocity) / 127.0f, MAX_VELOCITY)
                                         : DEFAULT_STEP_VELOCITY;
    s.last_note = static_cast<float>(note);
    s.last_velocity = velocity;
    out_.voice_set_kit(t, project_.kits[s.instrument]);
    out_.voice_note_on(t, s.last_note, velocity);
    mark_drum_hit(s.instrument, static_cast<uint8_t>(note));
}

void Sequencer::trigger_current_step() {
    bool any_note = false;
    for (int t = 0; t < NUM_TRACKS; ++t) {
        const TrackPlayState& p = tracks_[static_cast<size_t>(t)].play;
        if (p.chain && p.phrase) trigger_track(t, any_note);
    }
    // Only song row 0 decides whether the song is empty, and any_note covers tracks playing from
    // other rows.
    const auto& first_row = project_.song[0];
    const bool song_empty =
        std::none_of(first_row.begin(), first_row.end(), [](const OptByte& c) { return c.has_value(); });
    if (song_empty && !any_note) play_idle_arpeggio();
}

// Step 0 plays 0 + 48 = 48, step 1 plays 3 + 60 = 63, and step 4 is a downbeat again with 10 + 48
// = 58. Successive steps rotate through the voices.
void Sequencer::play_idle_arpeggio() {
    const int voice = static_cast<int>(step_count_ % NUM_TRACKS);
    const bool downbeat = step_count_ % 4 == 0;
    const int note = IDLE_ARPEGGIO[step_count_ % IDLE_ARPEGGIO.size()] + (downbeat ? 48 : 60);
    out_.voice_note_on(voice, static_cast<float>(note), downbeat ? 0.65f : 0.45f);
}

}  // namespace kilnmoth
