// korvalis: the game. Starts one device, loads the main menu and runs the frame loop, in a window
// or, with --headless, without one.
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "content/scenes.h"
#include "engine/application.h"
#include "engine/device.h"
#include "engine/driver/driver.h"
#include "engine/driver/script.h"
#include "engine/log.h"
#include "engine/render/render_settings.h"
#include "engine/scenes.h"
#include "multiplayer/menu_manager.h"

#ifdef KORVALIS_HAS_FRONTEND
#include "frontend/frontend.h"
#endif

namespace {

// Printed to stdout for --help, and to stderr after an unknown option or a missing value. The
// window size and data folder defaults are repeated by hand, so they have to be kept in step with
// the code.
constexpr const char* kUsage =
    "usage: korvalis [options]\n"
    "  --headless        run without a window\n"
    "  --frames N        stop after N frames (at a fixed 1/60 s per frame)\n"
    "  --screenshot FILE draw offscreen (no display needed) and write the last of the --frames N\n"
    "                    frames, or the frame after the --script, to FILE as a PNG\n"
    "  --size WxH        the window's size in points (default 1280x720)\n"
    "  --scene NAME      start in the scene NAME instead of the main menu\n"
    "  --data-dir DIR    keep preferences and save files in DIR\n"
    "                    (default $XDG_DATA_HOME/korvalis, else ~/.local/share/korvalis)\n"
    "  --script FILE     play the steps of a driver script (docs/driver-script.md), then stop;\n"
    "                    a failing step prints its line and the exit code is 1\n"
    "  --version         print the game's version\n"
    "  --help            show this text\n";

// An empty `dataDir`, `script` or `screenshot` means the option was not given. `frames` is
// optional because 0 has a meaning of its own: --frames 0 runs no frame, while leaving it out runs
// until something stops the game.
struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::string dataDir;
    std::string script;
    std::string screenshot;
    std::string scene = "MainMenu";
    int width = 1280;
    int height = 720;
};

// "WxH" with each side 1..8192.
bool parseSize(std::string_view text, int& width, int& height) {
    // The split is at the first x, so "1280x720" gives "1280" and "720". "1x2x3" fails because
    // "2x3" is not read to its end, and "x720" because its first side has no digits.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    const auto side = [](std::string_view part, int& out) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        return ec == std::errc() && end == part.data() + part.size() && out >= 1 && out <= 8192;
    };
    // A side is written before its range is checked, so a refused size can leave the outputs
    // changed; parse drops the options in that case.
    return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

