#include "main/app_core.h"

#include <algorithm>
#include <cstdio>

#include "input/apply_steam_input_poll.h"
#include "main/telemetry_view.h"
#include "persistence/project_folders.h"
#include "persistence/project_persistence.h"

namespace kilnmoth {

namespace {

constexpr float PAD_FLASH_VISIBLE = 0.001f;

}  // namespace

bool idle_pass_needs_redraw(const TrackerModel& model, const PassActivity& activity) {
    const bool pad_flashing = std::any_of(model.pad_flash.begin(), model.pad_flash.end(),
                                          [](float v) { return v > PAD_FLASH_VISIBLE; });
    return activity.steam_action || activity.mic_recording || model.splash_visible || model.playing ||
           pad_flashing || activity.midi_input || activity.midi_output || activity.midi_port_changed ||
           activity.gamepad_event;
}

AppCore::AppCore(TrackerModel model, InputSystem input, std::unique_ptr<AudioBridge> bridge,
                 std::unique_ptr<SteamInputManager> steam, const Clock& clock)
    : model_(std::move(model)),
      input_(std::move(input)),
      bridge_(std::move(bridge)),
      steam_(std::move(steam)),
      clock_(clock) {}

HeldModifiers AppCore::held_modifiers() const {
    const HeldControlFlags& h = input_.held;
    return {.shift = h.shift_held, .edit = h.edit_held, .opt = h.opt_held, .play = h.play_held};
}

std::string_view AppCore::audio_status() const {
    return bridge_ ? std::string_view(bridge_->status_text()) : "";
}

void AppCore::flush_audio_commands() {
    if (bridge_) {
        // Samples first: a command queued after an upload may already play the slot.
        for (uint8_t slot : model_.pending_uploads) {
            const uint8_t s = slot % NUM_SAMPLE_SLOTS;
            bridge_->upload_sample_slot(s, model_.sample_bank[s].samples);
        }
        for (const EngineCommand& command : model_.pending_commands) bridge_->send(command);
    }
    model_.pending_uploads.clear();
    model_.pending_commands.clear();
}

void AppCore::window_created() {
    model_.splash_started = clock_.now();
}

bool AppCore::handle_key_event(const KeyEvent& event) {
    if (!input_.handle_key_event(event, model_)) return false;
    // A handled key sounds at once: its preview or note must not wait for the next pass.
    flush_audio_commands();
    return true;
}

bool AppCore::mouse_button_pressed() {
    if (!model_.splash_visible) return false;
    model_.splash_visible = false;
    model_.splash_started.reset();
    return true;
}

bool AppCore::about_to_wait() {
    PassActivity activity;
    activity.gamepad_event = input_.poll_gamepad(model_);
    if (steam_) {
        steam_->sync_gamepad_fallback_state(input_.gamepad_connected);
        const SteamInputPoll poll = steam_->poll_events(input_.held);
        if (poll.any_action) {
            apply_steam_input_poll(model_, poll);
            activity.steam_action = true;
        }
    }
    // The microphone (poll_input) and MIDI hot-plug (poll_hotplug) join here with their owners.
    activity.midi_input = model_.poll_midi_input();
    flush_audio_commands();
    // The engine's outgoing MIDI goes to the router here (flush_outbound) once the router is owned.

    // Only the newest telemetry counts. The engine reports about 90 times a second even when
    // stopped and silent; such a message changes nothing on screen and causes no redraw.
    bool telemetry_visible = false;
    if (bridge_ && bridge_->poll_telemetry()) {
        const AudioTelemetry& latest = bridge_->latest();
        telemetry_visible = telemetry_changes_view(model_.telemetry, latest);
        model_.telemetry = latest;
        for (std::size_t pad = 0; pad < model_.pad_flash.size(); ++pad)
            if (latest.drum_hits & (1u << pad)) model_.pad_flash[pad] = 1.0f;
    }
    model_.tick_ui_visuals(clock_.now());
    return telemetry_visible || idle_pass_needs_redraw(model_, activity);
}

void AppCore::close_requested() {
    // The model's save_project (with its status texts) replaces this direct bundle save once it
    // exists; the files written are the same.
    const PersistResult saved = save_project_bundle(model_, PROJECTS_BASE_FOLDER, STATE_FILE_PATH);
    if (saved.ok)
        model_.status_line = saved.text;
    else
        std::fprintf(stderr, "kilnmoth: SAVE ERR: %s\n", saved.text.c_str());
}

}  // namespace kilnmoth
