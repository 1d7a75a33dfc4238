// The real-time engine: one call renders one output frame. Everything happens inside that call:
// intake of queued uploads and commands, the sequencer, the sixteen voices and their insert racks,
// the mixer, the send effects and master bus, meters, scope and telemetry.
//
// Built on the UI thread (every byte of its memory is allocated in the constructor), then owned by one
// thread: the device callback, the fallback clock or an offline export.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/audio_telemetry.h"
#include "audio/engine_queues.h"
#include "audio/external_clock_follower.h"
#include "audio/midi_input_placer.h"
#include "audio/sequencer.h"
#include "audio/stamped_live_notes.h"
#include "dsp_mixer/insert_rack_lanes.h"
#include "midi/parsed_midi_input.h"
#include "sampler/preallocated_sample_pool.h"
#include "synth/voice_mod_filter_stage.h"

namespace kilnmoth {

class MultiSynthVoice;
class GlobalFxProcessor;
class TrackRenderHelper;
struct BlockRenderState;
struct TrackOutput;
struct FramedMidiPacket;

inline constexpr int MAX_UPLOAD_CHUNKS_PER_FRAME = 64;  // 4096 samples: a big upload cannot stall a callback
inline constexpr float METER_DECAY = 0.9985f;
inline constexpr uint32_t MIN_ENGINE_SAMPLE_RATE = 8000;
// The tracks' insert racks run in groups of four, one track to a lane.
inline constexpr std::size_t RACK_GROUPS = NUM_TRACKS / RACK_LANES;
inline constexpr unsigned RACK_GROUP_BITS = (1u << RACK_LANES) - 1;
static_assert(NUM_TRACKS % RACK_LANES == 0);

// One track's mixer strip, each level the strip byte / 255. All zero until the project's mixer arrives.
struct MixerStrip {
    float volume = 0.0f;
    float pan = 0.0f;
    float send_chorus = 0.0f;
    float send_delay = 0.0f;
    float send_reverb = 0.0f;
    bool mute = false;
    bool solo = false;
};

// A track's share of each send bus, 0..1.
struct SendLevels {
    float chorus = 0.0f;
    float delay = 0.0f;
    float reverb = 0.0f;
};

struct EngineFrame {
    StereoFrame master;
    std::array<StereoFrame, NUM_TRACKS> stems{};  // post-fader; (0, 0) for a silent or skipped track
};

// Telemetry period: sample rate / 90 (about 90 messages a second), but never fewer than 256 frames.
uint32_t telemetry_period_for(uint32_t sample_rate);

class AudioEngineCore final : private SequencerOutputs {
  public:
    // UI thread. sample_rate below 8000 runs as 8000. Without a pool the engine makes its own
    // (16 slots x 192000 samples).
    AudioEngineCore(uint32_t sample_rate, EngineQueueEnds queues,
                    std::shared_ptr<PreallocatedSamplePool> pool = nullptr);
    ~AudioEngineCore();
    AudioEngineCore(const AudioEngineCore&) = delete;
    AudioEngineCore& operator=(const AudioEngineCore&) = delete;

    // Owning thread only; never allocates, locks, blocks or calls the system. While idle (stopped, every
    // voice silent, every send-effect tail below -120 dBFS) the frame is silence made without running
    // the voices or effects; commands, uploads, meters, scope and telemetry carry on as always.
    EngineFrame render_stereo_frame_with_stems();

    // Offline rendering (the export): out.size() frames, sample for sample what as many calls of
    // render_stereo_frame_with_stems make, but track by track. The sequencer runs through the block
    // first and its changes reach each voice at their frame; then the voices and insert racks render,
    // on the helper's thread too when one is given; then the mix, sends and master bus, frame by
    // frame. Waiting commands and uploads are taken at the block's first frame only, and telemetry
    // carries the sequencer's state at the end of the block (with a helper, while the song plays,
    // the end of the block after it). Allocates its scratch on first use.
    void render_block_with_stems(std::span<EngineFrame> out, TrackRenderHelper* helper = nullptr);

    // While idle with no command or upload waiting: `frames` frames of silence at once, the meters,
    // scope and telemetry left as that many calls of render_stereo_frame_with_stems would leave them.
    // Returns false, rendering nothing, when anything could sound. A device callback tries it first,
    // so an idle engine costs little more than the wake-up; a command that arrives meanwhile is taken
    // at the next buffer.
    bool render_idle_silence(uint32_t frames);

    // Tests and benchmarks compare the idle fast path with the full render; on by default.
    void set_idle_fast_path(bool enabled) { idle_fast_path_ = enabled; }

