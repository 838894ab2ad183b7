/*
 * Runs a desktop window around a device: SDL supplies the events, OpenGL draws the scene into an
 * off-screen target, and ImGui carries the UI on top of it. The steps of a frame hand their
 * results on through Impl: pumpEvents refreshes the geometry and input, draw fills the target and
 * the frame figures, and present copies the target to the window and measures the frame time.
 * Because the finished frame stays in the target, screenshot and readFrame work after present too.
 * Opening goes from SDL to window, context, renderer and ImGui; shutdown undoes it, including an
 * opening that stopped halfway.
 */
#include "desktop/client.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <spdlog/spdlog.h>

#include "desktop/ragdoll_poses.hpp"
#include "engine/device.hpp"
#include "engine/haptics.hpp"
#include "frame_pacer.hpp"
#include "gamepad.hpp"
#include "gl.hpp"
#include "graphics_facts.hpp"
#include "input_router.hpp"
#include "render/draw_list.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "render_target.hpp"
#include "scene_renderer.hpp"
#include "screenshot.hpp"
#include "ui/input_field.hpp"
#include "ui/ui_system.hpp"
#include "ui_renderer.hpp"

namespace desktop {

namespace {

constexpr Uint32 kSdlSystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
// The UI face at a few sizes; a text uses the nearest at or above its pixel size.
constexpr float kFontSizes[] = {16.0f, 24.0f, 36.0f, 56.0f};
// Latin with its supplement and Extended-A, general punctuation.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2000, 0x206F, 0};

using Clock = std::chrono::steady_clock;

// The 3D picture's size: the window's, scaled by the quality level.
glm::ivec2 scenePixels(glm::ivec2 window, float scale) {
    // At full scale the size equals the window's exactly, which is how sceneTarget knows to draw
    // straight into the frame.
    if (scale >= 1.0f) return window;
    // Adding 0.5 rounds to the nearest pixel: 1281 at scale 0.5 gives 641. The lower bound keeps a
    // tiny scale from asking for an empty framebuffer.
    return glm::max(glm::ivec2(glm::vec2(window) * scale + 0.5f), glm::ivec2(1));
}

// A minimised window is an application in the background; restoring it brings it back.
std::optional<bool> applicationPause(const SDL_Event& event) {
    // An empty result means the event says nothing about pausing, so the caller leaves the
    // device's state as it is.
    if (event.type == SDL_APP_WILLENTERBACKGROUND) return true;
    if (event.type == SDL_APP_DIDENTERFOREGROUND) return false;
    if (event.type != SDL_WINDOWEVENT) return std::nullopt;
    if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) return true;
    if (event.window.event == SDL_WINDOWEVENT_RESTORED) return false;
    return std::nullopt;
}

}  // namespace

// Everything that belongs to one open window. The null handles and the started flags record how
// far opening got, so that shutdown releases just what exists. The GL objects are reset there by
// hand, while the context still lives, rather than left to member order.
struct Client::Impl {
    std::shared_ptr<spdlog::logger> log;
    WindowSettings settings;
    bool sdlStarted = false;
    bool controllersStarted = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ImGuiContext* imgui = nullptr;
    bool imguiPlatform = false;
    bool imguiRenderer = false;

    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<RenderTarget> target;       // the frame at the window's size
    std::unique_ptr<RenderTarget> scaledScene;  // the 3D picture below the window's size
    UiFonts fonts;
    std::unique_ptr<UiRenderer> uiRenderer;
    // The multisampling in use, which can be lower than the setting: startDrawing halves it until
    // the driver accepts, and ensureMultisampled drops it to 0.
    int samples = 0;

    InputRouter router;
    std::unique_ptr<Gamepad> gamepad;
    // The window's size twice: in points, as SDL reports the mouse, and in pixels, as OpenGL
    // draws. On high-density displays they differ.
    WindowGeometry geometry;
    FrameInput input;
    bool overlay = false;
    GraphicsFacts graphics;
    bool textInputOn = false;

    FramePacer pacer;
    float frameDelta = 1.0f / 60.0f;
    // This and vSyncCount are copied from the device by draw, since present is not given the
    // device.
    int targetFrameRate = -1;
    int vSyncCount = 0;
    int swapInterval = -1;

    render::DrawList list;
    render::FrameBatches batches;
    FrameStats stats;
    // Set once the target holds a complete frame; until then there is nothing to copy to the
    // window or read back.
    bool drawn = false;
    Clock::time_point started = Clock::now();

