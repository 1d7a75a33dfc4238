#include "main/app_core.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <type_traits>
#include <variant>

#include "input/apply_steam_input_poll.h"
#include "main/telemetry_view.h"
#include "persistence/instrument_file.h"
#include "project/overloaded.h"
#include "sampler/mic_capture_manager.h"
#include "state/export_actions.h"
#include "state/project_actions.h"
#include "state/rescue_song.h"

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
                 const Clock& clock, std::unique_ptr<SteamInputManager> steam, AppDevices devices)
    : model_(std::move(model)),
      input_(std::move(input)),
      bridge_(std::move(bridge)),
      steam_(std::move(steam)),
      devices_(std::move(devices)),
      clock_(clock) {
    if (bridge_) model_.listed_output_devices = bridge_->output_devices();
    if (const MicCaptureManager* mic = devices_.mic.get()) model_.listed_input_devices = mic->input_devices();
    read_devices();  // the model knows which devices there are before anything asks of them
    keep_audio_devices();
    read_devices();
}

void AppCore::carry_out_device_requests() {
    if (model_.device_requests.empty()) return;
    while (!model_.device_requests.empty()) {
        requests_.swap(model_.device_requests);
        for (const DeviceRequest& request : requests_) {
            std::visit(
                Overloaded{
                    [this](device_request::StartMicTake) {
                        if (MicCaptureManager* mic = devices_.mic.get()) mic->start_recording();
                    },
                    [this](device_request::FinishMicTake) {
                        if (MicCaptureManager* mic = devices_.mic.get())
                            model_.place_mic_take(mic->finish_recording(SAMPLE_ROOT_DIR));
                    },
                    [this](device_request::CycleMidiOutput) {
                        if (MidiIoRouter* router = devices_.midi_router.get()) router->cycle_output_port();
                    },
                    [this](device_request::VirtualMidiNote note) {
                        if (MidiIoRouter* router = devices_.midi_router.get())
                            model_.handle_inbound_midi_event(router->inject_virtual_midi_note(note.channel));
                    },
                },
                request);
        }
        requests_.clear();
    }
    read_devices();
}

void AppCore::finish_mic_take() {
    model_.toggle_mic_recording();
    carry_out_device_requests();
}

void AppCore::read_devices() {
    read_app_devices(devices_, model_.devices);
}

bool AppCore::poll_midi_input() {
    MidiIoRouter* router = devices_.midi_router.get();
    if (router == nullptr) return false;
    const std::vector<ParsedMidiInput> events = router->poll_inbound();
    // With an engine reading the input itself, it has played the notes already.
    const bool engine_played = router->engine_plays_input();
    for (const ParsedMidiInput& e : events) model_.handle_inbound_midi_event(e, engine_played);
    return !events.empty();
}

bool AppCore::keep_audio_devices() {
    std::string notes;
    const auto say = [&notes](std::string note) {
        if (note.empty()) return;
        notes += (notes.empty() ? "" : " | ") + note;
    };
    if (MicCaptureManager* mic = devices_.mic.get()) {
        // The take so far is what the microphone gave before it went: finished and kept.
        if (mic->check_device() && mic->recording()) finish_mic_take();
        if (mic->input_choice() != model_.input_device) mic->choose_input(model_.input_device);
        say(mic->take_device_note());
    }
    if (bridge_) {
        bridge_->check_device();
        const OutputChoice wanted{model_.output_device, model_.audio_buffer_frames()};
        if (bridge_->output_choice() != wanted) bridge_->choose_output(wanted);
        say(bridge_->take_device_note());
        const std::optional<GrantedFormat>& granted = bridge_->granted();
        model_.granted_output_format = granted ? granted_format_text(*granted) : std::string();
    }
    if (notes.empty()) return false;
    model_.status_line = notes;
    return true;
}

void AppCore::audio_devices_changed() {
    if (bridge_) {
        bridge_->check_device();
        bridge_->devices_changed();
        model_.listed_output_devices = bridge_->output_devices();
    }
    if (MicCaptureManager* mic = devices_.mic.get()) {
        if (mic->check_device() && mic->recording()) finish_mic_take();
        mic->devices_changed();
        model_.listed_input_devices = mic->input_devices();
    }
    keep_audio_devices();
    read_devices();
}