    // The device's thread, before each buffer of `frames` frames: takes the inbound MIDI that arrived
    // and places it on the engine's clock (see MidiInputPlacer), from when the device called back.
    void begin_buffer(std::optional<MonotonicTime> called_at, uint32_t frames) {
        midi_in_.begin_buffer(next_frame_, called_at, frames);
    }
    // An input port is open or a pressed key waits for its frame, so a note may make sound (and MIDI)
    // with no command from the UI.
    bool listening_for_midi() const { return midi_in_.listening() || !key_notes_.empty(); }

    // Frames rendered since construction: the number the next frame's MIDI packets will carry.
    // Owning thread only (the device callback reads it to time its buffer).
    uint64_t next_frame() const { return next_frame_; }

    // Read access for tests, benchmarks and export; owning thread only.
    uint32_t sample_rate() const { return sample_rate_; }
    const Sequencer& sequencer() const { return sequencer_; }
    const EngineProject& project() const { return sequencer_.project(); }
    const MixerStrip& strip(int track) const { return strips_[static_cast<size_t>(track)]; }
    const PreallocatedSamplePool& pool() const { return *pool_; }
    const MultiSynthVoice& voice(int track) const;
    const TrackInsertSettings& rack_settings(int track) const {
        return racks_[static_cast<size_t>(track) / RACK_LANES].settings(track % RACK_LANES);
    }
    float rack_envelope(int track) const {
        return racks_[static_cast<size_t>(track) / RACK_LANES].envelope(track % RACK_LANES);
    }
    const GlobalFxProcessor& global_fx() const { return *global_fx_; }
    float track_peak(int track) const { return track_peaks_[static_cast<size_t>(track)]; }
    const std::array<float, 4>& bus_peaks() const { return bus_peaks_; }
    bool idle() const { return idle_; }
    bool following_clock() const { return following_clock_; }
    const ExternalClockFollower& clock_follower() const { return follower_; }
    uint64_t full_render_frames() const { return full_render_frames_; }  // frames that ran voices and effects
    uint32_t nonfinite_resets() const { return nonfinite_resets_; }

  private:
    void take_uploads();
    bool silence_settled() const;
    void advance_settled_silence(uint32_t frames);
    void apply_command(const EngineCommand& command);
    void play_midi_input(const PlacedMidiInput& input);
    void play_live_note(const StampedLiveNotes::Note& note);
    // A note played from MIDI input while the song runs: its step goes to the UI for recording.
    void report_played_note(const PlacedMidiInput& input, const midi_in::NoteOn& on);
    void mark_step();                                     // a step began in this frame
    void follow_clock_message(const MidiPacket& packet);  // while following the MIDI input's clock
    void set_clock_source(bool follow_midi_in);
    void restart_step_marks();
    void mix_tracks(EngineFrame& frame);
    // The track's voice is at rest with no MIDI to send: its frames are silence until a change to the
    // voice, and neither the voice nor the rack needs to run for them.
    bool track_rests(std::size_t track) const;
    // A voice's frame from its engine's half (callers skip resting tracks). Its MIDI goes to the ring,
    // or into the block's buffer at block_frame when one is given; NaN or infinity resets it to silence.
    StereoFrame finish_voice(std::size_t track, const UnstagedFrame& unstaged, uint32_t& nonfinite_resets,
                             std::vector<FramedMidiPacket>* block_midi, uint32_t block_frame);
    // One frame of the sounding tracks of a group of four (bit i of `lanes` is track 4 group + i)
    // through their insert racks, into outputs[i]. A silent track skips its rack: its state does not
    // advance. A rack whose output is NaN or infinite starts again from silence and is not heard.
    void rack_frame(std::size_t group, StereoLanes in, unsigned lanes, TrackOutput* outputs,
                    uint32_t& nonfinite_resets);
    // Mixer, sends, master bus and meters of one frame.
    void mix_frame(EngineFrame& frame, const std::array<TrackOutput, NUM_TRACKS>& outputs,
                   const std::array<SendLevels, NUM_TRACKS>& sends);
    SendLevels send_levels(std::size_t track) const;
    // One step of the sequencer's clock after `commands` commands were applied in this frame.
    void advance_sequencer(std::size_t commands);
    // Every track's send levels as they stand now, read afresh only after a command or a tick.
    const std::array<SendLevels, NUM_TRACKS>& current_sends();
    void finish_frame(StereoFrame master);