    engine::Status openWindow();
    engine::Status startDrawing();
    bool ensureMultisampled(RenderTarget& into, glm::ivec2 size);
    RenderTarget* sceneTarget(glm::ivec2 size);
    void startImGui();
    void loadFonts();
    void addFontSizes(const std::string& file, std::vector<ImFont*>& out);
    std::optional<glm::vec2> hoverPixel() const;
    void updateGeometry();
    void shutdown();
    void drawOverlay();
    void updateTextInput(const ui::UiSystem* ui);
    void noteFocus(Uint8 windowEvent, engine::DeviceFacts& facts);
    void followWindowRequests(const engine::DeviceFacts& facts);
    // The last state asked for through the device's facts, compared with them at each pump to
    // notice a change.
    bool fullScreen = false;
    bool pointerHidden = false;
    glm::ivec2 windowedPoints{0};  // the window's size when it last did not fill the screen
    bool routedToImGui(const SDL_Event& event) const;
};

engine::Status Client::Impl::openWindow() {
    // SDL counts the users of each subsystem, so starting and quitting them here leaves those of
    // another client running.
    if (SDL_InitSubSystem(kSdlSystems) != 0)
        return engine::Status::error(std::string("no display: ") + SDL_GetError());
    sdlStarted = true;
    // Started apart from video and events because a failure here is only logged: the window works
    // without controllers.
    controllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!controllersStarted) log->info("No game controller support: {}", SDL_GetError());

    // These attributes must be set before the window and context are made, since SDL reads them at
    // that moment.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Frames are drawn off screen and copied: the window itself needs colour only.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(settings.width, 1), std::max(settings.height, 1), flags);
    // The early returns release nothing themselves; open calls shutdown on an error status.
    if (!window)
        return engine::Status::error(std::string("cannot open a window: ") + SDL_GetError());
    context = SDL_GL_CreateContext(window);
    if (!context)
        return engine::Status::error(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window, context);
    // Needs the context to be current, like the glGetString calls after it.
    graphics = readGraphicsFacts();
    log->info("Window {}x{}: {} ({})", settings.width, settings.height,
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return engine::Status::ok();
}

engine::Status Client::Impl::startDrawing() {
    scene = std::make_unique<SceneRenderer>(*log);
    std::string error;
    if (!scene->init(error)) return engine::Status::error("scene shaders: " + error);
    target = std::make_unique<RenderTarget>();
    scaledScene = std::make_unique<RenderTarget>();
    // The first framebuffer needs the window's pixel size, so it is read before the loop below.
    updateGeometry();
    samples = std::max(settings.msaaSamples, 0);
    // Halving goes 4, 2, 1, 0; only a refusal without multisampling is an error.
    while (!target->ensure(geometry.pixels.x, geometry.pixels.y, samples)) {
        if (samples == 0) return engine::Status::error("no off-screen framebuffer");
        log->info("{}x multisampling refused; trying {}", samples, samples / 2);
        samples /= 2;
    }
    return engine::Status::ok();
}

bool Client::Impl::ensureMultisampled(RenderTarget& into, glm::ivec2 size) {
    if (into.ensure(size.x, size.y, samples)) return true;
    log->warn("Off-screen framebuffer lost; drawing without multisampling");
    // Holds for both targets from now on, so later frames do not retry the refused count and log
    // again.
    samples = 0;
    return into.ensure(size.x, size.y, 0);
}

// The target the scene is drawn into: the frame itself at full resolution; below it, a smaller
// one that is then scaled into the frame, which (single-sampled) takes the sharp UI on top.
RenderTarget* Client::Impl::sceneTarget(glm::ivec2 size) {
    if (size == geometry.pixels) return ensureMultisampled(*target, size) ? target.get() : nullptr;
    // Needs both targets: the small one for the scene and the full-size one to scale it into. A
    // null result makes draw give up this frame.
    if (!ensureMultisampled(*scaledScene, size) ||
        !target->ensure(geometry.pixels.x, geometry.pixels.y, 0))
        return nullptr;
    return scaledScene.get();
}

