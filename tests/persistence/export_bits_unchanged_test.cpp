// Every export keeps its bits: the demo song and a short song for each engine, the drum kit, the
// sampler's loops and the effects go through the same offline export as `kilnmoth --export`, and a
// 64-bit FNV-1a hash over every file written (master, stems, song.mid, in name order) must match the
// one recorded here. A change to the signal code that is meant to keep the sound passes; one that
// moves a single bit fails and names the song.
//
// The engine songs are written as 32-bit float WAV so that no change hides under 16-bit rounding; the
// demo is also written in the default format and as FLAC 24-bit at 44.1 kHz (the rate conversion).
// The hashes hold in every build CI runs (Release, and Debug with the sanitizers): the core is built
// for plain x86-64 SSE2, where GCC contracts no multiply-add, so -O0 and -O2 round alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "persistence/offline_export.h"
#include "platform/durable_file.h"
#include "project/project_records.h"
#include "sampler/default_wav_bank.h"
#include "state/default_arrangement.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

constexpr uint8_t WAV_32_FLOAT = 2;
constexpr uint8_t FLAC_24 = 4;
constexpr uint8_t RATE_44K1 = 1;

// FNV-1a, 64-bit.
constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001b3ull;

uint64_t fnv1a(uint64_t hash, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) hash = (hash ^ b) * FNV_PRIME;
    return hash;
}

// libsndfile puts the time of writing into the PEAK chunk of a float WAV (version, then seconds since
// 1970): those four bytes are zeroed, every other byte counts.
std::vector<uint8_t> without_peak_time(std::vector<uint8_t> bytes) {
    constexpr std::size_t RIFF_HEADER = 12, CHUNK_HEADER = 8, TIME_OFFSET = CHUNK_HEADER + 4;
    std::size_t at = RIFF_HEADER;
    while (at + CHUNK_HEADER <= bytes.size() && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        const uint32_t size =
            bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | uint32_t{bytes[at + 7]} << 24;
        if (std::memcmp(&bytes[at], "PEAK", 4) == 0 && at + TIME_OFFSET + 4 <= bytes.size()) {
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + TIME_OFFSET), 4, uint8_t{0});
            break;
        }
        at += CHUNK_HEADER + size + (size & 1u);
    }
    return bytes;
}

// Fixed opcodes of the phrase effect column.
constexpr uint8_t ARP = 0x0, PIT = 0x1, CUT = 0x3, RES = 0x4, PAN = 0x5, RET = 0x6, SLI = 0x8, VIB = 0x9,
                  LIM = 0xB, CHO = 0xC, DLY = 0xD, REV = 0xE;

PhraseStep note(uint8_t n, uint8_t instrument, FxTriple fx = {}) {
    return PhraseStep{n, 0x68, instrument, fx};
}
PhraseStep note_off() {
    return PhraseStep{0x80, std::nullopt, std::nullopt, {}};
}
FxTriple fx(uint8_t cmd, uint8_t val) {
    return FxTriple{FxSlot{cmd, val}, FxSlot{}, FxSlot{}};
}

// 300 BPM with three ticks a step: 1200 frames a step, 19200 frames a block.
ProjectData short_song() {
    ProjectData p;
    p.project_name = "Bits";
    p.bpm = 300.0f;
    p.project_params[PARAM_GROOVE_EVEN] = 3;
    p.project_params[PARAM_GROOVE_ODD] = 3;
    return p;
}

// Track `track` plays chain `track` whose row 0 is phrase `track`.
Phrase& track_phrase(ProjectData& p, int track) {
    const auto id = static_cast<uint8_t>(track);
    p.song_chains[0][track] = id;
    p.chains[id][0] = ChainRow{id, 0};
    return p.phrases[id];
}

// Eight instruments of one engine, one a track, stepping through its first parameter (shape,
// algorithm) and the filter types, each with a few notes, a release and pitch effects.
ProjectData engine_song(uint8_t engine) {
    ProjectData p = short_song();
    for (int t = 0; t < 8; ++t) {
        const auto i = static_cast<uint8_t>(t);
        InstrumentSlot& inst = p.instruments[i];
        inst.engine = engine;
        inst.param_a = i;
        inst.param_b = static_cast<uint8_t>(0x20 + 0x1C * t);
        inst.param_c = static_cast<uint8_t>(0xE0 - 0x18 * t);
        inst.param_d = static_cast<uint8_t>(0x10 * t);
        inst.filter_type = static_cast<uint8_t>(t % 4);
        inst.resonance = static_cast<uint8_t>(0x20 + 0x10 * t);
        inst.pan = static_cast<uint8_t>(0x40 + 0x10 * t);
        Phrase& ph = track_phrase(p, t);
        ph[0] = note(static_cast<uint8_t>(36 + 5 * t), i);
        ph[3] = note(static_cast<uint8_t>(48 + 3 * t), i, fx(t % 2 ? VIB : ARP, 0x37));
        ph[6] = note(static_cast<uint8_t>(60 + t), i, fx(t % 2 ? SLI : PIT, 0x44));
        ph[9] = note(static_cast<uint8_t>(43 + t), i, fx(t % 2 ? CUT : RES, 0x90));
        ph[12] = note_off();
    }
    return p;
}

