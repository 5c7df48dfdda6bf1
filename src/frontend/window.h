// The desktop window: an SDL2 window with an OpenGL 3.3 core context (through libepoxy),
// resizable, high-DPI aware, fullscreen on F11. With the offscreen option it uses SDL's offscreen
// video driver on Mesa's EGL, so screenshots, tests and benchmarks run without a display.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace frontend {

struct WindowOptions {
    std::string title = "Korvalis";
    int width = 1280;  // in points; the drawable may be larger on a high-DPI screen
    int height = 720;
    bool offscreen = false;
};

class Window {
public:
    // Opens the window and makes its context current. Null, with the reason in `error`, when SDL,
    // the window or a 3.3 core context cannot be had.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    glm::ivec2 windowSize() const;    // points
    glm::ivec2 drawableSize() const;  // pixels
    bool minimized() const;
    bool fullscreen() const;
    void setFullscreen(bool on);

    // Window events it acts on itself: F11 toggles fullscreen. True when the event was used.
    bool handle(const SDL_Event& event);

    // 0 off, 1 and up wait for that many vertical blanks (adaptive sync is not asked for).
    void setSwapInterval(int interval);
    void swap();

private:
    Window(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int swapInterval_ = -1;
};

}  // namespace frontend
