// The byte under the cursor of each screen and the ways to change it. Every change is mirrored to
// the engine at once (sync_cell_to_audio), so what is heard matches what is shown.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "state/cell_fields.h"
#include "state/clock_follow_notes.h"
#include "state/edit_scope.h"
#include "state/export_actions.h"
#include "state/project_actions.h"
#include "state/tracker_model.h"

namespace kilnmoth {

// ---- Reading and writing the current cell, through the screen's field table ----

OptByte TrackerModel::current_cell_u8() const {
    const CellAt at = cursor_cell(*this);
    const CellField* field = cell_field(*this, active_screen, at);
    return field != nullptr ? field->read(*this, at) : std::nullopt;
}

// Enters v through the field's own rule, so the stored byte can differ from v. Typed digits and
// value steps both end here, and the engine sync comes after the store.
void TrackerModel::set_current_cell_u8(uint8_t v) {
    const EditScope scope(*this);
    const CellAt at = cursor_cell(*this);
    if (const CellField* field = cell_field(*this, active_screen, at)) enter_cell(*this, *field, at, v);
    // The value is stored and the tempo recomputed all the same; the line only tells the user that
    // it is not heard while the MIDI clock leads.
    if (active_screen == ScreenId::Project &&
        cursors[ScreenId::Project].row <= static_cast<std::size_t>(PARAM_TEMPO_FRACTION) &&
        project.clock_source == ClockSource::MidiIn)
        activity_line = CLOCK_TEMPO_NOT_PLAYED;
    sync_cell_to_audio();  // also on cells without a value: the Project action rows re-send the tempo
}

// ---- Hex entry and value steps ----

void TrackerModel::input_hex_nibble(uint8_t digit) {
    // Both digits of a pair typed into one cell make one undo step.
    const EditScope scope(*this, hex_entry_pending ? EditKind::HexSecondDigit : EditKind::HexFirstDigit);
    const uint8_t d = digit & 0x0F;
    uint8_t value = 0;
    if (hex_entry_pending) {
        // With 5 then 7 typed on a cell holding 0x3C, the first digit gives 0x5C and the second 5
        // * 16 + 7 = 0x57.
        value = static_cast<uint8_t>(hex_high_nibble * 16 + d);
        hex_entry_pending = false;
    } else {
        // The first digit takes effect at once, keeping the old low digit.
        const uint8_t low = current_cell_u8().value_or(0) & 0x0F;
        value = static_cast<uint8_t>(d * 16 + low);
        hex_entry_pending = true;
        // Remembered apart from the cell, because an entry rule may have changed what was stored:
        // a filter type keeps only its low two bits, so the 5 of a typed 0x52 cannot be read back.
        hex_high_nibble = d;
    }
    set_current_cell_u8(value);
    last_entered_value = value;
}

namespace {

// The UI scale steps from what is drawn now by 5 % (EDIT+Left/Right) or 25 % (EDIT+Up/Down).
uint8_t stepped_ui_scale(uint8_t percent, int delta) {
    // The size of delta only selects the coarse or fine step; it is not a multiplier. From 100 %,
    // a delta of 16 gives 125 and a delta of -1 gives 95, within the limits.
    const int step = std::abs(delta) >= 16 ? 5 * UI_SCALE_STEP_PERCENT : UI_SCALE_STEP_PERCENT;
    const int next = percent + (delta < 0 ? -step : step);
    return static_cast<uint8_t>(std::clamp(next, int{UI_SCALE_MIN_PERCENT}, int{UI_SCALE_MAX_PERCENT}));
}

}  // namespace

bool TrackerModel::on_ui_scale_row() const {
    // While the project browser or the delete dialog is open, the cursor row does not count as a
    // settings row.
    return active_screen == ScreenId::Project && !project_browser_open && !delete_confirm_open &&
           cursors[ScreenId::Project].row == PROJECT_ROW_UI_SCALE;
}

// Handles the rows that are not plain bytes first, each returning on its own, then steps the byte
// under the cursor. The machine's own settings have to be dealt with before the EditScope is
// opened, or they would be recorded as edits of the song.
void TrackerModel::edit_step(int delta) {
    // A setting of this machine, not of the song: no undo step.
    if (on_ui_scale_row()) {
        ui_scale_percent = stepped_ui_scale(effective_ui_scale_percent(), delta);
        activity_line = "UI SCALE " + std::to_string(*ui_scale_percent) + "%";
        return;
    }
    if (on_audio_device_row()) {
        cycle_audio_device(delta);
        return;
    }
    // Repeated steps of one value (EDIT held with a direction) make one undo step.
    const EditScope scope(*this, EditKind::ValueStep);
    switch (active_screen) {
        case ScreenId::Mapping:
            cycle_glyph_profile(delta >= 1);
            return;
        case ScreenId::Mixer:
            // Handled apart from the byte step: the field reads as mute + 2 x solo, so adding 1 to
            // a muted strip would clear mute and set solo. Here the sign picks the flag to toggle,
            // down for mute and up for solo.
            if (std::min(cursors[ScreenId::Mixer].row, MIXER_ROW_MAX) == MIXER_ROW_MUTE_SOLO) {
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
            if (cursors[ScreenId::Theme].row >= THEME_ROW_RESET) {
                project.theme = ThemePalette{};
                return;
            }
            break;
        case ScreenId::Project:
            // Relies on the action rows being numbered without a gap from Browse to Export; a
            // value row placed between them would stop being stepped.
            if (const std::size_t row = std::min(cursors[ScreenId::Project].row, PROJECT_ROW_MAX);
                row >= PROJECT_ROW_BROWSE && row <= PROJECT_ROW_EXPORT) {
                // On Browse and Delete a step changes the project slot; on the other action rows
                // it does what a tap does, whichever its direction.
                if (row == PROJECT_ROW_BROWSE || row == PROJECT_ROW_DELETE)
                    cycle_project_slot(*this, delta < 0 ? -1 : +1);
                else
                    tap_edit();
                return;
            }
            break;
        default:
            break;
    }
    // An absent cell becomes present with last_entered_value + delta.
    const int base = current_cell_u8().value_or(last_entered_value);
    // Worked out as int, so the ends hold instead of wrapping: 0xFA + 16 is 266 and becomes 0xFF,
    // and 0x05 - 16 becomes 0.
    const uint8_t value = static_cast<uint8_t>(std::clamp(base + delta, 0, 0xFF));
    set_current_cell_u8(value);
    // Keeps the value from before the field's entry rule; it is the base for the next absent cell
    // that is stepped or tapped.
    last_entered_value = value;
}

// ---- Clearing ----

void TrackerModel::clear_cell() {
    // An open sample browser takes the key: it closes and the cell behind it keeps its value.
    if (sample_browser_open) {
        sample_browser_open = false;
        return;
    }
    if (on_ui_scale_row()) {  // back to following the display
        ui_scale_percent.reset();
        activity_line = "UI SCALE " + std::to_string(display_scale_percent) + "% (DISPLAY)";
        return;
    }
    // Stays above the EditScope, as in edit_step(), so that a device change makes no undo step.
    if (on_audio_device_row()) {
        reset_audio_device();
        return;
    }
    const EditScope scope(*this);
    hex_entry_pending = false;
    if (active_screen == ScreenId::Project) {
        // Closing the dialog does not return; control goes on to the field clear and the sync at
        // the end.
        if (delete_confirm_open) {
            delete_confirm_open = false;
        } else if (project_browser_open || cursors[ScreenId::Project].row == PROJECT_ROW_DELETE) {
            // With the browser open this is reached from whatever row the cursor is on.
            prompt_delete_project(*this);
            return;
        } else if (cursors[ScreenId::Project].row == PROJECT_ROW_NEW) {
            // Clearing the New row resets to the default project, while tapping the same row
            // creates a new one.
            reset_default_project(*this);
            return;
        }
    } else if (active_screen == ScreenId::Theme && cursors[ScreenId::Theme].row >= THEME_ROW_RESET) {
        project.theme = ThemePalette{};
    }
    const CellAt at = cursor_cell(*this);
    const CellField* field = cell_field(*this, active_screen, at);
    // Fields with no clear function, such as the instrument bytes and modulators, keep their
    // value; the sync below still runs.
    if (field != nullptr && field->clear != nullptr) field->clear(*this, at);
    sync_cell_to_audio();
}

// ---- Tapping EDIT ----

void TrackerModel::tap_edit() {
    if (sample_browser_open) {
        sample_browser_confirm();
        return;
    }
    if (on_audio_device_row()) {
        cycle_audio_device(+1);
        return;
    }
    const EditScope scope(*this);
    hex_entry_pending = false;
    switch (active_screen) {
        case ScreenId::Mapping:
            cycle_glyph_profile(true);
            return;
        case ScreenId::Project:
            // True means the tap is fully handled; false lets it go on to the field's own tap and
            // the engine sync.
            if (tap_edit_project()) return;
            break;
        case ScreenId::Theme:
            if (cursors[ScreenId::Theme].row >= THEME_ROW_RESET) project.theme = ThemePalette{};
            break;
        case ScreenId::Instrument:
            if (tap_edit_instrument()) return;
            break;
        default:
            break;
    }
    const CellAt at = cursor_cell(*this);
    const CellField* field = cell_field(*this, active_screen, at);
    if (field != nullptr && field->tap != nullptr) field->tap(*this, at);
    sync_cell_to_audio();
}

// Open overlays are served before the rows, the delete dialog ahead of the browser, since the
// dialog can be raised while the browser is open. Returns whether the tap is finished, as
// tap_edit() expects.
bool TrackerModel::tap_edit_project() {
    if (delete_confirm_open) {
        // Choice 1 confirms the deletion; any other value just closes the dialog.
        if (delete_confirm_choice == 1) {
            confirm_delete_project(*this);
            return true;
        }
        delete_confirm_open = false;
        return false;
    }
    if (project_browser_open) {
        load_selected_project(*this);
        return true;
    }
    switch (cursors[ScreenId::Project].row) {
        case PROJECT_ROW_MIDI_CHANNEL:
            cycle_output_port();
            return false;  // synced like a value row
        case PROJECT_ROW_BROWSE:
            // Refreshed before the browser opens, so its first view is of the current list.
            refresh_project_list(*this);
            project_browser_open = true;
            return true;
        case PROJECT_ROW_SAVE:
            save_project(*this);
            return true;
        case PROJECT_ROW_NEW:
            create_new_project(*this);
            return true;
        case PROJECT_ROW_DELETE:
            prompt_delete_project(*this);
            return true;
        case PROJECT_ROW_EXPORT:
            run_offline_export(*this);
            return true;
        case PROJECT_ROW_CLOCK_SOURCE:
            // The toggle lives here because CLOCK_SOURCE_FIELD has no tap function; returning
            // false still gets the change synced.
            project.clock_source =
                project.clock_source == ClockSource::MidiIn ? ClockSource::Internal : ClockSource::MidiIn;
            return false;  // synced like a value row
        default:
            return false;
    }
}

bool TrackerModel::tap_edit_instrument() {
    // The modulo lets a stored byte beyond the engine count still pick an engine. The same row
    // number means different things per engine, so the engine is settled before the row is looked
    // at.
    const uint8_t engine = current_instrument().engine % NUM_ENGINES;
    if (engine == ENGINE_SAMPLER) {
        switch (cursors[ScreenId::Instrument].row) {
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
    if (engine == ENGINE_DRUM && cursors[ScreenId::Instrument].row == DRUM_ROW_BROWSE) {
        // The browser opens at the folder for the selected pad's category, whereas the sampler
        // passes no folder.
        open_sample_browser(drum_pad_category_subdir(selected_pad));
        return true;
    }
    return false;
}

}  // namespace kilnmoth