// Leaves at least one face in fonts.bySize: a missing file and an unreadable one both end in the
// built-in font. Bold faces may stay empty.
void Client::Impl::loadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    const std::string file =
        settings.fontFile.empty() ? std::string(BRAWL_UI_FONT) : settings.fontFile;
    // With an error code passed in, a path that cannot be examined counts as missing instead of
    // throwing.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored)) {
        log->warn("UI font '{}' missing: texts use the built-in bitmap font", file);
        fonts.bySize.push_back(io.Fonts->AddFontDefault());
        return;
    }
    addFontSizes(file, fonts.bySize);
    // A named face has no known bold cut: its bold texts use the face itself.
    if (settings.fontFile.empty()) addFontSizes(BRAWL_UI_BOLD_FONT, fonts.boldBySize);
    if (fonts.bySize.empty()) {
        log->warn("UI font '{}' unreadable: texts use the built-in bitmap font", file);
        fonts.bySize.push_back(io.Fonts->AddFontDefault());
    }
}

void Client::Impl::addFontSizes(const std::string& file, std::vector<ImFont*>& out) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored)) return;
    ImGuiIO& io = ImGui::GetIO();
    for (const float size : kFontSizes) {
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        // ImGui keeps the pointer to the glyph ranges until it builds its atlas, so they must be
        // static as kGlyphRanges is. A size that fails to load is left out; the others stay in
        // ascending order.
        if (ImFont* font = io.Fonts->AddFontFromFileTTF(file.c_str(), size, &config, kGlyphRanges))
            out.push_back(font);
    }
}

// Runs after startDrawing, because the UI renderer takes its textures from the scene renderer's
// cache.
void Client::Impl::startImGui() {
    imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written next to the program
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    loadFonts();
    imguiPlatform = ImGui_ImplSDL2_InitForOpenGL(window, context);
    imguiRenderer = ImGui_ImplOpenGL3_Init("#version 330 core");
    TextureCache& textures = scene->textures();
    // The callback holds a reference into scene, so uiRenderer must be destroyed before scene, as
    // shutdown does.
    uiRenderer = std::make_unique<UiRenderer>(
        [&textures](std::string_view name) {
            return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(textures.get(name)));
        },
        fonts);
}

void Client::Impl::updateGeometry() {
    if (!window) return;
    SDL_GetWindowSize(window, &geometry.points.x, &geometry.points.y);
    SDL_GL_GetDrawableSize(window, &geometry.pixels.x, &geometry.pixels.y);
    // A window without area still counts as one pixel and one point, which keeps framebuffers
    // valid and draw from dividing by zero.
    geometry.pixels = glm::max(geometry.pixels, glm::ivec2(1));
    geometry.points = glm::max(geometry.points, glm::ivec2(1));
    // Skipped in full screen, so that windowSize goes on giving the size to return to.
    if (!fullScreen) windowedPoints = geometry.points;
}

// Can run at any stage and more than once, as each handle and flag is checked and then cleared.
// The order matters: ImGui's backends before its context, GL objects before the GL context, that
// before the window, and SDL's subsystems last.
void Client::Impl::shutdown() {
    // Deleting GL objects acts on the current context, which may be another client's at this
    // point.
    if (context && window) SDL_GL_MakeCurrent(window, context);
    // The cursor's visibility belongs to the whole process, so a hidden one is shown again before
    // the window goes.
    if (pointerHidden) SDL_ShowCursor(SDL_ENABLE);
    pointerHidden = false;
    if (imgui) {
        ImGui::SetCurrentContext(imgui);
        if (imguiRenderer) ImGui_ImplOpenGL3_Shutdown();
        if (imguiPlatform) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(imgui);
        imgui = nullptr;
        imguiRenderer = imguiPlatform = false;
    }
    uiRenderer.reset();
    fonts.bySize.clear();
    fonts.boldBySize.clear();
    scene.reset();
    target.reset();
    scaledScene.reset();
    // Goes while the controller subsystem is still running; that is quit further down.
    gamepad.reset();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    if (controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (sdlStarted) SDL_QuitSubSystem(kSdlSystems);
    controllersStarted = sdlStarted = false;
    drawn = false;
}

bool Client::Impl::routedToImGui(const SDL_Event& event) const {
    // With the overlay hidden, no event is held back from the game.
    if (!overlay) return false;
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_TEXTINPUT:
        case SDL_KEYDOWN:
            return io.WantCaptureKeyboard;
        // Button and key releases are among the events let through, so a press that the router saw
        // also gets its release.
        default:
            return false;
    }
}

