// Cost of one voice per engine with a note held and every modulator running. Reports ns per frame
// and rt_factor: seconds of audio per second of CPU for 16 such voices (one per track).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "synth/engine_tables.h"
#include "synth/multi_synth_voice.h"

namespace kilnmoth {
namespace {

constexpr float SR = 48000.0f;
constexpr int FRAMES_PER_ITERATION = 256;
constexpr int VOICES_PER_ENGINE_CORE = 16;

struct EngineSetup {
    const char* label;
    uint8_t engine;
    uint8_t a, b, c, d;
    int retrigger_frames;  // a new note this often keeps the envelope (or the drum voices) busy
};

// The heavier choice of each engine: wavetable scan with hard sync, the full FM stack, the vowel
// formant's two band-passes, six detuned pairs with the sub, a looping sample, the MIDI-out monitor
// tone, and a kit with all eight drum voices sounding.
constexpr std::array<EngineSetup, 9> SETUPS = {{
    {"WAVE", ENGINE_WAVE, 5, 0x80, 0x80, 0x80, 48000},
    {"FM", ENGINE_FM, 0, 3, 0xC0, 0x80, 48000},
    {"MACRO", ENGINE_MACRO, 1, 0x80, 0x80, 0x40, 48000},
    {"MACRO_STRING", ENGINE_MACRO, 5, 0x80, 0x80, 0x40, 48000},
    {"DETUNE", ENGINE_DETUNE, 3, 0xA0, 0x80, 0xFF, 48000},
    {"SAMPLER", ENGINE_SAMPLER, 1, 0x00, 0xFF, 0x90, 48000},
    {"MIDI_OUT", ENGINE_MIDI_OUT, 0, 0x05, 0x40, 0x40, 48000},
    {"DRUM", ENGINE_DRUM, 0, 0, 0, 0, 600},
    {"DRUM_SAMPLES", ENGINE_DRUM, 0, 0, 0, 0, 600},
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
    // The default kit's levels and pans (a stereo kit), with long decays so all eight voices sound.
    DrumKit kit = default_kit();
    for (DrumPadConfig& pad : kit) {
        pad.decay = 0xFF;
        if (std::string(setup.label) == "DRUM_SAMPLES") pad.source = 1;
    }
    voice.set_drum_kit(kit);
    voice.apply_instrument_params(bench_instrument(setup));
    std::vector<float> buffer(2 * FRAMES_PER_ITERATION);
    int until_next_note = 0;
    int note = 0;
    for (auto _ : state) {
        for (int done = 0; done < FRAMES_PER_ITERATION;) {
            if (until_next_note == 0) {
                // Drum hits cycle the 16 pads (skipping the hat choke); tonal notes stay near C-4.
                const float n = setup.engine == ENGINE_DRUM ? static_cast<float>((note * 5) % 16) : 48.0f + note % 12;
                voice.note_on(n == 2.0f ? 1.0f : n, 0.9f);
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
    state.counters["ns_per_frame"] = benchmark::Counter(frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio for 16 voices per second of CPU.
    state.counters["rt_factor"] = benchmark::Counter(frames / SR / VOICES_PER_ENGINE_CORE, benchmark::Counter::kIsRate);
}

int register_benchmarks() {
    for (const EngineSetup& s : SETUPS) {
        benchmark::RegisterBenchmark((std::string("BM_SynthVoice/") + s.label).c_str(), BM_SynthVoice, s);
    }
    return 0;
}
const int registered = register_benchmarks();

}  // namespace
}  // namespace kilnmoth
