/*
 * Builds and tears down the window, the ImGui context with its fonts, and the renderer as one
 * unit. Creation tries a Vulkan window first and, if that cannot be made or its failure allows a
 * fallback, goes on with a second window for OpenGL. Each stage is stored in the state as soon as
 * it exists, so an early error return lets the destructor free just what was made. The same state
 * later answers questions about pixel size, display scale and minimising.
 */
#include "main/sdl_gpu_state.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "main/opengl_gui_renderer.h"
#include "main/vulkan_gui_renderer.h"

namespace kilnmoth {

namespace {

// Adjacent literals are joined at compile time, so KILNMOTH_VERSION must itself be a string
// literal.
constexpr const char* WINDOW_TITLE = "Kilnmoth v" KILNMOTH_VERSION;

// Returns null on failure and leaves SDL's error text for the caller to read.
SDL_Window* create_window(Uint32 api_flag) {
    SDL_Window* window =
        SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_WIDTH,
                         WINDOW_HEIGHT, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | api_flag);
    if (window != nullptr) SDL_SetWindowMinimumSize(window, WINDOW_MIN_WIDTH, WINDOW_MIN_HEIGHT);
    return window;
}

ImVec4 rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// Dark visuals with our panel fill and text colour; no settings or log files in the working folder.
void configure_gui_context() {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.Colors[ImGuiCol_WindowBg] = rgb(10, 12, 16);
    style.Colors[ImGuiCol_ChildBg] = rgb(10, 12, 16);
    style.Colors[ImGuiCol_PopupBg] = rgb(10, 12, 16);
    style.Colors[ImGuiCol_Text] = rgb(212, 222, 236);
}

// Pixels per logical point: above 1 on high-DPI displays that SDL scales (macOS, Wayland).
float pixel_scale(SDL_Window* window, bool vulkan) {
    // The caller says which API is in use because no renderer exists yet to ask. A window 1280
    // points wide with 2560 pixels gives 2.0; a zero width gives 1.0.
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (vulkan)
        SDL_Vulkan_GetDrawableSize(window, &pw, &ph);
    else
        SDL_GL_GetDrawableSize(window, &pw, &ph);
    return w > 0 && pw > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
}

void start_gui_context(GpuState& state, bool vulkan) {
    // On the fallback path the context and fonts from the Vulkan attempt are kept, so the second
    // call does nothing.
    if (state.gui != nullptr) return;
    state.gui = ImGui::CreateContext();
    configure_gui_context();
    // Before the renderer builds the font atlas texture.
    state.font_file = state.fonts.load_into_current_context(pixel_scale(state.window, vulkan));
}

}  // namespace

GpuState::~GpuState() {
    renderer.reset();  // shuts the ImGui back ends down while the context still exists
    // The null checks let this run on a state that creation abandoned partway.
    if (gui != nullptr) ImGui::DestroyContext(gui);
    if (window != nullptr) SDL_DestroyWindow(window);
}

void GpuState::drawable_size(int& w, int& h) const {
    // Compares the text, so it depends on the exact name the back end reports. Without a renderer
    // the OpenGL query is used.
    if (renderer && std::string_view(renderer->backend_name()) == "Vulkan")
        SDL_Vulkan_GetDrawableSize(window, &w, &h);
    else
        SDL_GL_GetDrawableSize(window, &w, &h);
}

uint8_t GpuState::display_scale_percent() const {
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) return 100;
    // Where SDL already scales points to pixels (macOS, Wayland) the fonts carry that factor.
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    drawable_size(pw, ph);
    const float pixels_per_point = w > 0 && pw > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
    // Dividing by the pixels per point keeps that factor from counting twice: 192 DPI at 2 pixels
    // per point gives 100, while 144 DPI at 1 gives 150. A display of 110 DPI gives about 114.6,
    // which rounds to 115. The upper limit of 200 also keeps the result within a uint8_t.
    const float percent = ddpi / 96.0f / pixels_per_point * 100.0f;
    // In steps of 5 %, as the Project screen's setting moves.
    return static_cast<uint8_t>(std::clamp(std::round(percent / 5.0f) * 5.0f, 75.0f, 200.0f));
}

bool GpuState::minimised() const {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

GpuStateResult create_gpu_state() {
    auto state = std::make_unique<GpuState>();
    std::string vulkan_problem;

    state->window = create_window(SDL_WINDOW_VULKAN);
    if (state->window == nullptr) {
        vulkan_problem = std::string("no Vulkan window: ") + SDL_GetError();
    } else {
        // The context has to be there before the renderer, which attaches its ImGui back ends to
        // it.
        start_gui_context(*state, true);
        GuiRendererResult vulkan = create_vulkan_gui_renderer(state->window);
        if (auto* renderer = std::get_if<std::unique_ptr<GuiRenderer>>(&vulkan)) {
            state->renderer = std::move(*renderer);
        } else {
            const GpuFailure& failure = std::get<GpuFailure>(vulkan);
            // A failure that no other back end could get round ends creation here.
            if (!failure.try_fallback) return "Kilnmoth GPU set-up failed: " + failure.message;
            vulkan_problem = failure.message;
            SDL_DestroyWindow(state->window);
            state->window = nullptr;
        }
    }

    if (!state->renderer) {
        std::fprintf(stderr, "kilnmoth: %s; falling back to OpenGL 3\n", vulkan_problem.c_str());
        prepare_opengl_window_attributes();
        state->window = create_window(SDL_WINDOW_OPENGL);
        if (state->window == nullptr)
            return std::string("Failed to create Kilnmoth window: ") + SDL_GetError();
        start_gui_context(*state, false);
        GuiRendererResult gl = create_opengl_gui_renderer(state->window);
        if (auto* failure = std::get_if<GpuFailure>(&gl))
            return "Kilnmoth GPU set-up failed: " + failure->message;
        state->renderer = std::move(std::get<std::unique_ptr<GuiRenderer>>(gl));
    }

    int w = 0, h = 0;
    state->drawable_size(w, h);
    // accept refuses a zero side, which would leave the surface unconfigured and can_render_frame
    // false. Raising each side to at least 1 means a window that reports 0 x 0 now is stored as 1
    // x 1.
    state->surface.accept(std::max(w, 1), std::max(h, 1));
    SDL_StopTextInput();  // the tracker reads physical keys only; no input method windows
    return state;
}

}  // namespace kilnmoth
