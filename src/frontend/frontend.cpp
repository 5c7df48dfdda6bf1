// The desktop front end: see frontend.h.
#include "frontend/frontend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/device.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/render/render_settings.h"
#include "frontend/audio_sdl.h"
#include "frontend/gl_renderer.h"
#include "frontend/input_sdl.h"
#include "frontend/ui_painter.h"

#include <stb_image_write.h>

namespace frontend {

// Runs a window's frame from events to the picture on screen, with PNG writing and link opening
// beside it. Opening makes the window first, then the renderer, input feed, sound and UI painter,
// and hangs the draw on the device's draw phase. Each poll feeds events to the window, then to
// input and the hooks. Each draw renders the world, runs the UI hooks, copies the back buffer if a
// capture is pending, and swaps.
bool writePng(const Image& image, const std::filesystem::path& file, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        error = "no image to write";
        return false;
    }
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        error = "could not write " + file.string();
        return false;
    }
    return true;
}

std::unique_ptr<Frontend> Frontend::open(engine::Device& device, const WindowOptions& options, std::string& error) {
    std::unique_ptr<Window> window = Window::open(options, error);
    if (!window) return nullptr;
    std::unique_ptr<Frontend> frontend(new Frontend(device, std::move(window)));
    engine::logInfo(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return frontend;
}

// The window is declared before the renderer, so it is made first: the renderer's constructor
// already creates GL objects and needs the context.
Frontend::Frontend(engine::Device& device, std::unique_ptr<Window> window)
    : device_(device), window_(std::move(window)), renderer_(std::make_unique<GlRenderer>()),
      alive_(std::make_shared<Frontend*>(this)) {
    engine::Device::Scope in(device_);
    input_ = std::make_unique<InputFeed>(engine::input());
    input_->resize({window_->windowSize(), window_->drawableSize()});
    SdlAudioBackend::install(device_);
    ui_ = std::make_unique<UiPainter>();
    // Registered here, so the painter runs before UI hooks added later, and they draw over it.
    onUiPass.push_back([this](int width, int height) { ui_->paint(device_.world(), {width, height}); });
    // The device keeps this hook after the front end is gone. The weak pointer then fails to lock,
    // and the draw is skipped without touching a dead object.
    device_.onDraw.push_back([alive = std::weak_ptr<Frontend*>(alive_)] {
        if (auto self = alive.lock(); self && *self) (*self)->draw();
    });
}

Frontend::~Frontend() {
    *alive_ = nullptr;
    ui_.reset();  // GL objects go while the context lives
    renderer_.reset();
}

bool Frontend::pollEvents() {
    engine::Device::Scope in(device_);
    input_->beginFrame();
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) open = false;
        if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: open = false; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: input_->resize({window_->windowSize(), window_->drawableSize()}); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: input_->releaseAll(); break;
            default: break;
            }
        }
        // An event the window reports as handled stops here: neither the input feed nor the hooks
        // see it. The close and resize cases above have already run by then.
        if (window_->handle(event)) continue;
        input_->handle(event);
        for (auto& hook : onEvent) hook(event);
    }
    input_->applyCursor();
    return open;
}

void Frontend::draw() {
    if (window_->minimized()) return;
    const glm::ivec2 size = window_->drawableSize();
    // A frame cap of the quality settings is kept by the program's pacing; vsync when it is asked.
    window_->setSwapInterval(engine::qualitySettings().vSyncCount());
    renderer_->drawFrame(size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    for (auto& hook : onUiPass) hook(size.x, size.y);
    // Read after the UI pass, so the capture includes it, and before the swap, after which the
    // back buffer's contents are undefined. The flag is cleared first, so one request gives one
    // capture.
    if (captureRequested_) {
        captureRequested_ = false;
        capture_.width = size.x;
        capture_.height = size.y;
        capture_.rgba.assign(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, capture_.rgba.data());
        // GL counts rows from the bottom.
        const std::size_t row = static_cast<std::size_t>(size.x) * 4;
        std::vector<std::uint8_t> swap(row);
        // Swaps rows from both ends towards the middle. With 5 rows, 0 trades with 4 and 1 with 3;
        // row 2 stays where it is.
        for (int y = 0; y < size.y / 2; ++y) {
            std::uint8_t* a = capture_.rgba.data() + static_cast<std::size_t>(y) * row;
            std::uint8_t* b = capture_.rgba.data() + static_cast<std::size_t>(size.y - 1 - y) * row;
            std::memcpy(swap.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, swap.data(), row);
        }
    }
    window_->swap();
}

bool openLink(const std::string& url, std::string& error) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

}  // namespace frontend
