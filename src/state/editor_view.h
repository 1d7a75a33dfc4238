// Where the user is and what the editor shows: the active screen and selections, one cursor per
// screen, the entry in progress, the overlays, the block selection, transport and visuals, and this
// machine's display and device choices. Nothing here is saved with the song.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_telemetry.h"
#include "project/project_records.h"
#include "project/screen_cursor.h"
#include "project/screen_id.h"
#include "state/block_clipboard.h"
#include "state/device_readings.h"
#include "state/glyph_profile_choice.h"
#include "state/sample_browser_entry.h"

namespace kilnmoth {

struct EditorView {
    // ---- Selection ----
    ScreenId active_screen = ScreenId::Song;
    std::size_t active_track = 0;  // 0..15
    uint8_t active_chain = 0;
    uint8_t active_phrase = 0;
    uint8_t active_instrument = 0;  // 0..3F; also picks the instrument's table, kit and modulators
    uint8_t active_table = 0;       // 0..3F
    uint8_t selected_pad = 0;       // 0..F, the drum pad edited on the drum page

    // ---- Cursors: one per screen, bounded by the cursor table (project/screen_cursor.h) ----
    ScreenCursors cursors;

    // ---- Editing state ----
    bool hex_entry_pending = false;  // the first digit of a two-digit entry was typed
    uint8_t hex_high_nibble = 0;     // that first digit
    uint8_t last_entered_value = 0;  // result of the last digit or value step; tapping empty cells repeats it
    uint8_t preview_slice_index = 0;  // next slice or pad auditioned in slice mode, 0..F

    // ---- Overlays (modes of the Project and Instrument screens) ----
    bool project_browser_open = false;
    bool delete_confirm_open = false;
    uint8_t delete_confirm_choice = 0;  // 0 CANCEL, 1 DELETE
    std::string delete_target;          // project name the confirmation is about
    bool sample_browser_open = false;
    std::filesystem::path browser_dir{SAMPLE_ROOT_DIR};
    std::vector<SampleBrowserEntry> browser_entries;
    std::size_t browser_index = 0;
    std::vector<std::string> project_list{std::string(DEFAULT_PROJECT_NAME)};
    std::size_t project_list_index = 0;
    bool overlay_open() const {  // any overlay that captures the directional actions
        return sample_browser_open || delete_confirm_open || project_browser_open;
    }

    // ---- Block selection and clipboard (grid screens) ----
    std::optional<BlockSelection> block_selection;
    std::optional<ClipboardBlock> clipboard;

    // ---- Transport and visuals ----
    bool playing = false;        // the model's belief; flips on each toggle, never corrected from telemetry
    AudioTelemetry telemetry{};  // newest message from the engine
    std::array<float, ROWS_PER_BLOCK> pad_flash{};  // 0..1 per drum pad, decays per frame-loop pass
    bool splash_visible = true;
    // How large the whole frame is drawn, in percent (75..200): the user's choice from the Project
    // screen, or none to follow the display, whose DPI the shell reports at window creation.
    std::optional<uint8_t> ui_scale_percent;
    uint8_t display_scale_percent = 100;
    uint8_t effective_ui_scale_percent() const { return ui_scale_percent.value_or(display_scale_percent); }
    std::optional<std::chrono::steady_clock::time_point> splash_started;  // set at window creation
    // ---- Audio devices: this machine's choice, kept in the state file by name (empty: the
    // system's default). The shell opens what is chosen and keeps the lists and the granted format
    // current; the Project screen cycles through the lists.
    std::string output_device;
    std::string input_device;
    std::vector<std::string> listed_output_devices;
    std::vector<std::string> listed_input_devices;
    std::string granted_output_format;  // "48000 HZ F32 256 FRAMES = 5.3 MS"; empty on the fallback clock
    // When the microphone take in progress started; every screen shows it as "REC mm:ss".
    std::optional<std::chrono::steady_clock::time_point> mic_recording_since;
    // What the shell's microphone and MIDI router show, read by the shell after everything that
    // may change them; none without the shell (tests, a headless export).
    DeviceReadings devices;
    // The Mapping screen's controller glyphs, set by the shell's Steam Input manager. Without one
    // (tests, a headless export) there is none: the screen shows the desktop keys and does not cycle.
    std::optional<GlyphProfileChoice> glyph_profile;
};

}  // namespace kilnmoth
