/*
 * Turns the model into the text of the project list and paints it, with two dialogs on top while
 * their flags are set. The rows are built afresh for each draw and handed to the shared list
 * painter, and the overlays follow so that they cover the list. The list's browse and delete rows
 * and the browser dialog read the same selection index, so they point at the same project, while
 * the confirmation shows the separate delete target. The model is only read here.
 */
#include "ui/project_screen.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "input/key_table.h"
#include "midi/midi_io_router.h"
#include "state/project_persistence.h"
#include "ui/fitted_text.h"
#include "ui/list_window.h"
#include "ui/param_list.h"
#include "ui/printf_text.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

namespace {

// Indexed by the stored setting modulo 4, so the order is the meaning of the stored number: 1 is
// 256 frames, and so is 5.
constexpr std::array<std::string_view, 4> BUFFER_TARGET_LABELS = {"128 FRAMES", "256 FRAMES", "512 FRAMES",
                                                                  "1024 FRAMES"};
constexpr Colour DELETE_RED{255, 85, 85, 255};
constexpr float DIALOG_TEXT_FLOOR = 9.0f;

std::string song_path(const std::string& name) {
    return "projects/" + name + "/song.kmb";
}

// The list entry under the browser selection; the current project's folder when the selection is past
// the list (what a delete would then remove).
std::string selected_project(const TrackerModel& model) {
    // The bounds check also covers an empty list, where even index 0 is past the end.
    return model.project_list_index < model.project_list.size() ? model.project_list[model.project_list_index]
                                                                : project_folder_of(model);
}

std::string midi_channel_text(uint8_t channel) {
    // Channels 0 and 1 both read as omni; the first single channel shown is 2, as "CH 02".
    return channel <= 1 ? std::string("OMNI CH 1-16") : printf_text("CH %02d", channel);
}

std::string midi_input_status(const TrackerModel& model) {
    return model.devices.midi ? model.devices.midi->in_status : MIDI_IN_STATUS_INITIAL;
}

// The user's choice, or the display's scale while none is chosen; EDIT steps it, DEL goes back.
std::string ui_scale_text(const TrackerModel& model) {
    // With a display scale of 150 and no choice this gives "150% (FOLLOWS DISPLAY)"; with 125
    // chosen it gives "125% (DEL: DISPLAY 150%)". The value may only be dereferenced below this
    // check.
    if (!model.ui_scale_percent) return printf_text("%d%% (FOLLOWS DISPLAY)", model.display_scale_percent);
    return printf_text("%d%% (DEL: DISPLAY %d%%)", *model.ui_scale_percent, model.display_scale_percent);
}

std::string device_name(const std::string& device) {
    return "< " + (device.empty() ? std::string("SYSTEM DEFAULT") : device) + " >";
}

// The output as it was opened; the clock's own status while no device plays.
std::string output_device_text(const TrackerModel& model, std::string_view audio_status) {
    // An empty granted format stands for no opened output, and only then does the audio status
    // take its place.
    const std::string& granted = model.granted_output_format;
    return device_name(model.output_device) + " | " + (granted.empty() ? std::string(audio_status) : granted);
}

std::string input_device_text(const TrackerModel& model) {
    const std::string status = model.devices.mic ? model.devices.mic->status : "NO MIC";
    return device_name(model.input_device) + " | " + status;
}

std::vector<ParamListRow> project_rows(const TrackerModel& model, std::string_view audio_status) {
    const ProjectParams& pp = model.project.project_params;
    // The list names folders: the active one is the folder the project saves to, as delete decides.
    const std::string folder = project_folder_of(model);
    const std::string selected = selected_project(model);
    // At least 1, so that an empty list with index 0 reads (1/1) beside the current project's
    // folder rather than (1/0).
    const std::size_t listed = std::max<std::size_t>(model.project_list.size(), 1);
    const std::string active_mark = selected == folder ? " (ACTIVE)" : "";
    const ExportSettings& format = model.project.export_settings;
    const std::string extension(export_encoding_info(format).extension);
    // The position in this list is the row number that the cursor is compared with, so inserting
    // or moving an entry shifts what the cursor marks below it. Some stored values are bounded for
    // display only: a groove of 0 shows as 1 tick, and a tempo fraction of 12 shows as .2.
    return {
        {std::string(PROJECT_PARAM_LABELS[0]), printf_text("%d BPM", pp[PARAM_TEMPO_INTEGER])},
        {std::string(PROJECT_PARAM_LABELS[1]), printf_text(".%d", pp[PARAM_TEMPO_FRACTION] % 10)},
        {std::string(PROJECT_PARAM_LABELS[2]),
         printf_text("%d TICKS", std::max<int>(pp[PARAM_GROOVE_EVEN], 1))},
        {std::string(PROJECT_PARAM_LABELS[3]),
         printf_text("%d TICKS", std::max<int>(pp[PARAM_GROOVE_ODD], 1))},
        {std::string(PROJECT_PARAM_LABELS[4]), hex_byte(pp[PARAM_MASTER_TRANSPOSE])},
        {std::string(PROJECT_PARAM_LABELS[5]), hex_byte(pp[PARAM_RECORD_QUANTIZE])},
        {std::string(PROJECT_PARAM_LABELS[6]),
         std::string(BUFFER_TARGET_LABELS[pp[PARAM_AUDIO_BUFFER_TARGET] % 4]) + " | " +
             std::string(audio_status)},
        {std::string(PROJECT_PARAM_LABELS[7]),
         midi_channel_text(pp[PARAM_MIDI_INPUT_CHANNEL]) + " | " + midi_input_status(model)},
        {"BROWSE / LOAD PROJECT",
         printf_text("< %s > (%zu/%zu)", selected.c_str(), model.project_list_index + 1, listed)},
        {"SAVE CURRENT PROJECT", song_path(folder)},
        {"CREATE NEW PROJECT", "NEW BLANK SONG"},
        {"DELETE PROJECT", "DELETE projects/" + selected + active_mark},
        {"OFFLINE EXPORT ENGINE", "master_mix" + extension + " + 16 STEMS + song.mid"},
        {"UI SCALE", ui_scale_text(model)},
        {"CLOCK SOURCE", model.project.clock_source == ClockSource::MidiIn ? "MIDI IN" : "INTERNAL"},
        {"AUDIO OUTPUT DEVICE", output_device_text(model, audio_status)},
        {"AUDIO INPUT DEVICE (MIC)", input_device_text(model)},
        {"EXPORT FORMAT", std::string(export_encoding_info(format).label)},
        {"EXPORT SAMPLE RATE",
         export_rate_hz(format) == EXPORT_RATES[0] ? std::string("48 KHZ") : "44.1 KHZ (RESAMPLED)"},
    };
}

// Takes the size already clamped by the caller and only places it, so both dialogs share the
// body's centre.
Rect centred_dialog(const Rect& body, float w, float h) {
    return {body.centre().x - w * 0.5f, body.centre().y - h * 0.5f, w, h};
}

}  // namespace

