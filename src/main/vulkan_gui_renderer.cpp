/*
 * Draws ImGui frames into an SDL window through Vulkan. The factory at the end builds the renderer
 * and runs its setup chain, in which each step reads handles stored by the one before: instance
 * and surface, adapter, device, swapchain, ImGui back ends. After that, render() acquires an
 * image, records the draw data, submits it and presents it. A resize or an outdated surface only
 * sets a stale flag, and the next render() rebuilds the swapchain before touching it. Handles stay
 * null and flags false until their object exists, so the destructor can clean up after a setup
 * that stopped halfway.
 */
#include "main/vulkan_gui_renderer.h"

#include <SDL2/SDL_vulkan.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_vulkan.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/gpu_choices.h"

namespace kilnmoth {

namespace {

// Appends the numeric code to the text: "GPU font upload failed" with result -4 becomes "GPU font
// upload failed (VkResult -4)".
std::string vk_error(const char* what, VkResult result) {
    return std::string(what) + " (VkResult " + std::to_string(static_cast<int>(result)) + ")";
}

// ImGui's back end reports errors through this; there is nobody to return them to mid-frame.
void report_imgui_vk_result(VkResult result) {
    // Vulkan errors are negative; positive results such as VK_SUBOPTIMAL_KHR are mere status and
    // stay silent.
    if (result < 0)
        std::fprintf(stderr, "kilnmoth: Vulkan call failed (VkResult %d)\n", static_cast<int>(result));
}

// The result feeds choose_adapter() and later wants_vsync(), so it affects both which GPU is used
// and how frames are presented.
AdapterKind adapter_kind(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
            return AdapterKind::Discrete;
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
            return AdapterKind::Integrated;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
            return AdapterKind::Virtual;
        case VK_PHYSICAL_DEVICE_TYPE_CPU:
            return AdapterKind::Cpu;
        default:
            return AdapterKind::Other;
    }
}

// Only the two 8-bit UNORM layouts get a class of their own; an sRGB variant of the same layout
// falls into Other.
SurfaceFormatClass format_class(const VkSurfaceFormatKHR& f) {
    if (f.format == VK_FORMAT_R8G8B8A8_UNORM) return SurfaceFormatClass::Rgba8Unorm;
    if (f.format == VK_FORMAT_B8G8R8A8_UNORM) return SurfaceFormatClass::Bgra8Unorm;
    return SurfaceFormatClass::Other;
}

bool has_swapchain_extension(VkPhysicalDevice device) {
    // Usual Vulkan pattern of two calls: the first, with a null array, yields the count, the
    // second fills the storage sized from it.
    uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, extensions.data());
    // The string_view makes this compare characters; == on the raw arrays would compare addresses.
    for (const VkExtensionProperties& e : extensions)
        if (std::string_view(e.extensionName) == VK_KHR_SWAPCHAIN_EXTENSION_NAME) return true;
    return false;
}

// A queue family that draws and presents to the surface.
std::optional<uint32_t> present_queue_family(VkPhysicalDevice device, VkSurfaceKHR surface) {
    uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
    for (uint32_t i = 0; i < count; ++i) {
        VkBool32 presents = VK_FALSE;
        vkGetPhysicalDeviceSurfaceSupportKHR(device, i, surface, &presents);
        // One family must do both jobs, because create_device() asks for a single queue and
        // render() submits and presents on it. The lowest matching index wins.
        if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && presents) return i;
    }
    return std::nullopt;
}

// Owns every Vulkan object it creates, but only borrows the SDL window, which therefore has to
// outlive it.
class VulkanGuiRenderer final : public GuiRenderer {
  public:
    // Stores the window and makes no Vulkan call; the object can't render until init() has
    // returned without a failure.
    explicit VulkanGuiRenderer(SDL_Window* window) : window_(window) {}
    ~VulkanGuiRenderer() override;

    std::optional<GpuFailure> init();

    const char* backend_name() const override { return "Vulkan"; }
    const std::string& adapter_name() const override { return adapter_name_; }
    void new_frame() override { ImGui_ImplVulkan_NewFrame(); }
    void render(ImDrawData* draw_data, ClearColour clear) override;
    // Makes no Vulkan call itself, so several resizes between two frames cost one rebuild, done
    // with the last size.
    void configure_surface(int w, int h) override {
        width_ = w;
        height_ = h;
        swapchain_stale_ = true;
    }

