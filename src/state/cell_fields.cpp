/*
 * Maps each screen position to a CellField, a set of functions that read, store, enter, clear and
 * tap one byte of the model. cell_field() picks the entry from constant tables, and the caller
 * then passes the same model and position to the function it needs. Record types such as SongCells
 * find the data, and templates such as plain_byte build the functions around one member of it.
 * Store takes a byte as it was copied, while enter applies the limits for typed input;
 * enter_cell() falls back to store where there is no enter.
 */
#include "state/cell_fields.h"

#include <algorithm>
#include <array>

#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

constexpr uint8_t TAP_NOTE = 0x3C;  // C-5
constexpr uint8_t TAP_VELOCITY = 0x64;
constexpr uint8_t FX_ARP = 0x00;  // a value written into an empty effect slot makes it an ARP

// ---- The record each screen's cells belong to ----

// Each `at` takes the model const or not and gives the record with the same constness.
struct SongCells {
    template <class M>
    static auto& at(M& m, CellAt a) {
        // Both indexes are held to the last cell, so a position past the grid touches the last
        // cell instead of memory beyond the array.
        return m.project.song_chains[std::min(a.row, SONG_ROW_MAX)][std::min(a.col, SONG_TRACK_MAX)];
    }
};
struct ChainRows {
    template <class M>
    static auto& at(M& m, CellAt a) {
        // Only the row is clamped; active_chain is used as it stands and has to be a valid chain
        // index already. PhraseSteps relies on active_phrase in the same way.
        return m.project.chains[m.active_chain][std::min(a.row, CHAIN_ROW_MAX)];
    }
};
struct PhraseSteps {
    template <class M>
    static auto& at(M& m, CellAt a) {
        return m.project.phrases[m.active_phrase][std::min(a.row, PHRASE_STEP_MAX)];
    }
};
struct TableRows {
    template <class M>
    static auto& at(M& m, CellAt a) {
        // The table number wraps where the row clamps: a number equal to NUM_INSTRUMENTS selects
        // table 0.
        return m.project.tables[m.active_table % NUM_INSTRUMENTS][std::min(a.row, TABLE_ROW_MAX)];
    }
};
struct MixerStrips {  // the Mixer's column is the track
    template <class M>
    static auto& at(M& m, CellAt a) {
        return m.project.mixer[std::min(a.col, MIXER_TRACK_MAX)];
    }
};
struct Instruments {
    template <class M>
    static auto& at(M& m, CellAt) {
        // The position is ignored, because the row has already chosen the member when the field
        // was picked from its table.
        return m.current_instrument();
    }
};
struct SelectedPads {
    template <class M>
    static auto& at(M& m, CellAt) {
        return m.selected_pad_config();
    }
};

// ---- Field shapes ----

// An optional byte: clearing makes it absent; tapping runs `Tap` (if any).
template <class Records, auto Member, void (*Tap)(TrackerModel&, CellAt) = nullptr>
constexpr CellField optional_byte() {
    // The entries are read, store, enter, clear and tap, in that order. A null enter sends typed
    // bytes through store, and a null clear or tap makes that key leave the value alone.
    return {
        [](const TrackerModel& m, CellAt a) -> OptByte { return Records::at(m, a).*Member; },
        [](TrackerModel& m, CellAt a, OptByte v) { Records::at(m, a).*Member = v; },
        nullptr,
        [](TrackerModel& m, CellAt a) { (Records::at(m, a).*Member).reset(); },
        Tap,
    };
}

// A signed semitone offset, shown and typed as its two's complement byte; clearing gives 0.
template <class Records, auto Member, bool Clears = true>
constexpr CellField signed_byte() {
    // A transpose of -1 reads as 0xFF, and typing 0xFF stores -1 again. With Clears false the
    // clear entry is null, as for the instrument's transpose.
    return {
        [](const TrackerModel& m, CellAt a) -> OptByte {
            return static_cast<uint8_t>(Records::at(m, a).*Member);
        },
        [](TrackerModel& m, CellAt a, OptByte v) {
            // The member has no absent state, so storing an absent byte leaves it unchanged.
            if (v) Records::at(m, a).*Member = static_cast<int8_t>(*v);
        },
        nullptr,
        Clears ? [](TrackerModel& m, CellAt a) { Records::at(m, a).*Member = 0; }
               : static_cast<void (*)(TrackerModel&, CellAt)>(nullptr),
    };
}

