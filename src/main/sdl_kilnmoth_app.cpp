#include "main/kilnmoth_app.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "input/sdl_keyboard.h"
#include "main/sdl_gpu_state.h"
#include "ui/draw_tracker_ui.h"
#include "ui/imgui_painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

namespace {

using std::chrono::steady_clock;

// Takes the next event outside SDL's joystick and game-controller block (the gamepad source takes
// those in its poll), oldest first within each range.
bool take_window_event(SDL_Event& event) {
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_JOYAXISMOTION - 1) == 1 ||
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERSENSORUPDATE + 1, SDL_LASTEVENT) == 1;
}

// When SDL queued a key event, on the steady clock. SDL stamps events with its own millisecond tick
// count, so the event's age is read on that count and taken from now.
steady_clock::time_point key_event_time(const SDL_KeyboardEvent& key) {
    const Uint32 age_ms = SDL_GetTicks() - key.timestamp;  // unsigned: right across the count's wrap
    return steady_clock::now() - std::chrono::milliseconds(age_ms);
}

ClearColour background_colour(const TrackerModel& model) {
    const Rgb& c = model.project.theme.rgb[BACKGROUND];
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
}

}  // namespace

KilnmothApp::KilnmothApp(AppCore core) : core_(std::move(core)) {}

KilnmothApp::~KilnmothApp() = default;

int KilnmothApp::run() {
    if (!resumed()) return 1;
    while (!exit_requested_) {
        new_events();
        wait_for_events();
        SDL_Event event;
        bool had_events = false;
        while (!exit_requested_ && take_window_event(event)) {
            window_event(event);
            had_events = true;
        }
        if (exit_requested_) break;
        about_to_wait(had_events);
        if (repaint_at_ && steady_clock::now() >= *repaint_at_) {
            repaint_at_.reset();
            request_redraw();
        }
        if (redraw_requested_ && steady_clock::now() >= last_frame_at_ + FRAME_INTERVAL) render_frame();
    }
    return song_kept_ ? 0 : 1;
}

bool KilnmothApp::resumed() {
    if (gpu_) return true;
    GpuStateResult created = create_gpu_state();
    if (const auto* error = std::get_if<std::string>(&created)) {
        std::fprintf(stderr, "kilnmoth: %s\n", error->c_str());
        return false;
    }
    gpu_ = std::move(std::get<std::unique_ptr<GpuState>>(created));
    std::fprintf(stderr, "kilnmoth: %s on %s, font %s\n", gpu_->renderer->backend_name(),
                 gpu_->renderer->adapter_name().c_str(), gpu_->font_file.c_str());
    core_.model().display_scale_percent = gpu_->display_scale_percent();
    for (const std::string& line : startup_lines_) std::fprintf(stderr, "kilnmoth: %s\n", line.c_str());
    startup_lines_.clear();
    request_redraw();
    core_.window_created();
    return true;
}

void KilnmothApp::new_events() {
    const steady_clock::time_point now = steady_clock::now();
    const bool quiet = quiet_since_ && now - *quiet_since_ >= QUIET_AFTER && !core_.listening_for_midi();
    wake_at_ = now + (quiet ? QUIET_PASS_INTERVAL : PASS_INTERVAL);
}

void KilnmothApp::wait_for_events() {
    steady_clock::time_point until = wake_at_;
    if (redraw_requested_) until = std::min(until, last_frame_at_ + FRAME_INTERVAL);
    if (repaint_at_) until = std::min(until, std::max(*repaint_at_, last_frame_at_ + FRAME_INTERVAL));
    const auto now = steady_clock::now();
    if (until <= now) {
        SDL_PumpEvents();  // the wait would have read the window system's events
        return;
    }
    // Whole milliseconds, rounded up so the wait never ends early and spins.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

void KilnmothApp::request_redraw() {
    if (gpu_) redraw_requested_ = true;
}

void KilnmothApp::close_requested() {
    if (exit_requested_) return;
    song_kept_ = core_.close_requested();
    exit_requested_ = true;
}

void KilnmothApp::window_event(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {  // also what SIGTERM and SIGINT become
        close_requested();
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && core_.mouse_button_pressed()) request_redraw();
    if (event.type == SDL_AUDIODEVICEADDED || event.type == SDL_AUDIODEVICEREMOVED) {
        core_.audio_devices_changed();
        request_redraw();
    }
    if (event.type == SDL_DROPFILE && event.drop.file != nullptr) {
        const std::filesystem::path dropped(event.drop.file);
        SDL_free(event.drop.file);  // SDL hands the text over to us
        if (core_.file_dropped(dropped)) request_redraw();
        return;
    }
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        if (core_.handle_key_event(key_event_from_sdl(event.key), key_event_time(event.key)))
            request_redraw();
    }
    if (!gpu_) return;

    // The GUI sees every event; buttons and the wheel can change what it shows, pointer motion
    // alone cannot (nothing here reacts to hovering).
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL)
        request_redraw();
    if (event.type != SDL_WINDOWEVENT) return;

    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: {  // the scale factor may differ on the new display
            int w = 0, h = 0;
            gpu_->drawable_size(w, h);
            if (gpu_->surface.accept(w, h)) gpu_->renderer->configure_surface(w, h);
            core_.model().display_scale_percent = gpu_->display_scale_percent();
            request_redraw();
            break;
        }
        case SDL_WINDOWEVENT_CLOSE:
            close_requested();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            request_redraw();
            break;
        default:
            break;
    }
}

void KilnmothApp::about_to_wait(bool had_events) {
    const bool redraw = core_.about_to_wait();
    if (redraw) request_redraw();
    if (had_events || redraw || !core_.at_rest()) {
        quiet_since_.reset();
    } else if (!quiet_since_) {
        quiet_since_ = steady_clock::now();
    }
}

void KilnmothApp::render_frame() {
    redraw_requested_ = false;
    int w = 0, h = 0;
    gpu_->drawable_size(w, h);
    // Minimised: nothing is drawn; the restore or the next real size asks for a frame again.
    if (!can_render_frame(gpu_->surface, w, h, gpu_->minimised())) return;
    last_frame_at_ = steady_clock::now();

    gpu_->renderer->new_frame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({0.0f, 0.0f});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    constexpr ImGuiWindowFlags FULL_WINDOW = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav |
                                             ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##kilnmoth", nullptr, FULL_WINDOW);
    ImGuiPainter painter(ImGui::GetWindowDrawList(), gpu_->fonts);
    // Besides what the pass decides (input, telemetry, splash, pad flashes), the frame itself asks
    // for its next repaint while something on it moves by itself; a still screen asks for none.
    draw_tracker_ui(painter, Rect{0.0f, 0.0f, io.DisplaySize.x, io.DisplaySize.y}, core_.model(),
                    core_.input_view(), core_.audio_status(), core_.clock().now());
    const int repaint_ms = painter.repaint_after_ms();
    repaint_at_.reset();
    if (repaint_ms >= 0) repaint_at_ = last_frame_at_ + std::chrono::milliseconds(repaint_ms);
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::Render();
    gpu_->renderer->render(ImGui::GetDrawData(), background_colour(core_.model()));
}

}  // namespace kilnmoth