  private:
    std::optional<GpuFailure> create_instance_and_surface();
    std::optional<GpuFailure> pick_adapter();
    std::optional<GpuFailure> create_device();
    std::optional<GpuFailure> create_swapchain();
    std::optional<GpuFailure> init_imgui_backend();
    void rebuild_swapchain();

    SDL_Window* window_;
    VkInstance instance_ = VK_NULL_HANDLE;
    VkSurfaceKHR surface_ = VK_NULL_HANDLE;
    VkPhysicalDevice adapter_ = VK_NULL_HANDLE;
    AdapterKind adapter_kind_ = AdapterKind::Other;
    std::string adapter_name_;
    uint32_t queue_family_ = 0;
    VkDevice device_ = VK_NULL_HANDLE;
    VkQueue queue_ = VK_NULL_HANDLE;
    VkDescriptorPool descriptor_pool_ = VK_NULL_HANDLE;
    // ImGui's helper struct: holds the swapchain, its render pass, and the per-image frames and
    // semaphores that render() uses.
    ImGui_ImplVulkanH_Window wd_;
    // Tells the destructor who frees the surface: once true, the ImGui window helper does so, and
    // destroying it separately would free it twice.
    bool swapchain_created_ = false;
    // Set from the present mode in create_swapchain() and reused for each rebuild, so the ImGui
    // back end and the swapchain agree on it.
    uint32_t min_image_count_ = 2;
    bool sdl_backend_ = false;
    bool vulkan_backend_ = false;
    // Set by a resize, or by an acquire or present that reports a mismatch; cleared only by
    // rebuild_swapchain().
    bool swapchain_stale_ = false;
    int width_ = 0;
    int height_ = 0;
};

// Tears down in reverse order of creation. Each step has its own check, because init() may have
// failed at any point.
VulkanGuiRenderer::~VulkanGuiRenderer() {
    // The GPU may still be executing the last submitted frame, and objects in use must not be
    // destroyed.
    if (device_ != VK_NULL_HANDLE) vkDeviceWaitIdle(device_);
    if (vulkan_backend_) ImGui_ImplVulkan_Shutdown();
    if (sdl_backend_) ImGui_ImplSDL2_Shutdown();
    if (swapchain_created_) {
        ImGui_ImplVulkanH_DestroyWindow(instance_, device_, &wd_, nullptr);  // also destroys the surface
    } else if (surface_ != VK_NULL_HANDLE) {
        vkDestroySurfaceKHR(instance_, surface_, nullptr);
    }
    // Comes after the ImGui shutdown, whose font descriptor set was allocated from this pool, and
    // before the device that owns the pool.
    if (descriptor_pool_ != VK_NULL_HANDLE) vkDestroyDescriptorPool(device_, descriptor_pool_, nullptr);
    if (device_ != VK_NULL_HANDLE) vkDestroyDevice(device_, nullptr);
    if (instance_ != VK_NULL_HANDLE) vkDestroyInstance(instance_, nullptr);
}

// The order is fixed: picking an adapter needs the surface, the swapchain needs the device, and
// the ImGui back end needs the render pass made with the swapchain. The first failure ends the
// chain and leaves cleanup to the destructor.
std::optional<GpuFailure> VulkanGuiRenderer::init() {
    if (auto failure = create_instance_and_surface()) return failure;
    if (auto failure = pick_adapter()) return failure;
    if (auto failure = create_device()) return failure;
    if (auto failure = create_swapchain()) return failure;
    return init_imgui_backend();
}

// Failures here carry `true`, which lets the caller try a fallback, since no GPU has been
// committed to yet.
std::optional<GpuFailure> VulkanGuiRenderer::create_instance_and_surface() {
    unsigned count = 0;
    // SDL names the instance extensions that this window's platform needs for a surface; without
    // them SDL_Vulkan_CreateSurface would fail.
    if (!SDL_Vulkan_GetInstanceExtensions(window_, &count, nullptr))
        return GpuFailure{std::string("Vulkan instance extensions unavailable: ") + SDL_GetError(), true};
    std::vector<const char*> extensions(count);
    SDL_Vulkan_GetInstanceExtensions(window_, &count, extensions.data());

    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "Kilnmoth";
    app.pEngineName = "kilnmoth";
    app.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = count;
    info.ppEnabledExtensionNames = extensions.data();
    if (VkResult r = vkCreateInstance(&info, nullptr, &instance_); r != VK_SUCCESS) {
        // Reset to null so that the destructor doesn't destroy a handle that was never validly
        // created; the surface, device and pool failures do the same.
        instance_ = VK_NULL_HANDLE;
        return GpuFailure{vk_error("Vulkan instance creation failed", r), true};
    }
    if (!SDL_Vulkan_CreateSurface(window_, instance_, &surface_)) {
        surface_ = VK_NULL_HANDLE;
        return GpuFailure{std::string("Vulkan surface creation failed: ") + SDL_GetError(), true};
    }
    return std::nullopt;
}

