// Dear ImGui on Vulkan for one SDL window: instance, surface, adapter, device, swapchain and the
// ImGui Vulkan back end. The window must have been created with SDL_WINDOW_VULKAN.
#pragma once

#include <SDL2/SDL_video.h>

#include "main/gui_renderer.h"

namespace kilnmoth {

// UI thread, with the ImGui context current and its fonts added. A missing instance, surface or
// adapter fails with try_fallback set; device and surface-format failures are final.
GuiRendererResult create_vulkan_gui_renderer(SDL_Window* window);

}  // namespace kilnmoth