uint8_t any_byte(uint8_t v) {
    return v;
}

// Lies outside 0..255, so it cannot be mistaken for a byte to clear to; 0 has to stay usable as a
// real cleared value.
constexpr int NOT_CLEARED = -1;

// A plain byte kept in range by `Rule`; clearing returns it to `Cleared`, or does nothing.
template <class Records, auto Member, uint8_t (*Rule)(uint8_t) = any_byte, int Cleared = NOT_CLEARED>
constexpr CellField plain_byte() {
    // Rule runs only when a byte is entered. Store writes the byte unchanged, so code that calls
    // it directly must supply a value the member may hold.
    return {
        [](const TrackerModel& m, CellAt a) -> OptByte { return Records::at(m, a).*Member; },
        [](TrackerModel& m, CellAt a, OptByte v) {
            if (v) Records::at(m, a).*Member = *v;
        },
        [](TrackerModel& m, CellAt a, uint8_t v) { Records::at(m, a).*Member = Rule(v); },
        Cleared != NOT_CLEARED
            ? [](TrackerModel& m, CellAt a) { Records::at(m, a).*Member = static_cast<uint8_t>(Cleared); }
            : static_cast<void (*)(TrackerModel&, CellAt)>(nullptr),
    };
}

// Effect columns: the command (optional) and the value (always present) of one slot. Clearing
// either empties the whole slot; tapping either makes an empty slot an ARP, keeping the value.
void tap_fx_slot(FxSlot& slot) {
    // A command already there is kept, so repeated taps change nothing.
    if (!slot.cmd) slot.cmd = FX_ARP;
}

template <class Records, std::size_t Slot>
constexpr CellField fx_command() {
    // Store touches the command alone. A pasted command column therefore leaves the slot's value
    // in place, and an absent command can be pasted over a present one.
    return {
        [](const TrackerModel& m, CellAt a) -> OptByte { return Records::at(m, a).fx[Slot].cmd; },
        [](TrackerModel& m, CellAt a, OptByte v) { Records::at(m, a).fx[Slot].cmd = v; },
        nullptr,
        [](TrackerModel& m, CellAt a) { Records::at(m, a).fx[Slot] = FxSlot{}; },
        [](TrackerModel& m, CellAt a) { tap_fx_slot(Records::at(m, a).fx[Slot]); },
    };
}

template <class Records, std::size_t Slot>
constexpr CellField fx_value() {
    // Store and enter differ on purpose: pasting a value leaves the command as it is, while typing
    // one must give the slot a command for the value to belong to.
    return {
        [](const TrackerModel& m, CellAt a) -> OptByte { return Records::at(m, a).fx[Slot].val; },
        [](TrackerModel& m, CellAt a, OptByte v) {
            if (v) Records::at(m, a).fx[Slot].val = *v;
        },
        [](TrackerModel& m, CellAt a, uint8_t v) {
            FxSlot& slot = Records::at(m, a).fx[Slot];
            // Typing 0x20 into an empty slot gives command 0x00 with value 0x20; a slot that has a
            // command keeps it.
            if (!slot.cmd) slot.cmd = FX_ARP;
            slot.val = v;
        },
        [](TrackerModel& m, CellAt a) { Records::at(m, a).fx[Slot] = FxSlot{}; },
        [](TrackerModel& m, CellAt a) { tap_fx_slot(Records::at(m, a).fx[Slot]); },
    };
}

// ---- Taps that fill an empty cell ----