// Builds `candidates` and `families` in step with `devices`, so that the one index returned by
// choose_adapter() is valid in all three.
std::optional<GpuFailure> VulkanGuiRenderer::pick_adapter() {
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(instance_, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(instance_, &count, devices.data());
    std::vector<AdapterCandidate> candidates;
    std::vector<uint32_t> families;
    for (VkPhysicalDevice device : devices) {
        VkPhysicalDeviceProperties props;
        vkGetPhysicalDeviceProperties(device, &props);
        const std::optional<uint32_t> family = present_queue_family(device, surface_);
        // A device that can't present or lacks the swapchain extension is still added, marked
        // unusable; leaving it out would shift the later indices.
        candidates.push_back(
            {adapter_kind(props.deviceType), family.has_value() && has_swapchain_extension(device)});
        // The 0 only fills the slot of a device without a suitable family, which is marked
        // unusable above.
        families.push_back(family.value_or(0));
    }
    const std::optional<std::size_t> chosen = choose_adapter(candidates);
    if (!chosen) return GpuFailure{"no suitable Vulkan GPU adapter found for the window surface", true};
    adapter_ = devices[*chosen];
    adapter_kind_ = candidates[*chosen].kind;
    queue_family_ = families[*chosen];
    VkPhysicalDeviceProperties props;
    vkGetPhysicalDeviceProperties(adapter_, &props);
    adapter_name_ = props.deviceName;
    return std::nullopt;
}

// Creates the logical device with one queue from the chosen family, then the descriptor pool for
// ImGui. From here on failures carry `false`, so they are final.
std::optional<GpuFailure> VulkanGuiRenderer::create_device() {
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueFamilyIndex = queue_family_;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    // The extension must be enabled here as well; pick_adapter() only checked that the device
    // offers it.
    const char* extensions[] = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = extensions;
    if (VkResult r = vkCreateDevice(adapter_, &info, nullptr, &device_); r != VK_SUCCESS) {
        device_ = VK_NULL_HANDLE;
        return GpuFailure{vk_error("GPU device request (kilnmoth_device) failed", r), false};
    }
    // Index 0 is the only queue requested above. It belongs to the device and is not destroyed
    // separately.
    vkGetDeviceQueue(device_, queue_family_, 0, &queue_);

    // ImGui 1.86 needs one combined image sampler for its font atlas.
    VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 8}};
    VkDescriptorPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    // Allows single descriptor sets to be returned to the pool, not just the whole pool reset at
    // once.
    pool.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    pool.maxSets = 8;
    pool.poolSizeCount = 1;
    pool.pPoolSizes = sizes;
    if (VkResult r = vkCreateDescriptorPool(device_, &pool, nullptr, &descriptor_pool_); r != VK_SUCCESS) {
        descriptor_pool_ = VK_NULL_HANDLE;
        return GpuFailure{vk_error("GPU device request (kilnmoth_device) failed: descriptor pool", r), false};
    }
    return std::nullopt;
}

