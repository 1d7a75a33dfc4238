// Sampler actions of the instrument screen: recording a microphone take into a slot, and slicing the
// sampler's sample across the active phrase.
#include <chrono>
#include <cstdio>
#include <string>
#include <variant>

#include "state/edit_scope.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

constexpr int ENV_1 = 0;
// A one-shot sample envelope: full depth, instant attack, long decay and release.
constexpr ModulatorGroup SAMPLE_ENVELOPE = {0x01, 0xFF, 0x00, 0x80, 0xE4};

constexpr uint8_t SAMPLER_ONE_SHOT = 0x00;        // param_a: play forward once
constexpr uint8_t SAMPLER_SIXTEEN_SLICES = 0x06;  // param_a: notes 30..3F play slices 0..F
// Slots 0 and 1 hold the built-in drum loops; a take whose target would land there goes to slot 3.
constexpr uint8_t FIRST_TAKE_PARAM_B = 0x20;
constexpr uint8_t TAKE_FALLBACK_SLOT = 3;

constexpr uint8_t SLICE_FIRST_NOTE = 0x30;
constexpr uint8_t SLICE_VELOCITY = 0x74;

std::string seconds_text(std::size_t samples) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(samples) / 48000.0);
    return buf;
}

}  // namespace

uint8_t TrackerModel::mic_take_target_slot() const {
    const uint8_t param_b = current_instrument().param_b;
    return param_b < FIRST_TAKE_PARAM_B ? TAKE_FALLBACK_SLOT : param_b / 16;
}

void TrackerModel::toggle_mic_recording() {
    if (!devices.mic) return;  // a model without a microphone records nothing
    if (!mic_recording_since) {
        device_requests.emplace_back(device_request::StartMicTake{});
        mic_recording_since = std::chrono::steady_clock::now();
        // Finishing the take rewrites the instrument: say so before it happens.
        activity_line = "RECORDING LIVE MIC... (SPEAK/PLAY NOW | [R] AGAIN: STOP, SAVE .WAV, INST " +
                        hex_byte(active_instrument % NUM_INSTRUMENTS) + " BECOMES A SAMPLER OF SLOT " +
                        hex_byte(mic_take_target_slot()) + ")";
        return;
    }
    mic_recording_since.reset();
    device_requests.emplace_back(device_request::FinishMicTake{});
}

void TrackerModel::place_mic_take(std::variant<SampleSlotData, std::string> take) {
    const uint8_t n = active_instrument % NUM_INSTRUMENTS;
    // The sampler settings and the sample the take brings are one undo step.
    const EditScope scope(*this);
    if (const auto* err = std::get_if<std::string>(&take)) {
        // The header shows it on every screen; the slot keeps the sample it had.
        status_line = activity_line = "MIC REC ERR: " + *err;
        return;
    }
    InstrumentSlot& inst = current_instrument();
    const uint8_t slot = mic_take_target_slot();
    const std::string replaced = "INST " + hex_byte(n) + " WAS " +
                                 std::string(ENGINE_NAMES[inst.engine % NUM_ENGINES]) + ", SLOT " +
                                 hex_byte(slot) + " WAS [" + sample_bank[slot].name + "]";
    replace_sample_slot(slot, std::move(std::get<SampleSlotData>(take)));
    const SampleSlotData& target = sample_bank[slot];

    inst.engine = ENGINE_SAMPLER;
    inst.param_a = SAMPLER_ONE_SHOT;
    inst.param_b = static_cast<uint8_t>(slot * 16);
    inst.param_c = 0xFF;
    inst.param_d = 0x80;
    inst.modulators[ENV_1] = SAMPLE_ENVELOPE;
    pending_commands.emplace_back(cmd::SetInstrument{n, inst});
    activity_line = "SAVED samples/" + target.name + " (" + seconds_text(target.samples.size()) +
                    "s @ 48kHz) -> SLOT " + hex_byte(slot) + " | " + replaced + " (CTRL+Z: UNDO)";
}

void TrackerModel::auto_slice_sampler_to_phrase() {
    InstrumentSlot& inst = current_instrument();
    if (inst.engine % NUM_ENGINES != ENGINE_SAMPLER) return;
    const EditScope scope(*this);
    inst.engine = ENGINE_SAMPLER;
    inst.param_a = SAMPLER_SIXTEEN_SLICES;
    inst.param_c = 0xFF;
    inst.modulators[ENV_1] = SAMPLE_ENVELOPE;
    const uint8_t n = active_instrument % NUM_INSTRUMENTS;
    pending_commands.emplace_back(cmd::SetInstrument{n, inst});

    for (uint8_t s = 0; s < ROWS_PER_BLOCK; ++s) {
        PhraseStep& step = project.phrases[active_phrase][s];
        step = PhraseStep{static_cast<uint8_t>(SLICE_FIRST_NOTE + s), SLICE_VELOCITY, n, FxTriple{}};
        pending_commands.emplace_back(cmd::SetPhraseStep{active_phrase, s, step});
    }
    const std::string& slot_name = sample_bank[inst.param_b / 16].name;
    activity_line =
        "AUTO-SLICED [" + slot_name + "] ACROSS PHRASE " + hex_byte(active_phrase) + " (16 SLICES)";
}

}  // namespace kilnmoth