// The default kit's sixteen synthesised pads on track 0, and a kit of sampled pads with tune, decay,
// tone and pan turned on track 1, with retriggers and chokes (open and closed hat).
ProjectData drum_song() {
    ProjectData p = short_song();
    p.instruments[0].engine = 6;
    p.instruments[1].engine = 6;
    for (int pad = 0; pad < ROWS_PER_BLOCK; ++pad) {
        DrumPadConfig& c = p.drum_kits[1][pad];
        c.source = pad % 2;
        c.model_or_slot = static_cast<uint8_t>(pad % 2 ? pad % 4 : pad);
        c.tune = static_cast<uint8_t>(0x50 + 0x08 * pad);
        c.decay = static_cast<uint8_t>(0x30 + 0x0C * pad);
        c.tone = static_cast<uint8_t>(0xF0 - 0x0E * pad);
        c.pan = static_cast<uint8_t>(0x08 * pad + 0x40);
    }
    Phrase& kit = track_phrase(p, 0);
    for (int step = 0; step < ROWS_PER_BLOCK; ++step)
        kit[step] = note(static_cast<uint8_t>(0x30 + step), 0, step % 5 == 4 ? fx(RET, 0x03) : FxTriple{});
    Phrase& sampled = track_phrase(p, 1);
    for (int step = 0; step < ROWS_PER_BLOCK; step += 2)
        sampled[step] = note(static_cast<uint8_t>(0x30 + step + (step / 2) % 2), 1);
    return p;
}

// The sampler's eight modes, one a track: forward loop over a short region (the loop seam's
// crossfade), ping-pong, reverse, slices, and pitched playback over the bank's four sounds.
ProjectData sampler_song() {
    ProjectData p = short_song();
    for (int t = 0; t < 8; ++t) {
        const auto i = static_cast<uint8_t>(t);
        InstrumentSlot& inst = p.instruments[i];
        inst.engine = 4;
        inst.param_a = i;
        inst.param_b = static_cast<uint8_t>((t % 4) * 0x10 + (t == 1 ? 0x03 : 0));
        inst.param_c = t == 1 ? 0x10 : static_cast<uint8_t>(0x30 + 0x18 * t);  // length
        inst.param_d = static_cast<uint8_t>(0x70 + 0x06 * t);
        Phrase& ph = track_phrase(p, t);
        ph[0] = note(0x3C, i);
        ph[5] = note(static_cast<uint8_t>(0x33 + t), i, fx(PIT, 0x0C));
        ph[11] = note(0x30, i);
        ph[15] = note_off();
    }
    return p;
}

// The track inserts (EQ, drive, crush, decimation, compressor, gate) one a track, the chorus, delay
// and reverb sends, and the master limiter, over a wave and a detune instrument.
ProjectData effects_song() {
    ProjectData p = short_song();
    p.instruments[0].engine = 0;
    p.instruments[0].param_a = 2;
    p.instruments[1].engine = 3;
    p.instruments[1].send_chorus = 0xFF;
    p.instruments[1].send_delay = 0xE0;
    p.instruments[1].send_reverb = 0xFF;
    const std::vector<std::pair<int, uint8_t>> inserts = {
        {0, 0x00}, {1, 0xFF}, {2, 0x10},  {3, 0xF0},   // EQ low, mid gain, high, mid frequency
        {4, 0xE0}, {5, 0x30}, {6, 0x40},  {7, 0xA0},   // drive, crush depth, decimate, mix
        {8, 0x30}, {9, 0xE0}, {10, 0x08}, {11, 0x60},  // compressor threshold, ratio, release; gate
    };
    for (int t = 0; t < 12; ++t) {
        const auto [param, value] = inserts[t];
        p.track_fx[t].params[param] = value;
        if (param == 5 || param == 6) p.track_fx[t].params[7] = 0xFF;  // crush fully in the mix
        p.mixer[t].send_chorus = static_cast<uint8_t>(0x10 * t);
        p.mixer[t].send_delay = static_cast<uint8_t>(0xF0 - 0x10 * t);
        p.mixer[t].send_reverb = 0x80;
        p.mixer[t].volume = 0xFF;
        Phrase& ph = track_phrase(p, t);
        const auto i = static_cast<uint8_t>(t % 2);
        ph[0] = note(static_cast<uint8_t>(40 + 2 * t), i, t == 3 ? fx(CHO, 0xC0) : fx(PAN, 0x20));
        ph[4] = note(static_cast<uint8_t>(52 + t), i, t == 5 ? fx(DLY, 0x90) : FxTriple{});
        ph[8] = note(static_cast<uint8_t>(47 + t), i, t == 7 ? fx(REV, 0xF0) : fx(LIM, 0x40));
        ph[10] = note_off();
    }
    p.global_fx[9] = 0xFF;   // master volume up into the limiter
    p.global_fx[10] = 0x60;  // limiter threshold
    return p;
}

