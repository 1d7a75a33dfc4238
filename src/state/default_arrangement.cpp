// The demo song every start and every reset begins with: a four-track groove over sixteen configured
// instruments and sixteen phrases, so that pressing play on first start makes sound.
#include <array>
#include <cstdint>

#include "state/default_arrangement.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

// Effect command codes (low four bits of FxSlot::cmd).
constexpr uint8_t ARP = 0x0, PIT = 0x1, VOL = 0x2, CUT = 0x3, RES = 0x4, PAN = 0x5, RET = 0x6, HOP = 0x7;

constexpr FxSlot fx(uint8_t command, uint8_t value) {
    return FxSlot{command, value};
}
constexpr FxSlot NO_FX{};

// Which modulator groups an instrument of the demo overwrites; the others keep their bytes.
enum class ModSet : uint8_t { A, B, C, D, E };

struct DemoInstrument {
    uint8_t engine, param_a, param_b, param_c, param_d, filter_type, cutoff, resonance, amp, pan;
    ModSet mods;
};

// Instruments 00..0F. Transpose, table tic and the three sends are left as they are.
constexpr std::array<DemoInstrument, 16> DEMO_INSTRUMENTS = {{
    {4, 0x06, 0x00, 0xFF, 0x80, 0, 0xEC, 0x18, 0xE0, 0x80, ModSet::A},  // 00 sampler, slot 0 sliced
    {0, 0x01, 0x80, 0x20, 0x00, 0, 0x88, 0x58, 0xC8, 0x80, ModSet::B},  // 01 wave
    {1, 0x01, 0x01, 0x58, 0x20, 0, 0xCC, 0x18, 0xB0, 0x6C, ModSet::B},  // 02 FM
    {3, 0x02, 0x68, 0x48, 0xC8, 0, 0xC4, 0x20, 0xAC, 0x94, ModSet::B},  // 03 detune
    {0, 0x00, 0x40, 0x00, 0x00, 0, 0xE8, 0x20, 0xB8, 0x58, ModSet::B},  // 04 wave
    {5, 0x00, 0x10, 0x40, 0x58, 0, 0xC8, 0x24, 0xB8, 0x80, ModSet::B},  // 05 MIDI out
    {2, 0x01, 0x78, 0x90, 0x58, 2, 0xC0, 0x50, 0xC4, 0x68, ModSet::B},  // 06 macro
    {3, 0x02, 0x70, 0x58, 0xC8, 0, 0xB4, 0x24, 0xB4, 0x60, ModSet::C},  // 07 detune
    {3, 0x04, 0x68, 0x48, 0xD8, 0, 0xBC, 0x24, 0xB4, 0x80, ModSet::C},  // 08 detune
    {3, 0x00, 0x88, 0x60, 0xE0, 0, 0xC8, 0x28, 0xB4, 0xA0, ModSet::C},  // 09 detune
    {2, 0x02, 0x90, 0x30, 0x28, 0, 0x98, 0x40, 0xEC, 0x80, ModSet::D},  // 0A macro
    {4, 0x06, 0x00, 0xFF, 0x80, 0, 0xE8, 0x20, 0xE0, 0x84, ModSet::A},  // 0B sampler, slot 0 sliced
    {0, 0x04, 0x80, 0x00, 0x00, 1, 0xDC, 0x30, 0xA8, 0x98, ModSet::E},  // 0C wave, high-pass
    {4, 0x06, 0x10, 0xFF, 0x80, 0, 0xE0, 0x28, 0xD8, 0x64, ModSet::A},  // 0D sampler, slot 1 sliced
    {4, 0x00, 0x20, 0xFF, 0x80, 0, 0xE8, 0x20, 0xD8, 0x80, ModSet::A},  // 0E sampler, slot 2 one-shot
    {3, 0x07, 0x98, 0x50, 0xE8, 3, 0xC0, 0x68, 0xB8, 0xB8, ModSet::B},  // 0F detune, notch
}};

constexpr int ENV_1 = 0, ENV_2 = 1, LFO_1 = 2;