void draw_project_screen(Painter& p, const Rect& body, const TrackerModel& model,
                         std::string_view audio_status, const KeyTable& keys) {
    const std::vector<ParamListRow> rows = project_rows(model, audio_status);
    const std::string& current = model.project.project_name;
    // A status message takes over the left footer while there is one; otherwise the path the
    // project saves to stands there.
    const ParamListFooter footer{
        .left =
            model.status_line.empty() ? song_path(project_folder_of(model)) : std::string(model.status_line),
        .right = "KILNMOTH v" KILNMOTH_VERSION,
    };
    draw_param_list_screen_with_ratio(p, body,
                                      "PROJECT SETTINGS & OFFLINE EXPORT   [ACTIVE: " + current + "]", rows,
                                      model.cursors[ScreenId::Project].row, model, 1.0f, footer);
    // Order matters: both overlays dim the whole body first, so they have to come after the list,
    // and the confirmation comes last to lie on top if both flags are set.
    if (model.project_browser_open) draw_project_browser_overlay(p, body, model, keys);
    if (model.delete_confirm_open) draw_delete_confirm_overlay(p, body, model);
}

void draw_project_browser_overlay(Painter& p, const Rect& body, const TrackerModel& model,
                                  const KeyTable& keys) {
    const ThemeColours th = derive_theme_colours(model.project.theme);
    p.rect(body, 0, Colour{0, 0, 0, 195});
    // The size follows the body within limits: a body of 1000 by 600 gives a dialog of 580 by 390.
    const Rect d = centred_dialog(body, std::clamp(0.58f * body.w, 360.0f, 720.0f),
                                  std::clamp(0.65f * body.h, 280.0f, 520.0f));
    p.rect(d, 4, th[PANEL], 1.5f, th[CURSOR]);
    const Rect title{d.x, d.y, d.w, 32};
    p.rect(title, 4, th[BEAT_HIGHLIGHT]);
    const std::vector<std::string>& list = model.project_list;
    const std::string active_folder = project_folder_of(model);
    p.text({d.x + 14, title.centre().y}, TextAlign::LeftCentre,
           printf_text("LOAD SAVED PROJECT BUNDLE  (%zu FOUND)", list.size()), 13, th[CURSOR], &d);

    const float first_top = title.bottom() + 10;
    // One eighth of the height between the title and the hint band, so the factor belongs to
    // PROJECT_BROWSER_ROWS = 8 and has to change with it. The lowest dialog, 280 high, leaves 280
    // - 42 - 46 = 192, which is exactly the minimum pitch of 24, so eight rows fit at every
    // allowed height. At 390 the result is 37.75, cut to 36.
    const float pitch = std::clamp((d.bottom() - first_top - 46) * 0.125f, 24.0f, 36.0f);
    // The window follows the selection, so the entry a confirm would load or delete is always shown.
    const std::size_t start = list_window_start(model.project_list_index, list.size(), PROJECT_BROWSER_ROWS);
    // A list shorter than the window ends early, and an empty one draws no rows.
    const std::size_t end = std::min(list.size(), start + PROJECT_BROWSER_ROWS);
    for (std::size_t i = start; i < end; ++i) {
        // Placed by the distance from the window's start, not by the list index. Each row is 4
        // shorter than the pitch, which leaves the gap between neighbours.
        const Rect row =
            Rect::from_corners(d.x + 12, first_top + static_cast<float>(i - start) * pitch, d.right() - 12,
                               first_top + static_cast<float>(i - start) * pitch + pitch - 4);
        const bool selected = i == model.project_list_index;
        const bool active = list[i] == active_folder;
        // Selection wins over the active mark in both the frame and the text colour. An active
        // project under the cursor is still recognisable by the suffix added to its text.
        if (selected)
            p.rect(row, 2, at_opacity(th[CURSOR], 0.24f), 1, th[CURSOR]);
        else if (active)
            p.rect(row, 2, at_opacity(th[SCOPE], 0.14f), 1, th[SCOPE]);
        else
            p.rect(row, 2, th.panel_tint, 1, th.grid_line);
        const Colour colour = selected ? th[CURSOR] : active ? th[SCOPE] : th[TEXT_PRIMARY];
        // Numbers count from 1 through the whole list, so they stay with their entries when the
        // window scrolls.
        const std::string text = printf_text("%s %02zu: %s%s", selected ? ">" : " ", i + 1, list[i].c_str(),
                                             active ? " [ACTIVE PROJECT]" : "");
        // The room runs from the text's start to 8 before the row's right edge; longer names are
        // fitted to it, and the row clips as well.
        p.text({d.x + 24, row.centre().y}, TextAlign::LeftCentre,
               fitted_text(p, text, 12, row.right() - 8 - (d.x + 24)), 12, colour, &row);
    }
    // The user's keys, in the band the rows leave free at the bottom.
    const Rect hints{d.x, d.bottom() - 30, d.w, 26};
    p.line({d.x + 10, hints.y}, {d.right() - 10, hints.y}, 1, th.grid_line);
    // The names are looked up in the key table passed in, so the hints follow whatever bindings it
    // holds.
    const auto k = [&keys](KeyAction a) { return keys_text(keys, a); };
    const std::string hint_text = k(KeyAction::MoveUp) + "/" + k(KeyAction::MoveDown) + ": SELECT  |  " +
                                  k(KeyAction::MoveRight) + " OR " + k(KeyAction::Edit) + ": LOAD  |  " +
                                  k(KeyAction::MoveLeft) + " OR " + k(KeyAction::CloseOverlay) + ": CLOSE";
    p.text({d.x + 14, hints.centre().y}, TextAlign::LeftCentre, fitted_text(p, hint_text, 10, d.w - 28), 10,
           th[SCOPE], &hints);
}

