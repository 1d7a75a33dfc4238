// Cost of one voice per engine with a note held and every modulator running. Reports ns_per_frame
// (CPU time of one voice for one frame) and rt_factor: seconds of audio per second of CPU for 16 such
// voices, one per track.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "synth/engine_tables.h"
#include "synth/multi_synth_voice.h"

namespace kilnmoth {
namespace {

constexpr float SR = 48000.0f;
constexpr int FRAMES_PER_ITERATION = 256;
constexpr int TRACKS = 16;

struct EngineSetup {
    const char* label;
    uint8_t engine;
    uint8_t a, b, c, d;
    int retrigger_frames;  // a new note this often keeps the envelope (or the drum voices) busy
    bool long_pad_decays;  // every pad rings for seconds: all eight drum voices stay busy
    bool sample_pads;      // every pad plays a sample slot instead of a model
};

// The heavier choice of each engine: wavetable scan with hard sync, the full FM stack, the vowel
// formant's two band-passes, six detuned pairs with the sub, a looping sample, the MIDI-out monitor
// tone; the kit plays sixteenths at 128 BPM (5625 frames) on the default kit, and, as the worst case,
// every 600 frames with long decays so that all eight drum voices sound at once.
constexpr std::array<EngineSetup, 10> SETUPS = {{
    {"WAVE", ENGINE_WAVE, 5, 0x80, 0x80, 0x80, 48000, false, false},
    {"FM", ENGINE_FM, 0, 3, 0xC0, 0x80, 48000, false, false},
    {"MACRO", ENGINE_MACRO, 1, 0x80, 0x80, 0x40, 48000, false, false},
    {"MACRO_STRING", ENGINE_MACRO, 5, 0x80, 0x80, 0x40, 48000, false, false},
    {"DETUNE", ENGINE_DETUNE, 3, 0xA0, 0x80, 0xFF, 48000, false, false},
    {"SAMPLER", ENGINE_SAMPLER, 1, 0x00, 0xFF, 0x90, 48000, false, false},
    {"MIDI_OUT", ENGINE_MIDI_OUT, 0, 0x05, 0x40, 0x40, 48000, false, false},
    {"DRUM", ENGINE_DRUM, 0, 0, 0, 0, 5625, false, false},
    {"DRUM_8_VOICES", ENGINE_DRUM, 0, 0, 0, 0, 600, true, false},
    {"DRUM_SAMPLES_8_VOICES", ENGINE_DRUM, 0, 0, 0, 0, 600, true, true},
}};

InstrumentSlot bench_instrument(const EngineSetup& s) {
    InstrumentSlot slot;  // default ENV2 and LFOs: cutoff and pitch move every sample
    slot.engine = s.engine;
    slot.param_a = s.a;
    slot.param_b = s.b;
    slot.param_c = s.c;
    slot.param_d = s.d;
    slot.resonance = 0x60;
    slot.modulators[0] = {0, 0, 0x04, 0xFF, 0xF4};  // long decay to 0.9: the note stays up
    return slot;
}

void BM_SynthVoice(benchmark::State& state, EngineSetup setup) {
    auto pool = PreallocatedSamplePool::create();
    std::vector<float> take(96000);
    for (size_t i = 0; i < take.size(); ++i) take[i] = 0.6f * std::sin(0.021f * static_cast<float>(i));
    for (int slot = 0; slot < NUM_SAMPLE_SLOTS; ++slot) {
        pool->write(slot, 0, take.data(), static_cast<int>(take.size()));
        pool->set_length(slot, take.size());
    }
    MultiSynthVoice voice(SR, pool);
    DrumKit kit = default_kit();  // its levels and pans: a stereo kit
    for (DrumPadConfig& pad : kit) {
        if (setup.long_pad_decays) pad.decay = 0xFF;
        if (setup.sample_pads) pad.source = 1;
    }
    voice.set_drum_kit(kit);
    voice.apply_instrument_params(bench_instrument(setup));

    std::vector<float> buffer(2 * FRAMES_PER_ITERATION);
    int until_next_note = 0;
    int note = 0;
    for (auto _ : state) {
        for (int done = 0; done < FRAMES_PER_ITERATION;) {
            if (until_next_note == 0) {
                // Drum hits walk the 16 pads (never the closed hat, which would choke the open one);
                // tonal notes walk an octave from C-4.
                float n = 48.0f + static_cast<float>(note % 12);
                if (setup.engine == ENGINE_DRUM) n = static_cast<float>((note * 5) % 16 == 2 ? 1 : (note * 5) % 16);
                voice.note_on(n, 0.9f);
                ++note;
                until_next_note = setup.retrigger_frames;
            }
            const int chunk = std::min(FRAMES_PER_ITERATION - done, until_next_note);
            voice.render_stereo(buffer.data() + 2 * done, chunk);
            voice.drain_midi_packets([](const MidiPacket&) {});
            done += chunk;
            until_next_note -= chunk;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES_PER_ITERATION;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // Rates divide by CPU seconds: frames x 1e-9 per second inverted is nanoseconds per frame.
    state.counters["ns_per_frame"] =
        benchmark::Counter(frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rt_factor"] = benchmark::Counter(frames / SR / TRACKS, benchmark::Counter::kIsRate);
}

const int registered = [] {
    for (const EngineSetup& s : SETUPS) {
        benchmark::RegisterBenchmark((std::string("BM_SynthVoice/") + s.label).c_str(), BM_SynthVoice, s);
    }
    return 0;
}();

}  // namespace
}  // namespace kilnmoth
