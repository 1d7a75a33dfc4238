// The engines a voice holds, one of each, in the order of the instrument's engine byte. Adding an
// engine is one line in `VoiceEngines` below: the voice builds, plays, resets and asks every engine
// through this list and `with_engine`, never by naming them one by one.
#pragma once

#include <concepts>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "project/project_records.h"
#include "sampler/preallocated_sample_pool.h"
#include "synth/band_limited.h"
#include "synth/detune_engine.h"
#include "synth/drum_kit_engine.h"
#include "synth/fm_engine.h"
#include "synth/macrosynth_engine.h"
#include "synth/midi_out_engine.h"
#include "synth/midi_packet_queue.h"
#include "synth/sampler_engine.h"
#include "synth/wavsynth_engine.h"

namespace kilnmoth {

// What an engine may need to be built: each takes the rate and whichever of the others it reads.
struct EngineResources {
    float sample_rate;
    const BandLimitedWavetables& tables;
    const PreallocatedSamplePool* pool;
};

// What the voice asks of every engine, on the audio thread. An engine that sends MIDI takes the
// voice's packet queue as a last argument to note_on, note_off and render_unstaged.
template <typename E>
concept VoiceEngine = requires(E& e, const E& ce, const InstrumentSlot& slot) {
    e.apply_instrument_params(slot);
    e.stage();
    { ce.at_rest() } -> std::same_as<bool>;  // the next frame is exact silence and changes nothing
    { ce.silent() } -> std::same_as<bool>;   // its output is exact zeros until the next note
};

template <VoiceEngine... Engines>
class EngineSet {
  public:
    static constexpr int COUNT = static_cast<int>(sizeof...(Engines));

    explicit EngineSet(const EngineResources& r) : engines_(make<Engines>(r)...) {}

    // Calls f with the engine of this id; an id past the last means the last. Static dispatch: the
    // id is compared with constants, which the compiler turns into a jump, and f is inlined per type.
    template <typename F>
    decltype(auto) with_engine(int id, F&& f) {
        return dispatch<0>(*this, id, f);
    }
    template <typename F>
    decltype(auto) with_engine(int id, F&& f) const {
        return dispatch<0>(*this, id, f);
    }
    template <typename F>
    void for_each(F&& f) {
        std::apply([&f](auto&... e) { (f(e), ...); }, engines_);
    }

    template <typename E>
    E& get() {
        return std::get<E>(engines_);
    }
    template <typename E>
    const E& get() const {
        return std::get<E>(engines_);
    }

    // Back to the engine as built; an engine that keeps what it sent to an outside device (it has
    // restart()) keeps that and restarts only its sound.
    template <typename E>
    static void rebuild(E& e, const EngineResources& r, MidiPacketQueue& midi) {
        if constexpr (requires { e.restart(midi); }) {
            e.restart(midi);
        } else {
            e = make<E>(r);
        }
    }

  private:
    template <typename E>
    static E make(const EngineResources& r) {
        if constexpr (std::is_constructible_v<E, float, const BandLimitedWavetables&>) {
            return E(r.sample_rate, r.tables);
        } else if constexpr (std::is_constructible_v<E, float, const PreallocatedSamplePool*>) {
            return E(r.sample_rate, r.pool);
        } else {
            return E(r.sample_rate);
        }
    }

    template <std::size_t I, typename Self, typename F>
    static decltype(auto) dispatch(Self& self, int id, F& f) {
        if constexpr (I + 1 == sizeof...(Engines)) {
            return f(std::get<I>(self.engines_));
        } else {
            if (id == static_cast<int>(I)) return f(std::get<I>(self.engines_));
            return dispatch<I + 1>(self, id, f);
        }
    }

    std::tuple<Engines...> engines_;
};

// Engine byte 0, 1, 2, ...: the order of the file format and of ENGINE_NAMES.
using VoiceEngines = EngineSet<WavsynthEngine, FmEngine, MacrosynthEngine, DetuneEngine, SamplerEngine,
                               MidiOutEngine, DrumKitEngine>;
static_assert(VoiceEngines::COUNT == NUM_ENGINES,
              "every engine byte value has an engine, and every engine a name");

// Calls made the same way on every engine; the MIDI-out engine also gets the voice's queue.
template <typename E>
void engine_note_on(E& e, float note, float velocity, MidiPacketQueue& midi) {
    if constexpr (requires { e.note_on(note, velocity, midi); }) {
        e.note_on(note, velocity, midi);
    } else {
        e.note_on(note, velocity);
    }
}
template <typename E>
void engine_note_off(E& e, MidiPacketQueue& midi) {
    if constexpr (requires { e.note_off(midi); }) {
        e.note_off(midi);
    } else {
        e.note_off();
    }
}
template <typename E>
UnstagedFrame engine_render_unstaged(E& e, MidiPacketQueue& midi) {
    if constexpr (requires { e.render_unstaged(midi); }) {
        return e.render_unstaged(midi);
    } else {
        return e.render_unstaged();
    }
}

}  // namespace kilnmoth
