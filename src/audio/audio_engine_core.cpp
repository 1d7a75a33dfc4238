/*
 * Renders the engine's sound frame by frame. Each frame takes in waiting uploads, commands,
 * inbound MIDI and stamped keys, moves the sequencer's clock, then runs voices, insert racks,
 * sends and master bus, and ends with scope and telemetry. The sequencer reaches the voices by
 * calling back into the voice_* methods here, which change a voice at once and wake its track, or
 * store the change with its frame while a block is being recorded. Two shortcuts save work and
 * must stay in step with those changes: awake_tracks_ leaves out voices at rest, and idle_
 * replaces the whole mix with silence until a command or due input arrives.
 */
#include "audio/audio_engine_core.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "audio/block_render_state.h"
#include "dsp/denormals.h"
#include "dsp_mixer/global_fx_processor.h"
#include "midi/midi_status.h"
#include "project/overloaded.h"
#include "synth/multi_synth_voice.h"

namespace kilnmoth {

namespace {
// Maps 0 to 0.0 and 255 to exactly 1.0. No byte gives exactly 0.5: 128 becomes about 0.502.
constexpr float byte_level(uint8_t v) {
    return static_cast<float>(v) / 255.0f;
}
// The pan limits keep a little of the far side: at 0.02 the right gain is 2 * 0.02 = 0.04, not
// zero.
constexpr float MIN_STRIP_PAN = 0.02f;
constexpr float MAX_STRIP_PAN = 0.98f;
constexpr float MAX_PAN_GAIN = 1.4f;           // a hard-panned side is raised by at most 1.4
constexpr float INSTRUMENT_SEND_SCALE = 0.5f;  // an instrument's send byte counts half
constexpr uint32_t MIN_TELEMETRY_PERIOD = 256;

// A meter falls by METER_DECAY per frame, to exactly zero rather than into subnormals.
float decayed(float peak) {
    // At 0.9985 a frame a peak halves in about 462 frames. The flush matters beyond speed:
    // silence_settled waits for peaks that equal zero exactly.
    return flush_denormal(peak * METER_DECAY);
}

bool finite(float left, float right) {
    return std::isfinite(left) && std::isfinite(right);
}

// Four tracks' voice frames, left and right side by side in memory, as a vector of lefts and one of
// rights: two loads and two shuffles.
StereoLanes deinterleave(const StereoFrame* four) {
    // The two copies below take four floats each, so a frame must be exactly two floats with no
    // padding.
    static_assert(sizeof(StereoFrame) == 2 * sizeof(float));
    Float4 low, high;
    std::memcpy(&low, four, sizeof low);
    std::memcpy(&high, four + 2, sizeof high);
    // low holds L0 R0 L1 R1 and high holds L2 R2 L3 R3. Indices 4 to 7 name the elements of high,
    // so 0, 2, 4, 6 gathers L0 L1 L2 L3 and the odd ones gather the rights.
    return {__builtin_shufflevector(low, high, 0, 2, 4, 6), __builtin_shufflevector(low, high, 1, 3, 5, 7)};
}

// The louder side, capped at full scale so that an overloaded bus reads 1.0.
float peak_of(StereoFrame f) {
    return std::min(std::max(std::fabs(f.left), std::fabs(f.right)), 1.0f);
}

// An active override replaces both the instrument's and the strip's share. Otherwise they add up
// to at most 1: an instrument byte of 255 gives 0.5, and with a strip send of 0.8 the sum 1.3 is
// cut to 1.0.
float send_amount(const FloatOverride& fx_override, uint8_t instrument_send, float strip_send) {
    if (fx_override.active) return fx_override.value;
    return std::min(byte_level(instrument_send) * INSTRUMENT_SEND_SCALE + strip_send, 1.0f);
}

StereoFrame scaled(StereoFrame f, float k) {
    return {f.left * k, f.right * k};
}
void accumulate(StereoFrame& sum, StereoFrame f) {
    sum.left += f.left;
    sum.right += f.right;
}
}  // namespace

// The division drops the fraction: 48000 gives 533 and 44100 gives 490, while 8000 gives 88 and is
// raised to 256. The result is never zero, which the message countdown in advance_settled_silence
// depends on.
uint32_t telemetry_period_for(uint32_t sample_rate) {
    const uint32_t period = sample_rate / 90;
    return period >= MIN_TELEMETRY_PERIOD + 1 ? period : MIN_TELEMETRY_PERIOD;
}

// The initialisers run in the order the members are declared, and several use earlier ones: the
// telemetry period needs the raised sample rate, and the MIDI placer reads queues_, not the
// parameter that was just moved from.
AudioEngineCore::AudioEngineCore(uint32_t sample_rate, EngineQueueEnds queues,
                                 std::shared_ptr<PreallocatedSamplePool> pool)
    : sample_rate_(std::max(sample_rate, MIN_ENGINE_SAMPLE_RATE)),
      telemetry_period_(telemetry_period_for(sample_rate_)),
      queues_(std::move(queues)),
      midi_in_(static_cast<double>(sample_rate_), queues_.midi_in),
      follower_(static_cast<double>(sample_rate_)),
      pool_(pool ? std::move(pool) : PreallocatedSamplePool::create()),
      sequencer_(static_cast<double>(sample_rate_), *this),
      global_fx_(std::make_unique<GlobalFxProcessor>(static_cast<float>(sample_rate_))) {
    const auto rate = static_cast<float>(sample_rate_);
    // Room for all tracks is reserved first, so adding voices never moves those already built. All
    // of them are given the same pool, the one take_uploads writes to.
    voices_.reserve(NUM_TRACKS);
    for (int t = 0; t < NUM_TRACKS; ++t) voices_.emplace_back(rate, pool_);
    racks_.reserve(RACK_GROUPS);
    for (std::size_t g = 0; g < RACK_GROUPS; ++g) racks_.emplace_back(rate);
}

// Defined here because the header only declares GlobalFxProcessor and BlockRenderState, and a
// unique_ptr needs the complete type to delete what it owns.
AudioEngineCore::~AudioEngineCore() = default;

// Lives here rather than in the header because indexing the vector needs the complete voice type.
// The track is not range-checked: the caller must pass 0 to NUM_TRACKS - 1.
const MultiSynthVoice& AudioEngineCore::voice(int track) const {
    return voices_[static_cast<size_t>(track)];
}

EngineFrame AudioEngineCore::render_stereo_frame_with_stems() {
    current_frame_ = next_frame_++;  // the MIDI packets of this frame carry its number
    // Uploads come before commands, so a note started in this frame finds the sample data already
    // taken from the queue.
    take_uploads();
    // Cleared on each frame, so MIDI sent in a frame without an inbound note carries 0 instead of
    // an older note's arrival time. play_midi_input sets it again.
    frame_input_arrived_ns_ = 0;
    // In this order: a stamped key that a command brings may be due in this very frame.
    std::size_t commands = queues_.commands.consume_all([this](const EngineCommand& c) { apply_command(c); });
    commands += midi_in_.take_due(current_frame_, [this](const PlacedMidiInput& m) { play_midi_input(m); });
    commands +=
        key_notes_.take_due(current_frame_, [this](const StampedLiveNotes::Note& n) { play_live_note(n); });
    // The count covers commands, inbound MIDI and stamped keys alike. It marks the send levels
    // stale here and ends idling below.
    advance_sequencer(commands);

    EngineFrame frame;
    // Any command may make sound (a note, Play, a louder return of a quiet tail): the full render
    // decides again whether anything is left to hear.
    if (idle_ && commands == 0) {
        decay_meters_in_silence();
        ++idle_frames_;
    } else {
        // The effects did not run during the idle frames, so they are told how many passed before
        // they process the next one. The exchange also zeroes the count, so no stretch of silence
        // is reported twice.
        if (idle_frames_ > 0) global_fx_->skip_silent_frames(std::exchange(idle_frames_, 0));
        mix_tracks(frame);
        ++full_render_frames_;
        // Decided after mixing, so the frame that finds silence is still a full render and the
        // next is the first to take the short path.
        idle_ = idle_fast_path_ && nothing_left_to_hear();
    }

    finish_frame(frame.master);
    return frame;
}

bool AudioEngineCore::render_idle_silence(uint32_t frames) {
    // Input due anywhere inside the buffer refuses the whole buffer, not just part of it: with
    // next_frame_ at 1000 and 256 frames, anything due before frame 1256 sends the caller to the
    // full render.
    if (!idle_ || queues_.commands.read_available() > 0 || queues_.uploads.read_available() > 0 ||
        midi_in_.due_before(next_frame_ + frames) || key_notes_.due_before(next_frame_ + frames))
        return false;
    if (silence_settled()) {
        advance_settled_silence(frames);
        return true;
    }
    // What render_stereo_frame_with_stems does while idle, less the intake (nothing waits) and the
    // sequencer's clock (stopped while idle).
    for (uint32_t i = 0; i < frames; ++i) {
        current_frame_ = next_frame_++;
        decay_meters_in_silence();
        ++idle_frames_;
        finish_frame({});
    }
    return true;
}

// The meters have fallen to zero and the scope holds only silence (its last SCOPE_FRAMES frames came
// from the idle path): from here a silent frame changes nothing but the frame count, the scope's
// write position and the telemetry cadence.
bool AudioEngineCore::silence_settled() const {
    // Comparing with exact zero works because decayed flushes tiny values; a plain multiplication
    // would linger in subnormals for a long time.
    const auto zero = [](float peak) { return peak == 0.0f; };
    return idle_frames_ >= static_cast<uint64_t>(SCOPE_FRAMES) &&
           std::all_of(track_peaks_.begin(), track_peaks_.end(), zero) &&
           std::all_of(bus_peaks_.begin(), bus_peaks_.end(), zero);
}

void AudioEngineCore::advance_settled_silence(uint32_t frames) {
    if (frames == 0) return;
    next_frame_ += frames;
    // The number of the last frame made, as the frame-by-frame loop would leave it: 256 frames
    // from 1000 give next_frame_ 1256 and current_frame_ 1255.
    current_frame_ = next_frame_ - 1;
    idle_frames_ += frames;
    // Widened to 64 bits before adding, so a large frame count cannot overflow the int position.
    scope_position_ = static_cast<int>((static_cast<uint64_t>(scope_position_) + frames) % SCOPE_FRAMES);
    // Every message carries the same silence, so only how many fall in these frames matters.
    for (uint32_t left = frames; left > 0;) {
        // The counter stays below the period between frames, so this is at least 1 and the loop
        // always moves on. With a period of 533, a counter of 500 and 600 frames, a message goes
        // out after 33 frames and another after 533 more, and the counter ends at 34.
        const uint32_t until_message = telemetry_period_ - telemetry_counter_;
        if (left < until_message) {
            telemetry_counter_ += left;
            break;
        }
        left -= until_message;
        telemetry_counter_ = 0;
        publish_telemetry();
    }
}

// Scope, and telemetry every period.
void AudioEngineCore::finish_frame(StereoFrame master) {
    // Overwrites the oldest frame. Once the position has moved on, it points at the new oldest
    // one, which is what publish_telemetry unrolls from.
    scope_[static_cast<size_t>(scope_position_)] = master;
    scope_position_ = (scope_position_ + 1) % SCOPE_FRAMES;

    if (++telemetry_counter_ >= telemetry_period_) {
        telemetry_counter_ = 0;
        publish_telemetry();
    }
}

void AudioEngineCore::take_uploads() {
    // The limit is tested before the pop, so a chunk beyond the limit stays in the queue for the
    // next frame instead of being taken and lost.
    for (int i = 0; i < MAX_UPLOAD_CHUNKS_PER_FRAME && queues_.uploads.pop(upload_); ++i) {
        const int slot = upload_.slot % NUM_SAMPLE_SLOTS;
        // Tested while still unsigned, so a huge offset cannot turn negative in the cast below. A
        // chunk that starts past the end writes nothing but still sets the length.
        if (upload_.offset < static_cast<uint32_t>(MAX_SAMPLE_FRAMES)) {
            const int count = std::min<int>(upload_.count, UPLOAD_CHUNK_SAMPLES);
            pool_->write(slot, static_cast<int>(upload_.offset), upload_.samples.data(), count);
        }
        // Set with every chunk, so the slot has its full length from the first one on, before the
        // remaining data has arrived. The limit keeps it within what a slot can hold.
        pool_->set_length(slot, std::min<uint64_t>(upload_.total_len, MAX_SAMPLE_FRAMES));
    }
}

void AudioEngineCore::apply_command(const EngineCommand& command) {
    EngineProject& project = sequencer_.project();
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, cmd::Transport>) {
                sequencer_.transport(c);
                restart_step_marks();
            } else if constexpr (std::is_same_v<C, cmd::SetTempo>) {
                // Remembered even while an external clock is followed, because set_clock_source
                // restores this tempo when following ends.
                song_tempo_ = c;
                if (following_clock_) {
                    // The groove is the song's; the tempo stays the followed one.
                    cmd::SetTempo groove = c;
                    groove.bpm = sequencer_.tempo();
                    sequencer_.set_tempo(groove);
                } else {
                    sequencer_.set_tempo(c);
                }
            } else if constexpr (std::is_same_v<C, cmd::SetSongCell>) {
                // An edit outside the song is dropped, not wrapped, so it cannot land on another
                // cell.
                if (c.row < SONG_ROWS && c.track < NUM_TRACKS) project.song[c.row][c.track] = c.chain;
            } else if constexpr (std::is_same_v<C, cmd::SetChainRow>) {
                if (c.row < ROWS_PER_BLOCK) project.chains[c.chain][c.row] = ChainRow{c.phrase, c.transpose};
            } else if constexpr (std::is_same_v<C, cmd::SetPhraseStep>) {
                if (c.step < ROWS_PER_BLOCK) project.phrases[c.phrase][c.step] = c.value;
            } else if constexpr (std::is_same_v<C, cmd::SetInstrument>) {
                sequencer_.set_instrument(c);
            } else if constexpr (std::is_same_v<C, cmd::SetDrumKit>) {
                sequencer_.set_drum_kit(c);
            } else if constexpr (std::is_same_v<C, cmd::SetMixerChannel>) {
                if (c.track < NUM_TRACKS) {
                    strips_[c.track] = MixerStrip{byte_level(c.value.volume),
                                                  byte_level(c.value.pan),
                                                  byte_level(c.value.send_chorus),
                                                  byte_level(c.value.send_delay),
                                                  byte_level(c.value.send_reverb),
                                                  c.value.mute,
                                                  c.value.solo};
                }
            } else if constexpr (std::is_same_v<C, cmd::SetTrackFx>) {
                if (c.track < NUM_TRACKS) {
                    // Track 6 is lane 2 of rack 1, with four lanes to a rack.
                    racks_[c.track / RACK_LANES].apply_params(c.track % RACK_LANES, c.value.params);
                }
            } else if constexpr (std::is_same_v<C, cmd::SetGlobalFx>) {
                global_fx_->apply_params(c.params);
            } else if constexpr (std::is_same_v<C, cmd::SetTableRow>) {
                // Table and row numbers wrap into range here, unlike the song, chain and phrase
                // edits above, which drop a row or step that is too large.
                project.tables[c.table % NUM_INSTRUMENTS][c.row % ROWS_PER_BLOCK] = c.value;
            } else if constexpr (std::is_same_v<C, cmd::NoteOn> || std::is_same_v<C, cmd::NoteOff>) {
                // A stamped key waits for its frame (full: it plays now rather than never).
                if (c.pressed_ns == 0 ||
                    !key_notes_.push(midi_in_.frame_for(c.pressed_ns, current_frame_), c))
                    play_live_note(c);
            } else if constexpr (std::is_same_v<C, cmd::SetLiveInput>) {
                live_input_ = c;
            } else if constexpr (std::is_same_v<C, cmd::SetClockSource>) {
                set_clock_source(c.follow_midi_in);
            }
        },
        command);
}

