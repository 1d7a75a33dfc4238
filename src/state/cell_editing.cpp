// The byte under the cursor of each screen and the ways to change it. Every change is mirrored to
// the engine at once (sync_cell_to_audio), so what is heard matches what is shown.
#include <algorithm>

#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

constexpr uint8_t TAP_NOTE = 0x3C;  // C-5
constexpr uint8_t TAP_VELOCITY = 0x64;
constexpr uint8_t FX_ARP = 0x00;  // a value written into an empty effect slot makes it an ARP

uint8_t as_byte(int8_t v) {
    return static_cast<uint8_t>(v);
}
int8_t as_signed(uint8_t v) {
    return static_cast<int8_t>(v);
}

// Effect columns (command, value) of a phrase step or table row, counted from first_fx_col.
template <class Triple>  // FxTriple or const FxTriple
auto& fx_slot_at(Triple& fx, std::size_t col, std::size_t first_fx_col) {
    return fx[std::min<std::size_t>(fx_slot_of_column(col, first_fx_col), FX_SLOTS_PER_ROW - 1)];
}

OptByte fx_cell(const FxTriple& fx, std::size_t col, std::size_t first_fx_col) {
    const FxSlot& slot = fx_slot_at(fx, col, first_fx_col);
    if (is_fx_value_column(col, first_fx_col)) return slot.val;
    return slot.cmd;
}

void set_fx_cell(FxTriple& fx, std::size_t col, std::size_t first_fx_col, uint8_t v) {
    FxSlot& slot = fx_slot_at(fx, col, first_fx_col);
    if (is_fx_value_column(col, first_fx_col)) {
        if (!slot.cmd) slot.cmd = FX_ARP;
        slot.val = v;
    } else {
        slot.cmd = v;
    }
}

// Tapping either column of an empty slot makes it an ARP, keeping the value.
void tap_fx_cell(FxTriple& fx, std::size_t col, std::size_t first_fx_col) {
    FxSlot& slot = fx_slot_at(fx, col, first_fx_col);
    if (!slot.cmd) slot.cmd = FX_ARP;
}

void clear_fx_cell(FxTriple& fx, std::size_t col, std::size_t first_fx_col) {
    fx_slot_at(fx, col, first_fx_col) = FxSlot{};
}

uint8_t mute_solo_byte(const ChannelStrip& s) {
    return static_cast<uint8_t>((s.mute ? 1 : 0) + (s.solo ? 2 : 0));
}

}  // namespace

// ---- Reading the current cell ----

OptByte TrackerModel::current_cell_u8() const {
    switch (active_screen) {
        case ScreenId::Mapping:
            return std::nullopt;
        case ScreenId::Project:
            if (project_cursor_row < NUM_PROJECT_PARAMS) return project.project_params[project_cursor_row];
            return std::nullopt;
        case ScreenId::Theme:
            if (theme_cursor_row < NUM_THEME_COLOURS)
                return project.theme.rgb[theme_cursor_row][std::min(theme_cursor_col, THEME_COL_MAX)];
            return std::nullopt;
        case ScreenId::Mixer: {
            const ChannelStrip& s = mixer_strip_at_cursor();
            switch (std::min(mixer_cursor_row, MIXER_ROW_MAX)) {
                case MIXER_ROW_VOLUME:
                    return s.volume;
                case MIXER_ROW_PAN:
                    return s.pan;
                case MIXER_ROW_MUTE_SOLO:
                    return mute_solo_byte(s);
                case MIXER_ROW_SEND_CHORUS:
                    return s.send_chorus;
                case MIXER_ROW_SEND_DELAY:
                    return s.send_delay;
                default:
                    return s.send_reverb;
            }
        }
        case ScreenId::Song:
            return song_cell_at_cursor();
        case ScreenId::Chain: {
            const ChainRow& r = chain_row_at_cursor();
            if (chain_cursor_col == CHAIN_COL_PHRASE) return r.phrase;
            return as_byte(r.transpose);
        }
        case ScreenId::Phrase: {
            const PhraseStep& s = phrase_step_at_cursor();
            const std::size_t col = std::min(phrase_cursor_col, PHRASE_COL_MAX);
            switch (col) {
                case PHRASE_COL_NOTE:
                    return s.note;
                case PHRASE_COL_VELOCITY:
                    return s.velocity;
                case PHRASE_COL_INSTRUMENT:
                    return s.instrument;
                default:
                    return fx_cell(s.fx, col, PHRASE_COL_FIRST_FX);
            }
        }
        case ScreenId::Instrument:
            return instrument_cell();
        case ScreenId::Table: {
            const TableRow& r = table_row_at_cursor();
            const std::size_t col = std::min(table_cursor_col, TABLE_COL_MAX);
            switch (col) {
                case TABLE_COL_TRANSPOSE:
                    return as_byte(r.transpose);
                case TABLE_COL_VELOCITY:
                    return r.velocity;
                default:
                    return fx_cell(r.fx, col, TABLE_COL_FIRST_FX);
            }
        }
        case ScreenId::TrackFx:
            return project.track_fx[std::min(active_track, ACTIVE_TRACK_MAX)]
                .params[std::min(track_fx_cursor_row, TRACK_FX_ROW_MAX)];
        case ScreenId::GlobalFx:
            return project.global_fx[std::min(global_fx_cursor_row, GLOBAL_FX_ROW_MAX)];
        case ScreenId::Modulators:
            return current_instrument()
                .modulators[std::min(mod_cursor_row, MOD_ROW_MAX)][std::min(mod_cursor_col, MOD_COL_MAX)];
    }
    return std::nullopt;
}

