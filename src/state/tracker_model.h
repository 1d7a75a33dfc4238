// The editing model: the document (editor_document.h), the editor's view of it (editor_view.h) and
// the outbox (model_outbox.h), with the actions that edit them. UI thread only. The model never
// talks to the engine directly: it appends EngineCommands and sample-slot numbers to the outbox,
// which the application drains once per pass and after every handled key.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "audio/recorded_input_note.h"
#include "midi/parsed_midi_input.h"
#include "persistence/offline_export.h"
#include "persistence/persist_result.h"
#include "project/project_records.h"
#include "state/background_export.h"
#include "state/direction.h"
#include "state/editor_document.h"
#include "state/editor_view.h"
#include "state/model_outbox.h"
#include "state/project_write_lock.h"
#include "state/screen_layout.h"

namespace kilnmoth {

class TrackerModel : public EditorDocument, public EditorView, public ModelOutbox {
  public:
    // The fresh model: default project records, Song screen, every cursor and selection at 0, splash
    // visible, empty sample bank. The demo arrangement is not applied (start-up does that). It
    // takes no locks: tests build it this way.
    TrackerModel();

    // Start-up: the built-in sample bank, the fresh model, the demo, a full engine sync, then the
    // restore from "state.toml" (or a first save when there is none) and the project list. Paths
    // are relative to the working directory. With `project_folder_lock_wait` the model locks the
    // project folder it writes, waiting this long for another program that holds it; without, it
    // takes no locks.
    static TrackerModel load_or_default(std::optional<std::chrono::milliseconds> project_folder_lock_wait);
    // The same start-up for a run that must not fall back to the demo (the headless export): when
    // "state.toml" exists but cannot be restored, returns "RESTORE FALLBACK ({error})" before
    // anything is written (no sample bank, project or state file).
    static std::variant<TrackerModel, std::string> load_or_refuse(
        std::optional<std::chrono::milliseconds> project_folder_lock_wait);

    // ---- The lock on the project folder written (project_claim.h); a copy holds none ----
    ProjectWriteLock project_write_lock;
    // ---- The export running in the background, if any ----
    BackgroundExport export_job;

    // ---- Navigation: the four directional actions ----
    void navigate_screen(Direction d);  // SHIFT: hop to the neighbouring screen, carrying the selection
    void move_cursor(Direction d);      // plain: move the active screen's cursor (or drive its overlay)
    void opt_direction(Direction d);    // OPT: step the selected chain, phrase, instrument or table
    void edit_direction(Direction d);   // EDT: step the value under the cursor (+-16 up/down, +-1 left/right)

    // ---- Cell editing ----
    OptByte current_cell_u8() const;       // the byte under the cursor; none where there is no value
    void set_current_cell_u8(uint8_t v);   // store with the cell's rules, then sync_cell_to_audio
    void input_hex_nibble(uint8_t digit);  // first digit acts at once, the second completes the byte
    void edit_step(int delta);             // add delta (clamped to 00..FF) or run the row's step action
    void clear_cell();                     // empty the cell or return it to its default
    void tap_edit();                       // EDIT alone: fill an empty cell or run the row's action

    // ---- Undo (every change of project data is one step; see undo_history.h) ----
    // Put the last step back (or forward again), move to the screen and cursor it changed, and queue
    // the engine commands a normal edit of those records queues.
    void undo();
    void redo();
    void clear_undo_history();  // load, new project and the resets: the old steps belong to another song

    // ---- Block selection, clipboard and clone (grid screens) ----
    void toggle_block_selection();  // start at the cursor (grid screens only), or end it
    void end_block_selection();
    std::optional<BlockRect> selected_block() const;  // on the active screen, from anchor to cursor
    void copy_block();  // the selection, or the cell under the cursor; ends the selection
    void cut_block();   // copy, then clear those cells
    // Song: the block's top-left lands at the cursor. Chain, Phrase, Table: the block keeps its
    // columns and lands at the cursor's row. Cells past the grid are dropped; a block from another
    // screen is refused on the status line.
    void paste_block();
    // On a Song cell: copy its chain into the lowest free chain (empty and in no song cell) and point
    // the cell there; deep also copies each of the chain's phrases. On the Chain screen's phrase
    // column: the same for the phrase (a free phrase is empty and in no chain row).
    void clone_at_cursor(bool deep);

    // ---- Engine synchronisation (appends to pending_commands) ----
    void sync_cell_to_audio();     // queue the record the current cell belongs to
    void queue_full_audio_sync();  // queue the whole project (never a Transport)

    // ---- Transport, previews and visuals ----
    void toggle_transport();                        // flip playing; play always starts at the song cursor row
    void trigger_instrument_preview(uint8_t mode);  // 0 the note or sample, 1 the next slice or pad
    // Once per event-loop pass: decays pad_flash and ends the splash 5.1 s after splash_started.
    void tick_ui_visuals(std::chrono::steady_clock::time_point now);

    // ---- MIDI input (the shell hands over what its router received) ----
    // Plays it on active_track when its channel passes the input filter (project_params byte 7);
    // records notes into the phrase under the cursor while the Phrase screen is active. With
    // `engine_played` the engine has already played the note from its own input ring, on time: no
    // command is queued for it, and while the song plays the engine's report records it instead
    // (record_played_input_note).
    void handle_inbound_midi_event(const ParsedMidiInput& event, bool engine_played = false);
    // A note the engine played from MIDI input while the song ran: on the Phrase screen it is recorded
    // on the step nearest to when it was played, in the phrase the live track played there.
    void record_played_input_note(const RecordedInputNote& note);
    // The next simulated note, as if it came from a MIDI keyboard: asks the shell's router for it
    // (device_request.h), which hands it back through handle_inbound_midi_event. Nothing without MIDI.
    void trigger_virtual_midi_input();

