// Songs for measuring the engine: the demo groove's four tracks, a worst case of sixteen heavy tracks
// with every insert and send up, and a busy song that touches every engine. Each is a list of engine
// commands (what a project sync would send) plus the sampler slots to upload. Shared by the
// benchmarks and the engine's real-time tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/engine_command.h"
#include "project/project_records.h"
#include "synth/engine_tables.h"

namespace kilnmoth::scenario {

struct SlotUpload {
    uint8_t slot = 0;
    std::vector<float> samples;
};

struct EngineScenario {
    std::vector<EngineCommand> commands;  // ends with a Transport start
    std::vector<SlotUpload> uploads;
};

inline uint8_t u8(int v) {
    return static_cast<uint8_t>(v);
}
inline FxSlot fx(int command, int value) {
    return FxSlot{u8(command), u8(value)};
}

// One second of a decaying two-partial tone: something a sampler slot can play.
inline std::vector<float> test_sample(int frames = 48000, float hz = 220.0f) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / 48000.0f;
        s[i] = 0.7f * std::exp(-3.0f * t) *
               (std::sin(6.2831853f * hz * t) + 0.3f * std::sin(6.2831853f * 3.0f * hz * t));
    }
    return s;
}

// Every command a sync of `p` would send, then Transport from row 0.
inline std::vector<EngineCommand> sync_commands(const ProjectData& p) {
    std::vector<EngineCommand> out;
    out.push_back(
        cmd::SetTempo{p.project_params[PARAM_GROOVE_EVEN], p.project_params[PARAM_GROOVE_ODD], p.bpm});
    out.push_back(cmd::SetGlobalFx{p.global_fx});
    for (int i = 0; i < NUM_INSTRUMENTS; ++i) {
        out.push_back(cmd::SetInstrument{u8(i), p.instruments[static_cast<size_t>(i)]});
        out.push_back(cmd::SetDrumKit{u8(i), p.drum_kits[static_cast<size_t>(i)]});
        for (int r = 0; r < ROWS_PER_BLOCK; ++r) {
            out.push_back(
                cmd::SetTableRow{u8(i), u8(r), p.tables[static_cast<size_t>(i)][static_cast<size_t>(r)]});
        }
    }
    for (int t = 0; t < NUM_TRACKS; ++t) {
        out.push_back(cmd::SetMixerChannel{u8(t), p.mixer[static_cast<size_t>(t)]});
        out.push_back(cmd::SetTrackFx{u8(t), p.track_fx[static_cast<size_t>(t)]});
    }
    for (int r = 0; r < SONG_ROWS; ++r) {
        for (int t = 0; t < NUM_TRACKS; ++t) {
            out.push_back(cmd::SetSongCell{u8(r), u8(t),
                                           p.song_chains[static_cast<size_t>(r)][static_cast<size_t>(t)]});
        }
    }
    for (int c = 0; c < 32; ++c) {
        for (int r = 0; r < ROWS_PER_BLOCK; ++r) {
            const ChainRow& row = p.chains[static_cast<size_t>(c)][static_cast<size_t>(r)];
            out.push_back(cmd::SetChainRow{u8(c), u8(r), row.phrase, row.transpose});
        }
    }
    for (int ph = 0; ph < 32; ++ph) {
        for (int s = 0; s < ROWS_PER_BLOCK; ++s) {
            out.push_back(cmd::SetPhraseStep{u8(ph), u8(s),
                                             p.phrases[static_cast<size_t>(ph)][static_cast<size_t>(s)]});
        }
    }
    out.push_back(cmd::Transport{0, true});
    return out;
}

inline void set_instrument(InstrumentSlot& s, int engine, int a, int b, int c, int d, int filter, int cutoff,
                           int resonance, int amp, int pan) {
    s.engine = u8(engine);
    s.param_a = u8(a);
    s.param_b = u8(b);
    s.param_c = u8(c);
    s.param_d = u8(d);
    s.filter_type = u8(filter);
    s.cutoff = u8(cutoff);
    s.resonance = u8(resonance);
    s.amp = u8(amp);
    s.pan = u8(pan);
}

