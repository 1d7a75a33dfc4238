/*
 * Gives an existing SDL window an OpenGL context, starts ImGui's SDL and OpenGL 3 back ends on it,
 * then clears, draws and presents each frame. The window attributes have to be set before the
 * window is created, and the renderer is built on that window afterwards. A caller gets a renderer
 * only when every start-up step worked; otherwise it gets the failure, and whatever had been
 * started is undone.
 */
#include "main/opengl_gui_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kilnmoth {

namespace {

// Mesa's software rasterisers: there is no display refresh to wait for.
bool is_software_renderer(std::string_view name) {
    return name.find("llvmpipe") != std::string_view::npos ||
           name.find("softpipe") != std::string_view::npos || name.find("swrast") != std::string_view::npos;
}

class OpenGlGuiRenderer final : public GuiRenderer {
  public:
    explicit OpenGlGuiRenderer(SDL_Window* window) : window_(window) {}
    // Undoes init in reverse, and only the steps that succeeded, so it also serves a renderer
    // whose init stopped halfway. The OpenGL back end deletes its GL objects here, so the GL
    // context has to go last.
    ~OpenGlGuiRenderer() override {
        if (gl_backend_) ImGui_ImplOpenGL3_Shutdown();
        if (sdl_backend_) ImGui_ImplSDL2_Shutdown();
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    }

    std::optional<GpuFailure> init() {
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr)
            return GpuFailure{std::string("OpenGL 3 surface creation failed: ") + SDL_GetError(), false};
        SDL_GL_MakeCurrent(window_, context_);
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // glGetString can return null, from which a std::string must not be built.
        adapter_name_ = renderer != nullptr ? renderer : "unknown";
        // Vsync on real hardware; a software rasteriser presents at once and the loop paces frames.
        SDL_GL_SetSwapInterval(is_software_renderer(adapter_name_) ? 0 : 1);
        sdl_backend_ = ImGui_ImplSDL2_InitForOpenGL(window_, context_);
        // GLSL 1.50 is the shader language of OpenGL 3.2, the version the window attributes ask
        // for.
        gl_backend_ = ImGui_ImplOpenGL3_Init("#version 150");
        if (!sdl_backend_ || !gl_backend_)
            return GpuFailure{"no suitable GPU adapter found (OpenGL 3)", false};
        SDL_GL_GetDrawableSize(window_, &width_, &height_);
        return std::nullopt;
    }

    const char* backend_name() const override { return "OpenGL 3"; }
    const std::string& adapter_name() const override { return adapter_name_; }
    // Only the OpenGL half; the application's render_frame calls the SDL half itself.
    void new_frame() override { ImGui_ImplOpenGL3_NewFrame(); }
    void configure_surface(int w, int h) override {
        // Nothing is rebuilt here: the next render passes the new size to glViewport.
        width_ = w;
        height_ = h;
    }
    void render(ImDrawData* draw_data, ClearColour clear) override {
        glViewport(0, 0, width_, height_);
        glClearColor(clear.r, clear.g, clear.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(draw_data);
        SDL_GL_SwapWindow(window_);
    }

  private:
    SDL_Window* window_;
    SDL_GLContext context_ = nullptr;
    std::string adapter_name_;
    bool sdl_backend_ = false;
    bool gl_backend_ = false;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

void prepare_opengl_window_attributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);  // macOS needs it
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // no depth buffer
}

GuiRendererResult create_opengl_gui_renderer(SDL_Window* window) {
    auto renderer = std::make_unique<OpenGlGuiRenderer>(window);
    // On failure the local pointer destroys the half-started renderer on return; the window stays
    // with the caller.
    if (std::optional<GpuFailure> failure = renderer->init()) return *failure;
    return std::unique_ptr<GuiRenderer>(std::move(renderer));
}

}  // namespace kilnmoth
