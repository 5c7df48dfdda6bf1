// Shapes and render meshes: see mesh.h.
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

namespace engine {

namespace {

// Builds shapes from cleaned sizes and works out the boxes around them. Primitive sizes pass
// through here, so NaN, infinite and negative sides become 0 before they reach a box. A render
// mesh places each part's box with transformBounds and merges them once, in its constructor, so
// its bounds and slot count are plain reads afterwards.
float sane(float size) { return std::isfinite(size) && size > 0.0f ? size : 0.0f; }

}  // namespace

Shape Shape::primitive(PrimitiveType type, glm::vec3 size) {
    Shape shape;
    shape.kind_ = Kind::Primitive;
    shape.primitive_ = type;
    shape.size_ = {sane(size.x), sane(size.y), sane(size.z)};
    // Flattened whatever y the caller passed, so the bounds of a plane have no height.
    if (type == PrimitiveType::Plane) shape.size_.y = 0.0f;
    return shape;
}

Shape Shape::capsule(float diameter, float height) {
    const float d = sane(diameter);
    // The height is raised to the diameter: capsule(2, 1) gets the size 2 x 2 x 2, which is a
    // sphere.
    return primitive(PrimitiveType::Capsule, {d, std::max(d, sane(height)), d});
}

Shape Shape::heightfield(std::shared_ptr<const Heightfield> heightfield) {
    Shape shape;
    shape.kind_ = Kind::Heightfield;
    shape.heightfield_ = std::move(heightfield);
    return shape;
}

Shape Shape::triangles(std::shared_ptr<const Mesh> mesh) {
    Shape shape;
    shape.kind_ = Kind::Triangles;
    shape.mesh_ = std::move(mesh);
    return shape;
}

Bounds Shape::bounds() const {
    switch (kind_) {
    case Kind::Primitive: return Bounds{glm::vec3(0.0f), size_};
    case Kind::Heightfield: return heightfield_ && !heightfield_->empty() ? heightfield_->bounds() : Bounds{};
    case Kind::Triangles: return mesh_ ? mesh_->bounds() : Bounds{};
    }
    return Bounds{};
}

Bounds transformBounds(const Bounds& bounds, const glm::mat4& matrix) {
    // The centre moves with the matrix; each axis of the box adds its absolute projection.
    const glm::vec3 center = glm::vec3(matrix * glm::vec4(bounds.center, 1.0f));
    const glm::vec3 e = bounds.extents();
    glm::vec3 extents{0.0f};
    // Without the absolute values, negative matrix entries would shrink the box. A box with
    // extents (2, 1, 1) turned 90 degrees about z gets (0, 2, 0) + (1, 0, 0) + (0, 0, 1) = (1, 2,
    // 1).
    for (int axis = 0; axis < 3; ++axis) extents += glm::abs(glm::vec3(matrix[axis]) * e[axis]);
    return Bounds{center, extents * 2.0f};
}

RenderMesh::RenderMesh(std::string name, std::vector<MeshPart> parts) : name_(std::move(name)), parts_(std::move(parts)) {
    bool first = true;
    for (MeshPart& part : parts_) {
        part.materialSlot = std::max(0, part.materialSlot);
        // Slots 0 and 2 give a count of 3; the unused slot 1 is counted too.
        slots_ = std::max(slots_, part.materialSlot + 1);
        const glm::mat4 place = glm::translate(glm::mat4(1.0f), part.position) * glm::mat4_cast(part.rotation);
        const Bounds placed = transformBounds(part.shape.bounds(), place);
        // The first box replaces the default one, which would otherwise be merged into the result.
        if (first) bounds_ = placed;
        else bounds_.encapsulate(placed);
        first = false;
    }
}

RenderMesh::RenderMesh(std::string name, Shape shape) : RenderMesh(std::move(name), std::vector<MeshPart>{MeshPart{std::move(shape)}}) {}

}  // namespace engine