void tap_last_entered_song_cell(TrackerModel& m, CellAt a) {
    OptByte& cell = SongCells::at(m, a);
    // Fills an empty cell only, so a tap cannot overwrite a chain already placed.
    if (!cell) cell = m.last_entered_value;
}
void tap_last_entered_phrase(TrackerModel& m, CellAt a) {
    OptByte& phrase = ChainRows::at(m, a).phrase;
    if (!phrase) phrase = m.last_entered_value;
}
// A fresh note gets a playable velocity and the selected instrument.
void tap_note(TrackerModel& m, CellAt a) {
    PhraseStep& s = PhraseSteps::at(m, a);
    // A step that has a note is left entirely alone, even when its velocity or instrument is
    // missing.
    if (s.note) return;
    s.note = TAP_NOTE;
    // A velocity or instrument entered before the note is kept; only the gaps are filled.
    if (!s.velocity) s.velocity = TAP_VELOCITY;
    if (!s.instrument) s.instrument = m.active_instrument;
}
template <class Records>
void tap_velocity(TrackerModel& m, CellAt a) {
    // Works for any record with an optional `velocity`; the phrase and table columns both use it.
    OptByte& v = Records::at(m, a).velocity;
    if (!v) v = TAP_VELOCITY;
}
void tap_instrument(TrackerModel& m, CellAt a) {
    OptByte& i = PhraseSteps::at(m, a).instrument;
    if (!i) i = m.active_instrument;
}

// ---- Entry rules ----

uint8_t engine_of(uint8_t v) {
    // Wraps, so stepping up from the last engine returns to 0. Stepping down stops at 0, because
    // edit_step() clamps before this rule is applied.
    return static_cast<uint8_t>(v % NUM_ENGINES);
}
uint8_t filter_of(uint8_t v) {
    // Keeps the low two bits: stepping up from 3 gives 4, stored as 0, and a typed 0xFF becomes 3.
    return static_cast<uint8_t>(v & 3);
}
uint8_t table_tic_of(uint8_t v) {  // a row lasts a tick at least
    return std::max<uint8_t>(v, 1);
}
uint8_t pad_source_of(uint8_t v) {
    // Any nonzero byte counts as 1, so stepping up from 1 stays at 1 instead of wrapping to 0.
    return v != 0 ? 1 : 0;
}

// ---- Screens ----

constexpr CellField SONG_FIELD = {
    [](const TrackerModel& m, CellAt a) -> OptByte { return SongCells::at(m, a); },
    [](TrackerModel& m, CellAt a, OptByte v) { SongCells::at(m, a) = v; },
    nullptr,
    [](TrackerModel& m, CellAt a) { SongCells::at(m, a).reset(); },
    tap_last_entered_song_cell,
};

// Indexed by column. The size comes from CHAIN_COL_MAX, so raising that without adding an entry
// still compiles and leaves a field of null functions, which current_cell_u8() would call. The
// other tables here follow the same rule.
constexpr std::array<CellField, CHAIN_COL_MAX + 1> CHAIN_FIELDS = {
    optional_byte<ChainRows, &ChainRow::phrase, tap_last_entered_phrase>(),
    signed_byte<ChainRows, &ChainRow::transpose>(),
};

// Each effect slot takes two neighbouring columns, command then value. Clipboard blocks keep their
// column numbers, so a change of order changes which field a copied column pastes into.
constexpr std::array<CellField, PHRASE_COL_MAX + 1> PHRASE_FIELDS = {
    optional_byte<PhraseSteps, &PhraseStep::note, tap_note>(),
    optional_byte<PhraseSteps, &PhraseStep::velocity, tap_velocity<PhraseSteps>>(),
    optional_byte<PhraseSteps, &PhraseStep::instrument, tap_instrument>(),
    fx_command<PhraseSteps, 0>(),
    fx_value<PhraseSteps, 0>(),
    fx_command<PhraseSteps, 1>(),
    fx_value<PhraseSteps, 1>(),
    fx_command<PhraseSteps, 2>(),
    fx_value<PhraseSteps, 2>(),
};

// Here transpose is the first column and always holds a value, while velocity may be absent;
// tapping an empty velocity gives it the same default as in a phrase.
constexpr std::array<CellField, TABLE_COL_MAX + 1> TABLE_FIELDS = {
    signed_byte<TableRows, &TableRow::transpose>(),
    optional_byte<TableRows, &TableRow::velocity, tap_velocity<TableRows>>(),
    fx_command<TableRows, 0>(),
    fx_value<TableRows, 0>(),
    fx_command<TableRows, 1>(),
    fx_value<TableRows, 1>(),
    fx_command<TableRows, 2>(),
    fx_value<TableRows, 2>(),
};

