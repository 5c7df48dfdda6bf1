// Math helpers the game's numbers depend on: rounding, clamping and the seedable random source.
// Vectors and quaternions are glm's; the Euler-angle order is documented in transform.h.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2),
// in single precision, as the game's stat and ammo arithmetic expects.
float roundHalfEven(float value);
std::int32_t roundToIntHalfEven(float value);

float clamp01(float value);
float moveTowards(float current, float target, float maxDelta);
bool approximately(float a, float b);

// The device's random source. Seed it for repeatable runs; by default each device is seeded from
// the system's entropy.
class Random {
public:
    Random();
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    void seed(std::uint64_t seed) { engine_.seed(seed); }

    // An integer in [min, max): `min` when max <= min.
    std::int32_t range(std::int32_t min, std::int32_t max);
    // A float in [min, max], both ends included; `min` when max <= min.
    float range(float min, float max);
    // A float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};

// The current device's random source.
Random& random();

}  // namespace engine