// Reached from a command that plays at once and from a stamped key whose frame has come, so both
// take the same way into the sequencer.
void AudioEngineCore::play_live_note(const StampedLiveNotes::Note& note) {
    std::visit(Overloaded{[this](const cmd::NoteOn& on) { sequencer_.live_note_on(on); },
                          [this](const cmd::NoteOff& off) { sequencer_.live_note_off(off); }},
               note);
}

// After a jump the old marks describe a place the song has left. With NO_STEP set, played notes
// are not reported until the next step begins, and that step is not given the old one as its
// predecessor.
void AudioEngineCore::restart_step_marks() {
    marked_step_ = NO_STEP;
    previous_step_known_ = false;
}

void AudioEngineCore::set_clock_source(bool follow_midi_in) {
    // Repeating the current setting must do nothing: going on would reset the follower and lose
    // its position in the middle of a song.
    if (follow_midi_in == following_clock_) return;
    following_clock_ = follow_midi_in;
    follower_.reset();
    sequencer_.set_external_clock(follow_midi_in);
    if (!follow_midi_in) sequencer_.set_tempo(song_tempo_);  // back to the song's own tempo
}

// Start and Continue messages only prepare the follower. The sequencer itself moves at a later
// clock pulse, when the follower answers with Start or Continue, so the song begins on the pulse
// and not on the message before it.
void AudioEngineCore::follow_clock_message(const MidiPacket& packet) {
    switch (packet.status) {
        case MIDI_TIMING_CLOCK:
            switch (follower_.pulse(current_frame_)) {
                case PulseAction::Start:
                    sequencer_.transport(cmd::Transport{0, true});
                    restart_step_marks();
                    break;
                case PulseAction::Continue:
                    sequencer_.continue_from(follower_.position_ticks());
                    restart_step_marks();
                    break;
                case PulseAction::Tick:
                    sequencer_.external_tick();
                    break;
                case PulseAction::None:
                    break;
            }
            // Runs for every pulse, including those that cause no tick, so the tempo keeps up with
            // the follower's estimate.
            sequencer_.follow_tempo(follower_.bpm());
            break;
        case MIDI_START:
            follower_.start();
            break;
        case MIDI_CONTINUE:
            follower_.continue_playing();
            break;
        case MIDI_STOP:
            follower_.stop();
            // Stop takes effect at once, without waiting for a pulse. The check keeps a Stop from
            // being passed on when nothing plays.
            if (sequencer_.playing()) sequencer_.transport(cmd::Transport{0, false});
            break;
        case MIDI_SONG_POSITION:
            // The position has 14 bits, seven in each data byte with the low ones first: data
            // bytes 0x10 and 0x02 give 16 + 2 * 128 = 272. A packet too short to hold both is
            // ignored.
            if (packet.count >= 3)
                follower_.song_position(
                    static_cast<uint16_t>((packet.data1 & 0x7F) | (packet.data2 & 0x7F) << 7));
            break;
        default:
            break;
    }
}