OptByte TrackerModel::instrument_cell() const {
    const InstrumentSlot& inst = current_instrument();
    const std::size_t row = std::min(inst_cursor_row, INST_ROW_MAX);
    if (drum_page_active()) {
        const DrumPadConfig& pad = selected_pad_config();
        switch (static_cast<DrumPageRow>(row)) {
            case DrumPageRow::Engine:
                return inst.engine;
            case DrumPageRow::SelectedPad:
                return selected_pad;
            case DrumPageRow::PadSource:
                return pad.source;
            case DrumPageRow::PadModelOrSlot:
                return pad.model_or_slot;
            case DrumPageRow::PadTune:
                return pad.tune;
            case DrumPageRow::PadDecay:
                return pad.decay;
            case DrumPageRow::PadTone:
                return pad.tone;
            case DrumPageRow::PadLevel:
                return pad.level;
            case DrumPageRow::PadPan:
                return pad.pan;
            case DrumPageRow::FilterType:
                return inst.filter_type;
            case DrumPageRow::Cutoff:
                return inst.cutoff;
            case DrumPageRow::Resonance:
                return inst.resonance;
            case DrumPageRow::Amp:
                return inst.amp;
            case DrumPageRow::SendDelay:
                return inst.send_delay;
            case DrumPageRow::SendReverb:
                return inst.send_reverb;
        }
        return std::nullopt;
    }
    switch (static_cast<InstrumentRow>(row)) {
        case InstrumentRow::Engine:
            return inst.engine;
        case InstrumentRow::Transpose:
            return as_byte(inst.transpose);
        case InstrumentRow::TableTic:
            return inst.table_tic;
        case InstrumentRow::ParamA:
            return inst.param_a;
        case InstrumentRow::ParamB:
            return inst.param_b;
        case InstrumentRow::ParamC:
            return inst.param_c;
        case InstrumentRow::ParamD:
            return inst.param_d;
        case InstrumentRow::FilterType:
            return inst.filter_type;
        case InstrumentRow::Cutoff:
            return inst.cutoff;
        case InstrumentRow::Resonance:
            return inst.resonance;
        case InstrumentRow::Amp:
            return inst.amp;
        case InstrumentRow::Pan:
            return inst.pan;
        case InstrumentRow::SendChorus:
            return inst.send_chorus;
        case InstrumentRow::SendDelay:
            return inst.send_delay;
        case InstrumentRow::SendReverb:
            return inst.send_reverb;
    }
    return std::nullopt;
}

// ---- Writing the current cell ----