// Parses the command line; prints the reason and returns nothing on a bad one.
std::optional<Options> parse(int argc, char** argv, int& exitCode) {
    // The caller presets `exitCode` to its value for a bad command line. --help and --version set
    // it to 0, and the other empty returns leave it alone.
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // `i` is captured by reference, so taking a value also moves the loop past it. `arg` is a
        // copy of the view and still names the option afterwards.
        auto value = [&](std::string_view name) -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "korvalis: %.*s needs a value\n%s", static_cast<int>(name.size()), name.data(), kUsage);
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        // A value naming a file or a folder (`what`), which cannot be empty.
        auto path = [&](std::string_view name, const char* what) -> std::optional<std::string> {
            auto v = value(name);
            if (!v) return std::nullopt;
            // An empty path would look the same as an option that was not given, so it is refused
            // here instead of being silently ignored.
            if (v->empty()) {
                std::fprintf(stderr, "korvalis: %.*s wants %s\n", static_cast<int>(name.size()), name.data(), what);
                return std::nullopt;
            }
            return std::string(*v);
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            exitCode = 0;
            return std::nullopt;
        } else if (arg == "--version") {
            std::printf("korvalis %s\n", engine::Application::version().c_str());
            exitCode = 0;
            return std::nullopt;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            long n = 0;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            // The count is signed, so "-5" parses and needs the explicit test. 0 is accepted.
            if (ec != std::errc() || end != v->data() + v->size() || n < 0) {
                std::fprintf(stderr, "korvalis: --frames wants a whole number of frames, not \"%.*s\"\n",
                             static_cast<int>(v->size()), v->data());
                return std::nullopt;
            }
            options.frames = n;
        } else if (arg == "--data-dir") {
            auto v = path(arg, "a folder");
            if (!v) return std::nullopt;
            options.dataDir = std::move(*v);
        } else if (arg == "--script") {
            auto v = path(arg, "a file");
            if (!v) return std::nullopt;
            options.script = std::move(*v);
        } else if (arg == "--screenshot") {
            auto v = path(arg, "a file");
            if (!v) return std::nullopt;
            options.screenshot = std::move(*v);
        } else if (arg == "--scene") {
            // Unlike the paths, an empty scene name gets through here; whether a name is usable is
            // left to loadScene in main.
            auto v = value(arg);
            if (!v) return std::nullopt;
            options.scene = std::string(*v);
        } else if (arg == "--size") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            if (!parseSize(*v, options.width, options.height)) {
                std::fprintf(stderr, "korvalis: --size wants WIDTHxHEIGHT (1 to 8192 each), not \"%.*s\"\n",
                             static_cast<int>(v->size()), v->data());
                return std::nullopt;
            }
        } else {
            std::fprintf(stderr, "korvalis: unknown option \"%.*s\"\n%s", static_cast<int>(arg.size()), arg.data(), kUsage);
            return std::nullopt;
        }
    }
    // A screenshot needs a frame known to be the last, which comes from a frame count or from the
    // end of a script. "--frames 0 --screenshot a.png" is refused because no frame would be drawn.
    if (!options.screenshot.empty() &&
        (options.headless || (options.script.empty() && (!options.frames || *options.frames < 1)))) {
        std::fputs("korvalis: --screenshot draws a window offscreen after --frames N (N at least 1) or a --script; it does "
                   "not go with --headless\n",
                   stderr);
        return std::nullopt;
    }
    return options;
}

// This is the type a signal handler may portably write to. The handler does nothing but set it;
// runFrame reads it before each frame, so the stop happens between frames.
volatile std::sig_atomic_t gStopSignal = 0;
void onSignal(int) { gStopSignal = 1; }

}  // namespace

