// The human body: see body.h.
#include "content/body.h"

#include <glm/vec3.hpp>

#include "content/shapes.h"
#include "engine/game_object.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace content {

namespace {

// Turns a single table of joints into a tree of bone objects and puts the body model on it.
// buildBody walks the table once, creates each bone under one made earlier, then lists the bones
// for the renderer; boneName reads the same table. Both rely on the order of its rows.
struct BoneSpec {
    Bone bone;
    const char* name;
    Bone parent;  // Hips for the hips themselves: they hang from the body object
    glm::vec3 localPosition;
};

// Joints in metres from the parent bone; the standing body is 1.8 m tall.
constexpr BoneSpec kBones[kBoneCount] = {
    {Bone::Hips, "Hips", Bone::Hips, {0.0f, 0.95f, 0.0f}},
    {Bone::Spine, "Spine", Bone::Hips, {0.0f, 0.1f, 0.0f}},
    {Bone::Head, "Head", Bone::Spine, {0.0f, 0.5f, 0.0f}},
    {Bone::LeftArm, "LeftArm", Bone::Spine, {-0.24f, 0.46f, 0.0f}},
    {Bone::LeftForeArm, "LeftForeArm", Bone::LeftArm, {0.0f, -0.3f, 0.0f}},
    {Bone::RightArm, "RightArm", Bone::Spine, {0.24f, 0.46f, 0.0f}},
    {Bone::RightForeArm, "RightForeArm", Bone::RightArm, {0.0f, -0.3f, 0.0f}},
    {Bone::LeftUpLeg, "LeftUpLeg", Bone::Hips, {-0.1f, -0.05f, 0.0f}},
    {Bone::LeftLeg, "LeftLeg", Bone::LeftUpLeg, {0.0f, -0.45f, 0.0f}},
    {Bone::RightUpLeg, "RightUpLeg", Bone::Hips, {0.1f, -0.05f, 0.0f}},
    {Bone::RightLeg, "RightLeg", Bone::RightUpLeg, {0.0f, -0.45f, 0.0f}},
};

}  // namespace

// Indexes the table by enum value, so rows must stay in enum order: Head is 2 and has the third
// row.
const char* boneName(Bone bone) { return kBones[static_cast<std::size_t>(bone)].name; }

Body buildBody(engine::GameObject& parent, const char* name) {
    engine::World& world = parent.world();
    Body body;
    body.root = &world.createObject(name, &parent);
    for (const BoneSpec& spec : kBones) {
        // bone() dereferences a slot filled by an earlier pass, so a parent's row must precede its
        // children's. The hips name themselves as parent and take the root instead.
        engine::GameObject& under = spec.bone == Bone::Hips ? *body.root : body.bone(spec.parent);
        engine::GameObject& bone = world.createObject(spec.name, &under);
        bone.setLayer(parent.layer());
        // Offsets add up along the chain: the head joint ends at 0.95 + 0.1 + 0.5 = 1.55 m.
        bone.transform().setLocalPosition(spec.localPosition);
        body.bones[static_cast<std::size_t>(spec.bone)] = &bone;
    }
    body.root->setLayer(parent.layer());
    body.renderer = addModel(*body.root, "human_body");
    // Without a renderer the skeleton is still returned.
    if (body.renderer)
        for (engine::GameObject* bone : body.bones) body.renderer->bones.emplace_back(bone);
    return body;
}

}  // namespace content