void Client::Impl::updateTextInput(const ui::UiSystem* ui) {
    const bool wanted = ui && ui->focusedInputField();
    // Acts only on a change, so SDL is not told to start or stop text input at every pump. A
    // device without a UI system counts as having no focused field.
    if (wanted == textInputOn) return;
    textInputOn = wanted;
    if (wanted)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void Client::Impl::noteFocus(Uint8 windowEvent, engine::DeviceFacts& facts) {
    if (windowEvent == SDL_WINDOWEVENT_FOCUS_LOST) facts.windowFocused = false;
    if (windowEvent == SDL_WINDOWEVENT_FOCUS_GAINED) facts.windowFocused = true;
}

// Full screen and the cursor follow what the game (or F11) asked for.
void Client::Impl::followWindowRequests(const engine::DeviceFacts& facts) {
    if (facts.fullScreen != fullScreen) {
        if (SDL_SetWindowFullscreen(window, facts.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) !=
            0)
            log->info("Full screen refused: {}", SDL_GetError());
        // Noted even when SDL refused, so the same request is not repeated and logged at each
        // pump. It is set before updateGeometry, which would otherwise store the full-screen size
        // as the windowed one.
        fullScreen = facts.fullScreen;
        updateGeometry();
    }
    if (facts.pointerHidden != pointerHidden) {
        // ImGui would show the cursor again at its next frame unless told to leave it alone.
        ImGuiIO& io = ImGui::GetIO();
        if (facts.pointerHidden)
            io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        else
            io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
        SDL_ShowCursor(facts.pointerHidden ? SDL_DISABLE : SDL_ENABLE);
        pointerHidden = facts.pointerHidden;
    }
}

// Must be called between ImGui::NewFrame and ImGui::Render, as draw does.
void Client::Impl::drawOverlay() {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.6f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration |
                                   ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("frame", nullptr, flags)) {
        // A frame time of 1/60 s reads as 60.0 fps (16.67 ms); a time of 0 shows 0 fps instead of
        // dividing by it.
        ImGui::Text("%.1f fps (%.2f ms)", frameDelta > 0 ? 1.0f / frameDelta : 0.0f,
                    frameDelta * 1000.0f);
        ImGui::Text("%d renderers, %d items, %d draws", stats.renderersSeen, stats.drawItems,
                    stats.drawCalls);
        ImGui::Text("draw list %.3f ms, %d UI graphics", stats.listMilliseconds, stats.uiGraphics);
        ImGui::Text("%dx%d px, %dx MSAA%s", geometry.pixels.x, geometry.pixels.y, samples,
                    input.controllerConnected ? ", controller" : "");
    }
    // ImGui wants End after each Begin, also when Begin returned false.
    ImGui::End();
}

// The mouse over the window with no button held, in the UI's pixels (y up).
std::optional<glm::vec2> Client::Impl::hoverPixel() const {
    if (SDL_GetMouseFocus() != window) return std::nullopt;
    int x = 0;
    int y = 0;
    // SDL returns the mask of held buttons, so any non-zero value means a press or drag and no
    // hover.
    if (SDL_GetMouseState(&x, &y) != 0) return std::nullopt;
    return geometry.toPixels(static_cast<float>(x), static_cast<float>(y));
}

Client::Client() : impl_(std::make_unique<Impl>()) {}

Client::~Client() {
    close();
}

engine::Status Client::open(const WindowSettings& settings) {
    // Opening again first closes the former window, so a failed second open leaves the client
    // closed.
    close();
    impl_->settings = settings;
    // Set before startDrawing measures the window: in full screen, updateGeometry then leaves the
    // requested size below as the windowed one.
    impl_->fullScreen = settings.fullscreen;
    impl_->windowedPoints = {settings.width, settings.height};
    impl_->log = settings.logger ? settings.logger : spdlog::default_logger();
    impl_->overlay = settings.developerOverlay;
    engine::Status status = impl_->openWindow();
    if (status) status = impl_->startDrawing();
    if (!status) {
        impl_->shutdown();
        return status;
    }
    impl_->startImGui();
    impl_->gamepad = std::make_unique<Gamepad>();
    if (impl_->controllersStarted) impl_->gamepad->openFirstPresent();
    SDL_StopTextInput();  // on again while a text field has the focus
    impl_->textInputOn = false;
    // The zero point of the running time that draw hands to the UI renderer.
    impl_->started = Clock::now();
    return engine::Status::ok();
}

bool Client::isOpen() const {
    return impl_->window != nullptr;
}

void Client::close() {
    impl_->shutdown();
}

