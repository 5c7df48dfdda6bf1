// The human body: a skeleton of bone objects and the body renderer whose parts follow them. The
// player and the death ragdoll wear it; cameras, held items, clothing and ragdoll bodies attach to
// its bones.
#pragma once

#include <array>
#include <cstddef>

namespace engine {
class GameObject;
class Renderer;
}  // namespace engine

namespace content {

// The bones in the body renderer's order. Left is the body's own left (-x); the body faces +z.
enum class Bone : int {
    Hips,
    Spine,
    Head,
    LeftArm,
    LeftForeArm,
    RightArm,
    RightForeArm,
    LeftUpLeg,
    LeftLeg,
    RightUpLeg,
    RightLeg,
};
inline constexpr std::size_t kBoneCount = 11;

// Bone objects are named so: "Hips", "Spine", "Head", "LeftArm", ...
const char* boneName(Bone bone);

// The body renderer's material slots: skin, then the top (torso and upper arms) and the bottom
// (legs and feet), which worn clothing recolours.
inline constexpr int kSkinSlot = 0;
inline constexpr int kTopSlot = 1;
inline constexpr int kBottomSlot = 2;

struct Body {
    engine::GameObject* root = nullptr;  // the object holding the renderer and the hips
    engine::Renderer* renderer = nullptr;
    std::array<engine::GameObject*, kBoneCount> bones{};

    engine::GameObject& bone(Bone b) const { return *bones[static_cast<std::size_t>(b)]; }
};

// Builds an object named `name` under `parent` holding the skeleton (hips 0.95 m above the object,
// the others below them) and the body renderer (model "human_body") drawing it.
Body buildBody(engine::GameObject& parent, const char* name);

}  // namespace content
