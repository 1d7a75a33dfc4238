/*
 * Construction settles the platform label and a first glyph profile, then tries to bring up Steam;
 * a stored steam_connection_ is the sign that this worked. Each poll runs one Steam frame, reads
 * the first controller into held flags and compares them with the previous poll's flags, so a
 * press is reported once while held controls are reported every time. The connection carries the
 * handles and those previous states from poll to poll. Without a connection, polling returns an
 * empty result and only the gamepad fallback can still change the glyphs.
 */
#include "steam/steam_input_manager.h"

#include <string_view>

#include "steam/glyph_profile.h"
#include "steam/steam_input_manifest.h"
#include "steam/steam_start_conditions.h"

namespace kilnmoth {

namespace {

constexpr bool went_down(bool now, bool before) {
    return now && !before;
}

// Once-actions in handle order, with the summary field each one sets.
struct OnceAction {
    SteamDigitalAction action;
    bool SteamInputPoll::*field;
};
// The index here is also the index into prev_once, so both keep the same order.
constexpr std::array<OnceAction, NUM_STEAM_ONCE_ACTIONS> ONCE_ACTIONS = {{
    {STEAM_ACTION_PREVIEW_NOTE, &SteamInputPoll::preview},
    {STEAM_ACTION_STEP_SLICE, &SteamInputPoll::slice},
    {STEAM_ACTION_NEW_PROJECT, &SteamInputPoll::new_project},
    {STEAM_ACTION_SAVE_PROJECT, &SteamInputPoll::save},
    {STEAM_ACTION_EXPORT_AUDIO, &SteamInputPoll::export_audio},
}};

// Of the directions that went down in one poll only one is reported: Right, then Left, Down, Up.
std::optional<uint8_t> direction_went_down(const HeldControlFlags& now, const HeldControlFlags& before) {
    // The other directions are not reported later: poll_events stores them as held, so if Right
    // and Up go down together, Up gives no press until it is released and pressed again.
    if (went_down(now.right_held, before.right_held)) return STEAM_DIRECTION_RIGHT;
    if (went_down(now.left_held, before.left_held)) return STEAM_DIRECTION_LEFT;
    if (went_down(now.down_held, before.down_held)) return STEAM_DIRECTION_DOWN;
    if (went_down(now.up_held, before.up_held)) return STEAM_DIRECTION_UP;
    return std::nullopt;
}

}  // namespace

SteamInputManager::SteamInputManager(Environment& env, const SteamApiLoader& load_steam_api,
                                     GlyphProfileChoice& glyph) {
    // This comes before start_steam, which resolves the manifest's path and hands it to Steam.
    ensure_steam_input_manifest(env);  // a failed write only means Steam shows its default bindings
    hardware_ = detect_hardware(env);
    // Set before Steam starts, because start_steam replaces the profile only when a controller is
    // already connected.
    glyph = GlyphProfileChoice{initial_glyph_profile(hardware_.hardware_label), false};
    if (steam_start_reason(env) != SteamStartReason::None) start_steam(env, load_steam_api, glyph);
}

void SteamInputManager::start_steam(Environment& env, const SteamApiLoader& load_steam_api,
                                    GlyphProfileChoice& glyph) {
    // The client library reads the app id from these two variables while it starts.
    const std::string app_id = std::to_string(steam_app_id(env));
    env.set_var("SteamAppId", app_id);
    env.set_var("SteamGameId", app_id);

    // The test avoids calling an empty std::function, which would throw. A loader that returns
    // null ends in a null client as well.
    std::shared_ptr<SteamClient> client = load_steam_api ? SteamClient::start(load_steam_api()) : nullptr;
    if (!client) return;
    SteamApi& api = client->api();
    // We run Steam Input frames ourselves, once per poll, so the state read matches the pass.
    api.input_init(true);
    if (const auto path = env.canonical_path(std::string(STEAM_INPUT_MANIFEST_PATH));
        path && is_valid_utf8(*path)) {
        api.input_set_manifest_path(*path);
    }
    // Since frames are explicit, one has to run before the controllers are queried below.
    api.input_run_frame();

    SteamConnection connection;
    connection.client = client;
    connection.action_set = api.input_action_set_handle(STEAM_ACTION_SET_NAME.data());
    for (std::size_t i = 0; i < NUM_STEAM_DIGITAL_ACTIONS; ++i) {
        connection.digital_actions[i] = api.input_digital_action_handle(STEAM_DIGITAL_ACTIONS[i].name.data());
    }
    connection.navigate_stick = api.input_analog_action_handle(STEAM_STICK_ACTION_TEXT.name.data());

    SteamControllerList controllers{};
    // With no controller yet, the platform's profile stays and the connection is still stored, so
    // a later poll can pick one up.
    if (api.input_connected_controllers(controllers) > 0) {
        api.input_activate_action_set(controllers[0], connection.action_set);
        glyph.profile = glyph_profile_for_input_type(api.input_type_for_handle(controllers[0]));
    }
    // Stored last, so has_steam_connection() turns true only once all handles are filled in. It
    // also keeps the client alive after the local pointer goes.
    steam_connection_ = std::move(connection);
}

// Needs a stored connection, which poll_events checks before calling.
HeldControlFlags SteamInputManager::read_held_controls(SteamApi& api, SteamHandle controller) const {
    const auto& actions = steam_connection_->digital_actions;
    const auto pressed = [&](SteamDigitalAction a) {
        return api.input_digital_pressed(controller, actions[a]);
    };
    HeldControlFlags now;
    now.edit_held = pressed(STEAM_ACTION_EDIT);
    now.opt_held = pressed(STEAM_ACTION_OPT);
    now.shift_held = pressed(STEAM_ACTION_SHIFT);
    now.play_held = pressed(STEAM_ACTION_PLAY);
    const SteamStickData stick = api.input_analog_data(controller, steam_connection_->navigate_stick);
    // The stick counts as held only beyond the threshold: y = 0.6 is up, exactly 0.55 is not. The
    // axes are independent, so x = 0.6 with y = 0.6 holds both right and up.
    now.up_held = pressed(STEAM_ACTION_UP) || stick.y > STEAM_STICK_THRESHOLD;
    now.down_held = pressed(STEAM_ACTION_DOWN) || stick.y < -STEAM_STICK_THRESHOLD;
    now.left_held = pressed(STEAM_ACTION_LEFT) || stick.x < -STEAM_STICK_THRESHOLD;
    now.right_held = pressed(STEAM_ACTION_RIGHT) || stick.x > STEAM_STICK_THRESHOLD;
    return now;
}

SteamPollResult SteamInputManager::poll_events(GlyphProfileChoice& glyph) {
    SteamPollResult result;
    if (!steam_connection_) return result;
    SteamConnection& connection = *steam_connection_;
    SteamApi& api = connection.client->api();

    api.pump_callbacks();
    api.input_run_frame();
    SteamControllerList controllers{};
    // Returning here leaves the previous states untouched, so when a controller is back, presses
    // are judged against the last poll that had one.
    if (api.input_connected_controllers(controllers) <= 0) return result;
    const SteamHandle controller = controllers[0];
    api.input_activate_action_set(controller, connection.action_set);
    if (!glyph.manual) glyph.profile = glyph_profile_for_input_type(api.input_type_for_handle(controller));

    const HeldControlFlags now = read_held_controls(api, controller);
    // This is a reference to prev_held, so the new states may be stored only after all comparisons
    // are done.
    const HeldControlFlags& before = connection.prev_held;
    result.held = now;
    SteamInputPoll& poll = result.actions;

    poll.play = went_down(now.play_held, before.play_held);
    // Edit alone gives a tap, and edit with opt already down, or pressed in the same poll, gives a
    // clear. Opt pressed while edit stays held also clears: edit in one poll and opt in the next
    // yield a tap, then a clear.
    if (went_down(now.edit_held, before.edit_held)) {
        (now.opt_held ? poll.clear : poll.tap) = true;
    } else if (now.edit_held && went_down(now.opt_held, before.opt_held)) {
        poll.clear = true;
    }
    if (const std::optional<uint8_t> direction = direction_went_down(now, before)) {
        // Shift outranks edit, and edit outranks opt, so Right with shift and edit held fills only
        // dir_shift. The modifiers come from this poll, so one pressed together with the direction
        // already counts.
        uint8_t& slot = now.shift_held  ? poll.dir_shift
                        : now.edit_held ? poll.dir_edit
                        : now.opt_held  ? poll.dir_opt
                                        : poll.dir_plain;
        slot = *direction;
    }

    std::array<bool, NUM_STEAM_ONCE_ACTIONS> once_now{};
    for (std::size_t i = 0; i < NUM_STEAM_ONCE_ACTIONS; ++i) {
        once_now[i] =
            api.input_digital_pressed(controller, connection.digital_actions[ONCE_ACTIONS[i].action]);
        if (went_down(once_now[i], connection.prev_once[i])) poll.*ONCE_ACTIONS[i].field = true;
    }
    if (poll.preview) poll.preview_mode = now.shift_held ? 1 : 0;
    // Computed after the other action fields are set, since it is derived from the summary as a
    // whole.
    poll.any_action = steam_poll_has_action(poll);

    // These become the baseline for the next poll; without them a held button would count as a new
    // press each time.
    connection.prev_held = now;
    connection.prev_once = once_now;
    return result;
}

// Once the profile has moved off desktop, later passes return at the first test, so the switch
// happens once. A label such as "BRAMBLEOS (ARM64 FEX-EMU NATIVE VULKAN)" selects the BrambleOS
// glyphs and a label without "FEX-EMU" the Steam Deck ones.
void SteamInputManager::sync_gamepad_fallback_state(bool gamepad_connected, GlyphProfileChoice& glyph) const {
    if (glyph.manual || steam_connection_ || !gamepad_connected || glyph.profile != GLYPH_PROFILE_DESKTOP)
        return;
    const bool fex = std::string_view(hardware_.hardware_label).find("FEX-EMU") != std::string_view::npos;
    glyph.profile = fex ? GLYPH_PROFILE_BRAMBLEOS : GLYPH_PROFILE_STEAM_DECK;
}

}  // namespace kilnmoth
