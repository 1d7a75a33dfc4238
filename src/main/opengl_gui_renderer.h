// Dear ImGui on OpenGL 3, the fallback when Vulkan has no instance, surface or adapter. It needs a
// window of its own: a window made for Vulkan cannot take a GL context.
#pragma once

#include <SDL2/SDL_video.h>

#include "main/gui_renderer.h"

namespace kilnmoth {

// Before creating the window with SDL_WINDOW_OPENGL: a 3.2 core, double-buffered context.
void prepare_opengl_window_attributes();

// UI thread, with the ImGui context current. Failures are final (there is nothing after OpenGL).
GuiRendererResult create_opengl_gui_renderer(SDL_Window* window);

}  // namespace kilnmoth