void TrackerModel::set_current_cell_u8(uint8_t v) {
    switch (active_screen) {
        case ScreenId::Mapping:
            break;
        case ScreenId::Project:
            if (project_cursor_row < NUM_PROJECT_PARAMS) {
                project.project_params[project_cursor_row] = v;
                project.bpm = tempo_from_params(project.project_params);
            }
            break;
        case ScreenId::Theme:
            if (theme_cursor_row < NUM_THEME_COLOURS)
                project.theme.rgb[theme_cursor_row][std::min(theme_cursor_col, THEME_COL_MAX)] = v;
            break;
        case ScreenId::Mixer: {
            ChannelStrip& s = mixer_strip_at_cursor();
            switch (std::min(mixer_cursor_row, MIXER_ROW_MAX)) {
                case MIXER_ROW_VOLUME:
                    s.volume = v;
                    break;
                case MIXER_ROW_PAN:
                    s.pan = v;
                    break;
                case MIXER_ROW_MUTE_SOLO:
                    s.mute = (v & 1) != 0;
                    s.solo = (v & 2) != 0;
                    break;
                case MIXER_ROW_SEND_CHORUS:
                    s.send_chorus = v;
                    break;
                case MIXER_ROW_SEND_DELAY:
                    s.send_delay = v;
                    break;
                default:
                    s.send_reverb = v;
                    break;
            }
            break;
        }
        case ScreenId::Song:
            song_cell_at_cursor() = v;
            break;
        case ScreenId::Chain: {
            ChainRow& r = chain_row_at_cursor();
            if (chain_cursor_col == CHAIN_COL_PHRASE)
                r.phrase = v;
            else
                r.transpose = as_signed(v);
            break;
        }
        case ScreenId::Phrase: {
            PhraseStep& s = phrase_step_at_cursor();
            const std::size_t col = std::min(phrase_cursor_col, PHRASE_COL_MAX);
            switch (col) {
                case PHRASE_COL_NOTE:
                    s.note = v;
                    break;
                case PHRASE_COL_VELOCITY:
                    s.velocity = v;
                    break;
                case PHRASE_COL_INSTRUMENT:
                    s.instrument = v;
                    break;
                default:
                    set_fx_cell(s.fx, col, PHRASE_COL_FIRST_FX, v);
                    break;
            }
            break;
        }
        case ScreenId::Instrument:
            set_instrument_cell(v);
            break;
        case ScreenId::Table: {
            TableRow& r = table_row_at_cursor();
            const std::size_t col = std::min(table_cursor_col, TABLE_COL_MAX);
            switch (col) {
                case TABLE_COL_TRANSPOSE:
                    r.transpose = as_signed(v);
                    break;
                case TABLE_COL_VELOCITY:
                    r.velocity = v;
                    break;
                default:
                    set_fx_cell(r.fx, col, TABLE_COL_FIRST_FX, v);
                    break;
            }
            break;
        }
        case ScreenId::TrackFx:
            project.track_fx[std::min(active_track, ACTIVE_TRACK_MAX)]
                .params[std::min(track_fx_cursor_row, TRACK_FX_ROW_MAX)] = v;
            break;
        case ScreenId::GlobalFx:
            project.global_fx[std::min(global_fx_cursor_row, GLOBAL_FX_ROW_MAX)] = v;
            break;
        case ScreenId::Modulators:
            current_instrument()
                .modulators[std::min(mod_cursor_row, MOD_ROW_MAX)][std::min(mod_cursor_col, MOD_COL_MAX)] = v;
            break;
    }
    sync_cell_to_audio();
}