HeldModifiers AppCore::held_modifiers() const {
    const HeldControlFlags& h = input_.held;
    return {.shift = h.shift_held, .edit = h.edit_held, .opt = h.opt_held, .play = h.play_held};
}

InputView AppCore::input_view() const {
    InputView view(held_modifiers());
    view.keys = &input_.keys();
    view.waiting_for_key = input_.waiting_for_key();
    return view;
}

std::string_view AppCore::audio_status() const {
    return bridge_ ? std::string_view(bridge_->status_text()) : "";
}

void AppCore::sync_live_input() {
    const cmd::SetLiveInput route{static_cast<uint8_t>(std::min(model_.active_track, ACTIVE_TRACK_MAX)),
                                  static_cast<uint8_t>(model_.active_instrument % NUM_INSTRUMENTS),
                                  model_.project.project_params[PARAM_MIDI_INPUT_CHANNEL]};
    if (live_input_sent_ != route) {
        bridge_->send(route);
        live_input_sent_ = route;
    }
    // A loaded project or an undo may change where the tempo comes from, too.
    const bool follow = model_.project.clock_source == ClockSource::MidiIn;
    if (clock_source_sent_ != follow) {
        bridge_->send(cmd::SetClockSource{follow});
        clock_source_sent_ = follow;
    }
}

bool AppCore::take_played_input() {
    bool any = false;
    RecordedInputNote note;
    while (bridge_ && bridge_->pop_played_input(note)) {
        model_.record_played_input_note(note);
        any = true;
    }
    return any;
}

void AppCore::flush_audio_commands() {
    carry_out_device_requests();  // what the model asked since, so its commands go out with the rest
    if (bridge_) {
        // Samples first: a command queued after an upload may already play the slot.
        for (uint8_t slot : model_.pending_uploads) {
            const uint8_t s = slot % NUM_SAMPLE_SLOTS;
            const SampleSlotData& data = model_.sample_bank[s];
            // A slot whose file could not be played must not keep sounding what it held before.
            if (!data.used() && data.problem != SampleFileProblem::None)
                bridge_->silence_sample_slot(s);
            else
                bridge_->upload_sample_slot(s, data.samples);
        }
        for (const EngineCommand& command : model_.pending_commands) bridge_->send(command);
        sync_live_input();
    }
    model_.pending_uploads.clear();
    model_.pending_commands.clear();
}

void AppCore::window_created() {
    model_.splash_started = clock_.now();
}

bool AppCore::flush_midi_out() {
    MidiIoRouter* router = devices_.midi_router.get();
    if (router == nullptr || !bridge_) return false;
    bool measured = false;
    int64_t delay_ns = 0;
    while (bridge_->midi_in_out_delays().pop(delay_ns)) {
        router->record_in_out_delay(std::chrono::nanoseconds(delay_ns));
        measured = true;
    }
    return router->flush_outbound(bridge_->midi_out()) || measured;
}

bool AppCore::handle_key_event(const KeyEvent& event,
                               std::optional<std::chrono::steady_clock::time_point> pressed_at) {
    const std::size_t queued_before = model_.pending_commands.size();
    if (!input_.handle_key_event(event, model_)) return false;
    carry_out_device_requests();  // a simulated MIDI note is played by the key, too
    if (pressed_at) {
        const int64_t pressed_ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(pressed_at->time_since_epoch()).count();
        for (std::size_t i = queued_before; i < model_.pending_commands.size(); ++i) {
            std::visit(
                [pressed_ns](auto& c) {
                    using C = std::decay_t<decltype(c)>;
                    if constexpr (std::is_same_v<C, cmd::NoteOn> || std::is_same_v<C, cmd::NoteOff>)
                        c.pressed_ns = pressed_ns;
                },
                model_.pending_commands[i]);
        }
    }
    // A handled key sounds at once: its preview or note must not wait for the next pass.
    flush_audio_commands();
    flush_midi_out();
    read_devices();
    return true;
}

bool AppCore::mouse_button_pressed() {
    if (!model_.splash_visible) return false;
    model_.splash_visible = false;
    model_.splash_started.reset();
    return true;
}

bool AppCore::file_dropped(const std::filesystem::path& path) {
    model_.splash_visible = false;
    model_.splash_started.reset();
    // An instrument file goes to the instrument under the cursor; anything else is taken for audio.
    if (is_instrument_file(path))
        model_.load_instrument(path);
    else
        model_.load_sample_file(path);
    flush_audio_commands();
    return true;
}