// Gives the volume and pan fields their cleared values at compile time, so they follow the
// defaults in ChannelStrip without being repeated here.
constexpr ChannelStrip FRESH_STRIP{};

// The mute/solo row shows mute + 2 x solo; tapping toggles mute.
constexpr CellField MIXER_MUTE_SOLO_FIELD = {
    [](const TrackerModel& m, CellAt a) -> OptByte {
        const ChannelStrip& s = MixerStrips::at(m, a);
        // A strip that is only soloed reads 2, and one both muted and soloed reads 3.
        return static_cast<uint8_t>((s.mute ? 1 : 0) + (s.solo ? 2 : 0));
    },
    [](TrackerModel& m, CellAt a, OptByte v) {
        if (!v) return;
        ChannelStrip& s = MixerStrips::at(m, a);
        // Only the two low bits count: a typed 0x07 sets both flags, and 0x04 clears both.
        s.mute = (*v & 1) != 0;
        s.solo = (*v & 2) != 0;
    },
    nullptr,
    [](TrackerModel& m, CellAt a) {
        ChannelStrip& s = MixerStrips::at(m, a);
        s.mute = s.solo = false;
    },
    [](TrackerModel& m, CellAt a) {
        ChannelStrip& s = MixerStrips::at(m, a);
        s.mute = !s.mute;
    },
};

// Indexed by row, unlike the chain, phrase and table fields; the column goes to MixerStrips to
// choose the strip.
constexpr std::array<CellField, MIXER_ROW_MAX + 1> MIXER_FIELDS = {
    plain_byte<MixerStrips, &ChannelStrip::volume, any_byte, FRESH_STRIP.volume>(),
    plain_byte<MixerStrips, &ChannelStrip::pan, any_byte, FRESH_STRIP.pan>(),
    MIXER_MUTE_SOLO_FIELD,
    plain_byte<MixerStrips, &ChannelStrip::send_chorus, any_byte, 0>(),
    plain_byte<MixerStrips, &ChannelStrip::send_delay, any_byte, 0>(),
    plain_byte<MixerStrips, &ChannelStrip::send_reverb, any_byte, 0>(),
};

// Instrument bytes can be set but never cleared.
template <auto Member, uint8_t (*Rule)(uint8_t) = any_byte>
constexpr CellField instrument_byte() {
    // Cleared is left at NOT_CLEARED, which is what makes the clear entry null.
    return plain_byte<Instruments, Member, Rule>();
}
template <auto Member, uint8_t (*Rule)(uint8_t) = any_byte>
constexpr CellField pad_byte() {
    // The pad is looked up on each call, so the same fields serve whichever pad is selected at
    // that moment.
    return plain_byte<SelectedPads, Member, Rule>();
}

// Entries must stay in the order of the instrument screen's rows, since the row number is the
// index. Engine, table tick and filter type have entry rules; the other plain bytes take the full
// 0..255.
constexpr std::array<CellField, INST_ROW_MAX + 1> INSTRUMENT_FIELDS = {
    instrument_byte<&InstrumentSlot::engine, engine_of>(),
    signed_byte<Instruments, &InstrumentSlot::transpose, false>(),
    instrument_byte<&InstrumentSlot::table_tic, table_tic_of>(),
    instrument_byte<&InstrumentSlot::param_a>(),
    instrument_byte<&InstrumentSlot::param_b>(),
    instrument_byte<&InstrumentSlot::param_c>(),
    instrument_byte<&InstrumentSlot::param_d>(),
    instrument_byte<&InstrumentSlot::filter_type, filter_of>(),
    instrument_byte<&InstrumentSlot::cutoff>(),
    instrument_byte<&InstrumentSlot::resonance>(),
    instrument_byte<&InstrumentSlot::amp>(),
    instrument_byte<&InstrumentSlot::pan>(),
    instrument_byte<&InstrumentSlot::send_chorus>(),
    instrument_byte<&InstrumentSlot::send_delay>(),
    instrument_byte<&InstrumentSlot::send_reverb>(),
};

