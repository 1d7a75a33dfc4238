// Everything that exists only while the window does: the SDL window, the GUI context with its
// fonts, and the GPU renderer (Vulkan, or OpenGL 3 in a new window when Vulkan is unusable).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include <SDL2/SDL_video.h>

#include "main/gui_renderer.h"
#include "main/surface_size.h"
#include "ui/imgui_painter.h"

struct ImGuiContext;

namespace kilnmoth {

inline constexpr int WINDOW_WIDTH = 1280;  // logical pixels
inline constexpr int WINDOW_HEIGHT = 800;
inline constexpr int WINDOW_MIN_WIDTH = 640;
inline constexpr int WINDOW_MIN_HEIGHT = 400;

struct GpuState {
    SDL_Window* window = nullptr;
    ImGuiContext* gui = nullptr;
    MonospaceFontSet fonts;
    std::unique_ptr<GuiRenderer> renderer;
    SurfaceSize surface;
    std::string font_file;

    GpuState() = default;
    GpuState(const GpuState&) = delete;
    GpuState& operator=(const GpuState&) = delete;
    ~GpuState();

    void drawable_size(int& w, int& h) const;  // the window's size in pixels now
    bool minimised() const;
    // The display's DPI over 96 in percent (75..200), per logical point; 100 when SDL reports none.
    uint8_t display_scale_percent() const;
};

using GpuStateResult = std::variant<std::unique_ptr<GpuState>, std::string>;  // state, or the error text

// UI thread, after SDL's video subsystem started. Errors: "Failed to create Kilnmoth window: ...",
// the surface, adapter, device and surface-format failures.
GpuStateResult create_gpu_state();

}  // namespace kilnmoth
