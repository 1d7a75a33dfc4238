#include "ui/instrument_screen.h"

#include <cstdio>

#include "persistence/instrument_file.h"
#include "ui/instrument_readings.h"
#include "ui/instrument_rows.h"
#include "ui/instrument_side_panels.h"
#include "ui/param_list.h"
#include "ui/sample_browser_overlay.h"
#include "ui/scaled_painter.h"

namespace kilnmoth {

namespace {

constexpr float RATIO_WITH_PANEL = 0.56f;

}  // namespace

void draw_instrument_screen(Painter& p, const Rect& body, const TrackerModel& model, const KeyTable& keys) {
    const ThemeColours th = derive_theme_colours(model.project.theme);
    const InstrumentSlot& ins = model.current_instrument();
    char title[48];
    std::snprintf(title, sizeof title, "INSTRUMENT %02X [%s]", model.active_instrument,
                  std::string(engine_name(ins.engine)).c_str());
    const std::optional<InstrumentSidePanel> panel = instrument_side_panel(model);
    const auto rows = instrument_rows(model);
    // The instrument library's two actions (or what the last message about this instrument said),
    // and where SAVE INSTRUMENT writes this one.
    const std::string_view message = instrument_message_on_screen(model);
    const ParamListFooter footer{
        .left = message.empty() ? keys_text(keys, KeyAction::SaveInstrument) + ": SAVE INSTRUMENT  |  " +
                                      keys_text(keys, KeyAction::LoadInstrument) + ": LOAD INSTRUMENT"
                                : std::string(message),
        .right = std::string(INSTRUMENTS_FOLDER_NAME) + "/" + model.instrument_file_name(),
    };
    const ParamListLayout list =
        draw_param_list_screen_with_ratio(p, body, title, rows, model.cursors[ScreenId::Instrument].row,
                                          model, panel ? RATIO_WITH_PANEL : 1.0f, footer);
    if (panel) {
        // The panels are laid out at fixed sizes for the list's smallest text; as the list's text
        // grows with the body, the whole panel is drawn larger with it.
        const float k = side_panel_text_scale(list.text_size);
        ScaledPainter scaled(p, k);
        const Rect pixels = side_panel_rect(*panel, body, list.title_bottom + 8);
        const Rect r{pixels.x / k, pixels.y / k, pixels.w / k, pixels.h / k};
        switch (*panel) {
            case InstrumentSidePanel::SampleView:
                draw_sample_view(scaled, r, model, th);
                break;
            case InstrumentSidePanel::MidiMonitor:
                draw_midi_monitor(scaled, r, model, th);
                break;
            case InstrumentSidePanel::DrumMatrix:
                draw_drum_matrix(scaled, r, model, th);
                break;
        }
    }
    if (model.sample_browser_open) draw_sample_browser_overlay(p, body, model, th, keys);
}

}  // namespace kilnmoth
