// The desktop front end of one device: its window, the world drawn with OpenGL, sound and the
// input feed, and the seams the user interface hangs from.
//
// Each frame the program calls pollEvents() (window events, then the input feed), then steps the
// device; the device's draw phase draws every camera's view of the world, then the UI pass, reads
// the frame back when a capture was asked for, and shows it. A minimized window draws nothing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/window.h"

namespace engine {
class Device;
}

namespace frontend {

class GlRenderer;
class InputFeed;
class UiPainter;

// A frame read back: RGBA, 8 bits each, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // The pixel at x, y counted from the top-left corner.
    const std::uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Writes the image as a PNG; the reason in `error` on failure.
bool writePng(const Image& image, const std::filesystem::path& file, std::string& error);

// Opens a link in the system's browser; the reason in `error` when it cannot.
bool openLink(const std::string& url, std::string& error);

class Frontend {
public:
    // Opens the window on `device` and attaches to it: the input feed, sound (silent without a
    // sound device) and the draw hook. Null, with the reason in `error`, without a window.
    static std::unique_ptr<Frontend> open(engine::Device& device, const WindowOptions& options, std::string& error);
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // Handles the events waiting: the window's own (close, F11, resize, focus), then each to the
    // input feed and the event hooks. False once the window was asked to close.
    bool pollEvents();

    // The next frame drawn is read back; capture() holds it afterwards.
    void requestCapture() { captureRequested_ = true; }
    const Image& capture() const { return capture_; }
    bool captured() const { return !capture_.rgba.empty(); }

    Window& window() { return *window_; }
    GlRenderer& renderer() { return *renderer_; }
    UiPainter& ui() { return *ui_; }

    // Seams for the user interface (and whatever else draws or listens on this window):
    // every SDL event, after the window and the input feed had it.
    std::vector<std::function<void(const SDL_Event&)>> onEvent;
    // After the world is drawn: the default framebuffer is bound, its viewport the whole drawable.
    std::vector<std::function<void(int drawableWidth, int drawableHeight)>> onUiPass;

private:
    Frontend(engine::Device& device, std::unique_ptr<Window> window);
    void draw();

    engine::Device& device_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<InputFeed> input_;
    std::unique_ptr<UiPainter> ui_;  // the first UI pass: the device's canvases and name tags
    std::shared_ptr<Frontend*> alive_;  // the draw hook's way to this, emptied on destruction
    bool captureRequested_ = false;
    Image capture_;
};

}  // namespace frontend