void AudioEngineCore::play_midi_input(const PlacedMidiInput& input) {
    if (is_midi_system_status(input.packet.status)) {  // system messages: the clock, for the follower alone
        if (following_clock_) follow_clock_message(input.packet);
        return;
    }
    const std::optional<ParsedMidiInput> event = decode_midi_packet(input.packet);
    // Without a live input route there is no track or instrument to play on, so the note is
    // dropped.
    if (!event || !live_input_) return;
    const cmd::SetLiveInput& route = *live_input_;
    const uint8_t channel = std::visit([](const auto& e) { return e.channel; }, *event);
    // The decoded channel counts from 0 and the setting from 1, hence the added one.
    if (!midi_input_channel_accepts(route.channel_setting, channel + 1)) return;
    if (const auto* on = std::get_if<midi_in::NoteOn>(&*event)) {
        sequencer_.live_note_on(cmd::NoteOn{route.track, route.instrument, on->note, on->velocity});
        // Remembered for the release: with 60 held and then 62 played, this is 62, so the later
        // release of 60 matches nothing and 62 sounds on.
        live_note_ = on->note;
        frame_input_arrived_ns_ = input.arrived_ns;
        // A step is reported only while the song runs and a step has been marked; before that,
        // step_play_ says nothing about the current place.
        if (sequencer_.playing() && marked_step_ != NO_STEP) report_played_note(input, *on);
    } else if (const auto* off = std::get_if<midi_in::NoteOff>(&*event)) {
        // Only the note still sounding: letting go of an earlier key of a legato line keeps the new one.
        if (off->note == live_note_) sequencer_.live_note_off(cmd::NoteOff{route.track});
    }
    // Controllers edit the instrument on the UI side, which sends it as a command.
}

