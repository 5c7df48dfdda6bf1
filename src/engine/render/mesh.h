// What a renderer draws: a render mesh made of parts, each a shape (a primitive with a size, a
// heightfield, or a triangle mesh built in code) placed in the renderer's object and coloured by
// one of the renderer's material slots. State only: the front end turns shapes into GPU buffers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/geometry.h"

namespace engine {

// Primitives are centred on their part's origin and fill a box of their size (full extents):
// a box; a sphere (an ellipsoid when the sides differ); a capsule, a cylinder and a cone standing
// along y (the cone's base at -y, its tip at +y); a plane in the x-z plane, facing +y.
enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Cone, Plane };

// One shape. Sizes that are negative or not finite are made 0; a zero-sized shape draws nothing.
// Heightfields and triangle meshes are shared, as colliders share them: change one only before
// handing it over.
class Shape {
public:
    enum class Kind { Primitive, Heightfield, Triangles };

    static Shape primitive(PrimitiveType type, glm::vec3 size);
    static Shape box(glm::vec3 size) { return primitive(PrimitiveType::Box, size); }
    static Shape sphere(float diameter) { return primitive(PrimitiveType::Sphere, glm::vec3(diameter)); }
    // `height` is the whole height, hemispheres included (at least the diameter).
    static Shape capsule(float diameter, float height);
    static Shape cylinder(float diameter, float height) { return primitive(PrimitiveType::Cylinder, {diameter, height, diameter}); }
    static Shape cone(float diameter, float height) { return primitive(PrimitiveType::Cone, {diameter, height, diameter}); }
    static Shape plane(glm::vec2 size) { return primitive(PrimitiveType::Plane, {size.x, 0.0f, size.y}); }
    // The grid in its own space, as Heightfield describes (it starts at the part's origin).
    static Shape heightfield(std::shared_ptr<const Heightfield> heightfield);
    // Triangles wound as Mesh describes; the front end draws their fronts.
    static Shape triangles(std::shared_ptr<const Mesh> mesh);

    Kind kind() const { return kind_; }
    PrimitiveType primitiveType() const { return primitive_; }  // for Kind::Primitive
    glm::vec3 size() const { return size_; }                    // for Kind::Primitive
    const std::shared_ptr<const Heightfield>& heightfieldData() const { return heightfield_; }
    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }

    // The shape's bounds in its own space (empty data gives a zero box at the origin).
    Bounds bounds() const;

private:
    Kind kind_ = Kind::Primitive;
    PrimitiveType primitive_ = PrimitiveType::Box;
    glm::vec3 size_{0.0f};
    std::shared_ptr<const Heightfield> heightfield_;
    std::shared_ptr<const Mesh> mesh_;
};

// A shape placed in the renderer's object, drawn with the renderer's material in `materialSlot`
// (a slot past the renderer's materials draws with the last one, or plain white without any).
// A part with a bone index is placed in that bone of the renderer instead (Renderer::bones), so a
// character's parts follow its skeleton's transforms; a bone the renderer lacks places it in the
// renderer's object.
struct MeshPart {
    Shape shape;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    int materialSlot = 0;
    int bone = -1;
};

// A named, immutable set of parts, shared by every renderer that draws it (prefab copies included).
class RenderMesh {
public:
    RenderMesh(std::string name, std::vector<MeshPart> parts);
    // One part at the origin in slot 0.
    RenderMesh(std::string name, Shape shape);

    const std::string& name() const { return name_; }
    const std::vector<MeshPart>& parts() const { return parts_; }
    // Bounds of all parts in their own bone's or the renderer object's space.
    const Bounds& bounds() const { return bounds_; }
    // The number of material slots the parts use (the highest slot + 1; 0 without parts).
    int slotCount() const { return slots_; }

private:
    std::string name_;
    std::vector<MeshPart> parts_;
    Bounds bounds_;
    int slots_ = 0;
};

// The box holding `bounds` after `matrix` (position, rotation and scale) moves it.
Bounds transformBounds(const Bounds& bounds, const glm::mat4& matrix);

}  // namespace engine