bool Client::pumpEvents(engine::Device& device) {
    Impl& d = *impl_;
    if (!d.window) return false;
    // ImGui has one current context, and another client may have set its own since the last call.
    ImGui::SetCurrentContext(d.imgui);
    ui::UiSystem* ui = device.findSystem<ui::UiSystem>();
    d.router.beginPump(d.input);
    d.updateGeometry();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // ImGui and the gamepad see each event first, including those that F1, F11 or the overlay
        // keep from the router.
        ImGui_ImplSDL2_ProcessEvent(&event);
        d.gamepad->handle(event);
        // Key repeats are ignored, so holding F1 toggles once; the same goes for F11.
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1 && !event.key.repeat) {
            d.overlay = !d.overlay;
            continue;
        }
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
            // Only the fact changes here; followWindowRequests applies it after the loop, on the
            // same path as a request from the game.
            device.facts().fullScreen = !device.facts().fullScreen;
            continue;
        }
        if (event.type == SDL_WINDOWEVENT) d.noteFocus(event.window.event, device.facts());
        // Refreshed inside the loop so that later events of this pump are routed with the new
        // size.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            d.updateGeometry();
        if (const std::optional<bool> paused = applicationPause(event))
            device.setApplicationPaused(*paused);
        if (d.routedToImGui(event)) continue;
        d.router.route(event, d.geometry, ui, d.input);
    }
    d.router.endPump(ui, d.gamepad->stick(), d.gamepad->connected(), ui && ui->focusedInputField(),
                     d.input);
    engine::DeviceFacts& facts = device.facts();
    // Comes before the screen size is written, because switching full screen changes the geometry.
    d.followWindowRequests(facts);
    facts.screenWidth = d.geometry.pixels.x;
    facts.screenHeight = d.geometry.pixels.y;
    facts.graphicsShaderLevel = d.graphics.shaderLevel;
    // Without a positive figure from the driver, the device keeps the value it had; the DPI below
    // works the same way.
    if (d.graphics.memoryMB > 0) facts.graphicsMemoryMB = d.graphics.memoryMB;
    float dpi = 0.0f;
    // SDL gives a negative index when it cannot tell the display; the first one is asked instead.
    if (SDL_GetDisplayDPI(std::max(SDL_GetWindowDisplayIndex(d.window), 0), &dpi, nullptr,
                          nullptr) == 0 &&
        dpi > 0.0f)
        facts.dpi = dpi;
    d.updateTextInput(ui);
    // Copied before the back-key callback, which can then read this pump's input from the device.
    device.state<FrameInput>() = d.input;
    if (d.input.backPressed && onBackKey) onBackKey();
    return !d.input.closeRequested;
}

const FrameInput& Client::input() const {
    return impl_->input;
}

void Client::draw(engine::Device& device) {
    Impl& d = *impl_;
    if (!d.window) return;
    SDL_GL_MakeCurrent(d.window, d.context);
    ImGui::SetCurrentContext(d.imgui);
    // Measured again because the window may have changed since the events were pumped.
    d.updateGeometry();
    installRagdollPoses(device);

    const auto listStart = Clock::now();
    render::buildMainCameraDrawList(device, d.list);
    render::packBatches(d.list, d.batches);
    d.stats.listMilliseconds =
        std::chrono::duration<float, std::milli>(Clock::now() - listStart).count();
    d.stats.renderersSeen = d.list.renderersSeen;
    d.stats.drawItems = static_cast<int>(d.list.items.size());

    RenderTarget* sceneTarget =
        d.sceneTarget(scenePixels(d.geometry.pixels, d.list.quality.resolutionScale));
    // The target and the drawn flag keep their state, while the list figures above are already
    // those of this attempt.
    if (sceneTarget == nullptr) return;
    sceneTarget->bindForDrawing();
    const SceneStats scene = d.scene->draw(d.list, d.batches, device.state<render::MeshLibrary>(),
                                           device.state<render::MaterialTable>(),
                                           sceneTarget->width(), sceneTarget->height());
    d.stats.drawCalls = scene.drawCalls;
    if (sceneTarget != d.target.get()) {
        // Multisampled pixels have to be merged before the picture can be scaled into the frame.
        sceneTarget->resolve();
        sceneTarget->blitInto(*d.target);
    }

    // Both backends prepare their part, such as display size and input, before ImGui::NewFrame
    // uses it.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    d.stats.uiGraphics = 0;
    if (const ui::UiSystem* ui = device.findSystem<ui::UiSystem>()) {
        // Converts the UI's pixels to ImGui's points: a window 1280 points and 2560 pixels wide
        // gives 0.5.
        const float pointsPerPixel = static_cast<float>(d.geometry.points.x) / d.geometry.pixels.x;
        const double seconds = std::chrono::duration<double>(Clock::now() - d.started).count();
        // The background list is drawn beneath ImGui's windows, so the developer overlay stays on
        // top of the game's UI.
        d.stats.uiGraphics = d.uiRenderer->draw(*ui, *ImGui::GetBackgroundDrawList(),
                                                static_cast<float>(d.target->height()),
                                                pointsPerPixel, seconds, d.hoverPixel());
    }
    if (d.overlay) d.drawOverlay();
    ImGui::Render();
    // After a scaled scene the smaller target was the one bound, so the frame is bound again for
    // the UI.
    d.target->bindForDrawing();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Comes after the UI so that the copy to the window and a read-back contain it.
    d.target->resolve();
    d.drawn = true;
    d.targetFrameRate = device.time().targetFrameRate;
    d.vSyncCount = device.time().vSyncCount;
}

