// Auditioning from the keyboard or controller: a live NoteOn on the active track for the instrument
// and note under the cursor, reported on the instrument or activity line. No NoteOff follows; the
// voice ends by its own envelope or the next note.
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

constexpr uint8_t PREVIEW_VELOCITY = 120;
constexpr uint8_t SYNTH_PREVIEW_NOTE = 0x3C;  // C-5
constexpr uint8_t SAMPLER_FULL_NOTE = 0x78;   // at and above 6C the sampler plays the whole file
constexpr uint8_t SAMPLER_FIRST_FULL_NOTE = 0x6C;
constexpr uint8_t SAMPLER_FIRST_SLICE_NOTE = 0x30;  // 30..3F play slices 0..F

// The first instrument named in the phrase that row 0 of the song cell's chain plays.
OptByte first_instrument_under_song_cell(const ProjectData& p, OptByte chain) {
    if (!chain) return std::nullopt;
    const OptByte phrase = p.chains[*chain][0].phrase;
    if (!phrase) return std::nullopt;
    for (const PhraseStep& step : p.phrases[*phrase]) {
        if (step.instrument) return step.instrument;
    }
    return std::nullopt;
}

}  // namespace

void TrackerModel::trigger_instrument_preview(uint8_t mode) {
    OptByte phrase_note;
    uint8_t c = active_instrument;
    if (active_screen == ScreenId::Song) {
        select_track(cursors[ScreenId::Song].col);
        if (const OptByte found = first_instrument_under_song_cell(project, song_cell_at_cursor()))
            active_instrument = *found % NUM_INSTRUMENTS;
        c = active_instrument;
    } else if (active_screen == ScreenId::Phrase && mode == 0) {
        const PhraseStep& step = phrase_step_at_cursor();
        c = step.instrument.value_or(active_instrument);  // active_instrument itself stays
        if (step.note && *step.note < 0x80) phrase_note = step.note;
    }

    const InstrumentSlot& inst = project.instruments[c % NUM_INSTRUMENTS];
    const uint8_t engine = inst.engine % NUM_ENGINES;
    const auto track = static_cast<uint8_t>(active_track);
    // Slice mode walks slices or pads 0..F, one per preview.
    auto next_slice = [this] {
        const uint8_t index = preview_slice_index;
        preview_slice_index = static_cast<uint8_t>((preview_slice_index + 1) % ROWS_PER_BLOCK);
        return index;
    };

    if (engine == ENGINE_DRUM) {
        const uint8_t note = phrase_note ? *phrase_note : (mode == 1 ? next_slice() : selected_pad);
        pending_commands.emplace_back(cmd::NoteOn{track, c, note, PREVIEW_VELOCITY});
        const uint8_t pad = note % ROWS_PER_BLOCK;
        selected_pad = pad;
        pad_flash[pad] = 1.0f;
        instrument_message = "PREVIEWING PAD " + hex_byte(pad) + " [" +
                             std::string(DRUM_PAD_SHORT_NAMES[pad]) + "] (INST " + hex_byte(c) + ")";
        instrument_message_instrument = c;
        return;
    }
    if (engine == ENGINE_SAMPLER) {
        const uint8_t note = phrase_note
                                 ? *phrase_note
                                 : (mode == 1 ? static_cast<uint8_t>(SAMPLER_FIRST_SLICE_NOTE + next_slice())
                                              : SAMPLER_FULL_NOTE);
        pending_commands.emplace_back(cmd::NoteOn{track, c, note, PREVIEW_VELOCITY});
        const std::string& slot_name = sample_bank[inst.param_b / 16].name;
        if (note < SAMPLER_FIRST_FULL_NOTE) {
            activity_line = "PREVIEWING SLICE " + hex_byte(note % 16) + "/0F OF [" + slot_name + "] (INST " +
                            hex_byte(c) + ")";
        } else {
            activity_line = "PREVIEWING FULL .WAV [" + slot_name + "] (INST " + hex_byte(c) +
                            ") \u2014 PRESS [O] TO AUDITION SLICES";
        }
        return;
    }
    const uint8_t note = phrase_note.value_or(SYNTH_PREVIEW_NOTE);
    pending_commands.emplace_back(cmd::NoteOn{track, c, note, PREVIEW_VELOCITY});
    activity_line = "PREVIEWING INST " + hex_byte(c) + " (" + std::string(ENGINE_NAMES[engine]) + ") NOTE " +
                    format_note(note);
}

}  // namespace kilnmoth
