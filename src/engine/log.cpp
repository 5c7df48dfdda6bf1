// The device's log: see log.h.
#include "engine/log.h"

#include <cstdio>

#include "engine/device.h"

namespace engine {

// Formats a message for stderr when echoing is on, then raises it to the event's subscribers. The
// free functions take the same path through the current device's log, so a device must be current.
void Log::write(LogType type, std::string_view message, std::string_view stackTrace) {
    // Indexed by the enum's value, so the labels must keep the order of LogType: Error is 2 and
    // prints as "error".
    static constexpr const char* kLabels[] = {"info", "warning", "error", "exception"};
    if (echoToStderr) {
        std::fprintf(stderr, "[%s%s%s] %.*s\n", prefix.c_str(), prefix.empty() ? "" : " ",
                     kLabels[static_cast<int>(type)], static_cast<int>(message.size()), message.data());
    }
    messageReceived.raise(std::string(message), std::string(stackTrace), type);
}

void logInfo(std::string_view message) { Device::current().log().write(LogType::Info, message); }
void logWarning(std::string_view message) { Device::current().log().write(LogType::Warning, message); }
void logError(std::string_view message) { Device::current().log().write(LogType::Error, message); }
void logException(std::string_view message, std::string_view stackTrace) {
    Device::current().log().write(LogType::Exception, message, stackTrace);
}

}  // namespace engine
