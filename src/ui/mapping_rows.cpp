#include "ui/mapping_rows.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "state/screen_layout.h"

namespace kilnmoth {

namespace {

// "[A/B]" from names, each kept once in the order met.
template <typename Names>
std::string bracketed(const Names& names) {
    std::vector<std::string_view> seen;
    for (std::string_view n : names)
        if (std::find(seen.begin(), seen.end(), n) == seen.end()) seen.push_back(n);
    std::string out = "[";
    for (std::size_t i = 0; i < seen.size(); ++i) out += (i > 0 ? "/" : "") + std::string(seen[i]);
    return out + "]";
}

std::optional<ButtonRole> pad_role(KeyRole role) {
    switch (role) {
        case KeyRole::Direction:
            return ButtonRole::Direction;
        case KeyRole::ModifierOnly:
            return ButtonRole::ModifierOnly;
        case KeyRole::Edit:
            return ButtonRole::Edit;
        case KeyRole::Opt:
            return ButtonRole::Opt;
        case KeyRole::Play:
            return ButtonRole::Play;
        case KeyRole::Preview:
            return ButtonRole::Preview;
        case KeyRole::SlicePreview:
        case KeyRole::CloseOverlay:
            return ButtonRole::CloseOrSlice;
        default:
            return std::nullopt;
    }
}

std::string buttons_for(ButtonRole role) {
    std::vector<std::string_view> names;
    for (const ButtonBinding& b : BUTTON_BINDINGS)
        if (b.role == role) names.push_back(button_name(b.button));
    return bracketed(names);
}

// The profile's name for the control that plays the role, where a Steam Input profile has one.
std::optional<std::string_view> profile_control(const ControllerProfile& c, KeyRole role) {
    switch (role) {
        case KeyRole::Direction:
            return c.navigate;
        case KeyRole::ModifierOnly:
            return c.screen_hop;
        case KeyRole::Edit:
            return c.edit;
        case KeyRole::Opt:
            return c.opt;
        case KeyRole::Play:
            return c.play;
        case KeyRole::Preview:
            return c.audition;
        case KeyRole::SlicePreview:
            return c.slice;
        default:
            return std::nullopt;
    }
}

// What the user presses for a role: the keys and the SDL pad's buttons on the desktop; the
// controller's own control, else the keyboard's key, with a Steam Input profile.
std::string control_for(const ControllerProfile& c, bool desktop, KeyRole role) {
    if (desktop) {
        const std::optional<ButtonRole> pad = pad_role(role);
        return keys_for(role) + (pad ? " PAD " + buttons_for(*pad) : "");
    }
    if (const std::optional<std::string_view> control = profile_control(c, role)) return std::string(*control);
    return "KEY " + keys_for(role);
}

std::string key_of_direction(Direction d) {
    for (const KeyBinding& b : KEY_BINDINGS)
        if (b.role == KeyRole::Direction && b.direction == d) return std::string(key_name(b.key));
    return "?";
}

// Actions of one role with nothing held, in the order they are listed.
struct RoleRow {
    KeyRole role;
    std::string_view label;
    std::string_view what;
};
constexpr RoleRow ROLE_ROWS[] = {
    {KeyRole::Play, "PLAY / STOP TRANSPORT", "Toggle Play / Stop master sequencer"},
    {KeyRole::Preview, "AUDITION / SOLO PREVIEW", "Trigger note audition on active instrument"},
    {KeyRole::SlicePreview, "SAMPLER STEP SLICE", "Audition the next slice or drum pad"},
    {KeyRole::CloseOverlay, "CLOSE / END SELECTION", "Close the browser or dialog, or end a block selection"},
    {KeyRole::ConfirmDelete, "CONFIRM / AUDITION FILE", "Confirm a project delete, or audition the browsed file"},
    {KeyRole::MicRecord, "MICROPHONE TAKE", "Record; again: save the take as this instrument's sample"},
    {KeyRole::AutoSlice, "AUTO-SLICE TO PHRASE", "Sixteen slices of the sampler's sample across the phrase"},
    {KeyRole::VirtualMidi, "VIRTUAL MIDI NOTE", "Play the next note of the simulated MIDI keyboard"},
    {KeyRole::GlyphProfile, "CYCLE CONTROLLER PROFILE", "Next profile of this screen"},
    {KeyRole::NewProject, "NEW PROJECT", "Save, then start a blank song"},
    {KeyRole::Save, "SAVE PROJECT", "Save the song, its description and samples to projects/"},
    {KeyRole::Export, "EXPORT 2 BLOCKS", "master_mix.wav + 16 stems + song.mid into the project's exports/"},
};

struct CtrlRow {
    CtrlAction action;
    std::string_view label;
    std::string_view what;
};
constexpr CtrlRow CTRL_ROWS[] = {
    {CtrlAction::Undo, "UNDO", "Put the last edit back (512 steps)"},
    {CtrlAction::Redo, "REDO", "Make the undone edit again"},
    {CtrlAction::BlockSelect, "BLOCK SELECT", "Start or end a selection (Song, Chain, Phrase, Table)"},
    {CtrlAction::Copy, "COPY", "Copy the selection or the cell"},
    {CtrlAction::Cut, "CUT", "Copy, then clear the selection or the cell"},
    {CtrlAction::Paste, "PASTE", "Paste the copied block at the cursor"},
    {CtrlAction::Clone, "CLONE", "Copy the chain or phrase under the cursor into a free one"},
    {CtrlAction::DeepClone, "DEEP CLONE", "Clone a song cell's chain and every phrase in it"},
    {CtrlAction::ExportSong, "EXPORT WHOLE SONG", "The whole song and its tail, as EXPORT"},
};
static_assert(std::size(CTRL_ROWS) == NUM_CTRL_ACTIONS, "every Ctrl shortcut has its row");
static_assert(1 + 8 + std::size(ROLE_ROWS) + std::size(CTRL_ROWS) + 2 == MAPPING_ROW_MAX + 1,
              "the Mapping screen's cursor reaches every row");

}  // namespace

std::string keys_for(KeyRole role) {
    std::vector<std::string_view> names;
    for (const KeyBinding& b : KEY_BINDINGS)
        if (b.role == role) names.push_back(key_name(b.key));
    return bracketed(names);
}

std::string ctrl_keys_for(CtrlAction action) {
    std::vector<std::string> chords;
    for (const CtrlBinding& b : CTRL_BINDINGS) {
        const std::string key(key_name(b.key));
        if (b.action == action) chords.push_back("CTRL+" + key);
        if (b.with_shift == action && b.action != action) chords.push_back("CTRL+SHIFT+" + key);
    }
    std::vector<std::string_view> names(chords.begin(), chords.end());
    return bracketed(names);
}

std::vector<ParamListRow> mapping_rows(const ControllerProfile& c, bool desktop) {
    const auto s = [](std::string_view v) { return std::string(v); };
    const std::string move = control_for(c, desktop, KeyRole::Direction);
    const std::string hop = control_for(c, desktop, KeyRole::ModifierOnly);
    const std::string edit = control_for(c, desktop, KeyRole::Edit);
    // Held with a direction: on the keyboard the arrow keys, on a controller its d-pad.
    const std::string directions = desktop ? keys_for(KeyRole::Direction) : s(c.navigate);
    const auto held_keys = [&](KeyRole role) {
        return desktop ? keys_for(role) : s(*profile_control(c, role));
    };
    const std::string right = key_of_direction(Direction::Right);
    // The SDL pad beside the desktop keyboard holds SHIFT with its own buttons.
    const std::string pad_hold =
        desktop ? " (PAD: " + buttons_for(ButtonRole::ModifierOnly) + " + " + buttons_for(ButtonRole::Direction) + ")"
                : "";
    const std::string clear = desktop ? keys_for(KeyRole::Opt) + "+" + keys_for(KeyRole::Edit)
                                      : s(c.clear);

    std::vector<ParamListRow> rows = {
        {"ACTIVE CONTROLLER PROFILE", s(c.name) + " [PLATFORM: " + s(c.platform) + "]"},
        {"D-PAD / CURSOR NAVIGATION", move + " -> Move grid cursor / select track"},
        {"2D SCREEN MAP NAVIGATION", "Hold " + held_keys(KeyRole::ModifierOnly) + " + " + directions +
                                         " -> Shows 2D Minimap + hops between screens" + pad_hold},
        {"DRILL DOWN (SONG->CHAIN->PHRASE)", "Hold " + held_keys(KeyRole::ModifierOnly) + " + " + right +
                                                 " on a chain / phrase / instrument cell -> Opens it"},
        {"EDIT VALUE (COARSE & FINE)",
         "Hold " + held_keys(KeyRole::Edit) + " + " + directions + " -> +/-01 (L/R), +/-10 (U/D)"},
        {"STEP SELECTION", "Hold " + held_keys(KeyRole::Opt) + " + " + directions +
                               " -> Step the chain, phrase, instrument or table"},
        {"ENTER VALUE / ROW ACTION", edit + " -> Last value into an empty cell, or the row's action"},
        {"CLEAR CELL / DELETE ROW", clear + " or " + keys_for(KeyRole::Clear) + " -> Clear value"},
        {"DIRECT HEX DATA ENTRY", "Computer Keyboard: 0-9, A-F -> Direct hexadecimal nibble input"},
    };
    for (const RoleRow& r : ROLE_ROWS)
        rows.push_back({s(r.label), control_for(c, desktop, r.role) + " -> " + s(r.what)});
    for (const CtrlRow& r : CTRL_ROWS) rows.push_back({s(r.label), ctrl_keys_for(r.action) + " -> " + s(r.what)});
    rows.push_back({"PROJECT ACTIONS", edit + " on a Project screen row -> Load, save, new, delete or export"});
    rows.push_back({"THEME COLOR CUSTOMIZATION",
                    "Hold " + held_keys(KeyRole::ModifierOnly) + " + " + right +
                        " from Project Screen -> 24-bit RGB Palette Editor"});
    return rows;
}

}  // namespace kilnmoth