// Finds the step a played note belongs to by comparing the two step starts around it. A note can
// arrive after a new step has begun although it was played before, so the earlier pair is
// considered too. The caller must have checked that live_input_ is set.
void AudioEngineCore::report_played_note(const PlacedMidiInput& input, const midi_in::NoteOn& on) {
    const std::size_t t = live_input_->track % NUM_TRACKS;
    TimedStep playing{step_play_[t].phrase, step_play_[t].step, step_start_};
    TimedStep next;
    if (input.played_frame >= static_cast<double>(step_start_) || !previous_step_known_) {
        const TrackPlayState coming = sequencer_.next_play_state(static_cast<int>(t));
        // The next step has not begun, so its start is predicted from the current step's length: 6
        // ticks of 1000 samples from frame 48000 put it at 54000. A note played at 52000 is then
        // 2000 frames from the next step and 4000 from the current one.
        const double length = sequencer_.ticks_this_step() * sequencer_.samples_per_tick();
        next =
            TimedStep{coming.phrase, coming.step, step_start_ + static_cast<uint64_t>(std::llround(length))};
    } else {
        // Played before the current step began, so the current step becomes the later candidate
        // and the previous one the earlier.
        next = playing;
        playing = TimedStep{previous_step_play_[t].phrase, previous_step_play_[t].step, previous_step_start_};
    }
    const TimedStep& chosen = nearest_step(playing, next, input.played_frame);
    queues_.played_in.push(
        RecordedInputNote{on.note, on.velocity, chosen.phrase, chosen.step});  // full: lost
}

