// Inbound MIDI: notes play the active instrument on the active track (and are recorded into the
// phrase on the Phrase screen), controllers 1, 10, 71 and 74 edit the active instrument.
#include <algorithm>
#include <cstdio>
#include <variant>

#include "project/overloaded.h"
#include "state/edit_scope.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

// "CH" and the 1-based channel in two decimal digits.
std::string channel_text(uint8_t channel) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "CH%02u", static_cast<unsigned>(channel) + 1);
    return buf;
}

// Controller number -> the instrument byte it sets.
struct ControllerTarget {
    uint8_t controller;
    uint8_t InstrumentSlot::*field;
};
constexpr std::array<ControllerTarget, 4> CONTROLLER_TARGETS = {{
    {1, &InstrumentSlot::param_c},     // modulation wheel
    {10, &InstrumentSlot::pan},        // pan
    {71, &InstrumentSlot::resonance},  // timbre / harmonic content
    {74, &InstrumentSlot::cutoff},     // brightness
}};

}  // namespace

void TrackerModel::handle_inbound_midi_event(const ParsedMidiInput& event, bool engine_played) {
    const uint8_t channel = std::visit([](const auto& e) { return e.channel; }, event);
    if (!midi_input_channel_accepts(project.project_params[PARAM_MIDI_INPUT_CHANNEL], channel + 1)) return;
    const EditScope scope(*this);  // a recorded step or a controller change is one undo step
    const auto track = static_cast<uint8_t>(std::min(active_track, ACTIVE_TRACK_MAX));
    const uint8_t inst = active_instrument;

    std::visit(
        Overloaded{
            [&](const midi_in::NoteOn& on) {
                const auto v = static_cast<uint8_t>(std::clamp<int>(on.velocity, 1, 127));
                if (!engine_played) pending_commands.emplace_back(cmd::NoteOn{track, inst, on.note, v});
                // While the song plays, the engine reports the step the note was played on.
                if (active_screen != ScreenId::Phrase || (engine_played && playing)) {
                    activity_line = "MIDI IN " + channel_text(channel) + " NOTE ON: " + format_note(on.note) +
                                    " VEL:" + hex_byte(v) + " -> INST " + hex_byte(inst);
                    return;
                }
                // Step recording: the note lands under the cursor, which moves on (wrapping at 16).
                const auto step =
                    static_cast<uint8_t>(std::min(cursors[ScreenId::Phrase].row, PHRASE_STEP_MAX));
                PhraseStep& s = project.phrases[active_phrase][step];
                s.note = on.note;
                s.velocity = v;
                s.instrument = inst;
                pending_commands.emplace_back(cmd::SetPhraseStep{active_phrase, step, s});
                cursors[ScreenId::Phrase].row = (step + 1u) % ROWS_PER_BLOCK;
                activity_line = "MIDI IN " + channel_text(channel) + " REC STEP " + hex_byte(step) + ": " +
                                format_note(on.note) + " VEL:" + hex_byte(v) + " INST:" + hex_byte(inst);
            },
            [&](const midi_in::NoteOff& off) {
                if (!engine_played) pending_commands.emplace_back(cmd::NoteOff{track});
                activity_line = "MIDI IN " + channel_text(channel) + " NOTE OFF: " + format_note(off.note);
            },
            [&](const midi_in::ControlChange& cc) {
                InstrumentSlot& slot = current_instrument();
                for (const ControllerTarget& t : CONTROLLER_TARGETS) {
                    if (t.controller == cc.controller)
                        slot.*t.field = static_cast<uint8_t>(std::min(cc.value * 2, 0xFF));
                }
                pending_commands.emplace_back(
                    cmd::SetInstrument{static_cast<uint8_t>(inst % NUM_INSTRUMENTS), slot});
            },
        },
        event);
}

void TrackerModel::record_played_input_note(const RecordedInputNote& played) {
    if (active_screen != ScreenId::Phrase) return;
    if (played.phrase && *played.phrase >= project.phrases.size()) return;
    const EditScope scope(*this);
    const uint8_t phrase = played.phrase.value_or(active_phrase);
    const auto step = static_cast<uint8_t>(std::min<std::size_t>(played.step, PHRASE_STEP_MAX));
    const uint8_t inst = active_instrument;
    PhraseStep& s = project.phrases[phrase][step];
    s.note = played.note;
    s.velocity = played.velocity;
    s.instrument = inst;
    pending_commands.emplace_back(cmd::SetPhraseStep{phrase, step, s});
    activity_line = "MIDI IN REC " + hex_byte(phrase) + " STEP " + hex_byte(step) + ": " +
                    format_note(played.note) + " VEL:" + hex_byte(played.velocity) +
                    " INST:" + hex_byte(inst);
}

void TrackerModel::trigger_virtual_midi_input() {
    if (!devices.midi) return;
    // The input channel setting, 1-based; omni (0 or 1) plays on channel 1.
    const uint8_t k = project.project_params[PARAM_MIDI_INPUT_CHANNEL];
    const auto channel = static_cast<uint8_t>(std::min(k >= 1 ? k - 1 : 0, 15));
    device_requests.emplace_back(device_request::VirtualMidiNote{channel});
}

}  // namespace kilnmoth
