// The running application as the game sees it: its version, focus changes and the request to quit.
#pragma once

#include <string>

#include "engine/event.h"

namespace engine {

class Application {
public:
    // The game's version, "major.minor.patch", from the build's project version. Rooms compare it.
    static const std::string& version();

    // Raised by the front end (or a test) when the window gains or loses focus.
    Event<bool> focusChanged;
    void setFocused(bool focused);
    bool focused() const { return focused_; }

    // Asks the frame loop to stop after the current frame.
    void quit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

private:
    bool focused_ = true;
    bool quitRequested_ = false;
    int exitCode_ = 0;
};

}  // namespace engine