// The current marks are copied to the previous ones before being overwritten; the other order
// would make both steps the same.
void AudioEngineCore::mark_step() {
    marked_step_ = sequencer_.step_count();
    previous_step_known_ = true;
    previous_step_start_ = step_start_;
    previous_step_play_ = step_play_;
    step_start_ = current_frame_;
    for (int t = 0; t < NUM_TRACKS; ++t) step_play_[static_cast<size_t>(t)] = sequencer_.track(t).play;
}

void AudioEngineCore::advance_sequencer(std::size_t commands) {
    // Read before the clock moves, so that a tick made by this advance shows as a difference
    // below. A tick from an external clock has already happened by now, but its MIDI message is
    // counted in commands.
    const uint64_t ticks = sequencer_.tick_count();
    sequencer_.advance_clock();
    if (sequencer_.playing() && sequencer_.step_count() != marked_step_) {
        // Must be read before mark_step, which replaces marked_step_.
        const bool first = marked_step_ == NO_STEP;
        mark_step();
        // mark_step claims that the previous step is known. For the first step after a restart
        // that would be the step from before the jump, so the claim is withdrawn.
        previous_step_known_ = !first;
    }
    // Only a command or a sequencer tick changes a track's send levels.
    if (commands > 0 || sequencer_.tick_count() != ticks) sends_stale_ = true;
}

