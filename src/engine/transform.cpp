// Transform and the Euler-angle conversions: see transform.h.
#include "engine/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include "engine/game_object.h"
#include "engine/world.h"

namespace engine {

namespace {

// Stores each pose relative to the parent and works out world values by walking up the parent
// chain on every call, with no cached matrices to keep current. World setters convert into the
// parent's space, store the local value and call touch(), which numbers the change so that others
// can tell whether something moved. setParent combines these parts: it reads the world pose
// through the old parent, relinks both sides, then writes the pose back through the new one. The
// parent links must stay free of cycles, as the upward walks end only at a null parent.
constexpr glm::vec3 kAxisX{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kAxisY{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kAxisZ{0.0f, 0.0f, 1.0f};

// fmod keeps the sign, so -90 becomes 270 through the first correction. A tiny negative angle plus
// 360 can round to exactly 360, which the second correction turns into 0 to keep the range
// half-open.
float wrapDegrees(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

glm::quat normalizedOrIdentity(glm::quat q) {
    const float len = glm::length(q);
    // Dividing by a zero, NaN or infinite length would spread bad values into every pose below, so
    // such input becomes the identity.
    if (!(len > 1e-12f) || !std::isfinite(len)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return q / len;
}

}  // namespace

glm::quat euler(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, kAxisY) * glm::angleAxis(r.x, kAxisX) * glm::angleAxis(r.z, kAxisZ);
}

glm::quat upTo(glm::vec3 normal) {
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const float d = glm::dot(up, normal);
    // Near the opposite direction both 1 + d and the cross product approach zero and no longer
    // define an axis, so a half turn about x is used.
    if (d < -0.9999f) return glm::angleAxis(3.14159265f, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::vec3 axis = glm::cross(up, normal);
    // For unit vectors at angle t, 1 + cos t and sin t are in the same ratio as cos(t/2) and
    // sin(t/2), so normalizing gives the turn without trigonometry. A normal of (1, 0, 0) gives d
    // = 0 and axis (0, 0, -1): 90 degrees clockwise about z.
    return glm::normalize(glm::quat(1.0f + d, axis.x, axis.y, axis.z));
}

glm::vec3 eulerAngles(glm::quat rotation) {
    // With R = Y(y) X(x) Z(z): R[row 1][col 2] = -sin x, R[0][2] / R[2][2] = tan y and
    // R[1][0] / R[1][1] = tan z. glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(normalizedOrIdentity(rotation));
    // Rounding can push this element just past 1, where asin would return NaN.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    // Within about 0.26 degrees of x = ±90 both arguments of each atan2 below nearly vanish and
    // the angles would be mostly noise.
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: Y and Z turn about the same axis; put all of it in y.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

void Transform::setLocalRotation(glm::quat rotation) {
    localRotation_ = normalizedOrIdentity(rotation);
    touch();
}

std::uint64_t Transform::placeChangeAbove() const {
    // Moving a parent numbers that parent and those above it, not its children, so a child learns
    // of the move only by looking upward.
    std::uint64_t latest = placeChange_;
    for (const Transform* t = parent_; t; t = t->parent_) latest = std::max(latest, t->placeChange_);
    return latest;
}

glm::vec3 Transform::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(glm::vec3 position) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(position) : position;
    touch();
}

glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::setRotation(glm::quat rotation) {
    const glm::quat q = normalizedOrIdentity(rotation);
    // World rotation is parent * local, so the local part is the parent's inverse times the wanted
    // rotation. Normalizing again keeps rounding from building up.
    localRotation_ = parent_ ? normalizedOrIdentity(glm::inverse(parent_->rotation()) * q) : q;
    touch();
}

glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

glm::mat4 Transform::localToWorldMatrix() const {
    // Read from the right: scale, then rotate, then move. transformPoint follows the same order
    // and must stay in step with it.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::transformPoint(glm::vec3 point) const {
    const glm::vec3 inParent = localPosition_ + localRotation_ * (localScale_ * point);
    return parent_ ? parent_->transformPoint(inParent) : inParent;
}

glm::vec3 Transform::inverseTransformPoint(glm::vec3 point) const {
    // Undoes transformPoint from the root inward. With position (1, 0, 0), scale 2 and no
    // rotation, local x = 3 maps to 7, and here (7 - 1) / 2 gives 3 again.
    const glm::vec3 inParent = parent_ ? parent_->inverseTransformPoint(point) : point;
    return (glm::inverse(localRotation_) * (inParent - localPosition_)) / localScale_;
}

bool Transform::setParent(Transform* parent, bool worldPositionStays) {
    GameObject& self = gameObject();
    World& world = self.world();
    // Returns before anything is unlinked, so naming the current parent keeps the sibling
    // position.
    if (parent == parent_) return true;
    if (self.tearingDown_) {
        world.logError("Cannot reparent \"" + self.name() + "\": it is being destroyed");
        return false;
    }
    if (parent) {
        GameObject& target = parent->gameObject();
        if (&target.world() != &world) {
            world.logError("Cannot put \"" + self.name() + "\" under \"" + target.name() + "\": another world");
            return false;
        }
        // isChildOf also counts the transform itself, so this one test covers both cases. A cycle
        // would make the upward walks endless.
        if (parent->isChildOf(*this)) {
            world.logError("Cannot put \"" + self.name() + "\" under itself or its own descendant \"" +
                           target.name() + "\"");
            return false;
        }
        if (target.tearingDown_) {
            world.logError("Cannot put \"" + self.name() + "\" under \"" + target.name() + "\": it is being destroyed");
            return false;
        }
    }

    // These are computed through parent_, so they must be read before it changes.
    const glm::vec3 oldPosition = position();
    const glm::quat oldRotation = rotation();
    const glm::vec3 oldScale = lossyScale();

    touch();  // the hierarchy it leaves changes too
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);

    if (worldPositionStays) {
        setPosition(oldPosition);
        setRotation(oldRotation);
        const glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // A world scale of 2 under a parent scale of 4 becomes 0.5. An axis where the parent's
        // scale is 0 cannot be divided and keeps its local scale.
        for (int i = 0; i < 3; ++i)
            if (parentScale[i] != 0.0f) localScale_[i] = oldScale[i] / parentScale[i];
    }
    // The scale was written directly, and without worldPositionStays no setter ran, so the new
    // parents still have to be told.
    touch();
    // A parent already marked for destruction is accepted, and this object is then marked with it.
    if (parent_ && parent_->gameObject().destroying_) world.markDestroying(self);
    world.refreshActivation(self);
    return true;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    // Removing first makes index the final position: moving A to 2 in A, B, C leaves B, C and
    // inserts A at the end.
    std::erase(siblings, this);
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    // Takes one path segment per turn without backtracking: if the first "Arm" has no "Hand", a
    // second "Arm" is not tried. An empty segment, as in "Arm/" or an empty path, gives null.
    while (true) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty()) return nullptr;
        Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject().name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        if (slash == std::string_view::npos) return next;
        at = next;
        path.remove_prefix(slash + 1);
    }
}

}  // namespace engine
