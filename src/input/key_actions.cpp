/*
 * Holds the default keys and behaviour of every key action in one table, which the input system
 * reads on each key event. A row gives the action, its name and screen texts, whether it matches
 * by key position or by the layout's letter, the flag it holds, its direction, whether it repeats,
 * and its default chords. The input system sets and clears a non-null held flag itself, so a new
 * held control needs that pointer as well as its case in the switch. Movement, clear, undo and
 * redo repeat; the other actions run once per press.
 */
#include "input/key_actions.h"

namespace kilnmoth {

namespace {

using K = PhysicalKey;
using H = HeldControlFlags;

// A chord with no modifier named; the members left out take KeyChord's own defaults. The same key
// can serve several actions through different chords: plain Z is EDIT, Ctrl+Z is UNDO and
// Ctrl+Shift+Z is REDO. In rows that are not movements, the Direction::Up beside the chord just
// fills the column, since the input system reads the direction for the four moves alone.
constexpr KeyChord key(K k) {
    return {k};
}
// The second member is Ctrl, in the same order the input system uses when it captures a key: key,
// Ctrl, Shift, Alt. The modifiers are plain flags, so a changed order in KeyChord would still
// compile and quietly turn these defaults into other chords. The rows that use this match by the
// layout's letter, so Ctrl+Z follows the key that types Z.
constexpr KeyChord ctrl(K k) {
    return {k, true};
}
// Sets Ctrl and Shift, and leaves Alt at its default. It is used where the plain Ctrl chord
// already has a related action: Ctrl+D clones and Ctrl+Shift+D clones deeply, Ctrl+Z undoes and
// Ctrl+Shift+Z redoes. The input system counts its own held SHIFT as Shift in the lookup, so a
// gamepad shoulder button held with Ctrl+D also gives the deep clone.
constexpr KeyChord ctrl_shift(K k) {
    return {k, true, true};
}

}  // namespace

// clang-format off
const std::array<KeyActionInfo, NUM_KEY_ACTIONS> KEY_ACTIONS = {{
    {KeyAction::MoveUp, "move_up", "MOVE UP", "Cursor up; with a held control: its step",
     KeyMatch::Position, &H::up_held, Direction::Up, true, {key(K::ArrowUp)}},
    {KeyAction::MoveDown, "move_down", "MOVE DOWN", "Cursor down; with a held control: its step",
     KeyMatch::Position, &H::down_held, Direction::Down, true, {key(K::ArrowDown)}},
    {KeyAction::MoveLeft, "move_left", "MOVE LEFT", "Cursor left / previous track; with a held control: its step",
     KeyMatch::Position, &H::left_held, Direction::Left, true, {key(K::ArrowLeft)}},
    {KeyAction::MoveRight, "move_right", "MOVE RIGHT", "Cursor right / next track; with a held control: its step",
     KeyMatch::Position, &H::right_held, Direction::Right, true, {key(K::ArrowRight)}},
    {KeyAction::Shift, "shift", "SHIFT (2D SCREEN MAP)", "Hold + a direction -> Shows 2D Minimap + hops between screens",
     KeyMatch::Position, &H::shift_held, Direction::Up, false, {key(K::ShiftLeft), key(K::ShiftRight)}},
    {KeyAction::Edit, "edit", "EDIT (ENTER / STEP VALUE)",
     "Last value into an empty cell, or the row's action; hold + a direction: +/-01 (L/R), +/-10 (U/D)",
     KeyMatch::Position, &H::edit_held, Direction::Up, false, {key(K::KeyZ), key(K::Enter)}},
    {KeyAction::Opt, "opt", "OPT (STEP SELECTION)",
     "Hold + a direction -> Step the chain, phrase, instrument or table; with EDIT: clear",
     KeyMatch::Position, &H::opt_held, Direction::Up, false, {key(K::KeyX), key(K::AltLeft), key(K::AltRight)}},
    {KeyAction::Play, "play", "PLAY / STOP TRANSPORT", "Toggle Play / Stop master sequencer",
     KeyMatch::Position, &H::play_held, Direction::Up, false, {key(K::Space)}},
    {KeyAction::Clear, "clear", "CLEAR CELL / DELETE ROW", "Clear value (also OPT+EDIT)",
     KeyMatch::Position, nullptr, Direction::Up, true, {key(K::Backspace), key(K::Delete)}},
    {KeyAction::Preview, "audition", "AUDITION / SOLO PREVIEW", "Trigger note audition on active instrument",
     KeyMatch::Position, nullptr, Direction::Up, false, {key(K::KeyP)}},
    {KeyAction::SlicePreview, "slice", "SAMPLER STEP SLICE", "Audition the next slice or drum pad",
     KeyMatch::Position, nullptr, Direction::Up, false, {key(K::KeyO)}},
    {KeyAction::VirtualMidi, "virtual_midi_note", "VIRTUAL MIDI NOTE", "Play the next note of the simulated MIDI keyboard",
     KeyMatch::Position, nullptr, Direction::Up, false, {key(K::KeyM)}},
    {KeyAction::CloseOverlay, "close", "CLOSE / END SELECTION", "Close the browser or dialog, or end a block selection",
     KeyMatch::Layout, nullptr, Direction::Up, false, {key(K::Escape)}},
    {KeyAction::ConfirmDelete, "confirm", "CONFIRM / AUDITION FILE", "Confirm a project delete, or audition the browsed file",
     KeyMatch::Layout, nullptr, Direction::Up, false, {key(K::KeyY)}},
    {KeyAction::MicRecord, "mic_record", "MICROPHONE TAKE", "Record; again: save the take as this instrument's sample",
     KeyMatch::Layout, nullptr, Direction::Up, false, {key(K::KeyR)}},
    {KeyAction::AutoSlice, "auto_slice", "AUTO-SLICE TO PHRASE", "Sixteen slices of the sampler's sample across the phrase",
     KeyMatch::Layout, nullptr, Direction::Up, false, {key(K::KeyL)}},
    {KeyAction::GlyphProfile, "cycle_profile", "CYCLE CONTROLLER PROFILE", "Next profile of this screen",
     KeyMatch::Layout, nullptr, Direction::Up, false, {key(K::KeyG)}},
    {KeyAction::NewProject, "new_project", "NEW PROJECT", "Save, then start a blank song",
     KeyMatch::Layout, nullptr, Direction::Up, false, {key(K::KeyN)}},
    {KeyAction::Save, "save", "SAVE PROJECT", "Save the song, its description and samples to projects/",
     KeyMatch::Layout, nullptr, Direction::Up, false, {key(K::KeyS)}},
    {KeyAction::Export, "export", "EXPORT 2 BLOCKS", "master_mix.wav + 16 stems + song.mid into the project's exports/",
     KeyMatch::Layout, nullptr, Direction::Up, false, {key(K::KeyW)}},
    {KeyAction::Undo, "undo", "UNDO", "Put the last edit back (512 steps)",
     KeyMatch::Layout, nullptr, Direction::Up, true, {ctrl(K::KeyZ)}},
    {KeyAction::Redo, "redo", "REDO", "Make the undone edit again",
     KeyMatch::Layout, nullptr, Direction::Up, true, {ctrl_shift(K::KeyZ), ctrl(K::KeyY)}},
    {KeyAction::BlockSelect, "block_select", "BLOCK SELECT", "Start or end a selection (Song, Chain, Phrase, Table)",
     KeyMatch::Layout, nullptr, Direction::Up, false, {ctrl(K::KeyB)}},
    {KeyAction::Copy, "copy", "COPY", "Copy the selection or the cell",
     KeyMatch::Layout, nullptr, Direction::Up, false, {ctrl(K::KeyC)}},
    {KeyAction::Cut, "cut", "CUT", "Copy, then clear the selection or the cell",
     KeyMatch::Layout, nullptr, Direction::Up, false, {ctrl(K::KeyX)}},
    {KeyAction::Paste, "paste", "PASTE", "Paste the copied block at the cursor",
     KeyMatch::Layout, nullptr, Direction::Up, false, {ctrl(K::KeyV)}},
    {KeyAction::Clone, "clone", "CLONE", "Copy the chain or phrase under the cursor into a free one",
     KeyMatch::Layout, nullptr, Direction::Up, false, {ctrl(K::KeyD)}},
    {KeyAction::DeepClone, "deep_clone", "DEEP CLONE", "Clone a song cell's chain and every phrase in it",
     KeyMatch::Layout, nullptr, Direction::Up, false, {ctrl_shift(K::KeyD)}},
    {KeyAction::ExportSong, "export_song", "EXPORT WHOLE SONG", "The whole song and its tail, as EXPORT 2 BLOCKS",
     KeyMatch::Layout, nullptr, Direction::Up, false, {ctrl(K::KeyW)}},
    {KeyAction::SaveInstrument, "save_instrument", "SAVE INSTRUMENT", "The instrument and its samples into instruments/NAME.kmi",
     KeyMatch::Layout, nullptr, Direction::Up, false, {ctrl(K::KeyI)}},
    {KeyAction::LoadInstrument, "load_instrument", "LOAD INSTRUMENT", "Choose a .kmi of instruments/ for the instrument on screen",
     KeyMatch::Layout, nullptr, Direction::Up, false, {ctrl(K::KeyO)}},
}};
// clang-format on

}  // namespace kilnmoth