// Full renders ask for the levels on each frame but recompute them only when stale. The flag
// starts set, so the first use fills them, and it stays set through idle frames until a render
// needs them.
const std::array<SendLevels, NUM_TRACKS>& AudioEngineCore::current_sends() {
    if (sends_stale_) {
        for (std::size_t t = 0; t < NUM_TRACKS; ++t) sends_[t] = send_levels(t);
        sends_stale_ = false;
    }
    return sends_;
}

// Every awake voice's engine, then every stage, then the racks four tracks at a time: each pass's chains
// of divisions and exponentials are independent from one track to the next, so the processor works on
// several at once instead of waiting on each in turn. The order of the tracks' MIDI stays the track
// order.
void AudioEngineCore::mix_tracks(EngineFrame& frame) {
    uint32_t begun = 0;
    // Works through the set bits from the lowest: awake & (awake - 1) clears the one just handled,
    // so 0b1010 visits track 1, then track 3. The loop runs on a copy, so removing a resting track
    // from awake_tracks_ does not disturb it.
    for (uint32_t awake = awake_tracks_; awake != 0; awake &= awake - 1) {
        const auto t = static_cast<std::size_t>(std::countr_zero(awake));
        if (track_rests(t)) {
            awake_tracks_ &= ~(1u << t);
            continue;
        }
        // Built in place: a copy would read back as a whole what begin_frame wrote piece by piece, a
        // stall the processor cannot forward around.
        ::new (static_cast<void*>(&unstaged_[t])) UnstagedFrame(voices_[t].begin_frame());
        begun |= 1u << t;
    }
    uint32_t sounding = 0;
    for (; begun != 0; begun &= begun - 1) {
        const auto t = static_cast<std::size_t>(std::countr_zero(begun));
        const StereoFrame s = finish_voice(t, unstaged_[t], nonfinite_resets_, nullptr, 0);
        voice_outputs_[t] = s;
        // A voice that gave exact silence is left out, which spares its rack the work and lets
        // mix_frame skip the track.
        if (s.left != 0.0f || s.right != 0.0f) sounding |= 1u << t;
    }
    // Starts empty, so tracks that no rack writes are skipped by the mixer.
    std::array<TrackOutput, NUM_TRACKS> outputs{};
    for (std::size_t g = 0; g < RACK_GROUPS; ++g) {
        // Picks this group's four bits: with tracks 5 and 6 sounding, group 1 shifts 0b01100000
        // right by 4 and gets 0b0110, lanes 1 and 2.
        const unsigned lanes = (sounding >> (g * RACK_LANES)) & RACK_GROUP_BITS;
        if (lanes == 0) continue;
        // voice_outputs_ is not cleared between frames, so a lane outside the mask may still hold
        // an older frame; the mask tells which lanes count.
        rack_frame(g, deinterleave(&voice_outputs_[g * RACK_LANES]), lanes, &outputs[g * RACK_LANES],
                   nonfinite_resets_);
    }
    mix_frame(frame, outputs, current_sends());
}

// A silent voice may still hold MIDI packets, and finish_voice is what drains them. Letting it
// rest too early would leave them unsent.
bool AudioEngineCore::track_rests(std::size_t track) const {
    const MultiSynthVoice& voice = voices_[track];
    return voice.at_rest() && voice.pending_midi_packets() == 0;
}

StereoFrame AudioEngineCore::finish_voice(std::size_t track, const UnstagedFrame& unstaged,
                                          uint32_t& nonfinite_resets,
                                          std::vector<FramedMidiPacket>* block_midi, uint32_t block_frame) {
    MultiSynthVoice& voice = voices_[track];
    const StereoFrame voice_out = unstaged.finish();
    if (voice.pending_midi_packets() > 0) {
        // The frame render sends packets on at once. The block render may run on the helper's
        // thread, so it keeps them with their frame number instead of touching the output queue.
        if (block_midi == nullptr) {
            voice.drain_midi_packets([this](const MidiPacket& p) { emit_midi(p); });
        } else {
            voice.drain_midi_packets([&](const MidiPacket& p) { block_midi->push_back({block_frame, p}); });
        }
    }
    // NaN or infinity would stay in a filter or a line for good: start that part again from silence.
    if (!finite(voice_out.left, voice_out.right)) {
        voice.reset_to_silence();
        ++nonfinite_resets;
        // The broken frame is replaced with silence as well, so it cannot spread into the rack,
        // the sends or the master bus.
        return {};
    }
    return voice_out;
}