void TrackerModel::set_instrument_cell(uint8_t v) {
    InstrumentSlot& inst = current_instrument();
    const std::size_t row = std::min(inst_cursor_row, INST_ROW_MAX);
    const auto engine_of = [](uint8_t b) { return static_cast<uint8_t>(b % NUM_ENGINES); };
    const auto filter_of = [](uint8_t b) { return static_cast<uint8_t>(b & 3); };
    const auto pad_index_of = [](uint8_t b) { return std::min<uint8_t>(b, SELECTED_PAD_MAX); };
    if (drum_page_active()) {
        DrumPadConfig& pad = selected_pad_config();
        switch (static_cast<DrumPageRow>(row)) {
            case DrumPageRow::Engine:
                inst.engine = engine_of(v);
                break;
            case DrumPageRow::SelectedPad:
                selected_pad = pad_index_of(v);
                break;
            case DrumPageRow::PadSource:
                pad.source = v != 0 ? 1 : 0;
                break;
            case DrumPageRow::PadModelOrSlot:
                // A sampled pad's slot is chosen through the sample browser, not typed.
                if (pad.source == 0) pad.model_or_slot = pad_index_of(v);
                break;
            case DrumPageRow::PadTune:
                pad.tune = v;
                break;
            case DrumPageRow::PadDecay:
                pad.decay = v;
                break;
            case DrumPageRow::PadTone:
                pad.tone = v;
                break;
            case DrumPageRow::PadLevel:
                pad.level = v;
                break;
            case DrumPageRow::PadPan:
                pad.pan = v;
                break;
            case DrumPageRow::FilterType:
                inst.filter_type = filter_of(v);
                break;
            case DrumPageRow::Cutoff:
                inst.cutoff = v;
                break;
            case DrumPageRow::Resonance:
                inst.resonance = v;
                break;
            case DrumPageRow::Amp:
                inst.amp = v;
                break;
            case DrumPageRow::SendDelay:
                inst.send_delay = v;
                break;
            case DrumPageRow::SendReverb:
                inst.send_reverb = v;
                break;
        }
        return;
    }
    switch (static_cast<InstrumentRow>(row)) {
        case InstrumentRow::Engine:
            inst.engine = engine_of(v);
            break;
        case InstrumentRow::Transpose:
            inst.transpose = as_signed(v);
            break;
        case InstrumentRow::TableTic:
            inst.table_tic = std::max<uint8_t>(v, 1);
            break;  // a row lasts a tick at least
        case InstrumentRow::ParamA:
            inst.param_a = v;
            break;
        case InstrumentRow::ParamB:
            inst.param_b = v;
            break;
        case InstrumentRow::ParamC:
            inst.param_c = v;
            break;
        case InstrumentRow::ParamD:
            inst.param_d = v;
            break;
        case InstrumentRow::FilterType:
            inst.filter_type = filter_of(v);
            break;
        case InstrumentRow::Cutoff:
            inst.cutoff = v;
            break;
        case InstrumentRow::Resonance:
            inst.resonance = v;
            break;
        case InstrumentRow::Amp:
            inst.amp = v;
            break;
        case InstrumentRow::Pan:
            inst.pan = v;
            break;
        case InstrumentRow::SendChorus:
            inst.send_chorus = v;
            break;
        case InstrumentRow::SendDelay:
            inst.send_delay = v;
            break;
        case InstrumentRow::SendReverb:
            inst.send_reverb = v;
            break;
    }
}

// ---- Hex entry and value steps ----

void TrackerModel::input_hex_nibble(uint8_t digit) {
    const uint8_t d = digit & 0x0F;
    uint8_t value = 0;
    if (hex_entry_pending) {
        value = static_cast<uint8_t>(hex_high_nibble * 16 + d);
        hex_entry_pending = false;
    } else {
        // The first digit takes effect at once, keeping the old low digit.
        const uint8_t low = current_cell_u8().value_or(0) & 0x0F;
        value = static_cast<uint8_t>(d * 16 + low);
        hex_entry_pending = true;
        hex_high_nibble = d;
    }
    set_current_cell_u8(value);
    last_entered_value = value;
}

void TrackerModel::edit_step(int delta) {
    switch (active_screen) {
        case ScreenId::Mapping:
            cycle_glyph_profile(delta >= 1);
            return;
        case ScreenId::Mixer:
            if (std::min(mixer_cursor_row, MIXER_ROW_MAX) == MIXER_ROW_MUTE_SOLO) {
                ChannelStrip& s = mixer_strip_at_cursor();
                if (delta < 1)
                    s.mute = !s.mute;
                else
                    s.solo = !s.solo;
                sync_cell_to_audio();
                return;
            }
            break;
        case ScreenId::Theme:
            if (theme_cursor_row >= THEME_ROW_RESET) {
                project.theme = ThemePalette{};
                return;
            }
            break;
        case ScreenId::Project:
            if (project_cursor_row >= PROJECT_ROW_BROWSE) {
                const std::size_t row = std::min(project_cursor_row, PROJECT_ROW_MAX);
                if (row == PROJECT_ROW_BROWSE || row == PROJECT_ROW_DELETE)
                    cycle_project_slot(delta < 0 ? -1 : +1);
                else
                    tap_edit();
                return;
            }
            break;
        default:
            break;
    }
    edit_step_value(delta);
}

