// The running application: see application.h.
#include "engine/application.h"

#ifndef KORVALIS_VERSION
#error "KORVALIS_VERSION comes from the CMake project version"
#endif

namespace engine {

// Holds the build's version, the focus state and the request to quit.
const std::string& Application::version() {
    static const std::string kVersion = KORVALIS_VERSION;
    return kVersion;
}

void Application::setFocused(bool focused) {
    if (focused == focused_) return;
    // Stored before raising, so a handler that asks `focused()` sees the new value.
    focused_ = focused;
    focusChanged.raise(focused);
}

// Stops nothing itself; a later call replaces the exit code.
void Application::quit(int exitCode) {
    quitRequested_ = true;
    exitCode_ = exitCode;
}

}  // namespace engine