void AudioEngineCore::rack_frame(std::size_t group, StereoLanes in, unsigned lanes, TrackOutput* outputs,
                                 uint32_t& nonfinite_resets) {
    InsertRackLanes& racks = racks_[group];
    const StereoLanes out = racks.process_frame(in, lanes);
    for (; lanes != 0; lanes &= lanes - 1) {
        const int i = std::countr_zero(lanes);
        // Checked lane by lane, so one track's bad value resets only its own lane and the other
        // tracks of the group play on.
        if (!finite(out.left[i], out.right[i])) {
            racks.reset(i);
            ++nonfinite_resets;
            outputs[i] = {};
            continue;
        }
        outputs[i] = {{out.left[i], out.right[i]}, true};
    }
}

SendLevels AudioEngineCore::send_levels(std::size_t track) const {
    const TrackSequencerState& seq = sequencer_.track(static_cast<int>(track));
    // Follows the instrument the sequencer has on the track now, so a change of instrument also
    // changes the sends.
    const InstrumentSlot& instrument = sequencer_.project().instruments[seq.instrument];
    const MixerStrip& strip = strips_[track];
    return {send_amount(seq.fx.send_chorus, instrument.send_chorus, strip.send_chorus),
            send_amount(seq.fx.send_delay, instrument.send_delay, strip.send_delay),
            send_amount(seq.fx.send_reverb, instrument.send_reverb, strip.send_reverb)};
}

void AudioEngineCore::mix_frame(EngineFrame& frame, const std::array<TrackOutput, NUM_TRACKS>& outputs,
                                const std::array<SendLevels, NUM_TRACKS>& sends) {
    const bool any_solo =
        std::any_of(strips_.begin(), strips_.end(), [](const MixerStrip& s) { return s.solo; });
    StereoFrame dry{}, chorus_bus{}, delay_bus{}, reverb_send{};

    // All track meters fall first, including those of tracks skipped below, so the meter of a
    // track that has just been muted still sinks to zero.
    for (float& peak : track_peaks_) peak = decayed(peak);
    for (std::size_t t = 0; t < NUM_TRACKS; ++t) {
        const TrackOutput& out = outputs[t];
        if (!out.audible) continue;
        const StereoFrame racked = out.racked;

        const MixerStrip& strip = strips_[t];
        // Mute wins over solo: a strip with both set is silent, and it still counts as a solo that
        // silences the others.
        if ((any_solo && !strip.solo) || strip.mute) continue;
        if (racked.left == 0.0f && racked.right == 0.0f) continue;

        // Balance, not constant power: a pan of 0.5 leaves both sides at 1.0, 0.3 gives 1.4 left
        // and 0.6 right, and 0 is clamped to 0.02, giving 1.4 left (1.96 before the limit) and
        // 0.04 right.
        const float p = std::clamp(strip.pan, MIN_STRIP_PAN, MAX_STRIP_PAN);
        const StereoFrame stem{racked.left * std::min(2.0f * (1.0f - p), MAX_PAN_GAIN) * strip.volume,
                               racked.right * std::min(2.0f * p, MAX_PAN_GAIN) * strip.volume};
        track_peaks_[t] = std::max(track_peaks_[t], peak_of(stem));

        const SendLevels& s = sends[t];
        frame.stems[t] = stem;
        accumulate(dry, stem);
        // The sends are taken from the stem, after volume and pan, so lowering a strip lowers its
        // chorus, delay and reverb with it.
        accumulate(chorus_bus, scaled(stem, s.chorus));
        accumulate(delay_bus, scaled(stem, s.delay));
        accumulate(reverb_send, scaled(stem, s.reverb));
    }

    // Runs even when all four inputs are silent, because delay and reverb tails must go on
    // sounding after the notes end.
    frame.master = global_fx_->process_frame(dry, chorus_bus, delay_bus, reverb_send);
    if (!finite(frame.master.left, frame.master.right)) {
        global_fx_->reset();
        ++nonfinite_resets_;
        frame.master = {};
    }

    // Measured after a bad master frame has been replaced, so NaN never reaches the master meter.
    // The order here is the order of bus_peaks_.
    const std::array<float, 4> now = {peak_of(chorus_bus), peak_of(delay_bus), peak_of(reverb_send),
                                      peak_of(frame.master)};
    for (size_t i = 0; i < bus_peaks_.size(); ++i) bus_peaks_[i] = std::max(decayed(bus_peaks_[i]), now[i]);
}

