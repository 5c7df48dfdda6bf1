// A token bucket: refills at a rate up to a cap and is spent by what a sender does. The room
// service's rate limits and the game's per-player call allowances both count with it.
#pragma once

#include <algorithm>

namespace net {

struct Allowance {
    double tokens = 0;
    double at = 0;  // when it was last refilled
    void refill(double now, double rate, double cap) {
        tokens = std::min(cap, tokens + (now - at) * rate);
        at = now;
    }
};

}  // namespace net