void write_modulators(InstrumentSlot& inst, ModSet set) {
    auto& m = inst.modulators;
    switch (set) {
        case ModSet::A:
            m[ENV_1] = {0x01, 0xFF, 0x00, 0x80, 0xE4};
            break;
        case ModSet::B:
            m[ENV_1] = {0x01, 0xFF, 0x02, 0x44, 0x64};
            m[ENV_2] = {0x02, 0x88, 0x02, 0x30, 0x22};
            break;
        case ModSet::C:
            m[ENV_1] = {0x01, 0xFF, 0x18, 0x60, 0x86};
            m[LFO_1] = {0x05, 0x58, 0x00, 0x24, 0x00};
            break;
        case ModSet::D:
            m[ENV_1] = {0x01, 0xFF, 0x01, 0x1E, 0x02};
            m[ENV_2] = {0x03, 0xE0, 0x00, 0x14, 0x01};
            break;
        case ModSet::E:
            m[ENV_1] = {0x01, 0xFF, 0x01, 0x1E, 0x02};
            break;
    }
}

// One written step of a demo phrase: the note and the first two effect slots (the third stays empty).
struct DemoStep {
    uint8_t phrase, step, note;
    FxSlot fx1, fx2;
};

// Notes by name: C-n is 12 x n.
constexpr uint8_t C3 = 0x24, DS3 = 0x27, F3 = 0x29, G3 = 0x2B;
constexpr uint8_t C4 = 0x30, D4 = 0x32, DS4 = 0x33, F4 = 0x35, G4 = 0x37, GS4 = 0x38, AS4 = 0x3A;
constexpr uint8_t C5 = 0x3C, D5 = 0x3E, DS5 = 0x3F, F5 = 0x41, G5 = 0x43, GS5 = 0x44, AS5 = 0x46;
constexpr uint8_t C6 = 0x48, D6 = 0x4A, DS6 = 0x4B, F6 = 0x4D, G6 = 0x4F;