// The drum page's row 1 picks the pad the pad rows edit; it is a selection, not project data.
constexpr CellField SELECTED_PAD_FIELD = {
    [](const TrackerModel& m, CellAt) -> OptByte { return m.selected_pad; },
    [](TrackerModel& m, CellAt, OptByte v) {
        // There is no enter function, so typed bytes come through here as well and the limit has
        // to sit in store: a number past the last pad selects the last pad.
        if (v) m.selected_pad = std::min(*v, SELECTED_PAD_MAX);
    },
};

// A sampled pad's slot is chosen through the sample browser, not typed.
constexpr CellField PAD_MODEL_FIELD = {
    [](const TrackerModel& m, CellAt a) -> OptByte { return SelectedPads::at(m, a).model_or_slot; },
    [](TrackerModel& m, CellAt a, OptByte v) {
        if (v) SelectedPads::at(m, a).model_or_slot = *v;
    },
    [](TrackerModel& m, CellAt a, uint8_t v) {
        DrumPadConfig& pad = SelectedPads::at(m, a);
        // With source 0 the byte is a model number, held to SELECTED_PAD_MAX. For a sampled pad
        // the typed byte is dropped, while store above still writes a slot number for either
        // source.
        if (pad.source == 0) pad.model_or_slot = std::min(v, SELECTED_PAD_MAX);
    },
};

// Has the same length as INSTRUMENT_FIELDS, which cell_field() needs: its conditional expression
// picks one of the two arrays, so both must have one type. Engine stays on row 0 in both, so the
// cursor is still on it after the engine is changed there.
constexpr std::array<CellField, INST_ROW_MAX + 1> DRUM_PAGE_FIELDS = {
    instrument_byte<&InstrumentSlot::engine, engine_of>(),
    SELECTED_PAD_FIELD,
    pad_byte<&DrumPadConfig::source, pad_source_of>(),
    PAD_MODEL_FIELD,
    pad_byte<&DrumPadConfig::tune>(),
    pad_byte<&DrumPadConfig::decay>(),
    pad_byte<&DrumPadConfig::tone>(),
    pad_byte<&DrumPadConfig::level>(),
    pad_byte<&DrumPadConfig::pan>(),
    instrument_byte<&InstrumentSlot::filter_type, filter_of>(),
    instrument_byte<&InstrumentSlot::cutoff>(),
    instrument_byte<&InstrumentSlot::resonance>(),
    instrument_byte<&InstrumentSlot::amp>(),
    instrument_byte<&InstrumentSlot::send_delay>(),
    instrument_byte<&InstrumentSlot::send_reverb>(),
};

// Any project setting written by editing recomputes the tempo; clearing only re-sends it.
constexpr CellField PROJECT_PARAM_FIELD = {
    [](const TrackerModel& m, CellAt a) -> OptByte { return m.project.project_params[a.row]; },
    [](TrackerModel& m, CellAt a, OptByte v) {
        if (!v) return;
        m.project.project_params[a.row] = *v;
        // Must follow the write above, because the tempo is worked out from the whole parameter
        // array. Setting a parameter elsewhere without this call would leave bpm behind.
        m.project.bpm = tempo_from_params(m.project.project_params);
    },
};

// 0 follows the song's own tempo, anything else the MIDI input's clock; clearing goes back to internal.
constexpr CellField CLOCK_SOURCE_FIELD = {
    [](const TrackerModel& m, CellAt) -> OptByte { return static_cast<uint8_t>(m.project.clock_source); },
    [](TrackerModel& m, CellAt, OptByte v) {
        // Unlike most always-present values, an absent byte is not ignored here: it selects the
        // internal clock.
        m.project.clock_source = v && *v != 0 ? ClockSource::MidiIn : ClockSource::Internal;
    },
    nullptr,
    [](TrackerModel& m, CellAt) { m.project.clock_source = ClockSource::Internal; },
};

