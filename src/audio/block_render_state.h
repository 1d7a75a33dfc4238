// What a block render keeps between its three passes: the sequencer's changes to each voice with the
// frame they belong to, each track's rendered frames, and the MIDI and tempo changes for the mix pass.
// Offline only: the engine allocates two, when an export first renders a block, so that one block
// can be mixed while the next one's tracks render.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <variant>
#include <vector>

#include "dsp/stereo_frame.h"
#include "midi/midi_packet.h"
#include "project/project_records.h"
#include "synth/track_fx_state.h"

namespace kilnmoth {

// Long enough that handing half the tracks to the second thread costs little against the rendering.
inline constexpr uint32_t MAX_RENDER_BLOCK_FRAMES = 2048;

struct VoiceNoteOn {
    float note = 0.0f;
    float velocity = 0.0f;
};
struct VoiceNoteOff {};

// One call the sequencer made to a track's voice, at a frame of the block.
struct VoiceChange {
    uint32_t frame = 0;
    std::variant<VoiceNoteOn, VoiceNoteOff, InstrumentSlot, DrumKit, TrackFxState> change;
};

// A track's frame after its voice (until the rack pass) and then after its insert rack; not audible
// when the voice was silent or the frame was dropped for a non-finite value.
struct TrackOutput {
    StereoFrame racked;
    bool audible = false;
};

struct FramedMidiPacket {
    uint32_t frame = 0;
    MidiPacket packet;
};

struct TrackBlock {
    std::vector<VoiceChange> changes;                       // in the order the sequencer made them
    std::array<SendLevels, MAX_RENDER_BLOCK_FRAMES> sends;  // as the sequencer left them after each frame
    std::array<TrackOutput, MAX_RENDER_BLOCK_FRAMES> outputs;
    std::vector<FramedMidiPacket> midi;  // what the voice queued, frame by frame
    uint32_t nonfinite_resets = 0;
};

// Changes for the mix pass: the sequencer's own MIDI and tempo changes.
struct GlobalChange {
    uint32_t frame = 0;
    std::variant<MidiPacket, float> change;  // a packet to send, or a new tempo in BPM
};

struct BlockRenderState {
    BlockRenderState() {
        for (TrackBlock& t : tracks) {
            t.changes.reserve(256);
            t.midi.reserve(256);
        }
        global.reserve(256);
    }

    std::array<TrackBlock, NUM_TRACKS> tracks;
    std::vector<GlobalChange> global;
    uint64_t first_frame = 0;  // the engine's number of the block's first frame
    uint32_t frames = 0;
    uint32_t recording = 0;        // the frame the sequencer is at while the first pass records
    bool playing_after = false;    // the sequencer still played at the end of the block
    bool flush_denormals = false;  // the calling thread's setting, for the helper thread
    // The voice pass hands tracks out one at a time; once every voice has rendered, the rack pass
    // hands out groups of four tracks.
    std::atomic<int> next_track{0};
    std::atomic<int> voices_rendered{0};
    std::atomic<int> next_rack_group{0};

    void start_handing_out() {
        next_track.store(0, std::memory_order_relaxed);
        voices_rendered.store(0, std::memory_order_relaxed);
        next_rack_group.store(0, std::memory_order_relaxed);
    }
};

}  // namespace kilnmoth
