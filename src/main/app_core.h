// The window-independent half of KilnmothApp: owns the model, its devices (microphone and MIDI
// router), Steam Input, the input system and the engine bridge, and does the work of each pass.
// It carries out what the model asks of the devices and keeps the model's readings of them current.
// The SDL half (kilnmoth_app.h) feeds it events and asks it whether to redraw. UI thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "audio/audio_bridge.h"
#include "input/held_modifiers.h"
#include "input/input_system.h"
#include "input/input_view.h"
#include "input/key_event.h"
#include "main/app_devices.h"
#include "platform/environment.h"
#include "state/tracker_model.h"
#include "steam/steam_input_manager.h"

namespace kilnmoth {

// What one pass saw besides telemetry; any of it means the window must show something new.
struct PassActivity {
    bool gamepad_event = false;
    bool steam_action = false;
    bool mic_recording = false;
    bool midi_input = false;
    bool midi_output = false;
    bool midi_port_changed = false;
};

// A pass without new telemetry redraws only for input or a running animation: the splash,
// playback, a pad flash still fading, a recording.
bool idle_pass_needs_redraw(const TrackerModel& model, const PassActivity& activity);

class AppCore {
  public:
    // bridge may be null (tests without an engine); clock times the splash and must outlive the core.
    // steam may be null: no controller actions, and the model's glyph profile is left as it is.
    // devices: the microphone and the MIDI router; a missing one leaves the model without it (no
    // reading, and the actions that need it ask for nothing).
    AppCore(TrackerModel model, InputSystem input, std::unique_ptr<AudioBridge> bridge, const Clock& clock,
            std::unique_ptr<SteamInputManager> steam = nullptr, AppDevices devices = {});

    TrackerModel& model() { return model_; }
    const TrackerModel& model() const { return model_; }
    InputSystem& input() { return input_; }
    const InputSystem& input() const { return input_; }
    HeldModifiers held_modifiers() const;   // for the header indicators
    InputView input_view() const;           // what the screens show of the input system
    std::string_view audio_status() const;  // the bridge's status text ("ALSA 48kHz/256f", "CLOCK (...)")
    const Clock& clock() const { return clock_; }
    const AppDevices& devices() const { return devices_; }

    // Hands the model's queued sample uploads, then its engine commands, to the engine; both
    // outbox lists are left empty.
    void flush_audio_commands();

    // The window was created: the splash is timed from now.
    void window_created();
    // One key event; true when it was handled (commands already flushed, the window must redraw).
    // `pressed_at`, when the window system tells it, is when the key went down or up: a note the key
    // plays then sounds a fixed delay after that moment, however long the frame before it took.
    bool handle_key_event(const KeyEvent& event,
                          std::optional<std::chrono::steady_clock::time_point> pressed_at = std::nullopt);
    // A mouse button went down; true when that hid the splash (redraw).
    bool mouse_button_pressed();
    // A file dropped on the window: an instrument file (.kmi) loads into the instrument under the
    // cursor, any other file into the slot or pad under the cursor as an audio file, as the sample
    // browser would. Commands are flushed at once; true (redraw) always: the result shows.
    bool file_dropped(const std::filesystem::path& path);
    // Once per pass after the events: gamepad, Steam, microphone, audio devices, MIDI, engine; true to
    // redraw.
    bool about_to_wait();
    // The audio library's device list changed (a device plugged in or out): a lost device that is back
    // is reopened, and the Project screen's lists are read again.
    void audio_devices_changed();
    // Nothing here moves without input: stopped, no export, recording, splash, gamepad, Steam
    // controller or engine sends still waiting. The loop may then wake less often.
    bool at_rest() const;
    // A MIDI input port is open: the loop looks for its messages every pass (the input callback only
    // raises a flag, it never wakes the loop), so it must not drop to the quiet pass rate.
    bool listening_for_midi() const;
    // The window is closing (close button, SIGTERM or SIGINT): cancel a running export, save the
    // project. When that save fails, says so on stderr, writes the song to a new file under
    // "rescue/" (and says where) and returns false: the program must not exit with 0.
    bool close_requested();

  private:
    // What the model asked of the devices, in order; then the readings are brought up to date. Does
    // nothing when nothing was asked.
    void carry_out_device_requests();
    void read_devices();     // the model's readings of the devices, as they are now
    void finish_mic_take();  // the take in progress, finished as the record key would
    bool poll_midi_input();  // every inbound MIDI event to the model in arrival order; true when any
    bool flush_midi_out();   // the MIDI the output thread sent, to the router's monitor; true when any
    // Tells the engine where inbound notes play and whether it follows the MIDI clock, when that changed.
    void sync_live_input();
    bool take_played_input();  // records the notes the engine played from MIDI input; true when any
    // An unplugged device hands over at once (a take in progress is finished and kept), the devices
    // chosen on the Project screen are opened, and what changed goes to the status line. True when
    // anything was said.
    bool keep_audio_devices();

    TrackerModel model_;
    InputSystem input_;
    std::unique_ptr<AudioBridge> bridge_;
    std::unique_ptr<SteamInputManager> steam_;
    AppDevices devices_;
    std::vector<DeviceRequest> requests_;  // the batch being carried out, its storage kept
    const Clock& clock_;
    std::optional<cmd::SetLiveInput> live_input_sent_;
    std::optional<bool> clock_source_sent_;
};

}  // namespace kilnmoth