// The export format's two rows: a choice from a short list each. A typed or stepped byte past the
// list stops at its end; EDIT alone steps to the next choice, round to the first.
template <uint8_t ExportSettings::*Byte, std::size_t Count>
constexpr CellField EXPORT_CHOICE_FIELD = {
    [](const TrackerModel& m, CellAt) -> OptByte { return m.project.export_settings.*Byte; },
    [](TrackerModel& m, CellAt, OptByte v) {
        if (v) m.project.export_settings.*Byte = *v;
    },
    [](TrackerModel& m, CellAt, uint8_t v) {
        // With three choices a typed 9 is stored as 2. The comparison is made in size_t so that
        // Count - 1 is not narrowed to a byte first.
        m.project.export_settings.*Byte = static_cast<uint8_t>(std::min<std::size_t>(v, Count - 1));
    },
    [](TrackerModel& m, CellAt) { m.project.export_settings.*Byte = 0; },
    [](TrackerModel& m, CellAt) {
        uint8_t& b = m.project.export_settings.*Byte;
        // With three choices, 2 steps to 3 % 3 = 0. A stored byte beyond the list is also brought
        // back into it by one tap.
        b = static_cast<uint8_t>((b + 1u) % Count);
    },
};

// Clearing any channel returns the whole colour to its default.
constexpr CellField THEME_FIELD = {
    [](const TrackerModel& m, CellAt a) -> OptByte { return m.project.theme.rgb[a.row][a.col]; },
    [](TrackerModel& m, CellAt a, OptByte v) {
        // Row and column are not clamped here; the bounds test in cell_field() is what keeps them
        // inside the palette.
        if (v) m.project.theme.rgb[a.row][a.col] = *v;
    },
    nullptr,
    [](TrackerModel& m, CellAt a) { m.project.theme.rgb[a.row] = DEFAULT_THEME_RGB[a.row]; },
};

constexpr CellField TRACK_FX_FIELD = {
    [](const TrackerModel& m, CellAt a) -> OptByte {
        // The track is clamped because it comes from the model, whereas a.row has been checked by
        // cell_field() before this field is handed out.
        return m.project.track_fx[std::min(m.active_track, ACTIVE_TRACK_MAX)].params[a.row];
    },
    [](TrackerModel& m, CellAt a, OptByte v) {
        if (v) m.project.track_fx[std::min(m.active_track, ACTIVE_TRACK_MAX)].params[a.row] = *v;
    },
    nullptr,
    [](TrackerModel& m, CellAt a) {
        // Resets the one parameter on this row for the active track; its other parameters and the
        // other tracks stay as they are.
        m.project.track_fx[std::min(m.active_track, ACTIVE_TRACK_MAX)].params[a.row] =
            DEFAULT_TRACK_FX_PARAMS[a.row];
    },
};

constexpr CellField GLOBAL_FX_FIELD = {
    [](const TrackerModel& m, CellAt a) -> OptByte { return m.project.global_fx[a.row]; },
    [](TrackerModel& m, CellAt a, OptByte v) {
        // There is no enter rule, so a typed byte is stored over its full range. The row is the
        // index into global_fx and relies on the check in cell_field().
        if (v) m.project.global_fx[a.row] = *v;
    },
    nullptr,
    [](TrackerModel& m, CellAt a) { m.project.global_fx[a.row] = DEFAULT_GLOBAL_FX[a.row]; },
};

constexpr CellField MODULATOR_FIELD = {
    [](const TrackerModel& m, CellAt a) -> OptByte {
        // Belongs to the current instrument, with both indexes checked by cell_field(). No clear
        // or tap is given, so a modulator byte changes only by being entered or stored.
        return m.current_instrument().modulators[a.row][a.col];
    },
    [](TrackerModel& m, CellAt a, OptByte v) {
        if (v) m.current_instrument().modulators[a.row][a.col] = *v;
    },
};

template <std::size_t N>
const CellField* field_of(const std::array<CellField, N>& fields, std::size_t i) {
    // The tables have static storage, so the returned pointer stays valid; an index past the end
    // gives null, which callers treat as a cell without a value.
    return i < N ? &fields[i] : nullptr;
}

}  // namespace

