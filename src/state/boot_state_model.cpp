#include "state/boot_state_model.h"

#include "state/tracker_model.h"

namespace kilnmoth {

BootStateToml boot_state_from_model(const TrackerModel& m, std::string last_project_dir) {
    BootStateToml s;
    s.last_project_dir = std::move(last_project_dir);
    s.active_screen = m.active_screen;
    s.active_track = m.active_track;
    s.active_chain = m.active_chain;
    s.active_phrase = m.active_phrase;
    s.active_instrument = m.active_instrument;
    s.active_table = m.active_table;
    s.song_cursor_row = m.song_cursor_row;
    s.song_cursor_track = m.song_cursor_track;
    s.chain_cursor_row = m.chain_cursor_row;
    s.chain_cursor_col = m.chain_cursor_col;
    s.phrase_cursor_step = m.phrase_cursor_step;
    s.phrase_cursor_col = m.phrase_cursor_col;
    s.inst_cursor_row = m.inst_cursor_row;
    s.mod_cursor_row = m.mod_cursor_row;
    s.mod_cursor_col = m.mod_cursor_col;
    s.table_cursor_row = m.table_cursor_row;
    s.table_cursor_col = m.table_cursor_col;
    s.mixer_cursor_track = m.mixer_cursor_track;
    s.mixer_cursor_row = m.mixer_cursor_row;
    s.track_fx_cursor_row = m.track_fx_cursor_row;
    s.global_fx_cursor_row = m.global_fx_cursor_row;
    s.project_cursor_row = m.project_cursor_row;
    s.theme_cursor_row = m.theme_cursor_row;
    s.theme_cursor_col = m.theme_cursor_col;
    s.ui_scale_percent = m.ui_scale_percent;
    if (!m.output_device.empty()) s.audio_output_device = m.output_device;
    if (!m.input_device.empty()) s.audio_input_device = m.input_device;
    return s;
}

void apply_boot_state(const BootStateToml& state, TrackerModel& m) {
    const BootStateToml s = clamp_boot_state(state);
    m.active_screen = s.active_screen;
    m.active_track = s.active_track;
    m.active_chain = s.active_chain;
    m.active_phrase = s.active_phrase;
    m.active_instrument = s.active_instrument;
    m.active_table = s.active_table;
    m.song_cursor_row = s.song_cursor_row;
    m.song_cursor_track = s.song_cursor_track;
    m.chain_cursor_row = s.chain_cursor_row;
    m.chain_cursor_col = s.chain_cursor_col;
    m.phrase_cursor_step = s.phrase_cursor_step;
    m.phrase_cursor_col = s.phrase_cursor_col;
    m.inst_cursor_row = s.inst_cursor_row;
    m.mod_cursor_row = s.mod_cursor_row;
    m.mod_cursor_col = s.mod_cursor_col;
    m.table_cursor_row = s.table_cursor_row;
    m.table_cursor_col = s.table_cursor_col;
    m.mixer_cursor_track = s.mixer_cursor_track;
    m.mixer_cursor_row = s.mixer_cursor_row;
    m.track_fx_cursor_row = s.track_fx_cursor_row;
    m.global_fx_cursor_row = s.global_fx_cursor_row;
    m.project_cursor_row = s.project_cursor_row;
    m.theme_cursor_row = s.theme_cursor_row;
    m.theme_cursor_col = s.theme_cursor_col;
    m.ui_scale_percent = s.ui_scale_percent;
    m.output_device = s.audio_output_device.value_or("");
    m.input_device = s.audio_input_device.value_or("");
}

}  // namespace kilnmoth