void TrackerModel::edit_step_value(int delta) {
    // An absent cell becomes present with last_entered_value + delta.
    const int base = current_cell_u8().value_or(last_entered_value);
    const uint8_t value = static_cast<uint8_t>(std::clamp(base + delta, 0, 0xFF));
    set_current_cell_u8(value);
    last_entered_value = value;
}

// ---- Clearing ----

void TrackerModel::clear_cell() {
    if (sample_browser_open) {
        sample_browser_open = false;
        return;
    }
    hex_entry_pending = false;
    switch (active_screen) {
        case ScreenId::Project:
            if (delete_confirm_open) {
                delete_confirm_open = false;
            } else if (project_browser_open || project_cursor_row == PROJECT_ROW_DELETE) {
                prompt_delete_project();
                return;
            } else if (project_cursor_row == PROJECT_ROW_NEW) {
                reset_default_project();
                return;
            }
            break;
        case ScreenId::Theme:
            if (theme_cursor_row < NUM_THEME_COLOURS)
                project.theme.rgb[theme_cursor_row] = DEFAULT_THEME_RGB[theme_cursor_row];
            else
                project.theme = ThemePalette{};
            break;
        case ScreenId::Mixer: {
            ChannelStrip& s = mixer_strip_at_cursor();
            const ChannelStrip fresh{};
            switch (std::min(mixer_cursor_row, MIXER_ROW_MAX)) {
                case MIXER_ROW_VOLUME:
                    s.volume = fresh.volume;
                    break;
                case MIXER_ROW_PAN:
                    s.pan = fresh.pan;
                    break;
                case MIXER_ROW_MUTE_SOLO:
                    s.mute = s.solo = false;
                    break;
                case MIXER_ROW_SEND_CHORUS:
                    s.send_chorus = 0;
                    break;
                case MIXER_ROW_SEND_DELAY:
                    s.send_delay = 0;
                    break;
                default:
                    s.send_reverb = 0;
                    break;
            }
            break;
        }
        case ScreenId::Song:
            song_cell_at_cursor().reset();
            break;
        case ScreenId::Chain: {
            ChainRow& r = chain_row_at_cursor();
            if (chain_cursor_col == CHAIN_COL_PHRASE)
                r.phrase.reset();
            else
                r.transpose = 0;
            break;
        }
        case ScreenId::Phrase: {
            PhraseStep& s = phrase_step_at_cursor();
            const std::size_t col = std::min(phrase_cursor_col, PHRASE_COL_MAX);
            switch (col) {
                case PHRASE_COL_NOTE:
                    s.note.reset();
                    break;
                case PHRASE_COL_VELOCITY:
                    s.velocity.reset();
                    break;
                case PHRASE_COL_INSTRUMENT:
                    s.instrument.reset();
                    break;
                default:
                    clear_fx_cell(s.fx, col, PHRASE_COL_FIRST_FX);
                    break;
            }
            break;
        }
        case ScreenId::Table: {
            TableRow& r = table_row_at_cursor();
            const std::size_t col = std::min(table_cursor_col, TABLE_COL_MAX);
            switch (col) {
                case TABLE_COL_TRANSPOSE:
                    r.transpose = 0;
                    break;
                case TABLE_COL_VELOCITY:
                    r.velocity.reset();
                    break;
                default:
                    clear_fx_cell(r.fx, col, TABLE_COL_FIRST_FX);
                    break;
            }
            break;
        }
        case ScreenId::TrackFx: {
            const std::size_t row = std::min(track_fx_cursor_row, TRACK_FX_ROW_MAX);
            project.track_fx[std::min(active_track, ACTIVE_TRACK_MAX)].params[row] =
                DEFAULT_TRACK_FX_PARAMS[row];
            break;
        }
        case ScreenId::GlobalFx: {
            const std::size_t row = std::min(global_fx_cursor_row, GLOBAL_FX_ROW_MAX);
            project.global_fx[row] = DEFAULT_GLOBAL_FX[row];
            break;
        }
        case ScreenId::Instrument:
        case ScreenId::Modulators:
        case ScreenId::Mapping:
            break;  // nothing here can be emptied
    }
    sync_cell_to_audio();
}

// ---- Tapping EDIT ----