// Modulator writes of the demo instruments.
inline void modulators_a(InstrumentSlot& s) {
    s.modulators[0] = {0x01, 0xFF, 0x00, 0x80, 0xE4};
}
inline void modulators_b(InstrumentSlot& s) {
    s.modulators[0] = {0x01, 0xFF, 0x02, 0x44, 0x64};
    s.modulators[1] = {0x02, 0x88, 0x02, 0x30, 0x22};
}

// The demo groove as first start plays it: tracks 0..3 play chains 0..3, each chain its phrase twice,
// through the sliced sampler, wave, FM and detune instruments 00..03 at 128 BPM.
inline EngineScenario demo_groove() {
    ProjectData p;
    for (int r = 0; r < 4; ++r) {
        for (int t = 0; t < 4; ++t) p.song_chains[static_cast<size_t>(r)][static_cast<size_t>(t)] = u8(t);
    }
    for (int n = 0; n < 16; ++n) {
        p.chains[static_cast<size_t>(n)][0] = ChainRow{u8(n), 0};
        p.chains[static_cast<size_t>(n)][1] = ChainRow{u8(n), 0};
    }
    auto& ins = p.instruments;
    set_instrument(ins[0], 4, 0x06, 0x00, 0xFF, 0x80, 0, 0xEC, 0x18, 0xE0, 0x80);
    modulators_a(ins[0]);
    set_instrument(ins[1], 0, 0x01, 0x80, 0x20, 0x00, 0, 0x88, 0x58, 0xC8, 0x80);
    modulators_b(ins[1]);
    set_instrument(ins[2], 1, 0x01, 0x01, 0x58, 0x20, 0, 0xCC, 0x18, 0xB0, 0x6C);
    modulators_b(ins[2]);
    set_instrument(ins[3], 3, 0x02, 0x68, 0x48, 0xC8, 0, 0xC4, 0x20, 0xAC, 0x94);
    modulators_b(ins[3]);

    auto step = [](int note, int velocity, int instrument, FxTriple f = {}) {
        return PhraseStep{u8(note), u8(velocity), u8(instrument), f};
    };
    for (int s = 0; s < 16; ++s) p.phrases[0][static_cast<size_t>(s)] = step(0x30 + s, 0x76, 0);
    const int cuts[][2] = {{0, 0x90}, {4, 0xA8}, {6, 0xC8}, {8, 0x98}, {0xC, 0xB0}, {0xE, 0xD0}};
    const int notes1[] = {36, 36, 48, 39, 41, 43};
    for (int k = 0; k < 6; ++k)
        p.phrases[1][static_cast<size_t>(cuts[k][0])] = step(notes1[k], 0x6E, 1, {fx(3, cuts[k][1])});
    p.phrases[2][0] = step(60, 0x5C, 2, {fx(0, 0x37)});
    p.phrases[2][8] = step(63, 0x5C, 2, {fx(0, 0x47)});
    p.phrases[3][2] = step(67, 0x58, 3, {fx(5, 0x60)});
    p.phrases[3][6] = step(63, 0x58, 3, {fx(5, 0xA0)});
    p.phrases[3][0xA] = step(65, 0x58, 3, {fx(5, 0x60)});
    p.phrases[3][0xE] = step(62, 0x58, 3, {fx(5, 0xA0)});

    EngineScenario s;
    s.commands = sync_commands(p);
    s.uploads.push_back({0, test_sample(96000 / 2)});
    return s;
}

