// The model and material tables: see shapes.h. Models are built in the object's space: x right,
// y up, z forward; held things point along +z (barrels, blades), their grip at the origin.
#include "content/shapes.h"

#include "content/body.h"

#include <algorithm>
#include <map>

#include <glm/vec3.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderers.h"
#include "engine/render/shaders.h"
#include "engine/transform.h"

namespace content {

namespace {

using engine::Color;
using engine::MeshPart;
using engine::Shape;
using glm::vec3;

// Describes the game's simple models and materials as tables in code and puts them on objects by
// name. Entries list primitive parts and colours; on first use they are turned into meshes and two
// name-sorted maps, which do not change afterwards and are shared by the whole program. Materials
// are different: they can be modified, so they are created on demand and cached for each device.
// `addModel` joins the two, taking the mesh from the table and one cached material for each colour
// slot. Unknown names produce a warning and a fallback, not a failure.
constexpr Color rgb(unsigned hex) {
    return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
            static_cast<float>(hex & 0xff) / 255.0f, 1.0f};
}

// `slot` is an index into the colours of the model that the part ends up in, and 0 is its first
// colour. The rotation is given in degrees around x, y and z. The part's bone is left at its
// default, which `onBone` then replaces.
MeshPart part(Shape shape, vec3 at = vec3(0.0f), int slot = 0, vec3 degrees = vec3(0.0f)) {
    return MeshPart{std::move(shape), at, engine::euler(degrees), slot};
}

// Shorthands for the parts below.
Shape box(float x, float y, float z) { return Shape::box({x, y, z}); }
// Takes the diameter first and then the height. The axis is upright, which is why `tube` turns it
// by 90 degrees around x.
Shape cyl(float d, float h) { return Shape::cylinder(d, h); }
// A cylinder lying along z.
MeshPart tube(float d, float length, vec3 at, int slot = 0) { return part(cyl(d, length), at, slot, {90.0f, 0.0f, 0.0f}); }

// A part that follows one of the body's bones.
MeshPart onBone(Bone bone, Shape shape, vec3 at, int slot) {
    // `at` is an offset from the bone, not from the model's origin, so the left and right limbs
    // can use identical numbers.
    MeshPart placed = part(std::move(shape), at, slot);
    placed.bone = static_cast<int>(bone);
    return placed;
}

// One row of the model table, as written by hand. The slots used in `parts` must all be below the
// size of `colors`, because one material is made for each colour: a part in slot 1 needs at least
// two colours. The name is a string literal, so the pointer stays valid after the row is gone.
struct ModelEntry {
    const char* name;
    std::vector<MeshPart> parts;
    std::vector<Color> colors;
};

// Shared colours.
constexpr Color kGunMetal = rgb(0x2b2d30);
constexpr Color kDarkWood = rgb(0x5a3a22);
constexpr Color kWood = rgb(0x9a6b3f);
constexpr Color kSteel = rgb(0xa9adb3);
constexpr Color kCloth = rgb(0xd9d2c3);
constexpr Color kTin = rgb(0xb8bcc2);
constexpr Color kWhite = rgb(0xf2f2f2);
constexpr Color kRed = rgb(0xc0392b);
constexpr Color kBlack = rgb(0x1c1c1c);

// A gun: a receiver, a barrel of `barrel` metres, a grip and, for long guns, a stock.
std::vector<MeshPart> gun(float receiver, float barrel, float barrelDiameter, bool stock) {
    // The barrel starts where the receiver ends, so its centre lies half a barrel further on. With
    // a receiver of 0.35 and a barrel of 0.35, the receiver covers z from 0 to 0.35 and the barrel
    // is centred at 0.525, reaching 0.7. The grip leans by 15 degrees and uses slot 1, so every
    // gun needs a second colour even without a stock.
    std::vector<MeshPart> parts{
        part(box(0.05f, 0.08f, receiver), {0.0f, 0.05f, receiver * 0.5f}),
        tube(barrelDiameter, barrel, {0.0f, 0.07f, receiver + barrel * 0.5f}),
        part(box(0.035f, 0.1f, 0.04f), {0.0f, -0.03f, 0.02f}, 1, {-15.0f, 0.0f, 0.0f}),
    };
    // The stock lies behind the origin, from z -0.32 to -0.02, and shares the grip's colour slot.
    if (stock) parts.push_back(part(box(0.045f, 0.1f, 0.3f), {0.0f, 0.02f, -0.17f}, 1));
    return parts;
}

std::vector<ModelEntry> modelEntries() {
    return {
        // The human body (see body.h): pelvis, torso, head, arms and legs on their bones.
        {"human_body",
         {
             onBone(Bone::Hips, box(0.34f, 0.2f, 0.2f), {0.0f, 0.0f, 0.0f}, kBottomSlot),
             onBone(Bone::Spine, box(0.4f, 0.5f, 0.22f), {0.0f, 0.25f, 0.0f}, kTopSlot),
             onBone(Bone::Head, cyl(0.1f, 0.1f), {0.0f, 0.03f, 0.0f}, kSkinSlot),
             onBone(Bone::Head, Shape::primitive(engine::PrimitiveType::Sphere, {0.22f, 0.26f, 0.24f}), {0.0f, 0.16f, 0.01f}, kSkinSlot),
             onBone(Bone::LeftArm, Shape::capsule(0.11f, 0.34f), {0.0f, -0.14f, 0.0f}, kTopSlot),
             onBone(Bone::LeftForeArm, Shape::capsule(0.09f, 0.3f), {0.0f, -0.14f, 0.0f}, kSkinSlot),
             onBone(Bone::LeftForeArm, Shape::sphere(0.09f), {0.0f, -0.31f, 0.0f}, kSkinSlot),
             onBone(Bone::RightArm, Shape::capsule(0.11f, 0.34f), {0.0f, -0.14f, 0.0f}, kTopSlot),
             onBone(Bone::RightForeArm, Shape::capsule(0.09f, 0.3f), {0.0f, -0.14f, 0.0f}, kSkinSlot),
             onBone(Bone::RightForeArm, Shape::sphere(0.09f), {0.0f, -0.31f, 0.0f}, kSkinSlot),
             onBone(Bone::LeftUpLeg, Shape::capsule(0.15f, 0.48f), {0.0f, -0.22f, 0.0f}, kBottomSlot),
             onBone(Bone::LeftLeg, Shape::capsule(0.12f, 0.44f), {0.0f, -0.2f, 0.0f}, kBottomSlot),
             onBone(Bone::LeftLeg, box(0.11f, 0.07f, 0.24f), {0.0f, -0.415f, 0.05f}, kBottomSlot),
             onBone(Bone::RightUpLeg, Shape::capsule(0.15f, 0.48f), {0.0f, -0.22f, 0.0f}, kBottomSlot),
             onBone(Bone::RightLeg, Shape::capsule(0.12f, 0.44f), {0.0f, -0.2f, 0.0f}, kBottomSlot),
             onBone(Bone::RightLeg, box(0.11f, 0.07f, 0.24f), {0.0f, -0.415f, 0.05f}, kBottomSlot),
         },
         {rgb(0xd8a47f), rgb(0x5d7a99), rgb(0x3b3f4a)}},

        // The pieces of the pooled effects: drops, splinters, clods, sparks, chips and limbs.
        {"fx_blood_drop", {part(Shape::sphere(0.05f))}, {rgb(0x7a0e0e)}},
        {"fx_splinter", {part(box(0.02f, 0.02f, 0.09f))}, {kWood}},
        {"fx_dirt_clod", {part(Shape::sphere(0.06f))}, {rgb(0x5b4630)}},
        {"fx_spark", {part(Shape::sphere(0.025f))}, {rgb(0xffd56b)}},
        {"fx_water_drop", {part(Shape::sphere(0.045f))}, {rgb(0x6fb7ff)}},
        {"fx_rock_chip", {part(box(0.05f, 0.04f, 0.05f))}, {rgb(0x8c8c88)}},
        {"fx_debris", {part(box(0.04f, 0.04f, 0.04f))}, {rgb(0x9b9384)}},
        {"fx_stuffing", {part(Shape::sphere(0.06f))}, {kCloth}},
        {"fx_glass", {part(box(0.05f, 0.005f, 0.04f))}, {rgb(0xc8e6f0)}},
        {"fx_garbage", {part(box(0.07f, 0.03f, 0.05f))}, {rgb(0x6d6a5a)}},
        {"fx_zombie_limb", {part(Shape::capsule(0.1f, 0.35f))}, {rgb(0x8a9a6b)}},
        {"fx_zombie_chunk", {part(box(0.18f, 0.14f, 0.12f))}, {rgb(0x6b2a2a)}},

        // Guns and their magazines.
        {"pistol_9mm", gun(0.17f, 0.02f, 0.02f, false), {kGunMetal, kBlack}},
        {"revolver", {part(box(0.04f, 0.07f, 0.08f), {0.0f, 0.05f, 0.04f}), tube(0.05f, 0.05f, {0.0f, 0.05f, 0.06f}),
                      tube(0.02f, 0.12f, {0.0f, 0.07f, 0.14f}), part(box(0.035f, 0.1f, 0.04f), {0.0f, -0.03f, 0.0f}, 1, {-20.0f, 0.0f, 0.0f})},
         {kSteel, kDarkWood}},
        {"smg", gun(0.28f, 0.12f, 0.025f, false), {kGunMetal, kBlack}},
        {"assault_rifle", gun(0.35f, 0.35f, 0.025f, true), {kGunMetal, kBlack}},
        {"semi_auto_rifle", gun(0.35f, 0.4f, 0.025f, true), {kGunMetal, kWood}},
        {"bolt_action_rifle", gun(0.3f, 0.5f, 0.022f, true), {kGunMetal, kWood}},
        {"sniper_rifle", [] {
             // The lambda is called on the spot, which lets a gun with an extra part be written
             // inside the initializer list. The added tube lies above the receiver and runs from z
             // 0.075 to 0.325, within the receiver's length of 0.35.
             auto parts = gun(0.35f, 0.55f, 0.025f, true);
             parts.push_back(tube(0.04f, 0.25f, {0.0f, 0.13f, 0.2f}));
             return parts;
         }(), {kGunMetal, kDarkWood}},
        {"break_action_rifle", gun(0.2f, 0.55f, 0.03f, true), {kGunMetal, kWood}},
        {"pump_shotgun", [] {
             auto parts = gun(0.3f, 0.45f, 0.03f, true);
             // This sleeve sits below the barrel's centre line, from z 0.375 to 0.525, while the
             // barrel runs from 0.3 to 0.75. Slot 1 gives it the colour of the grip and stock.
             parts.push_back(tube(0.045f, 0.15f, {0.0f, 0.03f, 0.45f}, 1));
             return parts;
         }(), {kGunMetal, kWood}},
        {"auto_shotgun", gun(0.35f, 0.4f, 0.035f, true), {kGunMetal, kBlack}},
        {"magazine_pistol", {part(box(0.025f, 0.11f, 0.035f))}, {kBlack}},
        {"magazine_rifle", {part(box(0.025f, 0.16f, 0.06f), {}, 0, {10.0f, 0.0f, 0.0f})}, {kBlack}},
        {"magazine_sniper", {part(box(0.025f, 0.08f, 0.07f))}, {kBlack}},
        {"magazine_shotgun", {part(box(0.06f, 0.04f, 0.1f)), part(box(0.061f, 0.02f, 0.101f), {0.0f, 0.025f, 0.0f}, 1)},
         {kRed, rgb(0xc9a227)}},

        // Melee weapons and tools.
        {"kitchen_knife", {part(box(0.02f, 0.025f, 0.11f), {0.0f, 0.0f, 0.0f}, 1), part(box(0.004f, 0.03f, 0.18f), {0.0f, 0.0f, 0.145f})},
         {kSteel, kBlack}},
        {"machete", {part(box(0.025f, 0.03f, 0.13f), {}, 1), part(box(0.004f, 0.05f, 0.45f), {0.0f, 0.005f, 0.29f})}, {kSteel, kBlack}},
        {"baseball_bat", {part(Shape::cone(0.07f, 0.85f), {0.0f, 0.0f, 0.4f}, 0, {-90.0f, 0.0f, 0.0f})}, {kWood}},
        {"crowbar", {tube(0.025f, 0.7f, {0.0f, 0.0f, 0.3f}), part(box(0.025f, 0.08f, 0.025f), {0.0f, 0.04f, 0.65f})}, {kRed}},
        {"fire_axe", {tube(0.035f, 0.8f, {0.0f, 0.0f, 0.35f}, 1), part(box(0.02f, 0.2f, 0.12f), {0.0f, 0.06f, 0.72f})},
         {kRed, kWood}},
        {"sledgehammer", {tube(0.035f, 0.85f, {0.0f, 0.0f, 0.38f}, 1), part(box(0.08f, 0.2f, 0.08f), {0.0f, 0.0f, 0.8f})},
         {kGunMetal, kWood}},
        {"frying_pan", {tube(0.025f, 0.2f, {0.0f, 0.0f, 0.1f}, 1), part(cyl(0.26f, 0.04f), {0.0f, 0.0f, 0.33f})}, {kGunMetal, kBlack}},
        {"screwdriver", {tube(0.03f, 0.1f, {0.0f, 0.0f, 0.05f}, 1), tube(0.006f, 0.12f, {0.0f, 0.0f, 0.16f})}, {kSteel, rgb(0xe1b12c)}},
        {"alarm_clock", {part(cyl(0.12f, 0.05f), {0.0f, 0.06f, 0.0f}, 0, {90.0f, 0.0f, 0.0f}),
                         part(cyl(0.1f, 0.052f), {0.0f, 0.06f, 0.0f}, 1, {90.0f, 0.0f, 0.0f})},
         {kRed, kWhite}},

        // Food and drink.
        {"apple", {part(Shape::sphere(0.08f)), part(cyl(0.006f, 0.03f), {0.0f, 0.045f, 0.0f}, 1)}, {kRed, kDarkWood}},
        {"bread", {part(Shape::capsule(0.1f, 0.3f), {}, 0, {90.0f, 0.0f, 0.0f})}, {rgb(0xc98b3c)}},
        {"canned_beans", {part(cyl(0.075f, 0.11f)), part(cyl(0.076f, 0.06f), {}, 1)}, {kTin, rgb(0xd35400)}},
        {"canned_soup", {part(cyl(0.075f, 0.11f)), part(cyl(0.076f, 0.06f), {}, 1)}, {kTin, kRed}},
        {"chocolate_bar", {part(box(0.06f, 0.012f, 0.14f)), part(box(0.061f, 0.013f, 0.05f), {0.0f, 0.0f, 0.03f}, 1)},
         {rgb(0x4a2c17), rgb(0x8e44ad)}},
        {"cooked_meat", {part(Shape::sphere(0.1f), {}, 0), part(box(0.02f, 0.02f, 0.08f), {0.0f, 0.0f, 0.06f}, 1)},
         {rgb(0x7b4a2a), kWhite}},
        {"raw_meat", {part(Shape::sphere(0.1f), {}, 0), part(box(0.02f, 0.02f, 0.08f), {0.0f, 0.0f, 0.06f}, 1)},
         {rgb(0xb03a48), kWhite}},
        {"energy_drink", {part(cyl(0.055f, 0.13f))}, {rgb(0x27ae60)}},
        {"soda_can", {part(cyl(0.065f, 0.12f))}, {kRed}},
        {"water_bottle", {part(cyl(0.065f, 0.2f), {0.0f, 0.1f, 0.0f}), part(cyl(0.03f, 0.03f), {0.0f, 0.215f, 0.0f}, 1)},
         {rgb(0x74b9ff), rgb(0x0984e3)}},
        {"dirty_water", {part(cyl(0.065f, 0.2f), {0.0f, 0.1f, 0.0f}), part(cyl(0.03f, 0.03f), {0.0f, 0.215f, 0.0f}, 1)},
         {rgb(0x8d8741), rgb(0x0984e3)}},

        // Medicine.
        {"anti_nausea_pills", {part(cyl(0.04f, 0.08f)), part(cyl(0.042f, 0.02f), {0.0f, 0.05f, 0.0f}, 1)}, {rgb(0xf39c12), kWhite}},
        {"antibiotics", {part(cyl(0.04f, 0.08f)), part(cyl(0.042f, 0.02f), {0.0f, 0.05f, 0.0f}, 1)}, {rgb(0x2980b9), kWhite}},
        {"fever_pills", {part(cyl(0.04f, 0.08f)), part(cyl(0.042f, 0.02f), {0.0f, 0.05f, 0.0f}, 1)}, {rgb(0x16a085), kWhite}},
        {"antiviral_syringe", {tube(0.02f, 0.12f, {0.0f, 0.0f, 0.06f}), tube(0.003f, 0.05f, {0.0f, 0.0f, 0.145f}, 1)},
         {rgb(0x55efc4), kSteel}},
        {"bandage", {part(cyl(0.06f, 0.08f), {}, 0, {0.0f, 0.0f, 90.0f})}, {kWhite}},
        {"first_aid_kit", {part(box(0.25f, 0.1f, 0.18f)), part(box(0.04f, 0.101f, 0.12f), {}, 1), part(box(0.12f, 0.102f, 0.04f), {}, 1)},
         {kRed, kWhite}},
        {"splint", {part(box(0.05f, 0.01f, 0.35f)), part(box(0.06f, 0.012f, 0.04f), {0.0f, 0.0f, 0.08f}, 1)}, {kWood, kWhite}},

        // Materials and other things.
        {"cloth_rag", {part(box(0.18f, 0.02f, 0.15f))}, {kCloth}},
        {"duct_tape", {part(cyl(0.1f, 0.05f))}, {rgb(0x95a5a6)}},
        {"gunpowder", {part(cyl(0.08f, 0.1f)), part(box(0.05f, 0.05f, 0.001f), {0.0f, 0.0f, 0.041f}, 1)}, {kBlack, kWhite}},
        {"nails", {part(box(0.08f, 0.05f, 0.12f))}, {rgb(0xb2653a)}},
        {"rope", {part(cyl(0.2f, 0.06f))}, {rgb(0xc8a165)}},
        {"scrap_metal", {part(box(0.3f, 0.01f, 0.2f), {}, 0, {0.0f, 15.0f, 5.0f}), part(box(0.15f, 0.01f, 0.25f), {0.05f, 0.02f, 0.0f}, 0, {0.0f, -30.0f, 0.0f})},
         {rgb(0x7f8c8d)}},
        {"wood_plank", {part(box(0.12f, 0.03f, 0.9f))}, {kWood}},
        {"radio", {part(box(0.18f, 0.1f, 0.06f)), part(cyl(0.008f, 0.2f), {0.07f, 0.15f, 0.0f}, 1),
                   part(cyl(0.06f, 0.005f), {-0.03f, 0.0f, 0.031f}, 1, {90.0f, 0.0f, 0.0f})},
         {rgb(0x34495e), kBlack}},
        {"compass", {part(cyl(0.07f, 0.015f)), part(box(0.004f, 0.016f, 0.05f), {}, 1)}, {kSteel, kRed}},
        {"island_map", {part(box(0.3f, 0.003f, 0.22f))}, {rgb(0xe8d8a8)}},
        {"survival_guide", {part(box(0.15f, 0.03f, 0.21f)), part(box(0.14f, 0.031f, 0.2f), {0.005f, 0.0f, 0.0f}, 1)},
         {rgb(0x2d6a4f), kWhite}},
        {"crate_small", {part(box(0.4f, 0.3f, 0.4f), {0.0f, 0.15f, 0.0f}), part(box(0.42f, 0.04f, 0.42f), {0.0f, 0.28f, 0.0f}, 1)},
         {kWood, kDarkWood}},

        // Clothing as it lies in the world (worn clothing colours the body through its `mat`).
        {"t_shirt", {part(box(0.4f, 0.03f, 0.35f)), part(box(0.6f, 0.03f, 0.12f), {0.0f, 0.0f, 0.12f})}, {rgb(0xecf0f1)}},
        {"hoodie", {part(box(0.45f, 0.05f, 0.4f)), part(box(0.7f, 0.05f, 0.14f), {0.0f, 0.0f, 0.14f})}, {rgb(0x636e72)}},
        {"leather_jacket", {part(box(0.45f, 0.05f, 0.4f)), part(box(0.7f, 0.05f, 0.14f), {0.0f, 0.0f, 0.14f})}, {rgb(0x3d2b1f)}},
        {"police_vest", {part(box(0.42f, 0.06f, 0.38f))}, {rgb(0x1e272e)}},
        {"hunting_vest", {part(box(0.42f, 0.05f, 0.38f))}, {rgb(0xe67e22)}},
        {"jeans", {part(box(0.12f, 0.04f, 0.8f), {-0.08f, 0.0f, 0.0f}), part(box(0.12f, 0.04f, 0.8f), {0.08f, 0.0f, 0.0f})},
         {rgb(0x2c3e74)}},
        {"cargo_pants", {part(box(0.13f, 0.04f, 0.8f), {-0.08f, 0.0f, 0.0f}), part(box(0.13f, 0.04f, 0.8f), {0.08f, 0.0f, 0.0f})},
         {rgb(0x6b7b4b)}},
        {"sneakers", {part(box(0.1f, 0.08f, 0.28f), {-0.07f, 0.04f, 0.0f}), part(box(0.1f, 0.08f, 0.28f), {0.07f, 0.04f, 0.0f}),
                      part(box(0.102f, 0.02f, 0.282f), {-0.07f, 0.01f, 0.0f}, 1), part(box(0.102f, 0.02f, 0.282f), {0.07f, 0.01f, 0.0f}, 1)},
         {kWhite, kBlack}},
        {"combat_boots", {part(box(0.11f, 0.18f, 0.3f), {-0.07f, 0.09f, 0.0f}), part(box(0.11f, 0.18f, 0.3f), {0.07f, 0.09f, 0.0f})},
         {rgb(0x2d2a26)}},
        {"beanie", {part(Shape::primitive(engine::PrimitiveType::Sphere, {0.22f, 0.16f, 0.24f}), {0.0f, 0.08f, 0.0f})}, {rgb(0x8e1b1b)}},
        {"motorcycle_helmet", {part(Shape::sphere(0.3f), {0.0f, 0.15f, 0.0f}), part(box(0.2f, 0.08f, 0.02f), {0.0f, 0.15f, 0.145f}, 1)},
         {kBlack, rgb(0x3c6382)}},
        {"small_backpack", {part(box(0.28f, 0.35f, 0.14f), {0.0f, 0.175f, 0.0f}), part(box(0.22f, 0.15f, 0.05f), {0.0f, 0.1f, 0.09f}, 1)},
         {rgb(0x2f3640), rgb(0x40739e)}},
        {"hiking_backpack", {part(box(0.34f, 0.55f, 0.2f), {0.0f, 0.275f, 0.0f}), part(cyl(0.12f, 0.34f), {0.0f, 0.6f, 0.0f}, 1, {0.0f, 0.0f, 90.0f})},
         {rgb(0x44bd32), rgb(0x718093)}},
        {"military_backpack", {part(box(0.36f, 0.5f, 0.22f), {0.0f, 0.25f, 0.0f}), part(box(0.3f, 0.2f, 0.06f), {0.0f, 0.15f, 0.13f}, 1)},
         {rgb(0x4b5320), rgb(0x3b421a)}},
    };
}

// One named colour for a material that is used by itself, independent of any model's slots.
struct MaterialEntry {
    const char* name;
    Color color;
};

// The clothing entries repeat the main colour of the model of the same name: `mat_hoodie` and the
// first colour of `hoodie` are both 0x636e72. Nothing links the two, so a new colour has to be
// entered in both tables for a garment to look the same lying on the ground and worn.
std::vector<MaterialEntry> materialEntries() {
    return {
        {"mat_t_shirt", rgb(0xecf0f1)},        {"mat_hoodie", rgb(0x636e72)},
        {"mat_leather_jacket", rgb(0x3d2b1f)}, {"mat_police_vest", rgb(0x1e272e)},
        {"mat_hunting_vest", rgb(0xe67e22)},   {"mat_jeans", rgb(0x2c3e74)},
        {"mat_cargo_pants", rgb(0x6b7b4b)},    {"mat_sneakers", rgb(0xf2f2f2)},
        {"mat_combat_boots", rgb(0x2d2a26)},   {"mat_beanie", rgb(0x8e1b1b)},
        {"mat_motorcycle_helmet", kBlack},     {"mat_small_backpack", rgb(0x2f3640)},
        {"mat_hiking_backpack", rgb(0x44bd32)}, {"mat_military_backpack", rgb(0x4b5320)},
        // Zombies: skin, trousers and the attires their zones hand out.
        {"mat_zombie_skin", rgb(0x8a9a6b)},    {"mat_zombie_trousers", rgb(0x3a3328)},
        {"mat_zombie_rags", rgb(0x6e5f4b)},    {"mat_zombie_shirt", rgb(0x7d8fa3)},
        {"mat_zombie_overalls", rgb(0x4a5d3a)}, {"mat_zombie_uniform", rgb(0x2e3b55)},
    };
}

// The lookup form of both tables. The transparent comparison `std::less<>` allows searching with a
// string_view without building a std::string for each lookup.
struct Tables {
    std::map<std::string, ShapeModel, std::less<>> models;
    std::map<std::string, Color, std::less<>> materials;
};

// Built on the first call; the language guarantees that this happens once, even when several
// threads arrive together. Nothing is changed later, so references and pointers into the maps
// remain valid until static objects are destroyed at exit.
const Tables& tables() {
    static const Tables built = [] {
        Tables t;
        // The reference is not const because the parts and colours are moved out of each entry.
        // The name is only a pointer and is unaffected by those moves, so it can still serve as
        // the key afterwards.
        for (ModelEntry& entry : modelEntries()) {
            // The mesh is made once for each model and held by a shared pointer to const, so any
            // number of renderers can use it without a copy.
            auto mesh = std::make_shared<const engine::RenderMesh>(entry.name, std::move(entry.parts));
            t.models.emplace(entry.name, ShapeModel{std::move(mesh), std::move(entry.colors)});
        }
        for (const MaterialEntry& entry : materialEntries()) t.materials.emplace(entry.name, entry.color);
        return t;
    }();
    return built;
}

// Per device: shared materials by name.
engine::DeviceLocal<std::map<std::string, std::shared_ptr<engine::Material>, std::less<>>> gMaterials;

// Finds or creates a material in the current device's cache. The colour matters only when the name
// is new: a later call with the same name and another colour gets the existing material unchanged.
// Callers share the returned object, so altering it alters everything on that device that is drawn
// with it.
std::shared_ptr<engine::Material> deviceMaterial(std::string_view name, Color color) {
    auto& materials = gMaterials.get();
    auto found = materials.find(name);
    if (found != materials.end()) return found->second;
    auto material = std::make_shared<engine::Material>(std::string(name), engine::shaders::kStandard);
    material->setColor(color);
    // The cache keeps its own shared pointer, so the material outlives the objects that use it and
    // is found again by the next request.
    materials.emplace(std::string(name), material);
    return material;
}

}  // namespace