    // The block render's passes (audio_engine_block.cpp).
    void record_sequencer_block(BlockRenderState& block, uint32_t frames, bool take_commands);
    void render_tracks(BlockRenderState& block, TrackRenderHelper* helper);
    void render_tracks_of_block();
    void render_voice_of_block(BlockRenderState& block, std::size_t track);
    void rack_group_of_block(BlockRenderState& block, std::size_t group);
    static void render_tracks_job(void* engine);
    void mix_block(const BlockRenderState& block, std::span<EngineFrame> out, bool settle_idle);
    void decay_meters_in_silence();
    bool nothing_left_to_hear() const;
    void publish_telemetry();

    template <typename Change>
    bool record_voice_change(int track, const Change& change);
    void wake_track(int track);

    // SequencerOutputs: forwarded to the voices, the MIDI-out ring and the synced delay.
    void voice_note_on(int track, float note, float velocity) override;
    void voice_note_off(int track) override;
    void voice_apply_instrument(int track, const InstrumentSlot& slot) override;
    void voice_set_kit(int track, const DrumKit& kit) override;
    void voice_set_fx_state(int track, const TrackFxState& fx) override;
    void emit_midi(const MidiPacket& packet) override;
    void tempo_changed(float bpm) override;

    uint32_t sample_rate_;
    uint32_t telemetry_period_;
    EngineQueueEnds queues_;
    MidiInputPlacer midi_in_;
    StampedLiveNotes key_notes_;                   // key previews waiting for the frame their press maps to
    std::optional<cmd::SetLiveInput> live_input_;  // none: inbound notes are not played
    uint8_t live_note_ = 0;                        // the inbound note the live track plays
    int64_t frame_input_arrived_ns_ = 0;           // this frame plays an inbound note that arrived then
    ExternalClockFollower follower_;
    bool following_clock_ = false;
    cmd::SetTempo song_tempo_{};  // the song's own tempo, restored when following ends
    // Where the last two steps began and what each track played in them, so that a played note finds
    // its step even when it was played just before the current one began.
    static constexpr uint64_t NO_STEP = ~uint64_t{0};
    uint64_t marked_step_ = NO_STEP;  // the sequencer's step count when a step was last marked
    uint64_t step_start_ = 0;
    uint64_t previous_step_start_ = 0;
    bool previous_step_known_ = false;
    std::array<TrackPlayState, NUM_TRACKS> step_play_{};
    std::array<TrackPlayState, NUM_TRACKS> previous_step_play_{};
    std::shared_ptr<PreallocatedSamplePool> pool_;
    Sequencer sequencer_;
    std::vector<MultiSynthVoice> voices_;
    std::vector<InsertRackLanes> racks_;  // tracks 4g..4g+3 in the lanes of racks_[g]
    std::unique_ptr<GlobalFxProcessor> global_fx_;
    std::array<MixerStrip, NUM_TRACKS> strips_{};

    std::array<SendLevels, NUM_TRACKS> sends_{};  // see current_sends()
    bool sends_stale_ = true;
    // Tracks whose voice may make sound: a voice found at rest leaves the set and only a change to
    // that voice brings it back, so the frame render never touches a resting voice.
    uint32_t awake_tracks_ = ALL_TRACKS_AWAKE;
    // The frame render's passes hand each other these; kept here, not cleared on every frame.
    std::array<UnstagedFrame, NUM_TRACKS> unstaged_{};
    std::array<StereoFrame, NUM_TRACKS> voice_outputs_{};
    std::array<float, NUM_TRACKS> track_peaks_{};
    std::array<float, 4> bus_peaks_{};  // chorus send, delay send, reverb send, master output
    std::array<StereoFrame, SCOPE_FRAMES> scope_{};
    int scope_position_ = 0;
    uint32_t telemetry_counter_ = 0;
    uint64_t next_frame_ = 0;
    uint64_t current_frame_ = 0;
    AudioTelemetry telemetry_{};  // built in place: 4.3 KB is too much for the callback's stack
    SampleUploadChunk upload_{};

    static constexpr uint32_t ALL_TRACKS_AWAKE = (1u << NUM_TRACKS) - 1;

    bool idle_fast_path_ = true;
    bool idle_ = false;
    uint64_t idle_frames_ = 0;  // frames made by the fast path since the last full render
    uint64_t full_render_frames_ = 0;
    uint32_t nonfinite_resets_ = 0;

    // Offline block rendering only: two blocks in turn, the one the sequencer records into (while it
    // does), and the one whose tracks render.
    std::array<std::unique_ptr<BlockRenderState>, 2> blocks_;
    BlockRenderState* recording_ = nullptr;
    BlockRenderState* rendering_ = nullptr;
};

}  // namespace kilnmoth
