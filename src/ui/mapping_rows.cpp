/*
 * Builds the rows of the Mapping screen: the controller profile, one row per key action, then help
 * and reset rows. Each action's text joins the user's current keys with a controller part. On the
 * desktop that part is looked up by button role in the pad's binding table; otherwise it is the
 * name the controller profile gives the control. The help rows take their key names from the same
 * sources, so rebinding a key changes them too on the desktop.
 */
#include "ui/mapping_rows.h"

#include <algorithm>
#include <string_view>

#include "state/screen_layout.h"

namespace kilnmoth {

namespace {

// Adding or removing a row in mapping_rows means keeping both constants in step with it, since
// this check compares only the constants.
static_assert(MAPPING_RESET_KEYS_ROW == MAPPING_ROW_MAX, "the Mapping screen's cursor reaches every row");

// Actions with no role yield nothing, and control_for then prints their keys alone.
std::optional<ButtonRole> pad_role(KeyAction action) {
    switch (action) {
        case KeyAction::MoveUp:
        case KeyAction::MoveDown:
        case KeyAction::MoveLeft:
        case KeyAction::MoveRight:
            return ButtonRole::Direction;
        case KeyAction::Shift:
            return ButtonRole::ModifierOnly;
        case KeyAction::Edit:
            return ButtonRole::Edit;
        case KeyAction::Opt:
            return ButtonRole::Opt;
        case KeyAction::Play:
            return ButtonRole::Play;
        case KeyAction::Preview:
            return ButtonRole::Preview;
        // Both actions share one role, so their rows list the same buttons.
        case KeyAction::SlicePreview:
        case KeyAction::CloseOverlay:
            return ButtonRole::CloseOrSlice;
        default:
            return std::nullopt;
    }
}

// Joins the names of the buttons bound to a role in table order, as in [A/B] for two buttons named
// A and B. A role without bindings gives an empty pair of brackets.
std::string buttons_for(ButtonRole role) {
    std::vector<std::string_view> names;
    for (const ButtonBinding& b : BUTTON_BINDINGS) {
        const std::string_view n = button_name(b.button);
        // Comparing names rather than button values prints a name once even when several bindings
        // share it. The views are read after the loop, so button_name must return text that
        // outlives its call.
        if (b.role == role && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i > 0 ? "/" : "") + std::string(names[i]);
    return out + "]";
}

// The profile's name for the control that runs the action, where a Steam Input profile has one.
std::optional<std::string_view> profile_control(const ControllerProfile& c, KeyAction action) {
    // This covers a different set of actions from pad_role: Clear has a control here but no pad
    // role, and CloseOverlay the reverse.
    switch (action) {
        case KeyAction::MoveUp:
        case KeyAction::MoveDown:
        case KeyAction::MoveLeft:
        case KeyAction::MoveRight:
            return c.navigate;
        case KeyAction::Shift:
            return c.screen_hop;
        case KeyAction::Edit:
            return c.edit;
        case KeyAction::Opt:
            return c.opt;
        case KeyAction::Play:
            return c.play;
        case KeyAction::Preview:
            return c.audition;
        case KeyAction::SlicePreview:
            return c.slice;
        case KeyAction::Clear:
            return c.clear;
        default:
            return std::nullopt;
    }
}

// What the user presses for an action: the keys and the SDL pad's buttons on the desktop; the
// controller's own control and then the keys with a Steam Input profile.
std::string control_for(const ControllerProfile& c, bool desktop, const KeyTable& keys, KeyAction action) {
    // The mark for changed keys is added before the branch, so it follows the key text in both
    // layouts and never the controller's control.
    std::string text = keys_text(keys, action);
    if (!keys.is_default(action)) text += " (YOURS)";
    if (desktop) {
        const std::optional<ButtonRole> pad = pad_role(action);
        return pad ? text + " PAD " + buttons_for(*pad) : text;
    }
    const std::optional<std::string_view> control = profile_control(c, action);
    return control ? std::string(*control) + "  KEY " + text : "KEY " + text;
}

}  // namespace

// Indexes matter to the cursor: row 0 is the profile, and the action at index i of KEY_ACTIONS is
// at row i + 1.
std::vector<ParamListRow> mapping_rows(const ControllerProfile& c, bool desktop, const KeyTable& keys,
                                       std::optional<KeyAction> waiting) {
    const auto s = [](std::string_view v) { return std::string(v); };
    std::vector<ParamListRow> rows = {
        {"ACTIVE CONTROLLER PROFILE", s(c.name) + " [PLATFORM: " + s(c.platform) + "]"},
    };
    for (const KeyActionInfo& info : KEY_ACTIONS) {
        // An empty optional equals no action, so without a pending key press every action gets its
        // normal row. The waiting prompt replaces the row's text in place, which leaves the row
        // count unchanged.
        if (waiting == info.action) {
            rows.push_back({s(info.label), s(WAITING_FOR_KEY_TEXT)});
            continue;
        }
        rows.push_back({s(info.label), control_for(c, desktop, keys, info.action) + " -> " + s(info.what)});
    }
    // Without the desktop flag, the help names the profile's controls and leaves the keys out.
    const std::string shift = desktop ? keys_text(keys, KeyAction::Shift) : s(c.screen_hop);
    const std::string right = desktop ? keys_text(keys, KeyAction::MoveRight) : s(c.navigate);
    const std::string edit = desktop ? keys_text(keys, KeyAction::Edit) : s(c.edit);
    rows.push_back({s(HEX_ENTRY_LABEL), "Computer Keyboard: 0-9, A-F -> Direct hexadecimal nibble input"});
    rows.push_back({"DRILL DOWN (SONG->CHAIN->PHRASE)",
                    "Hold " + shift + " + " + right + " on a chain / phrase / instrument cell -> Opens it"});
    rows.push_back(
        {"PROJECT ACTIONS", edit + " on a Project screen row -> Load, save, new, delete or export"});
    rows.push_back({"THEME COLOR CUSTOMIZATION",
                    "Hold " + shift + " + " + right + " from Project Screen -> 24-bit RGB Palette Editor"});
    // The reset row comes last, after the fixed help rows. Its hint about held Opt names the key
    // even with a controller profile, unlike the Edit control beside it.
    rows.push_back({"RESET ALL KEYS", edit + " here -> Every key back to its default  |  " + edit +
                                          " on a key row: press its new key, with " +
                                          keys_text(keys, KeyAction::Opt) + " held: its default"});
    return rows;
}

}  // namespace kilnmoth
