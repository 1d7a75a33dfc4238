// Windowed start-up in its fixed order: event loop, model, input system, engine, application,
// first flush, then the loop until the window closes.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "input/key_table_file.h"
#include "input/sdl_gamepad_source.h"
#include "main/kilnmoth_app.h"
#include "main/working_folder_lock.h"
#include "midi/midi_io_router.h"
#include "midi/rtmidi_port_library.h"
#include "platform/posix_environment.h"
#include "platform/sdl_audio_host.h"
#include "steam/steam_api_loader.h"
#include "steam/steam_input_manager.h"

namespace kilnmoth {

namespace {

// SDL falls back to these when there is no display; the window would then be invisible.
bool is_headless_video_driver(const char* driver) {
    if (driver == nullptr) return true;
    const std::string_view name(driver);
    return name == "offscreen" || name == "dummy";
}

}  // namespace

int run_tracker_window() {
    // 1. The event loop. SDL turns SIGTERM and SIGINT into quit events, so they save like a close.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "kilnmoth: failed to initialise the SDL event loop: %s\n", SDL_GetError());
        return 1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (is_headless_video_driver(driver)) {
        std::fprintf(stderr,
                     "kilnmoth: no display available (SDL video driver \"%s\"); for headless work run "
                     "'kilnmoth --export'\n",
                     driver != nullptr ? driver : "none");
        SDL_Quit();
        return 1;
    }

    // One program per working folder: a second one says so, where the user looked for a window too,
    // and leaves before it writes anything. The lock is held until the program ends.
    auto working_folder = lock_working_folder(std::chrono::milliseconds{0});
    if (const auto* refused = std::get_if<std::string>(&working_folder)) {
        std::fprintf(stderr, "kilnmoth: %s\n", refused->c_str());
        (void)SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kilnmoth", refused->c_str(), nullptr);
        SDL_Quit();
        return 1;
    }

    static const SteadyClock clock;
    int exit_code = 0;
    {
        // 2. Steam Input (manifest, platform, the Steam client when the program runs under it), the
        // devices (microphone, MIDI ports), then the model: built-in bank, the demo and its full
        // engine sync, then the last project restored (or a first save).
        PosixEnvironment env;
        SdlAudioHost microphone_host;  // must outlive the devices, whose microphone streams from it
        std::string midi_status;       // printed after the back end's line, the first of our own
        auto midi_ports = make_rtmidi_port_library(MidiSystemChoice::DefaultThenJack, &midi_status);
        GlyphProfileChoice glyph_profile;
        auto steam = std::make_unique<SteamInputManager>(env, make_steam_api_loader(env), glyph_profile);
        AppDevices devices = open_app_devices(&microphone_host, std::move(midi_ports));
        TrackerModel model =
            TrackerModel::load_or_default(std::chrono::milliseconds{0});  // the UI never waits
        model.glyph_profile = glyph_profile;
        // 3. The input system, which opens the gamepad library, with the user's keys. A damaged
        // keys file is ignored whole and said where the user looks.
        InputSystem input(SdlGamepadSource::open());
        if (const std::optional<std::string> keys_error = input.use_keys_file(KEYS_FILE_NAME)) {
            std::fprintf(stderr, "kilnmoth: %s\n", keys_error->c_str());
            model.status_line = *keys_error;
        }
        // 4. The engine bridge: the default output, or the fallback clock when none opens. Its MIDI
        // output thread sends the engine's MIDI through the router's output port; inbound MIDI goes
        // from the router's input callback straight to the engine.
        MidiIoRouter* router = devices.midi_router.get();
        // It opens the output chosen in the state file (the default when that one is not present).
        auto bridge = std::make_unique<AudioBridge>(
            std::make_unique<SdlAudioHost>(), router != nullptr ? router->output_port() : nullptr,
            router != nullptr ? router->engine_input() : nullptr,
            OutputChoice{model.output_device, model.audio_buffer_frames()});
        // 5. The application, with no window yet.
        KilnmothApp app(AppCore(std::move(model), std::move(input), std::move(bridge), clock,
                                std::move(steam), std::move(devices)));
        app.print_after_backend_line(midi_status);
        // 6. The engine gets the sample bank and the whole project before the first frame.
        app.core().flush_audio_commands();
        // 7. The loop; leaving this block drops the application (stream and ports close with it).
        exit_code = app.run();
    }
    SDL_Quit();
    return exit_code;
}

}  // namespace kilnmoth