struct Scenario {
    const char* name;
    ProjectData project;
    bool uses_bank;
    ExportRequest request;
    uint64_t hash;
};

class ExportBitsUnchangedTest : public ::testing::Test {
  protected:
    // The built-in bank, generated once (its sounds come from fixed formulas too).
    static void SetUpTestSuite() {
        bank_dir_ = new TempDir;
        bank_ = new SampleBank(ensure_default_wav_bank(bank_dir_->path() / "samples"));
    }
    static void TearDownTestSuite() {
        delete bank_;
        delete bank_dir_;
    }

    // The hash over every file of the export, or 0 after a failure.
    static uint64_t exported_hash(const Scenario& s) {
        TempDir out;
        const auto snapshot = std::make_unique<ExportSnapshot>();
        snapshot->project = s.project;
        if (s.uses_bank) snapshot->samples = *bank_;
        ExportControl control;
        const ExportResult r = export_project(*snapshot, out.path() / "exports", s.request, control);
        if (const auto* e = std::get_if<std::string>(&r)) {
            ADD_FAILURE() << s.name << ": " << *e;
            return 0;
        }
        std::map<std::string, fs::path> files;  // in name order
        for (const auto& entry : fs::directory_iterator(out.path() / "exports"))
            files[entry.path().filename().string()] = entry.path();
        EXPECT_EQ(files.size(), NUM_TRACKS + 2u) << s.name;
        uint64_t hash = FNV_OFFSET;
        for (const auto& [name, path] : files) {
            const auto bytes = read_file_bytes(path);
            if (const auto* e = std::get_if<FileError>(&bytes)) {
                ADD_FAILURE() << s.name << ": " << e->description;
                return 0;
            }
            hash = fnv1a(fnv1a(hash, std::vector<uint8_t>(name.begin(), name.end())),
                         without_peak_time(std::get<std::vector<uint8_t>>(bytes)));
        }
        return hash;
    }

    static inline TempDir* bank_dir_ = nullptr;
    static inline SampleBank* bank_ = nullptr;
};

ProjectData demo() {
    ProjectData p;
    write_default_arrangement(p);
    return p;
}

TEST_F(ExportBitsUnchangedTest, EveryScenarioHashesAsRecorded) {
    const ExportRequest plain{};  // what `kilnmoth --export` asks for: two blocks, the project's format
    const ExportRequest float_wav{false, 1, WAV_32_FLOAT, std::nullopt};
    const Scenario scenarios[] = {
        {"demo", demo(), true, plain, 0x8ecfe8e197c804d5ull},
        {"demo as 32-bit float", demo(), true, ExportRequest{false, 2, WAV_32_FLOAT, std::nullopt},
         0xc516c1d6cca10168ull},
        {"demo as FLAC 24-bit 44.1 kHz", demo(), true, ExportRequest{false, 1, FLAC_24, RATE_44K1},
         0x7f1b0a91cb176a7aull},
        {"WAVE", engine_song(0), false, float_wav, 0x5cee9b9ffb32736dull},
        {"FM", engine_song(1), false, float_wav, 0x84721eb3b09628e6ull},
        {"MACRO", engine_song(2), false, float_wav, 0x3a2389d081e71093ull},
        {"DETUNE", engine_song(3), false, float_wav, 0x2e9470cb0749d0e9ull},
        {"DRUM", drum_song(), true, float_wav, 0x19d46b8904ca11e7ull},
        {"SAMPLER", sampler_song(), true, float_wav, 0x1d0a4ee8622a252aull},
        {"effects", effects_song(), false, float_wav, 0x726eb286c3fc5605ull},
    };
    for (const Scenario& s : scenarios) {
        const uint64_t hash = exported_hash(s);
        EXPECT_EQ(hash, s.hash) << s.name << " now hashes to 0x" << std::hex << hash;
    }
}

}  // namespace
}  // namespace kilnmoth