// Phrases 01..0A, 0D, 0E and 0F step by step; 00, 0B and 0C follow a rule (written below).
constexpr DemoStep LISTED_STEPS[] = {
    // 01: bass line with an opening filter
    {0x01, 0x0, C3, fx(CUT, 0x90), NO_FX},
    {0x01, 0x4, C3, fx(CUT, 0xA8), NO_FX},
    {0x01, 0x6, C4, fx(CUT, 0xC8), NO_FX},
    {0x01, 0x8, DS3, fx(CUT, 0x98), NO_FX},
    {0x01, 0xC, F3, fx(CUT, 0xB0), NO_FX},
    {0x01, 0xE, G3, fx(CUT, 0xD0), NO_FX},
    // 02: two arpeggiated chords
    {0x02, 0x0, C5, fx(ARP, 0x37), NO_FX},
    {0x02, 0x8, DS5, fx(ARP, 0x47), NO_FX},
    // 03: off-beat melody panned left and right
    {0x03, 0x2, G5, fx(PAN, 0x60), NO_FX},
    {0x03, 0x6, DS5, fx(PAN, 0xA0), NO_FX},
    {0x03, 0xA, F5, fx(PAN, 0x60), NO_FX},
    {0x03, 0xE, D5, fx(PAN, 0xA0), NO_FX},
    // 04: chord pairs
    {0x04, 0x0, C5, fx(ARP, 0x37), fx(PAN, 0x48)},
    {0x04, 0x2, C5, fx(ARP, 0x37), fx(PAN, 0x48)},
    {0x04, 0x4, DS5, fx(ARP, 0x47), fx(PAN, 0x48)},
    {0x04, 0x6, DS5, fx(ARP, 0x47), fx(PAN, 0x48)},
    {0x04, 0x8, F5, fx(ARP, 0x38), fx(PAN, 0x48)},
    {0x04, 0xA, F5, fx(ARP, 0x38), fx(PAN, 0x48)},
    {0x04, 0xC, G5, fx(ARP, 0x37), fx(PAN, 0x48)},
    {0x04, 0xE, G5, fx(ARP, 0x37), fx(PAN, 0x48)},
    // 05: off-beat stabs with a rising cutoff
    {0x05, 0x1, G5, fx(ARP, 0x47), fx(CUT, 0x87)},
    {0x05, 0x3, G5, fx(ARP, 0x47), fx(CUT, 0x95)},
    {0x05, 0x5, G5, fx(ARP, 0x47), fx(CUT, 0xA3)},
    {0x05, 0x7, G5, fx(ARP, 0x47), fx(CUT, 0xB1)},
    {0x05, 0x9, AS5, fx(ARP, 0x47), fx(CUT, 0xBF)},
    {0x05, 0xB, AS5, fx(ARP, 0x47), fx(CUT, 0xCD)},
    {0x05, 0xD, AS5, fx(ARP, 0x47), fx(CUT, 0xDB)},
    {0x05, 0xF, AS5, fx(ARP, 0x47), fx(CUT, 0xE9)},
    // 06: bent macro line
    {0x06, 0x0, G4, fx(PIT, 0x00), fx(CUT, 0xC0)},
    {0x06, 0x3, AS4, fx(PIT, 0x02), fx(CUT, 0xD8)},
    {0x06, 0x6, C5, fx(PIT, 0xFE), fx(CUT, 0xA8)},
    {0x06, 0xA, DS5, fx(PIT, 0x05), fx(CUT, 0xE8)},
    {0x06, 0xE, G5, fx(PIT, 0xF4), fx(CUT, 0xD0)},
    // 07..09: three voices of one chord, panned left, centre and right
    {0x07, 0x0, C4, fx(CUT, 0x88), fx(PAN, 0x40)},
    {0x07, 0x4, DS4, fx(CUT, 0xA8), fx(PAN, 0x40)},
    {0x07, 0x8, F4, fx(CUT, 0xC8), fx(PAN, 0x40)},
    {0x07, 0xC, G4, fx(CUT, 0xE4), fx(PAN, 0x40)},
    {0x08, 0x0, DS4, fx(CUT, 0x88), fx(PAN, 0x80)},
    {0x08, 0x4, G4, fx(CUT, 0xA8), fx(PAN, 0x80)},
    {0x08, 0x8, GS4, fx(CUT, 0xC8), fx(PAN, 0x80)},
    {0x08, 0xC, AS4, fx(CUT, 0xE4), fx(PAN, 0x80)},
    {0x09, 0x0, G4, fx(CUT, 0x88), fx(PAN, 0xC0)},
    {0x09, 0x4, AS4, fx(CUT, 0xA8), fx(PAN, 0xC0)},
    {0x09, 0x8, C5, fx(CUT, 0xC8), fx(PAN, 0xC0)},
    {0x09, 0xC, D5, fx(CUT, 0xE4), fx(PAN, 0xC0)},
    // 0A: four on the floor, the last hit softer
    {0x0A, 0x0, C3, fx(VOL, 0xFF), fx(CUT, 0x98)},
    {0x0A, 0x4, C3, fx(VOL, 0xFF), fx(CUT, 0x98)},
    {0x0A, 0x8, C3, fx(VOL, 0xFF), fx(CUT, 0x98)},
    {0x0A, 0xC, C3, fx(VOL, 0xFF), fx(CUT, 0x98)},
    {0x0A, 0xE, C3, fx(VOL, 0xB0), fx(CUT, 0x98)},
    // 0D: sparse sampled hits with retriggers
    {0x0D, 0x3, G4, fx(VOL, 0xC8), fx(CUT, 0xA8)},
    {0x0D, 0x7, D4, fx(RET, 0x12), fx(CUT, 0xC8)},
    {0x0D, 0xB, C4, fx(VOL, 0xC8), fx(CUT, 0x98)},
    {0x0D, 0xF, C5, fx(RET, 0x12), fx(CUT, 0xE0)},
    // 0E: high arpeggio bouncing between the sides
    {0x0E, 0x0, C6, fx(ARP, 0x0C), fx(PAN, 0x30)},
    {0x0E, 0x2, DS6, fx(ARP, 0x0C), fx(PAN, 0xD0)},
    {0x0E, 0x4, G6, fx(ARP, 0x0C), fx(PAN, 0x30)},
    {0x0E, 0x6, F6, fx(ARP, 0x0C), fx(PAN, 0xD0)},
    {0x0E, 0x8, DS6, fx(ARP, 0x0C), fx(PAN, 0x30)},
    {0x0E, 0xA, D6, fx(ARP, 0x0C), fx(PAN, 0xD0)},
    {0x0E, 0xC, C6, fx(ARP, 0x0C), fx(PAN, 0x30)},
    {0x0E, 0xE, G6, fx(ARP, 0x0C), fx(PAN, 0xD0)},
    // 0F: lead phrase that jumps back with HOP
    {0x0F, 0x0, C5, fx(CUT, 0x50), fx(RES, 0x90)},
    {0x0F, 0x4, DS5, fx(CUT, 0x88), fx(PIT, 0x03)},
    {0x0F, 0x8, G5, fx(CUT, 0xC0), fx(PIT, 0x07)},
    {0x0F, 0xC, C6, fx(CUT, 0xF0), fx(ARP, 0x37)},
    {0x0F, 0xF, C6, fx(HOP, 0x00), fx(VOL, 0xB0)},
};