bool AudioEngineCore::nothing_left_to_hear() const {
    // A playing song never counts as finished, even in a silent passage, since its next step may
    // start a note. Tails are checked along with the voices, or an echo would be cut off.
    if (sequencer_.playing() || !global_fx_->tails_silent()) return false;
    return std::all_of(voices_.begin(), voices_.end(), [](const MultiSynthVoice& v) { return v.silent(); });
}

// What mix_tracks does to the meters when every voice and bus is silent.
void AudioEngineCore::decay_meters_in_silence() {
    for (float& peak : track_peaks_) peak = decayed(peak);
    for (float& peak : bus_peaks_) peak = decayed(peak);
}

void AudioEngineCore::publish_telemetry() {
    if (queues_.telemetry.write_available() == 0) return;  // the UI is behind: skip this one
    AudioTelemetry& m = telemetry_;
    for (int t = 0; t < NUM_TRACKS; ++t) m.track_states[static_cast<size_t>(t)] = sequencer_.track(t).play;
    m.tick_count = sequencer_.tick_count();
    m.step_count = sequencer_.step_count();
    m.track_peaks = track_peaks_;
    m.bus_peaks = bus_peaks_;
    // Oldest first: the write position holds the oldest frame.
    const auto split = scope_.begin() + scope_position_;
    // With a ring of 8 frames and the position at 3, entries 3 to 7 are copied first and entries 0
    // to 2 follow them.
    std::copy(split, scope_.end(), m.scope.begin());
    std::copy(scope_.begin(), split, m.scope.begin() + (SCOPE_FRAMES - scope_position_));
    m.drum_hits = sequencer_.drum_hits();
    m.playing = sequencer_.playing();
    m.nonfinite_resets = nonfinite_resets_;
    m.following_clock = following_clock_;
    m.followed_bpm = following_clock_ ? follower_.bpm() : 0.0f;
    m.clock_running = following_clock_ && follower_.running();
    // Drum hits are cleared only once a message has carried them away. When the queue is full they
    // stay and go out with a later message.
    if (queues_.telemetry.push(m)) sequencer_.clear_drum_hits();
}

// While a block's first pass runs, the sequencer's calls are kept for the later passes, each with
// its frame; otherwise they take effect at once.
template <typename Change>
bool AudioEngineCore::record_voice_change(int track, const Change& change) {
    // False tells the caller to make the change itself; true means it is stored and the voice must
    // not be touched now.
    if (recording_ == nullptr) return false;
    recording_->tracks[static_cast<size_t>(track)].changes.push_back({recording_->recording, change});
    return true;
}

// Any change to a voice must pass through here first: mix_tracks visits only awake tracks, so a
// note given to a resting voice would otherwise stay unheard.
void AudioEngineCore::wake_track(int track) {
    awake_tracks_ |= 1u << static_cast<unsigned>(track);
}

void AudioEngineCore::voice_note_on(int track, float note, float velocity) {
    if (record_voice_change(track, VoiceNoteOn{note, velocity})) return;
    wake_track(track);
    voices_[static_cast<size_t>(track)].note_on(note, velocity);
}
void AudioEngineCore::voice_note_off(int track) {
    if (record_voice_change(track, VoiceNoteOff{})) return;
    wake_track(track);
    voices_[static_cast<size_t>(track)].note_off();
}
void AudioEngineCore::voice_apply_instrument(int track, const InstrumentSlot& slot) {
    if (record_voice_change(track, slot)) return;
    wake_track(track);
    voices_[static_cast<size_t>(track)].apply_instrument_params(slot);
}
void AudioEngineCore::voice_set_kit(int track, const DrumKit& kit) {
    if (record_voice_change(track, kit)) return;
    wake_track(track);
    voices_[static_cast<size_t>(track)].set_drum_kit(kit);
}
void AudioEngineCore::voice_set_fx_state(int track, const TrackFxState& fx) {
    if (record_voice_change(track, fx)) return;
    wake_track(track);
    voices_[static_cast<size_t>(track)].set_track_fx_state(fx);
}
void AudioEngineCore::emit_midi(const MidiPacket& packet) {
    // During a block's recording pass the packet is stored with its frame, since current_frame_
    // and the arrival time would not belong to the frame it is meant for until a later pass.
    if (recording_ != nullptr) {
        recording_->global.push_back({recording_->recording, packet});
        return;
    }
    queues_.midi_out.push(
        StampedMidiPacket{packet, current_frame_, frame_input_arrived_ns_});  // full: dropped
}
// The effects run after the whole block has been sequenced, so a tempo change is stored with its
// frame. Applied at once, it would alter the synced delay for frames before the change.
void AudioEngineCore::tempo_changed(float bpm) {
    if (recording_ != nullptr) {
        recording_->global.push_back({recording_->recording, bpm});
        return;
    }
    global_fx_->set_bpm(bpm);
}

}  // namespace kilnmoth