void Client::present() {
    Impl& d = *impl_;
    if (!d.window) return;
    SDL_GL_MakeCurrent(d.window, d.context);
    // Before the first draw the buffers are still swapped, but nothing is copied into them.
    if (d.drawn) d.target->blitToWindow(d.geometry.pixels.x, d.geometry.pixels.y);
    const int interval = FramePacer::swapInterval(d.vSyncCount);
    if (interval != d.swapInterval) {
        if (SDL_GL_SetSwapInterval(interval) != 0)
            d.log->info("Swap interval {} refused: {}", interval, SDL_GetError());
        // Stored even after a refusal, so an interval the driver rejects is tried and logged once,
        // not at each frame.
        d.swapInterval = interval;
    }
    // The pause sits between the copy and the swap, so the finished frame waits and is shown on
    // time.
    const auto wait = d.pacer.waitBeforeShowing(Clock::now(), d.targetFrameRate, d.vSyncCount);
    if (wait > Clock::duration::zero()) std::this_thread::sleep_for(wait);
    SDL_GL_SwapWindow(d.window);
    // The clock is read after the swap, so time spent blocked on vsync counts towards the frame.
    d.frameDelta = d.pacer.frameShown(Clock::now());
}

float Client::frameDelta() const {
    return impl_->frameDelta;
}

bool Client::screenshot(const std::filesystem::path& path) {
    Impl& d = *impl_;
    if (!d.window || !d.drawn) {
        (d.log ? *d.log : *spdlog::default_logger())
            .warn("Screenshot {}: nothing drawn yet", path.string());
        return false;
    }
    std::vector<std::uint8_t> pixels;
    glm::ivec2 size(0);
    // The message used when readFrame fails, as that only returns false.
    std::string error = "cannot read the frame back";
    if (!readFrame(pixels, size) || !writePng(path, size.x, size.y, pixels, error)) {
        d.log->warn("Screenshot {}: {}", path.string(), error);
        return false;
    }
    d.log->info("Screenshot written: {}", path.string());
    return true;
}

bool Client::readFrame(std::vector<std::uint8_t>& rgba, glm::ivec2& size) {
    Impl& d = *impl_;
    if (!d.window || !d.drawn) return false;
    SDL_GL_MakeCurrent(d.window, d.context);
    // The target's size, not the window's, which may have changed since the frame was drawn.
    size = {d.target->width(), d.target->height()};
    return d.target->readPixels(rgba);
}

void Client::installHaptics(engine::Device& device) {
    // The gamepad object exists only while the client is open, so before open this does nothing.
    // Otherwise the device's former haptics are replaced.
    if (!impl_->gamepad) return;
    device.state<engine::HapticsService>().haptics =
        std::make_unique<ControllerHaptics>(impl_->gamepad->slot());
}

const FrameStats& Client::stats() const {
    return impl_->stats;
}

glm::ivec2 Client::windowSize() const {
    return impl_->windowedPoints;
}

bool Client::fullScreen() const {
    return impl_->fullScreen;
}

bool Client::overlayShown() const {
    return impl_->overlay;
}

glm::ivec2 Client::drawableSize() const {
    return impl_->geometry.pixels;
}

}  // namespace desktop
