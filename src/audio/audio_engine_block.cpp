// The engine's block render for offline use, in three passes: the sequencer through the whole block,
// then each track's voice and insert rack through the whole block (two tracks at a time on two
// threads when a helper is given), then the mix frame by frame. Each voice sees the sequencer's
// changes at the same frames as in the frame-by-frame render, so the result is the same to the bit.
// With a helper, while the song plays, the blocks overlap: the helper starts on the next block's
// tracks while this thread mixes the block before, then joins it.
#include <algorithm>
#include <optional>
#include <thread>

#include "audio/audio_engine_core.h"
#include "audio/block_render_state.h"
#include "audio/track_render_helper.h"
#include "dsp/denormals.h"
#include "dsp_mixer/global_fx_processor.h"
#include "project/overloaded.h"
#include "synth/multi_synth_voice.h"

namespace kilnmoth {

void AudioEngineCore::render_block_with_stems(std::span<EngineFrame> out, TrackRenderHelper* helper) {
    if (!blocks_[0]) {
        for (std::unique_ptr<BlockRenderState>& b : blocks_) b = std::make_unique<BlockRenderState>();
    }
    auto next_size = [&out](std::size_t skip) {
        return static_cast<uint32_t>(std::min<std::size_t>(out.size() - skip, MAX_RENDER_BLOCK_FRAMES));
    };
    while (!out.empty()) {
        // Waking from idle and the intake of uploads stay frame by frame, as the live engine does them.
        if (idle_ || queues_.uploads.read_available() > 0) {
            out.front() = render_stereo_frame_with_stems();
            out = out.subspan(1);
            continue;
        }
        BlockRenderState* current = blocks_[0].get();
        record_sequencer_block(*current, next_size(0), true);
        render_tracks(*current, helper);
        // While the sequencer plays, the engine cannot fall idle after this block, so the next block
        // may start before this one is mixed. Commands that arrive meanwhile wait for the next call:
        // taken now, they could change what the mix of this block reads.
        while (helper != nullptr && current->playing_after && out.size() > current->frames) {
            BlockRenderState* next = current == blocks_[0].get() ? blocks_[1].get() : blocks_[0].get();
            record_sequencer_block(*next, next_size(current->frames), false);
            rendering_ = next;
            next->start_handing_out();
            helper->start(&AudioEngineCore::render_tracks_job, this);
            mix_block(*current, out.first(current->frames), false);
            render_tracks_of_block();
            helper->wait();
            out = out.subspan(current->frames);
            current = next;
        }
        mix_block(*current, out.first(current->frames), true);
        out = out.subspan(current->frames);
    }
}

// Pass 1: commands, then the sequencer frame by frame; what it asks of the voices, of the MIDI ring
// and of the tempo is recorded with its frame, and each track's send levels after each frame.
void AudioEngineCore::record_sequencer_block(BlockRenderState& b, uint32_t frames, bool take_commands) {
    b.first_frame = next_frame_;
    b.frames = frames;
    b.flush_denormals = flush_denormals_enabled_on_this_thread();
    b.global.clear();
    for (TrackBlock& t : b.tracks) {
        t.changes.clear();
        t.midi.clear();
        t.nonfinite_resets = 0;
    }
    recording_ = &b;
    for (uint32_t i = 0; i < frames; ++i) {
        b.recording = i;
        current_frame_ = next_frame_++;
        // Commands come at the first frame only.
        const std::size_t commands =
            i == 0 && take_commands
                ? queues_.commands.consume_all([this](const EngineCommand& c) { apply_command(c); })
                : 0;
        advance_sequencer(commands);
        const std::array<SendLevels, NUM_TRACKS>& sends = current_sends();
        for (std::size_t t = 0; t < NUM_TRACKS; ++t) b.tracks[t].sends[i] = sends[t];
    }
    recording_ = nullptr;
    b.playing_after = sequencer_.playing();
}

// Pass 2 on both threads, or on this one alone without a helper.
void AudioEngineCore::render_tracks(BlockRenderState& b, TrackRenderHelper* helper) {
    rendering_ = &b;
    b.start_handing_out();
    if (helper != nullptr) {
        helper->run_on_both(&AudioEngineCore::render_tracks_job, this);
    } else {
        render_tracks_of_block();
    }
}

void AudioEngineCore::render_tracks_job(void* engine) {
    auto* self = static_cast<AudioEngineCore*>(engine);
    std::optional<ScopedFlushDenormals> flush;  // the helper thread renders as the calling thread does
    if (self->rendering_->flush_denormals) flush.emplace();
    self->render_tracks_of_block();
}

// Pass 2: each track's voice through the block, the recorded changes applied at their frames, then the
// racks four tracks at a time. Tracks, then groups of four, are taken one at a time from shared counters,
// so two threads share them out as they go.
void AudioEngineCore::render_tracks_of_block() {
    BlockRenderState& b = *rendering_;
    for (;;) {
        const int next = b.next_track.fetch_add(1, std::memory_order_relaxed);
        if (next >= NUM_TRACKS) break;
        render_voice_of_block(b, static_cast<std::size_t>(next));
        b.voices_rendered.fetch_add(1, std::memory_order_release);
    }
    // The racks' groups need all their voices: wait for the voice the other thread may still be on.
    // Offline only, so the wait may give the processor away (on one core the other thread needs it).
    while (b.voices_rendered.load(std::memory_order_acquire) < NUM_TRACKS) std::this_thread::yield();
    for (;;) {
        const int group = b.next_rack_group.fetch_add(1, std::memory_order_relaxed);
        if (group >= static_cast<int>(RACK_GROUPS)) return;
        rack_group_of_block(b, static_cast<std::size_t>(group));
    }
}

void AudioEngineCore::render_voice_of_block(BlockRenderState& b, std::size_t t) {
    TrackBlock& track = b.tracks[t];
    MultiSynthVoice& voice = voices_[t];
    const auto apply = Overloaded{
        [&voice](const VoiceNoteOn& c) { voice.note_on(c.note, c.velocity); },
        [&voice](const VoiceNoteOff&) { voice.note_off(); },
        [&voice](const InstrumentSlot& c) { voice.apply_instrument_params(c); },
        [&voice](const DrumKit& c) { voice.set_drum_kit(c); },
        [&voice](const TrackFxState& c) { voice.set_track_fx_state(c); },
    };
    std::size_t change = 0;
    for (uint32_t i = 0; i < b.frames;) {
        while (change < track.changes.size() && track.changes[change].frame == i) {
            std::visit(apply, track.changes[change++].change);
        }
        // A resting voice stays silent until its next change.
        if (track_rests(t)) {
            const uint32_t next = change < track.changes.size() ? track.changes[change].frame : b.frames;
            std::fill(track.outputs.begin() + i, track.outputs.begin() + next, TrackOutput{});
            i = next;
            continue;
        }
        const StereoFrame s = finish_voice(t, voice.begin_frame(), track.nonfinite_resets, &track.midi, i);
        track.outputs[i] = {{s.left, s.right}, s.left != 0.0f || s.right != 0.0f};
        ++i;
    }
}

// The voices' frames of a group of four tracks through their racks, as the frame render runs them.
void AudioEngineCore::rack_group_of_block(BlockRenderState& b, std::size_t group) {
    const std::size_t first = group * RACK_LANES;
    for (uint32_t i = 0; i < b.frames; ++i) {
        StereoLanes in;
        unsigned lanes = 0;
        std::array<TrackOutput, RACK_LANES> racked;
        for (int k = 0; k < RACK_LANES; ++k) {
            const TrackOutput& voice_out = b.tracks[first + k].outputs[i];
            in.left[k] = voice_out.racked.left;
            in.right[k] = voice_out.racked.right;
            lanes |= voice_out.audible ? 1u << k : 0u;
        }
        if (lanes == 0) continue;
        rack_frame(group, in, lanes, racked.data(), b.tracks[first].nonfinite_resets);
        for (int k = 0; k < RACK_LANES; ++k) {
            if (lanes & (1u << k)) b.tracks[first + k].outputs[i] = racked[k];
        }
    }
}

// Pass 3: frame by frame, the sequencer's MIDI and tempo changes, then the voices' MIDI in track
// order (the order of the frame-by-frame render), then the mix, sends, master bus, scope and telemetry.
void AudioEngineCore::mix_block(const BlockRenderState& b, std::span<EngineFrame> out, bool settle_idle) {
    for (const TrackBlock& t : b.tracks) nonfinite_resets_ += t.nonfinite_resets;
    std::size_t global = 0;
    std::array<std::size_t, NUM_TRACKS> midi{};
    std::array<TrackOutput, NUM_TRACKS> outputs;
    std::array<SendLevels, NUM_TRACKS> sends;
    for (uint32_t i = 0; i < b.frames; ++i) {
        current_frame_ = b.first_frame + i;
        for (; global < b.global.size() && b.global[global].frame == i; ++global) {
            std::visit(Overloaded{[this](const MidiPacket& p) { emit_midi(p); },
                                  [this](float bpm) { global_fx_->set_bpm(bpm); }},
                       b.global[global].change);
        }
        // Sixteen tracks' frames are sixteen streams at once, half of them written on the other core:
        // more than the processor's own prefetching follows. Ask for them a few cache lines ahead.
        if (i % 4 == 0) {
            const uint32_t ahead = std::min(i + 32, MAX_RENDER_BLOCK_FRAMES - 1);
            for (const TrackBlock& track : b.tracks) {
                __builtin_prefetch(&track.outputs[ahead]);
                __builtin_prefetch(&track.sends[ahead]);
            }
        }
        for (std::size_t t = 0; t < NUM_TRACKS; ++t) {
            const TrackBlock& track = b.tracks[t];
            for (; midi[t] < track.midi.size() && track.midi[midi[t]].frame == i; ++midi[t]) {
                emit_midi(track.midi[midi[t]].packet);
            }
            outputs[t] = track.outputs[i];
            sends[t] = track.sends[i];
        }
        EngineFrame& frame = out[i];
        frame = EngineFrame{};
        mix_frame(frame, outputs, sends);
        finish_frame(frame.master);
    }
    full_render_frames_ += b.frames;
    awake_tracks_ = ALL_TRACKS_AWAKE;  // the block woke voices without wake_track
    // Not settled while the next block's voices render on the helper: the sequencer played on after
    // this block, so the engine is not idle.
    idle_ = settle_idle && idle_fast_path_ && nothing_left_to_hear();
}

}  // namespace kilnmoth
