// Status: the one success convention for work that can fail. ok() means success; a failure
// carries a message meant for the log or the player.
#pragma once

#include <string>
#include <utility>

namespace engine {

class Status {
public:
    static Status success() { return Status(); }
    static Status failure(std::string message) {
        Status s;
        s.error_ = message.empty() ? std::string("unknown error") : std::move(message);
        return s;
    }

    bool ok() const { return error_.empty(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
};

}  // namespace engine