bool AppCore::about_to_wait() {
    PassActivity activity;
    // What each action asks of the devices is done before the next action runs, so that one finds
    // a finished take placed and a simulated note played.
    const auto carry_out = [this] { carry_out_device_requests(); };
    activity.gamepad_event = input_.poll_gamepad(model_, carry_out);
    carry_out_device_requests();  // and what the model was asked outside any input since the last pass
    if (steam_ && model_.glyph_profile) {
        steam_->sync_gamepad_fallback_state(input_.gamepad_connected, *model_.glyph_profile);
        const SteamPollResult polled = steam_->poll_events(*model_.glyph_profile);
        if (polled.held) input_.held = *polled.held;
        if (polled.actions.any_action) {
            apply_steam_input_poll(model_, polled.actions, carry_out);
            activity.steam_action = true;
        }
    }
    if (MicCaptureManager* mic = devices_.mic.get()) {
        mic->poll_input();
        activity.mic_recording = mic->recording();
    }
    const bool device_said = keep_audio_devices();
    MidiIoRouter* router = devices_.midi_router.get();
    if (router != nullptr) activity.midi_port_changed = router->poll_hotplug();
    // The input callback raises the flag after queueing; a message that arrives after the check is
    // read next pass.
    if (router != nullptr && router->take_input_waiting()) activity.midi_input = poll_midi_input();
    activity.midi_input |= take_played_input();
    const bool export_progress = poll_export(model_);  // its percent in the header, then its result
    flush_audio_commands();
    activity.midi_output = flush_midi_out();

    // Only the newest telemetry counts. The engine reports about 90 times a second even when
    // stopped and silent; such a message changes nothing on screen and causes no redraw.
    bool telemetry_visible = false;
    if (bridge_ && bridge_->poll_telemetry()) {
        const AudioTelemetry& latest = bridge_->latest();
        telemetry_visible = telemetry_changes_view(model_.telemetry, latest);
        model_.telemetry = latest;
        // Following the MIDI input's clock, the other end starts and stops the song.
        if (latest.following_clock && model_.playing != latest.playing) {
            model_.playing = latest.playing;
            telemetry_visible = true;
        }
        for (std::size_t pad = 0; pad < model_.pad_flash.size(); ++pad)
            if (latest.drum_hits & (1u << pad)) model_.pad_flash[pad] = 1.0f;
    }
    // The splash may end here (5.1 s after the window appeared): that pass still draws, or the last
    // faded splash frame would stay on screen until the next input.
    const bool splash_before = model_.splash_visible;
    model_.tick_ui_visuals(clock_.now());
    const bool splash_ended = splash_before && !model_.splash_visible;
    read_devices();
    return telemetry_visible || splash_ended || export_progress || device_said ||
           idle_pass_needs_redraw(model_, activity);
}

bool AppCore::at_rest() const {
    const bool steam = steam_ && steam_->has_steam_connection();
    const bool recording = devices_.mic && devices_.mic->recording();
    const bool sending = bridge_ && !bridge_->feed().idle();
    return !model_.playing && !model_.splash_visible && !export_percent(model_) && !recording && !steam &&
           !input_.gamepad_connected && !sending;
}

bool AppCore::listening_for_midi() const {
    const MidiIoRouter* router = devices_.midi_router.get();
    return router != nullptr && router->input_connected();
}

bool AppCore::close_requested() {
    cancel_export(model_);  // a half-done export leaves no file behind; the project is saved below
    save_project(model_);
    if (model_.save_error.empty()) return true;
    // The window is about to go, so the failure is said where it can still be seen, and the song
    // goes where nothing can be in its way.
    std::fprintf(stderr, "kilnmoth: %s\n", model_.save_error.c_str());
    const auto rescued = write_rescue_song(model_, RESCUE_FOLDER_NAME, std::chrono::system_clock::now());
    if (const auto* path = std::get_if<std::filesystem::path>(&rescued))
        std::fprintf(stderr, "kilnmoth: THE SONG IS KEPT IN %s\n", path->string().c_str());
    else
        std::fprintf(stderr, "kilnmoth: %s\n", std::get<std::string>(rescued).c_str());
    return false;
}

}  // namespace kilnmoth