void draw_delete_confirm_overlay(Painter& p, const Rect& body, const TrackerModel& model) {
    const ThemeColours th = derive_theme_colours(model.project.theme);
    p.rect(body, 0, Colour{0, 0, 0, 205});
    // The height is fixed because the contents sit at fixed distances: the texts are measured from
    // the title's lower edge and the buttons from the dialog's bottom.
    const Rect d = centred_dialog(body, std::clamp(0.54f * body.w, 360.0f, 580.0f), 190);
    p.rect(d, 6, th[PANEL], 2, DELETE_RED);
    const Rect title{d.x, d.y, d.w, 34};
    p.rect(title, 6, at_opacity(DELETE_RED, 0.2f));
    p.line({title.x, title.bottom()}, {title.right(), title.bottom()}, 1, DELETE_RED);
    p.text({d.x + 16, title.centre().y}, TextAlign::LeftCentre, "CONFIRM DELETE PROJECT", 13, DELETE_RED, &d);

    const float cx = d.centre().x;
    const float tb = title.bottom();
    // On a narrow window the sentences get smaller rather than run past the dialog's frame.
    const float room = d.w - 16;
    // Measures each sentence against the same room, 8 free on either side, and draws with the text
    // and size that the fitting returns rather than the ones asked for. DIALOG_TEXT_FLOOR is the
    // smallest size it is given.
    const auto centred = [&](float y, std::string_view text, float size, Colour colour) {
        const FittedText f = shrink_to_fit(p, text, size, room, DIALOG_TEXT_FLOOR);
        p.text({cx, y}, TextAlign::Centre, f.text, f.size, colour, &d);
    };
    centred(tb + 20, "Are you sure you want to permanently delete this project?", 12, th[TEXT_PRIMARY]);
    centred(tb + 44, "projects/" + model.delete_target, 13.5f, th[ACCENT]);
    if (model.delete_target == model.project.project_name)
        centred(tb + 66, "(Active project will be deleted and reset to a new blank song)", 10.5f,
                th[TEXT_MUTED]);

    struct Button {
        float left;
        std::string_view label, chosen_label;
        Colour tone;
        float tone_opacity;
    };
    // The array index is what delete_confirm_choice is compared with: 0 is cancel and 1 is delete.
    // Swapping the entries would make the highlight disagree with that number. With a width of 136
    // the buttons span cx - 148 to cx - 12 and cx + 12 to cx + 148, so they lie evenly about the
    // centre.
    const std::array<Button, 2> buttons{{
        {cx - 148, "CANCEL", "> CANCEL <", th[CURSOR], 0.25f},
        {cx + 12, "DELETE", "> DELETE <", DELETE_RED, 0.28f},
    }};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        const Rect r{b.left, d.bottom() - 44, 136, 30};
        // A choice other than 0 or 1 highlights neither button.
        const bool chosen = model.delete_confirm_choice == i;
        if (chosen)
            p.rect(r, 3, at_opacity(b.tone, b.tone_opacity), 1.5f, b.tone);
        else
            p.rect(r, 3, th.panel_tint, 1, th.grid_line);
        p.text(r.centre(), TextAlign::Centre, chosen ? b.chosen_label : b.label, 12.5f,
               chosen ? b.tone : th[TEXT_PRIMARY], &r);
    }
}

}  // namespace kilnmoth
