// Math helpers: see math.h.
#include "engine/math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/device.h"

namespace engine {

// Small stateless numeric helpers, plus a random source kept per device, whose integer and float
// draws share one engine and so advance the same sequence.
float roundHalfEven(float value) { return std::nearbyint(value); }  // default rounding mode is to-even

std::int32_t roundToIntHalfEven(float value) { return static_cast<std::int32_t>(roundHalfEven(value)); }

float clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// The tolerance is a millionth of the larger magnitude; the tiny floor beside it lets 0 and 0 pass
// the strict comparison.
bool approximately(float a, float b) {
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)),
                                          std::numeric_limits<float>::denorm_min() * 8.0f);
}

Random::Random() : engine_(std::random_device{}()) {}

std::int32_t Random::range(std::int32_t min, std::int32_t max) {
    if (max <= min) return min;
    // The upper bound is exclusive: (0, 3) draws 0, 1 or 2.
    std::uniform_int_distribution<std::int64_t> dist(min, static_cast<std::int64_t>(max) - 1);
    return static_cast<std::int32_t>(dist(engine_));
}

float Random::range(float min, float max) {
    // Written this way round, a NaN bound also returns min.
    if (!(max > min)) return min;
    // Draw in [0, 1] inclusive: 24 random bits over 2^24, so both ends can come up.
    const auto bits = static_cast<std::uint32_t>(engine_() >> 40);  // 24 bits
    // The largest draw, 2^24 - 1, divides to exactly 1.
    const float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
    return std::min(max, min + (max - min) * t);
}

namespace {
DeviceLocal<Random> tRandom;
}

Random& random() { return tRandom.get(); }

}  // namespace engine
