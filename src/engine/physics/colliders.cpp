// The collider kinds' settings and shapes: see colliders.h. Registration with the physics world
// lives in physics.cpp.
#include "engine/physics/colliders.h"

#include <cmath>

#include <glm/common.hpp>

namespace engine {

namespace {

// One bad component rejects the whole vector: (1, NaN, 3) gives the fallback, never a mix of new
// and old components.
glm::vec3 finiteOr(glm::vec3 v, glm::vec3 fallback) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : fallback;
}
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// A non-finite centre keeps the old one, but shapeChanged() is still called.
void BoxCollider::setCenter(glm::vec3 center) {
    center_ = finiteOr(center, center_);
    shapeChanged();
}

void BoxCollider::setSize(glm::vec3 size) {
    // A size of (-2, 1, 3) is stored as (2, 1, 3).
    size_ = glm::abs(finiteOr(size, size_));
    shapeChanged();
}

void BoxCollider::fitTo(const Mesh& mesh) {
    const Bounds b = mesh.bounds();
    // Centre and size are checked separately, so one can be taken while the other keeps its old
    // value. A mesh whose triangles name no usable vertex collapses the box to zero size at the
    // local origin.
    center_ = finiteOr(b.center, center_);
    size_ = finiteOr(b.size, size_);
    shapeChanged();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ShapeKind::Box;
    s.center = center_;
    // The constructor stores its size as given, so the sign has to be dropped here as well as in
    // setSize().
    s.size = glm::abs(size_);
    return s;
}

void SphereCollider::setCenter(glm::vec3 center) {
    center_ = finiteOr(center, center_);
    shapeChanged();
}

void SphereCollider::setRadius(float radius) {
    radius_ = std::fabs(finiteOr(radius, radius_));
    shapeChanged();
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ShapeKind::Sphere;
    s.center = center_;
    s.radius = std::fabs(radius_);
    return s;
}

void CapsuleCollider::setCenter(glm::vec3 center) {
    center_ = finiteOr(center, center_);
    shapeChanged();
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = std::fabs(finiteOr(radius, radius_));
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    // The height is not raised to twice the radius here, unlike in CharacterController::setHeight,
    // so setting the radius and the height in either order gives the same result.
    height_ = std::fabs(finiteOr(height, height_));
    shapeChanged();
}

void CapsuleCollider::setDirection(Axis axis) {
    axis_ = axis;
    shapeChanged();
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ShapeKind::Capsule;
    s.center = center_;
    s.radius = std::fabs(radius_);
    s.height = std::fabs(height_);
    s.axis = axis_;
    return s;
}

void MeshCollider::setMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = std::move(mesh);
    shapeChanged();
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ShapeKind::Mesh;
    // A borrowed pointer: it is good only while this collider keeps the mesh, and null when none
    // is set.
    s.mesh = mesh_.get();
    return s;
}

void HeightfieldCollider::setHeightfield(std::shared_ptr<const Heightfield> heightfield) {
    heightfield_ = std::move(heightfield);
    shapeChanged();
}

ColliderShape HeightfieldCollider::shape() const {
    ColliderShape s;
    s.kind = ShapeKind::Heightfield;
    // Borrowed from heightfield_ in the same way, and null when no heightfield is set.
    s.heightfield = heightfield_.get();
    return s;
}

}  // namespace engine