// Chooses format and present mode, fills `wd_` with them, then lets the ImGui helper build the
// swapchain, render pass and frames from those fields. The fields must therefore be set before the
// helper is called.
std::optional<GpuFailure> VulkanGuiRenderer::create_swapchain() {
    uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(adapter_, surface_, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(adapter_, surface_, &count, formats.data());
    std::vector<SurfaceFormatClass> classes;
    for (const VkSurfaceFormatKHR& f : formats) classes.push_back(format_class(f));
    // `classes` follows the order of `formats`, so the chosen index applies to both.
    const std::optional<std::size_t> format = choose_surface_format(classes);
    if (!format) return GpuFailure{"No supported surface texture formats found", false};

    VkSurfaceCapabilitiesKHR caps;
    // The render pass writes straight to the swapchain images, so the surface has to allow colour
    // attachment use.
    if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(adapter_, surface_, &caps) != VK_SUCCESS ||
        !(caps.supportedUsageFlags & VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT))
        return GpuFailure{"Surface is not supported by adapter", false};

    // Vsync on real hardware; a CPU rasteriser presents at once and the event loop paces frames.
    const bool vsync = wants_vsync(adapter_kind_);
    // In order of preference; FIFO comes last because Vulkan requires each presentable surface to
    // support it.
    const VkPresentModeKHR no_vsync_modes[] = {VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR,
                                               VK_PRESENT_MODE_FIFO_KHR};
    const VkPresentModeKHR vsync_modes[] = {VK_PRESENT_MODE_FIFO_KHR};
    wd_.Surface = surface_;
    wd_.SurfaceFormat = formats[*format];
    wd_.PresentMode = vsync ? ImGui_ImplVulkanH_SelectPresentMode(adapter_, surface_, vsync_modes, 1)
                            : ImGui_ImplVulkanH_SelectPresentMode(adapter_, surface_, no_vsync_modes, 3);
    // Makes the render pass clear the image on load, which is what puts the clear colour given to
    // render() to use.
    wd_.ClearEnable = true;
    // Mailbox needs a third image: one on screen, one waiting to be shown and one free to draw
    // into. The other modes get by with two.
    min_image_count_ = wd_.PresentMode == VK_PRESENT_MODE_MAILBOX_KHR ? 3 : 2;

    // Each side at least 1: a window that starts minimised still gets a valid swapchain.
    SDL_Vulkan_GetDrawableSize(window_, &width_, &height_);
    width_ = std::max(width_, 1);
    height_ = std::max(height_, 1);
    ImGui_ImplVulkanH_CreateOrResizeWindow(instance_, adapter_, device_, &wd_, queue_family_, nullptr, width_,
                                           height_, min_image_count_);
    // Set before the check below, so that even a failed attempt is torn down by the window helper,
    // along with the surface.
    swapchain_created_ = true;
    if (wd_.Swapchain == VK_NULL_HANDLE) return GpuFailure{"Surface is not supported by adapter", false};
    return std::nullopt;
}

// Starts the SDL and Vulkan halves of ImGui, then uploads the fonts synchronously. Each half
// records its own success, so the destructor shuts down just the part that started.
std::optional<GpuFailure> VulkanGuiRenderer::init_imgui_backend() {
    sdl_backend_ = ImGui_ImplSDL2_InitForVulkan(window_);
    ImGui_ImplVulkan_InitInfo info{};
    info.Instance = instance_;
    info.PhysicalDevice = adapter_;
    info.Device = device_;
    info.QueueFamily = queue_family_;
    info.Queue = queue_;
    info.DescriptorPool = descriptor_pool_;
    info.Subpass = 0;
    info.MinImageCount = min_image_count_;
    info.ImageCount = wd_.ImageCount;
    info.MSAASamples = VK_SAMPLE_COUNT_1_BIT;  // no depth buffer, one sample per pixel
    info.CheckVkResultFn = report_imgui_vk_result;
    // Pipelines are built against this render pass, so create_swapchain() must have run first.
    vulkan_backend_ = ImGui_ImplVulkan_Init(&info, wd_.RenderPass);
    if (!sdl_backend_ || !vulkan_backend_)
        return GpuFailure{"Dear ImGui Vulkan back end failed to start", false};

    // Upload the font atlas once through the first frame's command buffer.
    const ImGui_ImplVulkanH_Frame& frame = wd_.Frames[wd_.FrameIndex];
    vkResetCommandPool(device_, frame.CommandPool, 0);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(frame.CommandBuffer, &begin);
    ImGui_ImplVulkan_CreateFontsTexture(frame.CommandBuffer);
    vkEndCommandBuffer(frame.CommandBuffer);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &frame.CommandBuffer;
    // No fence is passed; the wait for an idle device below takes its place.
    if (VkResult r = vkQueueSubmit(queue_, 1, &submit, VK_NULL_HANDLE); r != VK_SUCCESS)
        return GpuFailure{vk_error("GPU font upload failed", r), false};
    // The staging memory and the command buffer are in use until the copy ends, so the upload
    // objects can be freed only after this wait.
    vkDeviceWaitIdle(device_);
    ImGui_ImplVulkan_DestroyFontUploadObjects();
    return std::nullopt;
}

// Rebuilds at the size last stored in `width_` and `height_`. Format, present mode and surface are
// kept in `wd_` from create_swapchain().
void VulkanGuiRenderer::rebuild_swapchain() {
    ImGui_ImplVulkan_SetMinImageCount(min_image_count_);
    ImGui_ImplVulkanH_CreateOrResizeWindow(instance_, adapter_, device_, &wd_, queue_family_, nullptr, width_,
                                           height_, min_image_count_);
    // The frames and semaphores have been created anew, so indices into the old ones mean nothing
    // now.
    wd_.FrameIndex = 0;
    wd_.SemaphoreIndex = 0;
    swapchain_stale_ = false;
}