// Returns the functions for one position, or null where the screen has no value there. The model
// is consulted only to tell the drum page from the ordinary instrument page, so a result should be
// fetched again after the engine changes.
const CellField* cell_field(const TrackerModel& m, ScreenId screen, CellAt at) {
    switch (screen) {
        case ScreenId::Mapping:
            return nullptr;
        case ScreenId::Project:
            // The parameters fill the first rows, with the row as their index; the rows named
            // below are matched one by one, and the remaining action rows end in null.
            if (at.row < NUM_PROJECT_PARAMS) return &PROJECT_PARAM_FIELD;
            if (at.row == PROJECT_ROW_CLOCK_SOURCE) return &CLOCK_SOURCE_FIELD;
            if (at.row == PROJECT_ROW_EXPORT_FORMAT)
                return &EXPORT_CHOICE_FIELD<&ExportSettings::encoding, EXPORT_ENCODINGS.size()>;
            if (at.row == PROJECT_ROW_EXPORT_RATE)
                return &EXPORT_CHOICE_FIELD<&ExportSettings::rate, EXPORT_RATES.size()>;
            return nullptr;
        case ScreenId::Theme:
            // This check and the similar ones below are the only bounds for fields that index
            // their arrays directly.
            return at.row < NUM_THEME_COLOURS && at.col <= THEME_COL_MAX ? &THEME_FIELD : nullptr;
        case ScreenId::Mixer:
            return field_of(MIXER_FIELDS, at.row);
        case ScreenId::Song:
            // Given for any position, since SongCells clamps. Code that must not touch the last
            // cell by mistake checks the grid shape first, as paste_block() does.
            return &SONG_FIELD;
        case ScreenId::Chain:
            return field_of(CHAIN_FIELDS, at.col);
        case ScreenId::Phrase:
            return field_of(PHRASE_FIELDS, at.col);
        case ScreenId::Instrument:
            return field_of(m.drum_page_active() ? DRUM_PAGE_FIELDS : INSTRUMENT_FIELDS, at.row);
        case ScreenId::Table:
            return field_of(TABLE_FIELDS, at.col);
        case ScreenId::TrackFx:
            return at.row < NUM_TRACK_FX_PARAMS ? &TRACK_FX_FIELD : nullptr;
        case ScreenId::GlobalFx:
            return at.row < NUM_GLOBAL_FX_PARAMS ? &GLOBAL_FX_FIELD : nullptr;
        case ScreenId::Modulators:
            return at.row <= MOD_ROW_MAX && at.col <= MOD_COL_MAX ? &MODULATOR_FIELD : nullptr;
    }
    // Reached only by a value that is none of the cases. Leaving out a default lets compilers warn
    // when a new screen is not handled.
    return nullptr;
}

CellAt cursor_cell(const TrackerModel& m) {
    // The stored cursor may lie outside the screen's bounds, so it is held to them before it is
    // used as a position; fields and blocks both start from this result.
    const ScreenCursor c = held_to_bounds(m.active_screen, m.cursors[m.active_screen]);
    return {c.row, c.col};
}

void enter_cell(TrackerModel& m, const CellField& field, CellAt at, uint8_t v) {
    // Typed and stepped bytes take this path, while paste calls store directly.
    if (field.enter != nullptr)
        field.enter(m, at, v);
    else
        field.store(m, at, v);
}

std::optional<GridShape> block_grid_shape(ScreenId screen) {
    switch (screen) {
        case ScreenId::Song:
        case ScreenId::Chain:
        case ScreenId::Phrase:
        case ScreenId::Table:
            // cursor_max gives the last valid index, hence the + 1: a last row of 15 means 16
            // rows.
            return GridShape{cursor_max(screen, CursorAxis::Row) + 1,
                             cursor_max(screen, CursorAxis::Col) + 1};
        default:
            // An empty result is how the copy, cut, paste and selection commands know to refuse a
            // screen.
            return std::nullopt;
    }
}

}  // namespace kilnmoth
