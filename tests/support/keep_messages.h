// Quiets a device's log in a test and keeps the texts of the messages of the kinds the test watches.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/log.h"

namespace testing_support {

// Nothing of `log` goes to stderr; the text of each message of one of `kinds` is appended to `out`.
inline void keepMessages(engine::Log& log, std::vector<std::string>& out, std::initializer_list<engine::LogType> kinds) {
    log.echoToStderr = false;
    log.messageReceived.add([&out, watched = std::vector<engine::LogType>(kinds)](
                                const std::string& message, const std::string&, engine::LogType type) {
        if (std::find(watched.begin(), watched.end(), type) != watched.end()) out.push_back(message);
    });
}

}  // namespace testing_support