// Draws and presents one frame. Two semaphores order the GPU work (acquire, draw, present), while
// the frame's fence keeps the CPU from reusing a command buffer that is still executing.
void VulkanGuiRenderer::render(ImDrawData* draw_data, ClearColour clear) {
    // Must precede the semaphore reads below, since a rebuild replaces the semaphores.
    if (swapchain_stale_) rebuild_swapchain();

    VkSemaphore acquired = wd_.FrameSemaphores[wd_.SemaphoreIndex].ImageAcquiredSemaphore;
    VkSemaphore finished = wd_.FrameSemaphores[wd_.SemaphoreIndex].RenderCompleteSemaphore;
    VkResult r =
        vkAcquireNextImageKHR(device_, wd_.Swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE, &wd_.FrameIndex);
    // A suboptimal image can still be drawn, so this frame goes on and the next one rebuilds. An
    // out-of-date swapchain gives no image, so the frame ends on the next line.
    if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) swapchain_stale_ = true;
    if (r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) return;  // no image: skip this frame, the next one retries

    // Frames are indexed by the acquired image, not by the semaphore index, as images may come
    // back in any order.
    ImGui_ImplVulkanH_Frame& frame = wd_.Frames[wd_.FrameIndex];
    // The previous submission for this image must have finished before its command pool is reset.
    // The fence is then reset, as a submit needs it unsignalled.
    vkWaitForFences(device_, 1, &frame.Fence, VK_TRUE, UINT64_MAX);
    vkResetFences(device_, 1, &frame.Fence);
    vkResetCommandPool(device_, frame.CommandPool, 0);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(frame.CommandBuffer, &begin);

    VkClearValue clear_value{};
    clear_value.color.float32[0] = clear.r;
    clear_value.color.float32[1] = clear.g;
    clear_value.color.float32[2] = clear.b;
    clear_value.color.float32[3] = 1.0f;
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = wd_.RenderPass;
    pass.framebuffer = frame.Framebuffer;
    pass.renderArea.extent.width = static_cast<uint32_t>(wd_.Width);
    pass.renderArea.extent.height = static_cast<uint32_t>(wd_.Height);
    pass.clearValueCount = 1;
    pass.pClearValues = &clear_value;
    vkCmdBeginRenderPass(frame.CommandBuffer, &pass, VK_SUBPASS_CONTENTS_INLINE);
    ImGui_ImplVulkan_RenderDrawData(draw_data, frame.CommandBuffer);
    vkCmdEndRenderPass(frame.CommandBuffer);
    vkEndCommandBuffer(frame.CommandBuffer);

    // Only colour output waits for the image; earlier stages such as vertex work may start before
    // it is available.
    const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &acquired;
    submit.pWaitDstStageMask = &wait_stage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &frame.CommandBuffer;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &finished;
    // The fence signals when this command buffer completes, which is what the wait above relies on
    // when the same image comes round again.
    if (vkQueueSubmit(queue_, 1, &submit, frame.Fence) != VK_SUCCESS) return;

    VkPresentInfoKHR present{};
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &finished;
    present.swapchainCount = 1;
    present.pSwapchains = &wd_.Swapchain;
    present.pImageIndices = &wd_.FrameIndex;
    r = vkQueuePresentKHR(queue_, &present);
    // Presenting can find the mismatch too, for example when the window changed size during the
    // frame; the rebuild waits for the next render().
    if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) swapchain_stale_ = true;
    // Moves to the next semaphore pair so that the coming frame doesn't reuse one still in flight:
    // with 3 images the index runs 0, 1, 2, 0.
    wd_.SemaphoreIndex = (wd_.SemaphoreIndex + 1) % wd_.ImageCount;
}

}  // namespace

// On failure the unique_ptr destroys the half-built renderer, freeing whatever init() had created
// before the error is returned.
GuiRendererResult create_vulkan_gui_renderer(SDL_Window* window) {
    auto renderer = std::make_unique<VulkanGuiRenderer>(window);
    if (std::optional<GpuFailure> failure = renderer->init()) return *failure;
    return std::unique_ptr<GuiRenderer>(std::move(renderer));
}

}  // namespace kilnmoth