void TrackerModel::tap_edit() {
    if (sample_browser_open) {
        sample_browser_confirm();
        return;
    }
    hex_entry_pending = false;
    switch (active_screen) {
        case ScreenId::Mapping:
            cycle_glyph_profile(true);
            return;
        case ScreenId::Project:
            if (tap_edit_project()) return;
            break;
        case ScreenId::Theme:
            if (theme_cursor_row >= THEME_ROW_RESET) project.theme = ThemePalette{};
            break;
        case ScreenId::Mixer:
            if (std::min(mixer_cursor_row, MIXER_ROW_MAX) == MIXER_ROW_MUTE_SOLO) {
                ChannelStrip& s = mixer_strip_at_cursor();
                s.mute = !s.mute;
            }
            break;
        case ScreenId::Song: {
            OptByte& cell = song_cell_at_cursor();
            if (!cell) cell = last_entered_value;
            break;
        }
        case ScreenId::Chain: {
            ChainRow& r = chain_row_at_cursor();
            if (chain_cursor_col == CHAIN_COL_PHRASE && !r.phrase) r.phrase = last_entered_value;
            break;
        }
        case ScreenId::Phrase: {
            PhraseStep& s = phrase_step_at_cursor();
            const std::size_t col = std::min(phrase_cursor_col, PHRASE_COL_MAX);
            switch (col) {
                case PHRASE_COL_NOTE:
                    // A fresh note gets a playable velocity and the selected instrument.
                    if (!s.note) {
                        s.note = TAP_NOTE;
                        if (!s.velocity) s.velocity = TAP_VELOCITY;
                        if (!s.instrument) s.instrument = active_instrument;
                    }
                    break;
                case PHRASE_COL_VELOCITY:
                    if (!s.velocity) s.velocity = TAP_VELOCITY;
                    break;
                case PHRASE_COL_INSTRUMENT:
                    if (!s.instrument) s.instrument = active_instrument;
                    break;
                default:
                    tap_fx_cell(s.fx, col, PHRASE_COL_FIRST_FX);
                    break;
            }
            break;
        }
        case ScreenId::Table: {
            TableRow& r = table_row_at_cursor();
            const std::size_t col = std::min(table_cursor_col, TABLE_COL_MAX);
            if (col == TABLE_COL_VELOCITY) {
                if (!r.velocity) r.velocity = TAP_VELOCITY;
            } else if (col >= TABLE_COL_FIRST_FX) {
                tap_fx_cell(r.fx, col, TABLE_COL_FIRST_FX);
            }
            break;
        }
        case ScreenId::Instrument:
            if (tap_edit_instrument()) return;
            break;
        case ScreenId::TrackFx:
        case ScreenId::GlobalFx:
        case ScreenId::Modulators:
            break;
    }
    sync_cell_to_audio();
}

bool TrackerModel::tap_edit_project() {
    if (delete_confirm_open) {
        if (delete_confirm_choice == 1) {
            confirm_delete_project();
            return true;
        }
        delete_confirm_open = false;
        return false;
    }
    if (project_browser_open) {
        load_selected_project();
        return true;
    }
    switch (project_cursor_row) {
        case PROJECT_ROW_MIDI_CHANNEL:
            cycle_output_port();
            return false;  // synced like a value row
        case PROJECT_ROW_BROWSE:
            refresh_project_list();
            project_browser_open = true;
            return true;
        case PROJECT_ROW_SAVE:
            save_project();
            return true;
        case PROJECT_ROW_NEW:
            create_new_project();
            return true;
        case PROJECT_ROW_DELETE:
            prompt_delete_project();
            return true;
        case PROJECT_ROW_EXPORT:
            run_offline_export();
            return true;
        default:
            return false;
    }
}

bool TrackerModel::tap_edit_instrument() {
    const uint8_t engine = current_instrument().engine % NUM_ENGINES;
    if (engine == ENGINE_SAMPLER) {
        switch (inst_cursor_row) {
            case SAMPLER_ROW_AUTO_SLICE:
                auto_slice_sampler_to_phrase();
                return true;
            case SAMPLER_ROW_BROWSE:
                open_sample_browser(std::nullopt);
                return true;
            case SAMPLER_ROW_MIC_RECORD:
                toggle_mic_recording();
                return true;
            default:
                return false;
        }
    }
    if (engine == ENGINE_DRUM_KIT && inst_cursor_row == DRUM_ROW_BROWSE) {
        open_sample_browser(drum_pad_category_subdir(selected_pad));
        return true;
    }
    return false;
}

}  // namespace kilnmoth
