// Transform: an object's place in the hierarchy and in space, and the engine's one Euler order.
#pragma once

#include <atomic>
#include <cstdint>

#include <cstddef>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"

namespace engine {

// Euler angles, in degrees, are applied Z first, then X, then Y, each about the fixed axes:
// rotation = Y(y) * X(x) * Z(z). eulerAngles() gives each angle in [0, 360); x comes back in
// [0, 90] or [270, 360), and at x = ±90 (where Y and Z turn about the same axis) z comes back as 0.
glm::quat euler(glm::vec3 degrees);
glm::vec3 eulerAngles(glm::quat rotation);
// The shortest turn that takes the up axis (0, 1, 0) onto `normal` (unit length): how a thing that
// stands on a surface, or sticks out of it, is turned.
glm::quat upTo(glm::vec3 normal);

// Every GameObject has exactly one Transform, its first component, made and destroyed with it.
// Axes: x right, y up, z forward. Scale is kept per axis; a parent's lossy scale is the product of
// the scales above it (exact without rotation under a non-uniform scale, approximate with it).
//
// The children of a transform are in sibling order, which is the order every hierarchy walk uses.
// Root objects have no sibling order of their own: they are in creation order.
class Transform final : public Component {
public:
    Transform() = default;
    Transform(const Transform&) = delete;  // objects are copied whole, by World

    glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(glm::vec3 position) {
        localPosition_ = position;
        touch();
    }
    glm::quat localRotation() const { return localRotation_; }
    // Rotations are stored normalized; a zero quaternion counts as no rotation.
    void setLocalRotation(glm::quat rotation);
    glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(glm::vec3 scale) {
        localScale_ = scale;
        touch();
    }
    glm::vec3 localEulerAngles() const { return engine::eulerAngles(localRotation_); }
    void setLocalEulerAngles(glm::vec3 degrees) {
        localRotation_ = euler(degrees);
        touch();
    }

    // World space.
    glm::vec3 position() const;
    void setPosition(glm::vec3 position);
    glm::quat rotation() const;
    void setRotation(glm::quat rotation);
    glm::vec3 eulerAngles() const { return engine::eulerAngles(rotation()); }
    void setEulerAngles(glm::vec3 degrees) { setRotation(euler(degrees)); }
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
    glm::vec3 right() const { return rotation() * glm::vec3(1.0f, 0.0f, 0.0f); }
    glm::vec3 up() const { return rotation() * glm::vec3(0.0f, 1.0f, 0.0f); }

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    // A point in this transform's local space to world space, and back.
    glm::vec3 transformPoint(glm::vec3 point) const;
    glm::vec3 inverseTransformPoint(glm::vec3 point) const;

    Transform* parent() const { return parent_; }
    // Moves this object under `parent` (null: to the root), as its last child. With
    // worldPositionStays the world position, rotation and (as far as it can) scale stay; otherwise
    // the local values stay. Refused, with a logged error, for a parent that is this transform or
    // one of its descendants, that belongs to another world, or that is being destroyed, and for an
    // object that is being destroyed. Activation follows the new parent (onEnable / onDisable).
    bool setParent(Transform* parent, bool worldPositionStays = true);

    const std::vector<Transform*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Transform& child(std::size_t index) const { return *children_.at(index); }
    // Position among the parent's children; 0 for a root.
    int siblingIndex() const;
    // Moves this transform to `index` among its siblings (clamped to the ends). Does nothing for a
    // root.
    void setSiblingIndex(int index);

    Transform& root();
    bool isChildOf(const Transform& ancestor) const;  // true for the transform itself too
    // A descendant by path: "Hand" is a direct child, "Arm/Hand" a child of a child. Inactive
    // children count. The first child with the name wins; null when none matches.
    Transform* find(std::string_view path) const;

    // The number of this transform's last change of place (its local position, rotation, scale or
    // parent). The numbers come from one counter, so a later change anywhere has a larger one: the
    // highest number on the way up to the root says whether the world pose may have changed since.
    std::uint64_t placeChange() const { return placeChange_; }
    // The highest such number from this transform up to its root.
    std::uint64_t placeChangeAbove() const;
    // The highest such number in this transform's subtree (itself and everything under it), where a
    // child leaving counts as a change too: a hierarchy whose root still has the number it had can
    // be passed over whole, as nothing in it has moved or left since.
    std::uint64_t placeChangeBelow() const { return placeChangeBelow_; }

private:
    friend class World;
    friend class GameObject;

    // A change of place: a new number here, and on every transform above.
    void touch() {
        placeChange_ = changes_.fetch_add(1, std::memory_order_relaxed) + 1;
        for (Transform* t = this; t; t = t->parent_) t->placeChangeBelow_ = placeChange_;
    }
    static inline std::atomic<std::uint64_t> changes_{0};
    std::uint64_t placeChange_ = changes_.fetch_add(1, std::memory_order_relaxed) + 1;
    std::uint64_t placeChangeBelow_ = placeChange_;

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