// Returns a pointer into the static table, so the caller does not own it and need not copy it. An
// unknown name gives null without a warning, which leaves the reaction to the caller.
const ShapeModel* findModel(std::string_view name) {
    const auto& models = tables().models;
    const auto found = models.find(name);
    return found == models.end() ? nullptr : &found->second;
}

// Returns a copy of the colour, or nothing for an unknown name. That lets callers tell a missing
// entry from one that is really white.
std::optional<engine::Color> findMaterialColor(std::string_view name) {
    const auto& materials = tables().materials;
    const auto found = materials.find(name);
    if (found == materials.end()) return std::nullopt;
    return found->second;
}

// The names come out in sorted order because the map is ordered, not in the order in which the
// table lists them.
std::vector<std::string> modelNames() {
    std::vector<std::string> names;
    for (const auto& [name, model] : tables().models) names.push_back(name);
    return names;
}

// Lists the material table only. Materials cached for model slots, such as `revolver/0`, are not
// included, nor are the white fallbacks for unknown names.
std::vector<std::string> materialNames() {
    std::vector<std::string> names;
    for (const auto& [name, color] : tables().materials) names.push_back(name);
    return names;
}

std::shared_ptr<engine::Material> sharedMaterial(std::string_view name) {
    const std::optional<Color> color = findMaterialColor(name);
    // The cache is checked before `deviceMaterial` adds the name, so an unknown name is reported
    // once for each device: the first call warns and stores a white material, and later calls find
    // it and stay silent. Asking in the opposite order would suppress the warning altogether.
    if (!color && !gMaterials.get().contains(name))
        engine::logWarning("No material \"" + std::string(name) + "\" in the shape tables: drawn white");
    return deviceMaterial(name, color.value_or(engine::colors::white));
}

// Adds a renderer for the named model and returns it; the object owns the component. For an
// unknown name the object is left untouched and the result is null, so callers must check it
// before use.
engine::Renderer* addModel(engine::GameObject& object, std::string_view name) {
    const ShapeModel* model = findModel(name);
    if (!model) {
        engine::logWarning("No model \"" + std::string(name) + "\" in the shape tables");
        return nullptr;
    }
    std::vector<std::shared_ptr<engine::Material>> slots;
    // Each slot gets a key made of the model name and its index, so a model with two colours such
    // as `revolver` uses `revolver/0` and `revolver/1`. Every revolver on the device therefore
    // shares the same two materials. The slash keeps these keys apart from the names in the
    // material table, which contain none.
    for (std::size_t slot = 0; slot < model->colors.size(); ++slot)
        slots.push_back(deviceMaterial(std::string(name) + "/" + std::to_string(slot), model->colors[slot]));
    auto& renderer = object.addComponent<engine::Renderer>();
    renderer.setMesh(model->mesh);
    // The materials are in colour order, so a part's slot number picks its material by position.
    // Changing the order here would recolour the parts.
    renderer.setSharedMaterials(std::move(slots));
    return &renderer;
}

}  // namespace content
