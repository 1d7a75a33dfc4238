// The GPU side of one window: Dear ImGui's renderer back end plus the surface it presents to.
// Real: vulkan_gui_renderer.cpp (tried first) and opengl_gui_renderer.cpp (the fallback).
#pragma once

#include <memory>
#include <string>
#include <variant>

struct ImDrawData;

namespace kilnmoth {

struct ClearColour {
    float r = 0.0f, g = 0.0f, b = 0.0f;  // 0..1, alpha is always 1
};

class GuiRenderer {
  public:
    virtual ~GuiRenderer() = default;
    virtual const char* backend_name() const = 0;  // "Vulkan" or "OpenGL 3"
    virtual const std::string& adapter_name() const = 0;
    virtual void new_frame() = 0;  // before ImGui::NewFrame
    // Draws the GUI over the clear colour and presents. A surface that cannot give an image costs
    // this frame only; the next call configures it again and tries once more.
    virtual void render(ImDrawData* draw_data, ClearColour clear) = 0;
    // The window's drawable size changed to w x h pixels (both non-zero).
    virtual void configure_surface(int w, int h) = 0;
};

struct GpuFailure {
    std::string message;
    bool try_fallback = false;  // true: another back end may still work (no instance, surface or adapter)
};

using GuiRendererResult = std::variant<std::unique_ptr<GuiRenderer>, GpuFailure>;

}  // namespace kilnmoth