// Sixteen tracks each re-striking a note on every step on the heaviest engine (FM: four sine
// operators), with every insert stage (EQ, drive, crush, decimation, gate, compressor) active and
// every send at full.
inline EngineScenario worst_case(int engine = 1) {
    ProjectData p;
    p.bpm = 140.0f;
    for (int t = 0; t < NUM_TRACKS; ++t) {
        p.song_chains[0][static_cast<size_t>(t)] = u8(t);
        p.chains[static_cast<size_t>(t)][0] = ChainRow{u8(t), 0};
        InstrumentSlot& ins = p.instruments[static_cast<size_t>(t)];
        set_instrument(ins, engine, 0x06, 0xFF, 0xFF, 0xFF, t % 4, 0xC0, 0x60, 0xE0, 0x80);
        ins.send_chorus = ins.send_delay = ins.send_reverb = 0xFF;
        ins.modulators[0] = {0x01, 0xFF, 0x00, 0xFF, 0xFF};  // long decay, high sustain
        ins.modulators[2] = {0x04, 0xFF, 0x00, 0x80, 0x00};  // LFO on the engine's X input
        for (int s = 0; s < 16; ++s) {
            p.phrases[static_cast<size_t>(t)][static_cast<size_t>(s)] =
                PhraseStep{u8(36 + t * 3 + (s % 4)), 0x70, u8(t), {fx(3, 0x40 + 8 * s), {}, {}}};
        }
        ChannelStrip& strip = p.mixer[static_cast<size_t>(t)];
        strip.volume = 0xFF;
        strip.send_chorus = strip.send_delay = strip.send_reverb = 0xFF;
        p.track_fx[static_cast<size_t>(t)].params = {0x20, 0xE0, 0x40, 0x80, 0xC0, 0x80,
                                                     0xC0, 0xC0, 0x40, 0xFF, 0x80, 0x10};
    }
    EngineScenario s;
    s.commands = sync_commands(p);
    // The sampler's bytes (mode 6, slot byte FF) play 16 slices of slot 15, one per note: give the slot
    // two seconds of sound, or the sampler would measure silence.
    if (engine == ENGINE_SAMPLER) s.uploads.push_back({15, test_sample(96000)});
    return s;
}

// All seven engines at once on sixteen tracks (sampler and drum pads reading uploaded slots, a MIDI-out
// track, tables and effect commands), inserts active on half the tracks and every send in use.
inline EngineScenario busy_song() {
    ProjectData p;
    p.bpm = 150.0f;
    for (int t = 0; t < NUM_TRACKS; ++t) {
        const auto ti = static_cast<size_t>(t);
        p.song_chains[0][ti] = u8(t);
        p.song_chains[1][ti] = u8(16 + t);
        p.chains[ti][0] = ChainRow{u8(t), 0};
        p.chains[ti][1] = ChainRow{u8(t), 5};
        p.chains[16 + ti][0] = ChainRow{u8(16 + t), -3};
        InstrumentSlot& ins = p.instruments[ti];
        const int engine = t % 7;
        set_instrument(ins, engine, t, 0x10 * (t % 16), 0x90, 0x70, t % 4, 0xB0, 0x40, 0xD0, 0x40 + 8 * t);
        ins.table_tic = u8(1 + t % 3);
        ins.modulators[2] = {u8(1 + t % 6), 0x80, u8(t % 4), 0x60, 0x01};
        p.tables[ti][1] = TableRow{static_cast<int8_t>(t % 5), 0xC0, {fx(6, 2), {}, {}}};
        p.tables[ti][3] = TableRow{-2, {}, {fx(0, 0x37), fx(7, 0), {}}};
        for (int s = 0; s < 16; ++s) {
            PhraseStep& st = p.phrases[ti][static_cast<size_t>(s)];
            if ((s + t) % 3 == 2) continue;
            st.note = u8(engine == 6 ? (s * 5 + t) % 16 + 36 : 40 + (s * 7 + t) % 24);
            st.velocity = u8(0x50 + s * 4);
            if (s % 4 == 0) st.instrument = u8(t);
            st.fx = {fx((s + t) % 16, 0x30 + s), fx(12 + s % 3, 0x80), {}};
            p.phrases[16 + ti][static_cast<size_t>(s)] =
                PhraseStep{u8(60 + s % 12), {}, u8(t), {fx(15, 3), {}, {}}};
        }
        p.mixer[ti].volume = 0xC0;
        if (t % 2 == 0)
            p.track_fx[ti].params = {0x40, 0xC0, 0x90, 0x60, 0x60, 0xA0, 0xF0, 0xA0, 0x80, 0x80, 0x30, 0x08};
    }
    // Drum kit of instrument 6: pads alternate between models and uploaded slots.
    for (int pad = 0; pad < 16; pad += 2)
        p.drum_kits[6][static_cast<size_t>(pad)] =
            DrumPadConfig{1, u8(pad / 2), 0x80, 0x80, 0x80, 0xD0, 0x80};
    EngineScenario s;
    s.commands = sync_commands(p);
    for (int slot = 0; slot < 8; ++slot)
        s.uploads.push_back({u8(slot), test_sample(24000, 110.0f * static_cast<float>(slot + 1))});
    return s;
}

}  // namespace kilnmoth::scenario