// Velocity of every step a phrase sets, phrases 00..0F.
constexpr std::array<uint8_t, 16> DEMO_VELOCITIES = {0x76, 0x6E, 0x5C, 0x58, 0x60, 0x58, 0x64, 0x58,
                                                     0x58, 0x58, 0x7C, 0x74, 0x60, 0x64, 0x58, 0x58};

constexpr int DEMO_BLOCKS = 16;    // instruments, chains and phrases 00..0F
constexpr int DEMO_SONG_ROWS = 4;  // song rows 00..03
constexpr int DEMO_TRACKS = 4;     // tracks 0..3

void write_step(ProjectData& p, uint8_t phrase, uint8_t step, uint8_t note, FxSlot fx1, FxSlot fx2) {
    p.phrases[phrase][step] = PhraseStep{note, DEMO_VELOCITIES[phrase], phrase, FxTriple{fx1, fx2, NO_FX}};
}

// Phrases whose steps follow a rule instead of a list.
void write_patterned_phrases(ProjectData& p) {
    for (uint8_t s = 0; s < ROWS_PER_BLOCK; ++s) {
        // 00: notes 30..3F pick slices 0..F of instrument 00's sample in turn.
        write_step(p, 0x00, s, static_cast<uint8_t>(0x30 + s), NO_FX, NO_FX);

        // 0B: a rising run C-4 .. D#5; every fourth step from 2 closes the filter, the last retriggers.
        const bool closes = s % 4 == 2;
        const FxSlot b1 = s == 0xF ? fx(RET, 0x12) : NO_FX;
        write_step(p, 0x0B, s, static_cast<uint8_t>(C4 + s), b1, closes ? fx(CUT, 0xF0) : NO_FX);

        // 0C: one note on every step with an accent pattern, panned left and right, retriggered on 7 and F.
        constexpr std::array<uint8_t, 4> ACCENTS = {0x70, 0x50, 0xD8, 0x50};
        const FxSlot c2 = (s == 0x7 || s == 0xF) ? fx(RET, 0x12) : fx(PAN, s % 2 == 0 ? 0x68 : 0x98);
        write_step(p, 0x0C, s, GS5, fx(VOL, ACCENTS[s % 4]), c2);
    }
}

}  // namespace

void write_default_arrangement(ProjectData& p) {
    // Song rows 00..03: track t plays chain t.
    for (int r = 0; r < DEMO_SONG_ROWS; ++r) {
        for (int t = 0; t < DEMO_TRACKS; ++t) p.song_chains[r][t] = static_cast<uint8_t>(t);
    }
    // Chain n plays phrase n twice.
    for (int n = 0; n < DEMO_BLOCKS; ++n) {
        p.chains[n][0] = ChainRow{static_cast<uint8_t>(n), 0};
        p.chains[n][1] = ChainRow{static_cast<uint8_t>(n), 0};
    }
    for (int i = 0; i < DEMO_BLOCKS; ++i) {
        const DemoInstrument& d = DEMO_INSTRUMENTS[i];
        InstrumentSlot& inst = p.instruments[i];
        inst.engine = d.engine;
        inst.param_a = d.param_a;
        inst.param_b = d.param_b;
        inst.param_c = d.param_c;
        inst.param_d = d.param_d;
        inst.filter_type = d.filter_type;
        inst.cutoff = d.cutoff;
        inst.resonance = d.resonance;
        inst.amp = d.amp;
        inst.pan = d.pan;
        write_modulators(inst, d.mods);
    }
    write_patterned_phrases(p);
    for (const DemoStep& s : LISTED_STEPS) write_step(p, s.phrase, s.step, s.note, s.fx1, s.fx2);
}

void TrackerModel::populate_default_arrangement() {
    write_default_arrangement(project);
}

}  // namespace kilnmoth
