// The device's log: levels, the log-message event and the development-build flag.
#pragma once

#include <string>
#include <string_view>

#include "engine/event.h"

namespace engine {

enum class LogType { Info, Warning, Error, Exception };

class Log {
public:
    explicit Log(bool developmentBuild) : developmentBuild_(developmentBuild) {}

    void write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Raised for every message, in order: message, stack trace (may be empty), type.
    Event<const std::string&, const std::string&, LogType> messageReceived;

    bool isDevelopmentBuild() const { return developmentBuild_; }
    // Messages also go to stderr, prefixed with the device name; tests switch it off to stay quiet.
    bool echoToStderr = true;
    std::string prefix;

private:
    bool developmentBuild_;
};

// Write to the current device's log.
void logInfo(std::string_view message);
void logWarning(std::string_view message);
void logError(std::string_view message);
void logException(std::string_view message, std::string_view stackTrace = {});

}  // namespace engine