// Exit codes are 2 for a bad command line or a screenshot this build cannot take, 1 when the
// window, scene, script or screenshot fails, and otherwise the application's own.
int main(int argc, char** argv) {
    int exitCode = 2;
    const std::optional<Options> options = parse(argc, argv, exitCode);
    if (!options) return exitCode;

    // Installed before the device is made, so a signal during startup is remembered and the first
    // runFrame returns false.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

#ifdef KORVALIS_HAS_FRONTEND
    const bool windowed = !options->headless;
#else
    // parse accepts --screenshot in every build, so a build without the front end has to turn it
    // down here, before a device is created.
    const bool windowed = false;
    if (!options->screenshot.empty()) {
        std::fputs("korvalis: this build has no desktop front end to take a screenshot with\n", stderr);
        return 2;
    }
#endif
    // `headless` follows `windowed`, not the option, so a build without a front end runs headless
    // even when nobody asked for it.
    engine::Device device({.dataDir = options->dataDir, .headless = !windowed, .name = "korvalis"});
    // The scope has to be a named variable: a temporary would end at the semicolon instead of
    // lasting until main returns. The calls below that name no device, such as logInfo, come after
    // it.
    engine::Device::Scope in(device);
    if (!options->headless && !windowed) engine::logInfo("This build has no desktop front end; running headless");
    engine::logInfo("Korvalis " + engine::Application::version() + ", data in " + device.dataDir().string());

#ifdef KORVALIS_HAS_FRONTEND
    // Stays null in a headless run, which the later tests of `window` depend on. Being declared
    // after the device, it is destroyed before it.
    std::unique_ptr<frontend::Frontend> window;
    if (windowed) {
        std::string error;
        window = frontend::Frontend::open(
            device, {.title = "Korvalis", .width = options->width, .height = options->height, .offscreen = !options->screenshot.empty()},
            error);
        if (!window) {
            std::fprintf(stderr, "korvalis: %s\nkorvalis: to play without a window: korvalis --headless\n", error.c_str());
            return 1;
        }
        // The menu's link buttons open the system's browser.
        LinkOpenScript::opener = [](const std::string& link) {
            std::string reason;
            if (!frontend::openLink(link, reason)) engine::logError("Could not open " + link + ": " + reason);
        };
    }
#endif

    content::registerScenes(device);
    // A scene that fails to load ends the run; there is no falling back to the main menu.
    if (!device.scenes().loadScene(options->scene)) {
        std::fprintf(stderr, "korvalis: the scene \"%s\" could not be loaded\n", options->scene.c_str());
        return 1;
    }

    // A run with a frame count is a test run: fixed steps of 1/60 s, as fast as possible. Otherwise
    // frames are paced to the quality settings' target frame rate (60 when none is set), and each
    // frame's time is the real time it took.
    constexpr float kStep = 1.0f / 60.0f;
    using Clock = std::chrono::steady_clock;
    // `next` is the time the coming frame is due, for pacing, and `last` is when the previous
    // frame began, for measuring. Both start here, so the first measured frame gets a time close
    // to zero.
    auto next = Clock::now();
    auto last = next;
    long framesRun = 0;
    // False means stop. The plain loop and the script driver share this function, so a signal, a
    // quit request and the --frames limit hold for both. The limit is tested before the frame:
    // with --frames 3 the counts 0, 1 and 2 run and 3 stops.
    auto runFrame = [&]() -> bool {
        if (gStopSignal || device.application().quitRequested()) return false;
        if (options->frames && framesRun >= *options->frames) return false;
#ifdef KORVALIS_HAS_FRONTEND
        if (window) {
            if (!window->pollEvents()) return false;
            if (!options->screenshot.empty() && framesRun + 1 == *options->frames) window->requestCapture();
        }
#endif
        if (options->frames) {
            device.step(kStep);
        } else {
            const auto now = Clock::now();
            device.step(std::chrono::duration<float>(now - last).count());
            last = now;
            // The rate is read anew each frame, so a changed setting takes effect at once. The
            // division is in whole microseconds: 60 gives 16666, 144 gives 6944, and a rate of 0
            // or less counts as 60.
            const int rate = engine::qualitySettings().targetFrameRate();
            next += std::chrono::microseconds(1'000'000 / (rate > 0 ? rate : 60));
            // Deadlines build on the previous deadline, so small oversleeps do not add up. After a
            // 100 ms stall at 60 frames per second, `next` would lie about 83 ms in the past; it
            // is moved up to `now` and the sleep returns at once.
            if (next < now) next = now;  // a slow frame doesn't make the next ones rush
            std::this_thread::sleep_until(next);
        }
        ++framesRun;
        return true;
    };

    // With a script, the script runs the frames: each step runs as many as it needs.
    if (!options->script.empty()) {
        engine::Driver driver(device, runFrame);
        const engine::Status played = engine::runScript(driver, options->script);
        if (!played) {
            std::fprintf(stderr, "korvalis: %s\n", played.error().c_str());
            return 1;
        }
#ifdef KORVALIS_HAS_FRONTEND
        // The screenshot is the frame after the script's last step.
        if (window && !options->screenshot.empty()) {
            // This frame is run by hand instead of through runFrame, so a --frames limit or a quit
            // request already reached by the script cannot hold it back. The request has to come
            // before the step it is meant to capture.
            window->requestCapture();
            window->pollEvents();
            device.step(kStep);
        }
#endif
    } else {
        while (runFrame()) {
        }
    }
#ifdef KORVALIS_HAS_FRONTEND
    if (window && !options->screenshot.empty()) {
        std::string error;
        // captured() is tested first so that capture() is not used without a picture, for instance
        // when a signal ended the run before its last frame. `error` is then still empty, hence
        // the separate message below.
        if (!window->captured() || !frontend::writePng(window->capture(), options->screenshot, error)) {
            std::fprintf(stderr, "korvalis: no screenshot: %s\n", window->captured() ? error.c_str() : "no frame was drawn");
            return 1;
        }
    }
#endif
    return device.application().exitCode();
}