    void populate_default_arrangement();  // the demo song over the current records
    // The project folder actions are in project_actions.h, the exports in export_actions.h.

    // ---- Samples, microphone and controller profile ----
    void open_sample_browser(std::optional<std::string_view> category);  // drum category folder or root
    void refresh_sample_browser_entries();  // list browser_dir: "..", folders, then WAV files
    void sample_browser_confirm();          // enter a folder, or load the file into the target slot
    void sample_browser_audition();         // load the file into the slot and preview, browser stays open
    // Any audio file into the slot or pad under the cursor, as the browser's confirm does (a file
    // dropped on the window). False, with "SAMPLE LOAD ERR: ..." and nothing changed, when unreadable.
    bool load_sample_file(const std::filesystem::path& path);

    // The instrument library, "instruments/" beside "projects/": SAVE INSTRUMENT writes the instrument
    // under the cursor with its table, modulators, drum kit and samples; LOAD INSTRUMENT opens the
    // browser on the library, and confirming a file puts its instrument under the cursor with its
    // samples in free slots (one undo step). Messages and errors go to instrument_message.
    void save_instrument();
    void open_instrument_library();
    bool load_instrument(const std::filesystem::path& path);  // false: refused, nothing changed
    std::string instrument_file_name() const;                 // "<project folder>_I03.kmi"
    // Start a take, or finish it: asks the shell's microphone (device_request.h), which hands a
    // finished take back through place_mic_take. mic_recording_since says which. Nothing without a
    // microphone.
    void toggle_mic_recording();
    // A finished take (or why it failed) into a sampler slot, making the active instrument a sampler
    // of it: one undo step, which also puts the slot's old sample back. A failure goes to the status
    // line and changes no slot.
    void place_mic_take(std::variant<SampleSlotData, std::string> take);
    uint8_t mic_take_target_slot() const;    // the slot a take finished now would go to
    uint8_t sample_target_slot() const;      // the slot a browsed file goes to
    void auto_slice_sampler_to_phrase();     // sixteen slices of the sampler's slot across active_phrase
    void cycle_glyph_profile(bool forward);  // Mapping screen: the profile then counts as the user's
    void cycle_output_port();                // asks the shell's router for the next MIDI output port
    // The Project screen's device rows: step through SYSTEM DEFAULT and the listed devices, or go
    // back to SYSTEM DEFAULT. A setting of this machine: no undo step.
    bool on_audio_device_row() const;  // the cursor is on the output or input device row, no overlay open
    void cycle_audio_device(int delta);
    void reset_audio_device();
    uint32_t audio_buffer_frames() const;  // the AUDIO BUFFER TARGET byte: 128, 256, 512 or 1024 frames

    // ---- Small queries and helpers ----
    bool drum_page_active() const;  // the active instrument's engine mod 7 is the drum kit
    bool on_ui_scale_row() const;   // the Project screen's cursor is on "UI SCALE", no overlay open
    InstrumentSlot& current_instrument() { return project.instruments[active_instrument % NUM_INSTRUMENTS]; }
    const InstrumentSlot& current_instrument() const {
        return project.instruments[active_instrument % NUM_INSTRUMENTS];
    }
    // The song track cursor, the mixer track cursor and active_track always follow one another.
    void select_track(std::size_t track);

    // The records under each screen's cursor (cursors past their bound read the last row).
    OptByte& song_cell_at_cursor();
    const OptByte& song_cell_at_cursor() const;
    ChainRow& chain_row_at_cursor();  // of active_chain
    const ChainRow& chain_row_at_cursor() const;
    PhraseStep& phrase_step_at_cursor();  // of active_phrase
    const PhraseStep& phrase_step_at_cursor() const;
    TableRow& table_row_at_cursor();  // of active_table
    const TableRow& table_row_at_cursor() const;
    ChannelStrip& mixer_strip_at_cursor();
    const ChannelStrip& mixer_strip_at_cursor() const;
    DrumPadConfig& selected_pad_config();  // pad selected_pad of the active instrument's kit
    const DrumPadConfig& selected_pad_config() const;

  private:
    friend class EditScope;

    // Per-screen parts of the cell operations (cell_editing.cpp).
    bool tap_edit_project();     // true when a project action was called (no sync follows)
    bool tap_edit_instrument();  // true when a sample action was called (no sync follows)

    // The edit in progress (edit_scope.h): the project and place before it, and how it was made.
    int edit_depth_ = 0;
    ProjectData edit_before_;
    EditPlace edit_place_;
    EditKind edit_kind_ = EditKind::Single;
    bool edit_syncs_changes_ = false;
    std::vector<SampleSlotChange> edit_slot_changes_;  // slots the edit in progress replaced
    // The slot takes `data`; inside an edit the step keeps what it held, so undo puts it back.
    void replace_sample_slot(uint8_t slot, SampleSlotData data);
    void restore_sample_slots(const UndoStep& step, ChangeSide side);  // undo and redo of those
    void show_place(const EditPlace& place);  // screen, selection and cursors of an undo or redo

    // Per-screen parts of move_cursor (navigation.cpp).
    void move_sample_browser_cursor(Direction d);
    void move_project_cursor(Direction d);
};

}  // namespace kilnmoth
