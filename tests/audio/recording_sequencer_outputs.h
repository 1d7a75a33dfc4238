// A SequencerOutputs that records every call with the frame it happened in.
#pragma once

#include <vector>

#include "audio/sequencer.h"

namespace kilnmoth::test {

// One flat record serves all kinds, and fields that a kind does not use keep their defaults. The
// recorder fills it by position, so kind, frame, track, note and velocity must stay in this order.
struct SeqEvent {
    enum Kind { NoteOn, NoteOff, ApplyInstrument, SetKit, SetFx, Midi, Tempo } kind;
    long frame = 0;
    int track = 0;
    // Tempo events carry their BPM here.
    float note = 0.0f;
    float velocity = 0.0f;
    TrackFxState fx{};
    MidiPacket midi{};
    uint8_t engine = 0;
};

class RecordingOutputs final : public SequencerOutputs {
  public:
    // The recorder only reads this to stamp events; the test that drives the clock must advance
    // it.
    long frame = 0;
    std::vector<SeqEvent> events;

    void voice_note_on(int t, float note, float velocity) override {
        events.push_back({SeqEvent::NoteOn, frame, t, note, velocity});
    }
    void voice_note_off(int t) override { events.push_back({SeqEvent::NoteOff, frame, t}); }
    void voice_apply_instrument(int t, const InstrumentSlot& s) override {
        SeqEvent e{SeqEvent::ApplyInstrument, frame, t};
        e.engine = s.engine;
        events.push_back(e);
    }
    // Only the arrival of a kit is recorded, not its contents.
    void voice_set_kit(int t, const DrumKit&) override { events.push_back({SeqEvent::SetKit, frame, t}); }
    void voice_set_fx_state(int t, const TrackFxState& fx) override {
        SeqEvent e{SeqEvent::SetFx, frame, t};
        e.fx = fx;
        events.push_back(e);
    }
    void emit_midi(const MidiPacket& p) override {
        SeqEvent e{SeqEvent::Midi, frame};
        e.midi = p;
        events.push_back(e);
    }
    void tempo_changed(float bpm) override {
        SeqEvent e{SeqEvent::Tempo, frame};
        e.note = bpm;
        events.push_back(e);
    }

    // Returns copies in call order. A negative track matches all tracks. MIDI events ignore the
    // track filter because emit_midi names no track and their field stays 0.
    std::vector<SeqEvent> of(SeqEvent::Kind kind, int track = -1) const {
        std::vector<SeqEvent> out;
        for (const SeqEvent& e : events) {
            if (e.kind == kind && (track < 0 || e.track == track || kind == SeqEvent::Midi)) out.push_back(e);
        }
        return out;
    }
    // The last fx state copied into a track's voice.
    TrackFxState last_fx(int track) const {
        // A track that has received no fx state yet yields the default one.
        TrackFxState fx{};
        for (const SeqEvent& e : events) {
            if (e.kind == SeqEvent::SetFx && e.track == track) fx = e.fx;
        }
        return fx;
    }
};

}  // namespace kilnmoth::test
