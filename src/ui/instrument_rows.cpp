/*
 * Builds the label and value texts of the instrument list from the tracker model, without changing
 * it. The engine byte, reduced to an engine kind, decides between two layouts: the drum page, or a
 * shared layout with four engine-specific rows set into its middle. Both layouts fill the same
 * fixed number of rows, but a given index can stand for different fields in each. Code that acts
 * on a row index therefore has to make the same choice of layout first.
 */
#include "ui/instrument_rows.h"

#include "ui/decoded_readings.h"
#include "ui/instrument_readings.h"

namespace kilnmoth {

namespace {

// Rows 4..7 of the engines other than the drum kit.
std::array<ParamListRow, 4> engine_param_rows(const InstrumentSlot& ins, const TrackerModel& model) {
    const auto row = [](std::string_view label, std::string value) {
        return ParamListRow{std::string(label), std::move(value)};
    };
    // The kind is already a remainder, so an engine byte past the last engine wraps round to an
    // earlier one's rows. Param A is a named choice in the five cases that return here; the other
    // three bytes are mostly plain hex.
    switch (engine_kind(ins.engine)) {
        case EngineKind::Wave:
            return {row("OSC SHAPE", format_named_choice(ins.param_a, WAVE_SHAPE_LABELS)),
                    row("PULSE WIDTH", hex_byte(ins.param_b)), row("WAVETABLE SCAN", hex_byte(ins.param_c)),
                    row("HARD SYNC", hex_byte(ins.param_d))};
        case EngineKind::Fm:
            return {row("FM ALGORITHM", format_named_choice(ins.param_a, FM_ALGORITHM_LABELS)),
                    row("OP RATIOS", format_named_choice(ins.param_b, FM_RATIO_LABELS)),
                    row("FM MOD INDEX", hex_byte(ins.param_c)), row("OP4 FEEDBACK", hex_byte(ins.param_d))};
        case EngineKind::Macro:
            return {row("MACRO ALGO", format_named_choice(ins.param_a, MACRO_ALGORITHM_LABELS)),
                    row("TIMBRE", hex_byte(ins.param_b)), row("COLOR", hex_byte(ins.param_c)),
                    row("MORPH / DECAY", hex_byte(ins.param_d))};
        case EngineKind::Detune:
            return {row("CHORD VOICING", format_named_choice(ins.param_a, DETUNE_VOICING_LABELS)),
                    row("DETUNE SPREAD", hex_byte(ins.param_b)), row("SUB OSCILLATOR", hex_byte(ins.param_c)),
                    row("STEREO WIDTH", hex_byte(ins.param_d))};
        case EngineKind::Sampler:
            // Param B packs two values, slot and start, into one row. The last row's reading
            // follows the microphone's state, not param D, whose byte is still printed in front of
            // it.
            return {row("PLAY MODE / SLICE", format_named_choice(ins.param_a, SAMPLER_MODE_LABELS)),
                    row("WAV SLOT / START", format_slot_and_start(ins.param_b, model.sample_bank)),
                    row("LOOP / SLICE LEN", hex_byte(ins.param_c)),
                    row("PITCH / MIC REC",
                        byte_with_reading(ins.param_d, mic_recording(model) ? "REC ACTIVE" : "STANDBY"))};
        // MIDI OUT leaves the switch here and gets its rows from the return below, which also
        // gives the function a result on every path.
        case EngineKind::MidiOut:
        case EngineKind::Drum:  // the drum page has rows of its own; never asked for here
            break;
    }
    // These readings reduce their bytes first, so a stored 90 hex in param B shows as 10 (PATCH
    // 016).
    return {row("MIDI CHANNEL (1-16)", format_midi_channel(ins.param_a)),
            row("PROGRAM CHANGE", format_program_change(ins.param_b)),
            row("CC LANE A (CC#01 MOD)", format_cc_lane(ins.param_c)),
            row("CC LANE B (CC#71 RES)", format_cc_lane(ins.param_d))};
}

// MIDI OUT keeps the shared layout and changes only the labels of the cutoff and pan rows, whose
// bytes then serve as CC lanes C and D. Those two stay in plain hex, unlike lanes A and B.
std::array<ParamListRow, INSTRUMENT_ROWS> engine_rows(const InstrumentSlot& ins, const TrackerModel& model) {
    const bool midi_out = engine_kind(ins.engine) == EngineKind::MidiOut;
    const auto params = engine_param_rows(ins, model);
    // Position is meaning here: the four engine rows sit at indexes 3 to 6. Leaving an entry out
    // would still compile, shifting the later rows up and leaving a default one at the end.
    // Transpose is cast to an unsigned byte, so -1 shows as FF.
    return {{
        {"ENGINE TYPE", std::string(engine_name(ins.engine))},
        {"TRANSPOSE", hex_byte(static_cast<uint8_t>(ins.transpose))},
        {"TABLE TIC", hex_byte(ins.table_tic)},
        params[0],
        params[1],
        params[2],
        params[3],
        {"FILTER MODE", format_filter_mode(ins.filter_type)},
        {midi_out ? "CC LANE C (CC#74 CUT)" : "FILTER CUTOFF", hex_byte(ins.cutoff)},
        {"FILTER RESONANCE", hex_byte(ins.resonance)},
        {"AMP DRIVE / MONITOR", hex_byte(ins.amp)},
        {midi_out ? "CC LANE D (CC#10 PAN)" : "STEREO PAN", hex_byte(ins.pan)},
        {"SEND CHORUS", hex_byte(ins.send_chorus)},
        {"SEND DELAY", hex_byte(ins.send_delay)},
        {"SEND REVERB", hex_byte(ins.send_reverb)},
    }};
}

std::array<ParamListRow, INSTRUMENT_ROWS> drum_rows(const InstrumentSlot& ins, const TrackerModel& model) {
    // The wrapped number is used for both the hex text and the name lookup, so the two agree and
    // the index stays below ROWS_PER_BLOCK.
    const uint8_t p = model.selected_pad % ROWS_PER_BLOCK;
    const DrumPadConfig& pad = model.selected_pad_config();
    // Rows 2 to 8 read the selected pad and rows 9 to 14 the instrument as a whole. Cutoff is at
    // index 10 here but at 8 in engine_rows.
    return {{
        {"ENGINE TYPE", "DRUM"},
        {"SELECTED PAD", hex_byte(p) + " [" + std::string(DRUM_PAD_SHORT_NAMES[p]) + "]"},
        {"PAD SOURCE", byte_with_reading(pad.source, pad.source != 0 ? "SAMPLE" : "SYNTH")},
        {"MODEL / SLOT", byte_with_reading(pad.model_or_slot, drum_pad_source_name(pad, model.sample_bank))},
        {"PAD TUNE", format_drum_tune(pad.tune)},
        {"PAD DECAY", hex_byte(pad.decay)},
        {"PAD TONE", hex_byte(pad.tone)},
        {"PAD LEVEL", hex_byte(pad.level)},
        {"PAD PAN", hex_byte(pad.pan)},
        {"KIT FILTER MODE", format_filter_mode(ins.filter_type)},
        {"KIT CUTOFF", hex_byte(ins.cutoff)},
        {"KIT RESONANCE", hex_byte(ins.resonance)},
        {"KIT AMP DRIVE", hex_byte(ins.amp)},
        {"SEND DELAY", hex_byte(ins.send_delay)},
        {"SEND REVERB", hex_byte(ins.send_reverb)},
    }};
}

}  // namespace

// The pointer is tested first, so having no microphone device counts as not recording.
bool mic_recording(const TrackerModel& model) {
    return model.devices.mic && model.devices.mic->recording;
}

std::array<ParamListRow, INSTRUMENT_ROWS> instrument_rows(const TrackerModel& model) {
    const InstrumentSlot& ins = model.current_instrument();
    return engine_kind(ins.engine) == EngineKind::Drum ? drum_rows(ins, model) : engine_rows(ins, model);
}

}  // namespace kilnmoth
