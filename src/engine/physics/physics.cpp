// The physics world on Bullet: colliders and rigid bodies as Bullet objects, the fixed step, and
// the queries. Bullet appears in this file only.
//
// Every Bullet object in the world is a Body: either a follower (one collider, placed where its
// object is at each sync) or a rigid body (a compound of the box, sphere and capsule colliders of
// its object). Queries do not use Bullet's narrow phase for boxes, spheres and capsules: each
// collider keeps its world-space primitive, refreshed when its body moves, and is tested exactly,
// which is what lets them tell an origin inside a collider and stay allocation-free. Meshes and
// heightfields are tested against their triangles, fronts only.
#include "engine/physics/physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

namespace {

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Bullet's quaternion constructor takes x, y, z, w, while glm's takes w first. The identity,
// glm::quat(1, 0, 0, 0), therefore has to reach Bullet as (0, 0, 0, 1). Both conversions spell out
// the components so that the order cannot slip.
btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat gl(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
btTransform bt(glm::vec3 position, glm::quat rotation) { return btTransform(bt(rotation), bt(position)); }

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float maxComponent(glm::vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// The floor for half extents, radii and the heightfield's stored scale, in world units. A box of
// size 0 along y still gets a half extent of 0.0001 there, so Bullet never receives a flat shape,
// and rayConcave can divide by the grid's scale.
constexpr float kMinExtent = 1e-4f;

// An object's place as the physics world last saw it.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    // Exact comparison, with no tolerance. The sync code takes a difference in any component to
    // mean that the object was moved from outside, so a stored pose has to come from readPose and
    // not from Bullet's own numbers.
    bool operator==(const Pose&) const = default;
};

// The same values as position(), rotation() and lossyScale(), bit for bit, from one walk up the
// hierarchy instead of three: the step reads every collider's pose.
Pose readPose(const GameObject& object) {
    const Transform& t = object.transform();
    // The parents go into a fixed array on the stack, so reading a pose allocates nothing. Exactly
    // 32 parents fit; a 33rd makes the loop fall back to the transform's own three walks.
    constexpr int kMaxDepth = 32;
    std::array<const Transform*, kMaxDepth> above{};
    int depth = 0;
    glm::vec3 position = t.localPosition();
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        if (depth == kMaxDepth) return {t.position(), t.rotation(), t.lossyScale()};
        above[static_cast<std::size_t>(depth++)] = p;
        // The position can be composed from the leaf upwards, each parent applying scale, then
        // rotation, then offset. A local position of (1, 0, 0) under an unrotated parent at (10,
        // 0, 0) with scale 2 becomes (12, 0, 0).
        position = p->localPosition() + p->localRotation() * (p->localScale() * position);
    }
    // Rotations and scales compose from the root down, as the transform composes them.
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 scale(1.0f);
    bool first = true;
    for (int i = depth - 1; i >= 0; --i) {
        const Transform& p = *above[static_cast<std::size_t>(i)];
        // The topmost parent's values are copied, not multiplied into the identity, and later ones
        // are multiplied on the right. Float products depend on how they are grouped, so another
        // order could differ in the last bits and make an unmoved object look moved.
        rotation = first ? p.localRotation() : rotation * p.localRotation();
        scale = first ? p.localScale() : scale * p.localScale();
        first = false;
    }
    if (first) return {position, t.localRotation(), t.localScale()};
    return {position, rotation * t.localRotation(), scale * t.localScale()};
}

// The number of parents above the object, 0 for a root. writeBack sorts by it so that parents are
// written before their children.
int depthOf(const GameObject& object) {
    int depth = 0;
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) ++depth;
    return depth;
}

// Projects p on the line through a and b and clamps the result to the segment. With a = (0, 0, 0),
// b = (4, 0, 0) and p = (5, 3, 0) the factor is 20 / 16 = 1.25, clamped to 1, which gives b. A
// segment of zero length, as in a capsule no taller than its diameter, returns a and avoids a
// division by zero.
glm::vec3 closestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= 0.0f) return a;
    return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

}  // namespace

namespace detail {

struct BodyBinding;

// The physics side of one Collider that has entered the world. Impl::bindings owns it through a
// unique_ptr, so its address stays fixed while the vector is reordered; the collider's binding_,
// the body's list and Impl::fields all hold plain pointers to it.
struct ColliderBinding {
    std::size_t index = 0;  // in Impl::bindings
    Collider* collider = nullptr;
    std::uint64_t serial = 0;  // entry order: the tie-break of every query
    BodyBinding* body = nullptr;  // null while the collider has no usable shape
    bool riderOfBody = false;  // part of a rigid body's compound (else a follower)

    ShapeKind kind = ShapeKind::Box;
    std::shared_ptr<const void> keep;  // the mesh or heightfield the shape reads
    // Bullet's mesh shape keeps a pointer to this interface, which in turn points into the mesh
    // held by `keep`. Members are destroyed in reverse order, so the shape goes first, then the
    // interface, then the mesh; keep the three declared in this order.
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::unique_ptr<btCollisionShape> shape;
    // The signed scale the shape was built at. moveBody compares a follower's new scale with it
    // and rebuilds the shape only when they differ.
    glm::vec3 builtScale{0.0f};
    glm::vec3 localCenter{0.0f};  // shape frame in the object's frame (scaled), no rotation
    // Dimensions as built (world units).
    glm::vec3 half{0.0f};
    float radius = 0.0f;
    // The distance from the capsule's centre to either end of its inner segment, caps not
    // included. A capsule of height 2 and radius 0.5 has 0.5 here.
    float halfSegment = 0.0f;
    int axis = 1;

    // World-space state, refreshed whenever the body moves.
    glm::vec3 framePosition{0.0f};
    glm::quat frameRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 segmentA{0.0f}, segmentB{0.0f};  // capsule
    glm::vec3 objectPosition{0.0f};            // heightfield: its grid's origin
    glm::vec3 objectScale{1.0f};               // heightfield: the absolute scale of the grid
    const Heightfield* field = nullptr;        // heightfield
    Bounds bounds;
};

// The followers under one root: a hierarchy nothing in has moved since its members were last
// looked at is passed over whole, which is most of a scene's colliders in most steps.
struct FollowerGroup {
    Ref<Transform> root;     // empty once the root is gone
    const void* key = nullptr;  // the root's identity cell, kept alive by `root`
    std::uint64_t seen = 0;  // the root's placeChangeBelow when the members were last looked at
    std::vector<BodyBinding*> members;
};

// One Bullet object and the colliders it carries. Bullet's user pointer leads back to this struct,
// and the broadphase callbacks cast it without a check, so it has to stay at one address from the
// time it enters the world until it leaves; Impl::bodies holds it by unique_ptr for that reason.
struct BodyBinding {
    std::size_t index = 0;  // in Impl::bodies
    GameObject* object = nullptr;
    Rigidbody* rigidbody = nullptr;  // null for a follower
    std::unique_ptr<btCollisionObject> bt;  // a btRigidBody for rigid bodies
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderBinding*> colliders;
    Pose pose;
    // The highest place-change number above the object when a follower's pose was last read: a
    // follower nothing above has moved since keeps its pose without reading it.
    std::uint64_t poseRead = 0;
    // The hierarchy's root, which PairFilter compares by pointer. readRigidBodies refreshes it for
    // rigid bodies at each sync, so a reparented body follows the collision rule of its new
    // hierarchy. For followers it is set once and not read by the filter.
    GameObject* root = nullptr;
    FollowerGroup* group = nullptr;  // a follower's, by the root above it
    std::size_t inGroup = 0;         // place among the group's members
    bool inWorld = false;
    // Remembers what was counted on entry. Rigidbody::setKinematic changes its flag before the
    // body is taken out of the world, so asking dynamic() on the way out would give the new answer
    // and leave dynamicCount wrong.
    bool countedDynamic = false;  // counted in Impl::dynamicCount while in the world

    // The cast relies on `bt` having been made as a btRigidBody whenever `rigidbody` is set, which
    // add(Rigidbody&) does. A follower gives null, and callers use that to tell the two kinds
    // apart.
    btRigidBody* rigid() const { return rigidbody ? static_cast<btRigidBody*>(bt.get()) : nullptr; }
    bool dynamic() const { return rigidbody && !rigidbody->isKinematic(); }
};

// A joint and the constraint that links its two bodies while both are in the world.
struct JointBinding {
    // The constraint, `a` and `b` are set together and cleared together: a constraint that exists
    // implies two valid bodies, which linkJoints relies on when it reads them without a null
    // check.
    Joint* joint = nullptr;
    std::unique_ptr<btPoint2PointConstraint> constraint;
    BodyBinding* a = nullptr;  // the joint's own body, while linked
    BodyBinding* b = nullptr;  // the connected body, while linked
};

}  // namespace detail

using Body = detail::BodyBinding;
using detail::ColliderBinding;

namespace {

// Bullet's default pair test, plus: rigid bodies under one root never collide.
struct PairFilter final : btOverlapFilterCallback {
    // Both objects must accept each other's group before the roots are compared. The last rule
    // needs a Rigidbody on both sides, so a dynamic body can still hit a follower under its own
    // root, such as a mesh collider on a sibling object.
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0) return false;
        if ((b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) return false;
        const auto* ba = static_cast<const Body*>(static_cast<btCollisionObject*>(a->m_clientObject)->getUserPointer());
        const auto* bb = static_cast<const Body*>(static_cast<btCollisionObject*>(b->m_clientObject)->getUserPointer());
        if (ba && bb && ba->rigidbody && bb->rigidbody && ba->root == bb->root) return false;
        return true;
    }
};

// The filter shared by rays and overlaps. The layer and the trigger flag are read from the live
// object at query time, so a changed layer counts from the next query without the physics world
// being told.
bool accepts(const ColliderBinding& b, LayerMask mask, QueryTriggers triggers) {
    if (!b.shape) return false;
    if (triggers == QueryTriggers::Ignore && b.collider->isTrigger()) return false;
    return mask.contains(b.collider->gameObject().layer());
}

// Decides whether a collider on an object with a Rigidbody joins that body's compound. Triggers,
// character controllers, meshes and heightfields stay followers even there. The answer can change
// when the trigger flag does, which is why setTrigger has the collider detached and attached
// again.
bool isRigidPart(const Collider& collider) {
    if (collider.isTrigger() || dynamic_cast<const CharacterController*>(&collider)) return false;
    const ShapeKind kind = collider.shape().kind;
    return kind == ShapeKind::Box || kind == ShapeKind::Sphere || kind == ShapeKind::Capsule;
}

// --- exact tests against one collider --------------------------------------------------------

// Ray (unit direction) against a collider's primitive: the entry distance in [0, limit] and the
// normal there. An origin inside the shape is not a hit.
bool rayPrimitive(const ColliderBinding& b, glm::vec3 o, glm::vec3 d, float limit, float& t, glm::vec3& normal) {
    switch (b.kind) {
        // The ray is turned into the box's own frame and clipped against three pairs of planes;
        // the latest entry and the earliest exit bound the part inside. With half extent 1, an
        // origin at x = -5 and a direction of +x, the x planes give 4 and 6, so the ray enters at
        // 4 and the local normal is -x.
        case ShapeKind::Box: {
            const glm::quat inv = glm::conjugate(b.frameRotation);
            const glm::vec3 lo = inv * (o - b.framePosition);
            const glm::vec3 ld = inv * d;
            float tEnter = -INFINITY, tExit = INFINITY;
            int axis = -1;
            float side = 0.0f;
            for (int i = 0; i < 3; ++i) {
                // A ray parallel to this pair of planes never crosses them, and dividing by its
                // component would give infinities. It either stays between the planes, and the
                // other axes decide, or misses the box.
                if (std::fabs(ld[i]) < 1e-12f) {
                    if (lo[i] < -b.half[i] || lo[i] > b.half[i]) return false;
                    continue;
                }
                const float inv_d = 1.0f / ld[i];
                float t1 = (-b.half[i] - lo[i]) * inv_d;
                float t2 = (b.half[i] - lo[i]) * inv_d;
                if (t1 > t2) std::swap(t1, t2);
                if (t1 > tEnter) {
                    tEnter = t1;
                    axis = i;
                    side = ld[i] > 0.0f ? -1.0f : 1.0f;
                }
                tExit = std::min(tExit, t2);
                if (tEnter > tExit) return false;
            }
            // A negative entry means that the origin is inside the box or the box lies behind it;
            // neither is a hit. An origin exactly on a face, with the ray going in, hits at 0.
            if (axis < 0 || tEnter < 0.0f || tEnter > limit) return false;
            glm::vec3 n(0.0f);
            n[axis] = side;
            t = tEnter;
            normal = b.frameRotation * n;
            return true;
        }
        // Solves |m + d * t| = radius for the nearer root. With radius 1 at the world origin, a
        // ray from (0, 0, -5) along +z has c = 24, bb = -5 and disc = 1, so it hits at 5 - 1 = 4.
        // A negative c means the origin is inside; a positive bb means the ray heads away.
        case ShapeKind::Sphere: {
            const glm::vec3 m = o - b.framePosition;
            const float c = glm::dot(m, m) - b.radius * b.radius;
            if (c < 0.0f) return false;
            const float bb = glm::dot(m, d);
            if (bb > 0.0f) return false;
            const float disc = bb * bb - c;
            if (disc < 0.0f) return false;
            // An origin on the surface can come out slightly below zero through rounding; the
            // clamp makes that a hit at 0.
            const float hit = std::max(0.0f, -bb - std::sqrt(disc));
            if (hit > limit) return false;
            t = hit;
            normal = glm::normalize(o + d * hit - b.framePosition);
            return true;
        }
        case ShapeKind::Capsule: {
            const glm::vec3 a = b.segmentA, e = b.segmentB;
            const float r2 = b.radius * b.radius;
            {
                // The whole capsule is tested for the origin first. The side and cap tests below
                // each see only one part, so an origin inside the cylinder but outside a cap's
                // sphere would otherwise be reported as hitting that cap from within.
                const glm::vec3 q = closestOnSegment(o, a, e);
                if (glm::dot(o - q, o - q) < r2) return false;
            }
            float best = INFINITY;
            // The side: the cylinder around the segment, between its ends.
            const glm::vec3 ba = e - a, oa = o - a;
            const float baba = glm::dot(ba, ba);
            if (baba > 0.0f) {
                // The quadratic for the endless cylinder, scaled by the squared segment length so
                // that no axis has to be normalised. For a = (0, 0, 0), e = (0, 2, 0), radius 0.5
                // and a ray from (-3, 1, 0) along +x: qa = 4, qb = -12, qc = 35, h = 4, so hit =
                // (12 - 2) / 4 = 2.5.
                const float bard = glm::dot(ba, d), baoa = glm::dot(ba, oa), rdoa = glm::dot(d, oa), oaoa = glm::dot(oa, oa);
                const float qa = baba - bard * bard;
                const float qb = baba * rdoa - baoa * bard;
                const float qc = baba * oaoa - baoa * baoa - r2 * baba;
                const float h = qb * qb - qa * qc;
                // qa falls to zero for a ray parallel to the axis, which can only enter through a
                // cap, so the side is skipped instead of divided by it.
                if (qa > 1e-12f && h >= 0.0f) {
                    const float hit = (-qb - std::sqrt(h)) / qa;
                    // The hit's place along the segment, also scaled by the squared length: 0 is
                    // at a and baba at e. Hits outside that range lie on the endless cylinder
                    // beyond the capsule and are left to the caps.
                    const float y = baoa + hit * bard;
                    if (hit >= 0.0f && y > 0.0f && y < baba) best = hit;
                }
            }
            // The caps.
            for (glm::vec3 centre : {a, e}) {
                // Each cap is tested as a full sphere. Entering the half buried in the cylinder
                // means that the capsule was entered earlier, through the side or the other cap,
                // so keeping the smallest distance discards it. A capsule with no segment is
                // handled here alone, as a sphere.
                const glm::vec3 m = o - centre;
                const float bb = glm::dot(m, d);
                const float c = glm::dot(m, m) - r2;
                const float disc = bb * bb - c;
                if (disc < 0.0f) continue;
                const float hit = -bb - std::sqrt(disc);
                if (hit >= 0.0f && hit < best) best = hit;
            }
            // Written as a negation so that the infinity left when nothing was hit, and a NaN,
            // both count as a miss.
            if (!(best <= limit)) return false;
            t = best;
            const glm::vec3 p = o + d * best;
            const glm::vec3 n = p - closestOnSegment(p, a, e);
            const float len = glm::length(n);
            normal = len > 0.0f ? n / len : -d;
            return true;
        }
        default:
            return false;
    }
}

// Triangle ray test that keeps the nearest front-facing hit.
struct TriangleRay final : btTriangleRaycastCallback {
    TriangleRay(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, kF_FilterBackfaces) {}
    // Bullet stores the returned fraction as the new end of the ray, so later triangles are
    // reported only when they are nearer. The last normal kept is therefore that of the nearest
    // hit.
    btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int, int) override {
        normal = hitNormalLocal;
        hit = true;
        return hitFraction;
    }
    btVector3 normal{0, 1, 0};
    bool hit = false;
};

bool rayConcave(const ColliderBinding& b, glm::vec3 o, glm::vec3 d, float limit, float& t, glm::vec3& normal) {
    if (b.kind == ShapeKind::Heightfield) {
        // In the grid's own units, where t is still the world distance along d.
        const glm::quat inv = glm::conjugate(b.frameRotation);
        const glm::vec3 s = b.objectScale;
        glm::vec3 n(0.0f);
        if (!b.field->raycast((inv * (o - b.objectPosition)) / s, (inv * d) / s, limit, t, n)) return false;
        // Normals scale by the inverse of what positions scale by. A slope of 1 has a normal along
        // (-1, 1, 0); stretched twice in y the slope is 2, and dividing by the scale gives (-1,
        // 0.5, 0), which is still perpendicular to it.
        const glm::vec3 world = b.frameRotation * (n / s);
        const float len = glm::length(world);
        normal = len > 0.0f ? world / len : -d;
        return true;
    }
    const glm::quat inv = glm::conjugate(b.frameRotation);
    // A mesh shape already contains the object's scale, so the ray is only moved and rotated into
    // its frame, unlike the heightfield case above.
    const glm::vec3 from = inv * (o - b.framePosition);
    const glm::vec3 to = inv * (o + d * limit - b.framePosition);
    TriangleRay ray(bt(from), bt(to));
    static_cast<btBvhTriangleMeshShape*>(b.shape.get())->performRaycast(&ray, bt(from), bt(to));
    if (!ray.hit) return false;
    // The segment handed to Bullet is exactly `limit` long, so the fraction turns straight into
    // world distance: 0.2 of a limit of 50 is 10.
    t = ray.m_hitFraction * limit;
    const glm::vec3 n = b.frameRotation * gl(ray.normal);
    const float len = glm::length(n);
    normal = len > 0.0f ? n / len : -d;
    return true;
}

// Whether any triangle of a concave shape comes within `radius` of `center` (shape space).
struct TriangleNear final : btTriangleCallback {
    TriangleNear(glm::vec3 c, float r) : center(c), radius2(r * r) {}
    void processTriangle(btVector3* tri, int, int) override {
        // processTriangle has no return value with which to stop Bullet's walk, so after the first
        // triangle in range the remaining calls return at once.
        if (found) return;
        const glm::vec3 q = closestPointOnTriangle(center, gl(tri[0]), gl(tri[1]), gl(tri[2]));
        if (glm::dot(q - center, q - center) <= radius2) found = true;
    }
    glm::vec3 center;
    float radius2;
    bool found = false;
};

// Boxes, spheres and capsules are solid here, so a sphere wholly inside one touches it. Meshes and
// heightfields are surfaces: a sphere that lies inside a closed mesh without reaching a triangle
// does not touch. Contact at exactly the radius counts in every case.
bool sphereTouches(const ColliderBinding& b, glm::vec3 c, float r) {
    switch (b.kind) {
        case ShapeKind::Box: {
            const glm::vec3 p = glm::conjugate(b.frameRotation) * (c - b.framePosition);
            // Clamping the centre to the box in the box's own frame gives the nearest point of the
            // box, or the centre itself when it is inside, where the distance is then 0.
            const glm::vec3 q = glm::clamp(p, -b.half, b.half);
            return glm::dot(p - q, p - q) <= r * r;
        }
        case ShapeKind::Sphere: {
            const float reach = r + b.radius;
            return glm::dot(c - b.framePosition, c - b.framePosition) <= reach * reach;
        }
        case ShapeKind::Capsule: {
            const glm::vec3 q = closestOnSegment(c, b.segmentA, b.segmentB);
            const float reach = r + b.radius;
            return glm::dot(c - q, c - q) <= reach * reach;
        }
        case ShapeKind::Heightfield: {
            const glm::vec3 s = b.objectScale;
            const float uniform = std::max(s.x, std::max(s.y, s.z));
            // A sphere remains a sphere in grid space only if all axes are scaled alike. At scale
            // 2 a world radius of 1 becomes 0.5 there. With unequal axes it would turn into an
            // ellipsoid, so those grids go through Bullet's triangles, which are already scaled.
            if (uniform - std::min(s.x, std::min(s.y, s.z)) <= 1e-5f * uniform) {
                const glm::vec3 local = glm::conjugate(b.frameRotation) * (c - b.objectPosition) / uniform;
                return b.field->touchesSphere(local, r / uniform);
            }
            [[fallthrough]];  // a stretched grid: its triangles, as Bullet has them
        }
        case ShapeKind::Mesh: {
            const glm::vec3 local = glm::conjugate(b.frameRotation) * (c - b.framePosition);
            TriangleNear near(local, r);
            // Only triangles whose part of the shape overlaps this box are visited; the exact
            // distance is then checked for each by TriangleNear.
            const btVector3 lo = bt(local - glm::vec3(r)), hi = bt(local + glm::vec3(r));
            static_cast<const btConcaveShape*>(b.shape.get())->processAllTriangles(&near, lo, hi);
            return near.found;
        }
    }
    return false;
}

}  // namespace

// --- the world -----------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    explicit Impl(Device& d)
        : device(d), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        // With this off, the step refreshes the broadphase boxes of active objects only.
        // Everything moved by hand has to be refreshed explicitly, which moveBody does at its end.
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    }

    ~Impl() {
        // Components that outlive the world (a device torn down out of order) must not reach back.
        for (auto& j : joints) {
            // Joints go first, while both of their bodies are still in the world, because a
            // constraint holds references to them.
            unlink(*j);
            j->joint->binding_ = nullptr;
        }
        // The component destructors check binding_ before they call into the world, so clearing it
        // here turns those later calls into nothing.
        for (auto& b : bindings) b->collider->binding_ = nullptr;
        for (auto& body : bodies) {
            if (body->rigidbody) body->rigidbody->binding_ = nullptr;
            if (body->inWorld) world.removeCollisionObject(body->bt.get());
        }
    }

    // Declaration order is Bullet's dependency order: the world goes first on destruction, then
    // what it used; the shapes (in bindings) outlive the objects (in bodies) that point at them.
    Device& device;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter pairFilter;
    btDiscreteDynamicsWorld world;

    std::vector<std::unique_ptr<ColliderBinding>> bindings;
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<std::unique_ptr<detail::JointBinding>> joints;
    std::unordered_map<const GameObject*, Body*> rigidOf;  // rigid bodies by object
    std::vector<const ColliderBinding*> fields;            // heightfield followers, entry order
    // Goes up with each collider that enters and is never reused. Disabling and enabling a
    // collider gives it a new, later place; changing its shape or trigger flag keeps the old one,
    // because the binding survives that.
    std::uint64_t nextSerial = 1;
    int dynamicCount = 0;
    int insertsSinceOptimize = 0;
    std::vector<Body*> writeOrder;  // scratch of simulate, kept to avoid reallocating
    std::vector<std::unique_ptr<detail::FollowerGroup>> groups;
    std::unordered_map<const void*, detail::FollowerGroup*> groupOf;  // by the root's identity cell
    std::size_t emptiedGroups = 0;  // groups that lost their last member since the last sweep
    std::vector<Body*> stale;       // scratch of syncFollowers: followers that may have moved
    std::vector<Body*> rigids;      // every rigid body; in body order while `rigidsInOrder`
    // A new rigid body gets the highest index and is appended, which keeps the order. Only
    // deleteBody, which moves the last body into the freed slot, clears this flag, and the next
    // call of rigidBodies() sorts again.
    bool rigidsInOrder = true;

    void logError(const std::string& message) { device.log().write(LogType::Error, message); }

    // -- shapes -------------------------------------------------------------------------------

    // Builds the binding's Bullet shape for its collider at `scale`; false (no shape) when the
    // collider has nothing usable.
    bool buildShape(ColliderBinding& b, glm::vec3 scale) {
        // Released from the outside in: the shape points at the mesh interface, which points into
        // the data `keep` holds. A caller must have taken the body out of the world already, since
        // the old shape is gone from here on.
        b.shape.reset();
        b.meshInterface.reset();
        b.keep.reset();
        b.field = nullptr;
        const ColliderShape desc = b.collider->shape();
        // Sizes use the absolute scale, while centres use the signed one, so a mirrored object
        // mirrors the offset but keeps a positive size. With scale x = -2, a box centred at x = 1
        // with size 1 gets its centre at -2 and a half extent of 1.
        const glm::vec3 s = glm::abs(scale);
        b.kind = desc.kind;
        b.builtScale = scale;
        b.localCenter = glm::vec3(0.0f);
        switch (desc.kind) {
            case ShapeKind::Box: {
                b.half = glm::max(glm::abs(desc.size) * s * 0.5f, glm::vec3(kMinExtent));
                auto box = std::make_unique<btBoxShape>(bt(b.half));
                // Bullet keeps a box's margin within its half extents, so a thin box needs a
                // smaller one than usual. A half extent of 0.5 gives the cap of 0.04; one of 0.05
                // gives 0.0125.
                box->setMargin(std::min(0.04f, 0.25f * std::min(b.half.x, std::min(b.half.y, b.half.z))));
                b.shape = std::move(box);
                b.localCenter = desc.center * scale;
                break;
            }
            case ShapeKind::Sphere:
                // A sphere cannot become an ellipsoid, so the largest axis of the scale wins:
                // radius 0.5 at scale (1, 3, 1) becomes 1.5.
                b.radius = std::max(std::fabs(desc.radius) * maxComponent(s), kMinExtent);
                b.shape = std::make_unique<btSphereShape>(b.radius);
                b.localCenter = desc.center * scale;
                break;
            case ShapeKind::Capsule: {
                // The axis indexes the scale here and a vector in place(), so a value outside 0 to
                // 2 must not get through.
                b.axis = std::clamp(desc.axis, 0, 2);
                float across = 0.0f;
                for (int i = 0; i < 3; ++i)
                    if (i != b.axis) across = std::max(across, s[i]);
                b.radius = std::max(std::fabs(desc.radius) * across, kMinExtent);
                // The collider's height includes both caps, while Bullet wants only the cylinder
                // between them. Height 2 with radius 0.5 gives a half segment of 0.5 and a
                // cylinder of 1; a height below the diameter gives 0, which is a sphere.
                b.halfSegment = std::max(0.0f, std::fabs(desc.height) * s[b.axis] * 0.5f - b.radius);
                const float cylinder = 2.0f * b.halfSegment;
                if (b.axis == 0) b.shape = std::make_unique<btCapsuleShapeX>(b.radius, cylinder);
                else if (b.axis == 2) b.shape = std::make_unique<btCapsuleShapeZ>(b.radius, cylinder);
                else b.shape = std::make_unique<btCapsuleShape>(b.radius, cylinder);
                b.localCenter = desc.center * scale;
                break;
            }
            case ShapeKind::Mesh: {
                const auto* owner = dynamic_cast<const MeshCollider*>(b.collider);
                std::shared_ptr<const Mesh> mesh = owner ? owner->mesh() : nullptr;
                if (!mesh || mesh->triangleCount() == 0) return false;
                // Bullet reads the vertices and indices through raw pointers, so an index past the
                // end would read outside the vector. The mesh is checked before any pointer is
                // handed over.
                if (Status valid = mesh->validate(); !valid) {
                    logError("Mesh collider on \"" + b.collider->gameObject().name() + "\" refused: " + valid.error());
                    return false;
                }
                btIndexedMesh part;
                part.m_numTriangles = static_cast<int>(mesh->triangleCount());
                part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->triangles.data());
                part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(std::uint32_t));
                part.m_numVertices = static_cast<int>(mesh->vertices.size());
                part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
                part.m_vertexStride = static_cast<int>(sizeof(glm::vec3));
                part.m_indexType = PHY_INTEGER;
                part.m_vertexType = PHY_FLOAT;
                b.meshInterface = std::make_unique<btTriangleIndexVertexArray>();
                b.meshInterface->addIndexedMesh(part, PHY_INTEGER);
                // The scale has to be set before the shape is made on the next line, because that
                // constructor builds its tree from the scaled triangles. Another scale therefore
                // means building the shape again.
                b.meshInterface->setScaling(bt(s));
                b.shape = std::make_unique<btBvhTriangleMeshShape>(b.meshInterface.get(), true);
                b.keep = std::move(mesh);
                break;
            }
            case ShapeKind::Heightfield: {
                const auto* owner = dynamic_cast<const HeightfieldCollider*>(b.collider);
                std::shared_ptr<const Heightfield> field = owner ? owner->heightfield() : nullptr;
                if (!field || field->empty()) return false;
                // The shape reads the samples in place, which is why `keep` takes hold of the
                // heightfield below. The 1 makes y the up axis.
                auto shape = std::make_unique<btHeightfieldTerrainShape>(field->samplesX(), field->samplesZ(),
                                                                         field->heights().data(), field->minHeight(),
                                                                         field->maxHeight(), 1, false);
                const float sp = field->spacing();
                // Bullet's grid has a spacing of 1, so the field's own spacing is folded into the
                // x and z scale: spacing 2 at scale (1, 3, 1) gives (2, 3, 2).
                shape->setLocalScaling(btVector3(sp * s.x, s.y, sp * s.z));
                shape->buildAccelerator();
                // Bullet centres the grid on its bounds; our grid starts at the local origin.
                const glm::vec3 size = field->size();
                // With 5 samples per side, spacing 2, heights from 1 to 3 and scale 1, the grid is
                // 8 across and its centre is at (4, 2, 4).
                b.localCenter = glm::vec3(size.x * s.x * 0.5f, (field->minHeight() + field->maxHeight()) * 0.5f * s.y,
                                          size.z * s.z * 0.5f);
                b.shape = std::move(shape);
                b.field = field.get();
                b.keep = std::move(field);
                break;
            }
        }
        return b.shape != nullptr;
    }

    // Places the binding's world-space state for its object at `pose`.
    void place(ColliderBinding& b, const Pose& pose) {
        b.objectPosition = pose.position;
        // Kept positive and above zero because the heightfield queries divide by it.
        b.objectScale = glm::max(glm::abs(pose.scale), glm::vec3(kMinExtent));
        b.frameRotation = pose.rotation;
        // The local centre was scaled when the shape was built, so only the rotation and the
        // position are applied here. A pose with another scale therefore needs buildShape before
        // place.
        b.framePosition = pose.position + pose.rotation * b.localCenter;
        switch (b.kind) {
            case ShapeKind::Box: {
                const glm::mat3 r = glm::mat3_cast(b.frameRotation);
                // The columns of r are the box's axes in the world, and adding up their absolute
                // values gives the smallest upright box around it. A cube of half extent 1 turned
                // by 45 degrees about y reaches about 1.414 along x and z and still 1 along y.
                const glm::vec3 ext = glm::abs(r[0]) * b.half.x + glm::abs(r[1]) * b.half.y + glm::abs(r[2]) * b.half.z;
                b.bounds = {b.framePosition, ext * 2.0f};
                break;
            }
            case ShapeKind::Sphere:
                b.bounds = {b.framePosition, glm::vec3(b.radius * 2.0f)};
                break;
            case ShapeKind::Capsule: {
                glm::vec3 axis(0.0f);
                axis[b.axis] = b.halfSegment;
                const glm::vec3 offset = b.frameRotation * axis;
                b.segmentA = b.framePosition - offset;
                b.segmentB = b.framePosition + offset;
                b.bounds = Bounds::fromMinMax(glm::min(b.segmentA, b.segmentB) - glm::vec3(b.radius),
                                              glm::max(b.segmentA, b.segmentB) + glm::vec3(b.radius));
                break;
            }
            case ShapeKind::Mesh:
            case ShapeKind::Heightfield: {
                btVector3 lo, hi;
                b.shape->getAabb(bt(b.framePosition, b.frameRotation), lo, hi);
                b.bounds = Bounds::fromMinMax(gl(lo), gl(hi));
                break;
            }
        }
    }

    // -- bodies -------------------------------------------------------------------------------

    Body& newBody(GameObject& object) {
        auto made = std::make_unique<Body>();
        made->index = bodies.size();
        made->object = &object;
        made->root = &object.transform().root().gameObject();
        bodies.push_back(std::move(made));
        return *bodies.back();
    }

    void deleteBody(Body& body) {
        // Bullet and the follower group hold raw pointers to the body, so both must let go before
        // it is freed. A caller clears any collider's pointer to it; the reference is dead after
        // this call.
        leaveWorld(body);
        leaveGroup(body);
        if (body.rigidbody) std::erase(rigids, &body);
        rigidsInOrder = false;  // the last body takes this one's place
        const std::size_t i = body.index;
        if (i + 1 != bodies.size()) {
            // The last body fills the gap, so removal does not shift the rest, and its stored
            // index has to follow. The struct itself does not move, only the pointer that owns it.
            bodies[i] = std::move(bodies.back());
            bodies[i]->index = i;
        }
        bodies.pop_back();
    }

    // The rigid bodies in body order, the order they are read and written in.
    const std::vector<Body*>& rigidBodies() {
        if (!rigidsInOrder) {
            std::sort(rigids.begin(), rigids.end(), [](const Body* a, const Body* b) { return a->index < b->index; });
            rigidsInOrder = true;
        }
        return rigids;
    }

    void joinGroup(Body& body) {
        Transform& root = body.object->transform().root();
        const void* key = root.cell().get();
        // A single lookup either finds the root's group or reserves its entry. A new group is
        // appended to `groups`, which can happen while syncFollowers is walking that vector.
        auto [at, made] = groupOf.try_emplace(key, nullptr);
        if (made) {
            groups.push_back(std::make_unique<detail::FollowerGroup>());
            at->second = groups.back().get();
            at->second->root = &root;
            at->second->key = key;
        }
        detail::FollowerGroup& group = *at->second;
        body.group = &group;
        body.inGroup = group.members.size();
        group.members.push_back(&body);
    }

    void leaveGroup(Body& body) {
        detail::FollowerGroup* group = body.group;
        if (!group) return;
        Body* last = group->members.back();
        // The last member takes the freed place and learns its new position. When the body is
        // itself the last member, these lines write it onto itself and the pop removes it.
        group->members[body.inGroup] = last;
        last->inGroup = body.inGroup;
        group->members.pop_back();
        body.group = nullptr;
        // An emptied group is only counted, not freed, because syncFollowers may still be walking
        // its members. The sweep looks at the member lists themselves, so a group that was filled
        // again in the meantime survives.
        if (group->members.empty()) ++emptiedGroups;
    }

    void sweepEmptyGroups() {
        if (emptiedGroups == 0) return;
        emptiedGroups = 0;
        std::erase_if(groups, [this](const std::unique_ptr<detail::FollowerGroup>& g) {
            if (!g->members.empty()) return false;
            groupOf.erase(g->key);
            return true;
        });
    }

    void enterWorld(Body& body) {
        if (body.inWorld) return;
        if (btRigidBody* rb = body.rigid()) {
            // Bullet picks the collision group from the body's static and kinematic flags at this
            // moment, and gives it the world's gravity. applyMass must have set the flags before,
            // and a change of kind needs the body to leave and enter again.
            world.addRigidBody(rb);
            if (!body.rigidbody->useGravity()) rb->setGravity(btVector3(0, 0, 0));
            body.countedDynamic = body.dynamic();
            if (body.countedDynamic) ++dynamicCount;
        } else {
            // Followers sit in the static group and accept everything except that group, so two
            // followers never form a pair and a scene full of still colliders costs no pair tests.
            world.addCollisionObject(body.bt.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        body.inWorld = true;
        ++insertsSinceOptimize;
    }

    void leaveWorld(Body& body) {
        if (!body.inWorld) return;
        if (btRigidBody* rb = body.rigid()) {
            // Bullet keeps no constraint to a body that is not in its world.
            for (auto& j : joints)
                if (j->a == &body || j->b == &body) unlink(*j);
            world.removeRigidBody(rb);
            if (body.countedDynamic) --dynamicCount;
            body.countedDynamic = false;
        } else {
            world.removeCollisionObject(body.bt.get());
        }
        body.inWorld = false;
    }

    // A follower: one collider, its own Bullet object placed at the collider's frame.
    void makeFollower(ColliderBinding& b) {
        GameObject& object = b.collider->gameObject();
        Body& body = newBody(object);
        body.pose = readPose(object);
        // If the collider has no usable shape, the fresh body is thrown away and the binding stays
        // registered without one. Queries do not meet it then, colliderCount() leaves it out, and
        // a later change to the collider tries again.
        if (!buildShape(b, body.pose.scale)) {
            deleteBody(body);
            b.body = nullptr;
            return;
        }
        body.bt = std::make_unique<btCollisionObject>();
        body.bt->setUserPointer(&body);
        body.bt->setCollisionShape(b.shape.get());
        int flags = body.bt->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
        // A trigger takes part in the broadphase and in queries but does not push bodies.
        // blocksController reads the same flag to let a character controller walk through it.
        if (b.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body.bt->setCollisionFlags(flags);
        body.colliders.push_back(&b);
        b.body = &body;
        b.riderOfBody = false;
        place(b, body.pose);
        body.bt->setWorldTransform(bt(b.framePosition, b.frameRotation));
        enterWorld(body);
        joinGroup(body);
        if (b.kind == ShapeKind::Heightfield) {
            fields.push_back(&b);
            std::sort(fields.begin(), fields.end(),
                      [](const ColliderBinding* x, const ColliderBinding* y) { return x->serial < y->serial; });
        }
    }

    void dropFollower(ColliderBinding& b) {
        std::erase(fields, &b);
        // The body goes before the shape is released, since its Bullet object still points at that
        // shape. This also works for a binding that never had a body.
        if (b.body) deleteBody(*b.body);
        b.body = nullptr;
        b.shape.reset();
        b.meshInterface.reset();
        b.keep.reset();
    }

    // Rebuilds a rigid body's compound from its colliders and its mass properties; the body is
    // taken out of the world meanwhile, so Bullet keeps no contacts of the old shape.
    void rebuildBody(Body& body) {
        const bool was = body.inWorld;
        leaveWorld(body);
        btRigidBody* rb = body.rigid();
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(body.colliders.size()));
        std::sort(body.colliders.begin(), body.colliders.end(),
                  [](const ColliderBinding* x, const ColliderBinding* y) { return x->serial < y->serial; });
        for (ColliderBinding* b : body.colliders) {
            // The result can be ignored: isRigidPart lets only boxes, spheres and capsules into a
            // body, and buildShape makes a shape for each of these whatever their size. Another
            // kind in a compound would need the result checked before the shape is used below.
            buildShape(*b, body.pose.scale);
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), bt(b->localCenter)), b->shape.get());
            place(*b, body.pose);
        }
        rb->setCollisionShape(compound.get());
        // The body has just been given the new compound, so the old one can be released by this
        // assignment. applyMass comes after it because it computes the inertia from body.compound.
        body.compound = std::move(compound);
        applyMass(body);
        rb->setWorldTransform(bt(body.pose.position, body.pose.rotation));
        // Bullet also keeps a transform for interpolation. Setting it to the same place keeps the
        // jump from looking like motion.
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
        // On the first build the body is not in the world yet, and add(Rigidbody&) puts it there
        // itself.
        if (was) enterWorld(body);
    }

    void applyMass(Body& body) {
        btRigidBody* rb = body.rigid();
        const Rigidbody& props = *body.rigidbody;
        // Bullet marks a body of zero mass as static by itself, so both flags are cleared before
        // the one that applies now is set. Otherwise a body could keep a mark from its earlier
        // kind.
        int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (props.isKinematic()) {
            rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setMassProps(0.0f, btVector3(0, 0, 0));
            // Kinematic bodies lose their speed, so one that is made dynamic again starts from
            // rest.
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            rb->setActivationState(DISABLE_DEACTIVATION);
        } else {
            rb->setCollisionFlags(flags);
            btVector3 inertia(0, 0, 0);
            if (body.compound && body.compound->getNumChildShapes() > 0) {
                body.compound->calculateLocalInertia(props.mass(), inertia);
            } else {
                // A solid ball has an inertia of 0.4 * mass * radius squared, which for radius 0.5
                // is 0.1 * mass. A body without colliders thus still falls and turns, and a mass
                // of 10 gives 1 about each axis.
                const float i = 0.1f * props.mass();  // a 0.5 m ball
                inertia = btVector3(i, i, i);
            }
            rb->setMassProps(props.mass(), inertia);
            // setActivationState does not replace DISABLE_DEACTIVATION, which the kinematic branch
            // sets, so the state has to be forced for the body to be able to sleep again.
            rb->forceActivationState(ACTIVE_TAG);
            rb->setDeactivationTime(0.0f);
        }
        rb->updateInertiaTensor();
        int bodyFlags = rb->getFlags();
        if (props.useGravity()) {
            rb->setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(world.getGravity());
        } else {
            // Without this flag, entering the world or changing its gravity would give the body
            // the world's gravity back.
            rb->setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        }
    }

    // -- colliders ----------------------------------------------------------------------------

    void attach(ColliderBinding& b) {
        GameObject& object = b.collider->gameObject();
        auto it = rigidOf.find(&object);
        // The same choice is made at every attach, so a collider that is changed can move from
        // follower to body part or the other way round.
        if (it != rigidOf.end() && isRigidPart(*b.collider)) {
            Body& body = *it->second;
            body.colliders.push_back(&b);
            b.body = &body;
            b.riderOfBody = true;
            rebuildBody(body);
        } else {
            makeFollower(b);
        }
    }

    void detach(ColliderBinding& b) {
        if (b.riderOfBody && b.body) {
            Body& body = *b.body;
            std::erase(body.colliders, &b);
            b.body = nullptr;
            b.riderOfBody = false;
            // The rebuild comes before the shape is released, because the old compound still
            // points at it until then. A body that loses its last collider stays in the world with
            // an empty compound.
            rebuildBody(body);
            b.shape.reset();
        } else {
            dropFollower(b);
        }
    }

    void add(Collider& c) {
        if (c.binding_) return;
        auto made = std::make_unique<ColliderBinding>();
        made->index = bindings.size();
        made->collider = &c;
        made->serial = nextSerial++;
        c.binding_ = made.get();
        bindings.push_back(std::move(made));
        attach(*c.binding_);
    }

    void remove(Collider& c) {
        ColliderBinding* b = c.binding_;
        if (!b) return;
        // Detaching removes the pointers that the body, the fields list and Bullet hold to the
        // binding; only then may the binding be freed below.
        detach(*b);
        c.binding_ = nullptr;
        const std::size_t i = b->index;
        if (i + 1 != bindings.size()) {
            bindings[i] = std::move(bindings.back());
            bindings[i]->index = i;
        }
        bindings.pop_back();
    }

    void changed(Collider& c) {
        ColliderBinding* b = c.binding_;
        if (!b) return;
        // Detaches and attaches under the same binding instead of removing and adding. The serial,
        // and with it the collider's place in query results, stays the same, and the rider or
        // follower choice is made afresh.
        detach(*b);
        attach(*b);
    }

    // -- rigid bodies -------------------------------------------------------------------------

    void add(Rigidbody& r) {
        if (r.binding_) return;
        GameObject& object = r.gameObject();
        // The second Rigidbody gets no binding, so its velocity reads as zero and forces on it do
        // nothing.
        if (rigidOf.contains(&object)) {
            logError("\"" + object.name() + "\" has more than one Rigidbody; only the first is simulated");
            return;
        }
        Body& body = newBody(object);
        body.rigidbody = &r;
        body.pose = readPose(object);
        // The body starts without a motion state and without a shape. writeBack reads its
        // transform directly, and rebuildBody below supplies the compound before it enters the
        // world.
        btRigidBody::btRigidBodyConstructionInfo info(r.mass(), nullptr, nullptr);
        info.m_angularDamping = 0.05f;
        body.bt = std::make_unique<btRigidBody>(info);
        body.bt->setUserPointer(&body);
        rigidOf[&object] = &body;
        rigids.push_back(&body);
        r.binding_ = &body;
        // The object's colliders that can be parts leave their follower places and join the body.
        for (auto& b : bindings) {
            if (&b->collider->gameObject() != &object || !isRigidPart(*b->collider) || b->riderOfBody) continue;
            dropFollower(*b);
            body.colliders.push_back(b.get());
            b->body = &body;
            b->riderOfBody = true;
        }
        rebuildBody(body);
        enterWorld(body);
    }

    void remove(Rigidbody& r) {
        Body* body = bodyOf(r);
        if (!body) return;
        r.binding_ = nullptr;
        rigidOf.erase(body->object);
        // The colliders are taken out of the body before it is freed, and each then gets a
        // follower of its own. They keep their bindings and serials, so the order of query results
        // does not change.
        std::vector<ColliderBinding*> riders = std::move(body->colliders);
        body->colliders.clear();
        leaveWorld(*body);
        deleteBody(*body);
        for (ColliderBinding* b : riders) {
            b->body = nullptr;
            b->riderOfBody = false;
            makeFollower(*b);
        }
    }

    void changed(Rigidbody& r) {
        Body* body = bodyOf(r);
        if (!body) return;
        const bool was = body->inWorld;
        // Taking the body out and putting it back makes Bullet choose its collision group again,
        // updates dynamicCount and undoes its joints, which the next simulate links again for the
        // body's new state.
        leaveWorld(*body);
        // A body that starts moving starts from where its object is now.
        body->pose = readPose(*body->object);
        btRigidBody* rb = body->rigid();
        rb->setWorldTransform(bt(body->pose.position, body->pose.rotation));
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
        for (ColliderBinding* b : body->colliders) place(*b, body->pose);
        applyMass(*body);
        if (was) enterWorld(*body);
    }

    static Body* bodyOf(const Rigidbody& r) { return r.binding_; }

    // -- joints -------------------------------------------------------------------------------

    void unlink(detail::JointBinding& j) {
        // The world must drop the constraint before it is destroyed. Calling this for a joint that
        // is not linked does nothing harmful.
        if (j.constraint) world.removeConstraint(j.constraint.get());
        j.constraint.reset();
        j.a = j.b = nullptr;
    }

    // Links every joint whose bodies are both in the world with one of them moving, and undoes
    // the link of those where neither moves any more.
    void linkJoints() {
        // Runs at every simulate because a link can appear or vanish at any time: a joint may be
        // enabled before its bodies, and a body that leaves the world, even for a rebuild, has its
        // joints undone by leaveWorld.
        for (auto& holder : joints) {
            detail::JointBinding& j = *holder;
            if (j.constraint) {
                if (!j.a->dynamic() && !j.b->dynamic()) unlink(j);
                continue;
            }
            Rigidbody* own = j.joint->gameObject().getComponent<Rigidbody>();
            Rigidbody* other = j.joint->connectedBody.get();
            Body* a = own ? bodyOf(*own) : nullptr;
            Body* b = other ? bodyOf(*other) : nullptr;
            if (!a || !b || a == b || !a->inWorld || !b->inWorld || (!a->dynamic() && !b->dynamic())) continue;
            // The anchor in each body's frame, where the two are now.
            const btVector3 inA = bt(j.joint->anchor * a->pose.scale);
            // The anchor is taken from a's frame to the world and from there into b's frame, so
            // both points coincide at the start and nothing snaps together. With a at (0, 2, 0), b
            // at the origin, no rotation and an anchor of (0, -1, 0), b's point is (0, 1, 0).
            const btVector3 inB = b->rigid()->getWorldTransform().inverse() * (a->rigid()->getWorldTransform() * inA);
            j.constraint = std::make_unique<btPoint2PointConstraint>(*a->rigid(), *b->rigid(), inA, inB);
            // The true switches off collisions between the two linked bodies, which may overlap at
            // the joint.
            world.addConstraint(j.constraint.get(), true);
            j.a = a;
            j.b = b;
        }
    }

    void add(Joint& joint) {
        auto j = std::make_unique<detail::JointBinding>();
        j->joint = &joint;
        joint.binding_ = j.get();
        joints.push_back(std::move(j));
    }

    void remove(Joint& joint) {
        for (std::size_t i = 0; i < joints.size(); ++i) {
            if (joints[i]->joint != &joint) continue;
            unlink(*joints[i]);
            joints.erase(joints.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        joint.binding_ = nullptr;
    }

    // -- the step -----------------------------------------------------------------------------

    // Moves a body's Bullet object and colliders to `pose`.
    void moveBody(Body& body, const Pose& pose) {
        if (body.rigidbody) {
            if (pose.scale != body.pose.scale) {
                // rebuildBody builds the shapes at the scale in body.pose, so the new pose has to
                // be stored before the call.
                body.pose = pose;
                rebuildBody(body);
            }
            body.pose = pose;
            btRigidBody* rb = body.rigid();
            rb->setWorldTransform(bt(pose.position, pose.rotation));
            rb->setInterpolationWorldTransform(rb->getWorldTransform());
            // A sleeping body that was moved by hand has to wake, or it would hang where it was
            // put.
            if (body.dynamic()) rb->activate(true);
            for (ColliderBinding* b : body.colliders) place(*b, pose);
        } else {
            ColliderBinding& b = *body.colliders.front();
            if (pose.scale != b.builtScale) {
                const bool was = body.inWorld;
                leaveWorld(body);
                if (!buildShape(b, pose.scale)) {
                    // This frees `body` along with the follower, so the function must return here
                    // without touching it again.
                    dropFollower(b);
                    return;
                }
                body.bt->setCollisionShape(b.shape.get());
                if (was) enterWorld(body);
            }
            body.pose = pose;
            place(b, pose);
            body.bt->setWorldTransform(bt(b.framePosition, b.frameRotation));
        }
        // The step does not refresh the broadphase boxes of inactive objects, so without this call
        // queries and contacts would look for the body at its old place.
        if (body.inWorld) world.updateSingleAabb(body.bt.get());
    }

    void readRigidBodies() {
        for (Body* rigid : rigidBodies()) {
            Body& body = *rigid;
            body.root = &body.object->transform().root().gameObject();
            const Pose pose = readPose(*body.object);
            // Motion from the last step does not show up here, because writeBack stored the pose
            // it wrote. A difference means that something else moved, turned or scaled the object.
            if (pose != body.pose) moveBody(body, pose);
        }
    }

    void syncFollowers() {
        // The followers of every hierarchy something has changed in; one that now has another root
        // (it or something above it changed parents, or its root is gone) moves to that root's group.
        stale.clear();
        // Walks by index because joinGroup may append a group and reallocate the vector. The group
        // objects are held by pointer, so the reference stays valid, and an appended group is
        // visited in this same pass.
        for (std::size_t g = 0; g < groups.size(); ++g) {
            detail::FollowerGroup& group = *groups[g];
            const Transform* root = group.root.get();
            if (root && root->placeChangeBelow() == group.seen) continue;
            if (root) group.seen = root->placeChangeBelow();
            for (std::size_t i = 0; i < group.members.size();) {
                Body& body = *group.members[i];
                if (!root || &body.object->transform().root() != root) {
                    leaveGroup(body);  // the last member takes its place
                    joinGroup(body);
                    stale.push_back(&body);
                    // `i` stays where it is, since another member now occupies this place and must
                    // be looked at too.
                    continue;
                }
                if (body.object->transform().placeChangeAbove() != body.poseRead) stale.push_back(&body);
                ++i;
            }
        }
        sweepEmptyGroups();
        // In body order, as every follower was once walked; a follower that moved groups may be
        // listed twice.
        std::sort(stale.begin(), stale.end(), [](const Body* a, const Body* b) { return a->index < b->index; });
        stale.erase(std::unique(stale.begin(), stale.end()), stale.end());
        // A follower may drop out while being moved (a shape that became unusable); it is freed
        // then, and the others stay where they are.
        for (Body* follower : stale) {
            Body& body = *follower;
            const std::uint64_t changed = body.object->transform().placeChangeAbove();
            // Reading the number again catches a follower whose pose has not changed since it was
            // listed. One that was given a new parent has a new number, so it passes.
            if (changed == body.poseRead) continue;
            body.poseRead = changed;
            const Pose pose = readPose(*body.object);
            if (pose != body.pose) moveBody(body, pose);
        }
        // Insertions slowly unbalance the broadphase tree. Rebuilding it after every 32 or more
        // spreads the cost; a follower that is rescaled counts as well, since it leaves and enters
        // the world.
        if (insertsSinceOptimize >= 32) {
            broadphase.optimize();
            insertsSinceOptimize = 0;
        }
    }

    void writeBack() {
        writeOrder.clear();
        for (Body* body : rigidBodies())
            if (body->dynamic() && body->inWorld && body->bt->isActive()) writeOrder.push_back(body);
        // Parents first: a child's world pose is only right once its parent has moved.
        std::sort(writeOrder.begin(), writeOrder.end(), [](const Body* a, const Body* b) {
            // The index decides between equal depths, so the order does not depend on the sort.
            const int da = depthOf(*a->object), db = depthOf(*b->object);
            return da != db ? da < db : a->index < b->index;
        });
        for (Body* body : writeOrder) {
            const btTransform& t = body->bt->getWorldTransform();
            Transform& transform = body->object->transform();
            transform.setPosition(gl(t.getOrigin()));
            transform.setRotation(gl(t.getRotation()));
            // The pose is read back from the hierarchy and not taken from Bullet, because going
            // through the parents' transforms can change the last bits. Stored this way, it equals
            // what readRigidBodies reads next, and the body is not taken for one moved by hand.
            body->pose = readPose(*body->object);
            for (ColliderBinding* b : body->colliders) place(*b, body->pose);
        }
    }

    // -- queries ------------------------------------------------------------------------------

    struct OverlapQuery final : btBroadphaseAabbCallback {
        glm::vec3 center{0.0f};
        float radius = 0.0f;
        LayerMask mask;
        QueryTriggers triggers = QueryTriggers::Collide;
        std::span<Collider*> out;
        int count = 0;
        bool firstOnly = false;
        bool found = false;

        bool process(const btBroadphaseProxy* proxy) override {
            // Once one hit is enough, each further candidate returns before any test.
            if (firstOnly && found) return false;
            const auto* body = static_cast<const Body*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
            if (!body) return true;
            for (const ColliderBinding* b : body->colliders) {
                if (!accepts(*b, mask, triggers)) continue;
                // A cheap box test before the exact one. Bounds takes a full size, so the sphere's
                // box is twice the radius along each axis.
                if (!b->bounds.intersects(Bounds{center, glm::vec3(radius * 2.0f)})) continue;
                if (!sphereTouches(*b, center, radius)) continue;
                found = true;
                if (firstOnly) return false;
                keep(b);
            }
            return true;
        }

        // Keeps the buffer sorted by entry order, holding the earliest entries when it is full.
        void keep(const ColliderBinding* b) {
            const int capacity = static_cast<int>(out.size());
            if (capacity == 0) return;
            const auto serialAt = [this](int i) { return out[static_cast<std::size_t>(i)]->binding_->serial; };
            // In a full buffer the latest entry gives way to an earlier one. With room for two and
            // serials 3 and 7 held, 5 pushes out 7 and the buffer holds 3 and 5, while 9 would be
            // dropped. The result therefore does not depend on the order in which the broadphase
            // finds colliders.
            if (count == capacity) {
                if (b->serial > serialAt(count - 1)) return;
                --count;
            }
            int at = count;
            while (at > 0 && serialAt(at - 1) > b->serial) {
                out[static_cast<std::size_t>(at)] = out[static_cast<std::size_t>(at - 1)];
                --at;
            }
            out[static_cast<std::size_t>(at)] = b->collider;
            ++count;
        }
    };
};

namespace {

struct RayQuery final : btBroadphaseRayCallback {
    glm::vec3 origin{0.0f}, direction{0.0f};
    float limit = 0.0f;
    LayerMask mask;
    QueryTriggers triggers = QueryTriggers::Collide;
    const ColliderBinding* best = nullptr;
    float bestDistance = 0.0f;
    glm::vec3 bestNormal{0.0f};

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* body = static_cast<const Body*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        if (!body) return true;
        for (const ColliderBinding* b : body->colliders)
            if (b->kind != ShapeKind::Heightfield) consider(*b);  // heightfields go first, see raycast
        return true;
    }

    void consider(const ColliderBinding& b) {
        if (!accepts(b, mask, triggers)) return;
        // After a first hit, each further test reaches only as far as that hit, so farther
        // colliders fail early.
        const float reach = best ? bestDistance : limit;
        float t = 0.0f;
        glm::vec3 n(0.0f);
        const bool hit = (b.kind == ShapeKind::Mesh || b.kind == ShapeKind::Heightfield)
                             ? rayConcave(b, origin, direction, reach, t, n)
                             : rayPrimitive(b, origin, direction, reach, t, n);
        if (!hit) return;
        // At equal distances the collider that entered first wins, which keeps the answer
        // independent of the broadphase's order. The exact tests accept a hit at exactly the
        // limit, so such a tie does reach this line.
        if (!best || t < bestDistance || (t == bestDistance && b.serial < best->serial)) {
            best = &b;
            bestDistance = t;
            bestNormal = n;
        }
    }
};

bool validRay(glm::vec3 origin, glm::vec3 direction, float maxDistance, glm::vec3& unit, float& limit) {
    // The negated comparison also refuses a NaN distance. An infinite one is accepted and cut to
    // kMaxRayDistance below.
    if (!finite(origin) || !finite(direction) || !(maxDistance > 0.0f)) return false;
    const float len = glm::length(direction);
    // Refuses a direction too short to normalise and one whose length overflows to infinity
    // although its components are finite.
    if (!(len > 1e-12f) || !std::isfinite(len)) return false;
    unit = direction / len;
    limit = std::min(maxDistance, PhysicsWorld::kMaxRayDistance);
    return true;
}

DeviceLocal<PhysicsWorld> tPhysics{std::function<std::unique_ptr<PhysicsWorld>()>(
    [] { return std::make_unique<PhysicsWorld>(Device::current()); })};

}  // namespace

PhysicsWorld::PhysicsWorld(Device& device) : impl_(std::make_unique<Impl>(device)) {
    // The callback holds a plain pointer to this world, so the object must stay at its address for
    // as long as the device may run a physics step.
    device.onPhysicsStep.push_back([this](float dt) { simulate(dt); });
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(Device& device) {
    // Makes the given device current for the lookup, so that tPhysics yields that device's world
    // and a newly made world is built for it.
    Device::Scope in(device);
    return tPhysics.get();
}

PhysicsWorld& physics() { return tPhysics.get(); }

bool PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) const {
    RayQuery query;
    if (!validRay(origin, direction, maxDistance, query.direction, query.limit)) return false;
    query.origin = origin;
    query.mask = mask;
    query.triggers = triggers;
    for (int i = 0; i < 3; ++i) {
        const float d = query.direction[i];
        // The query goes to the broadphase directly, so the values that Bullet's own world ray
        // test would prepare are filled in here. For a direction of (0, -1, 0) the inverses are
        // large, -1, large and the signs 0, 1, 0; the signs pick the near side of each box.
        query.m_rayDirectionInverse[i] = d == 0.0f ? BT_LARGE_FLOAT : 1.0f / d;
        query.m_signs[i] = query.m_rayDirectionInverse[i] < 0.0f;
    }
    // Terrain first: it is hit by most rays, and its hit shortens the broadphase walk.
    for (const ColliderBinding* field : impl_->fields) query.consider(*field);
    // The broadphase keeps only boxes entered strictly before its end: give it a little more.
    const float reach = (query.best ? query.bestDistance : query.limit) * 1.0001f + 1e-3f;
    // The direction has unit length, so this end is a distance. A limit of 100 becomes 100.011 for
    // the broadphase only; consider() still tests against the exact limit.
    query.m_lambda_max = reach;
    impl_->broadphase.rayTest(bt(origin), bt(origin + query.direction * reach), query);
    if (!query.best) return false;
    hit.distance = query.bestDistance;
    hit.point = origin + query.direction * query.bestDistance;
    hit.normal = query.bestNormal;
    hit.collider = query.best->collider;
    hit.object = &hit.collider->gameObject();
    hit.root = &hit.object->transform().root().gameObject();
    return true;
}

bool PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) const {
    RaycastHit ignored;
    return raycast(origin, direction, ignored, maxDistance, mask, triggers);
}

namespace {

// Runs `query` over the colliders a sphere may touch, with the sphere and filters set. False, with
// nothing run, for a sphere that is not finite or has a negative radius.
template <typename Query>
bool runSphereOverlap(btDbvtBroadphase& broadphase, Query& query, glm::vec3 center, float radius, LayerMask mask,
                      QueryTriggers triggers) {
    // The negated comparison refuses a NaN radius too. Radius 0 is allowed and asks which
    // colliders contain or touch the point. After a refusal the query keeps its initial state, so
    // the callers report no colliders.
    if (!finite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return false;
    query.center = center;
    query.radius = radius;
    query.mask = mask;
    query.triggers = triggers;
    const glm::vec3 r(radius);
    broadphase.aabbTest(bt(center - r), bt(center + r), query);
    return true;
}

}  // namespace

int PhysicsWorld::overlapSphere(glm::vec3 center, float radius, std::span<Collider*> results, LayerMask mask,
                                QueryTriggers triggers) const {
    if (results.empty()) return 0;
    Impl::OverlapQuery query;
    query.out = results;
    runSphereOverlap(impl_->broadphase, query, center, radius, mask, triggers);
    return query.count;
}

bool PhysicsWorld::checkSphere(glm::vec3 center, float radius, LayerMask mask, QueryTriggers triggers) const {
    Impl::OverlapQuery query;
    query.firstOnly = true;
    runSphereOverlap(impl_->broadphase, query, center, radius, mask, triggers);
    return query.found;
}

glm::vec3 PhysicsWorld::gravity() const { return gl(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(glm::vec3 gravity) {
    if (!finite(gravity)) return;
    impl_->world.setGravity(bt(gravity));
    // Runs after Bullet has passed the new gravity to its bodies, and keeps those that opted out
    // at zero.
    for (auto& body : impl_->bodies)
        if (body->rigidbody && !body->rigidbody->useGravity()) body->rigid()->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::syncTransforms() {
    // Brings the world up to date with objects moved since the last step, without advancing time.
    // Until this or simulate runs, queries see colliders where they last were.
    impl_->readRigidBodies();
    impl_->syncFollowers();
}

void PhysicsWorld::simulate(float dt) {
    // The order matters: outside moves are read first, so that joints link and the step starts
    // from the current places; the followers come last, so that colliders below a body that has
    // just moved end up where it took them.
    impl_->readRigidBodies();
    if (!impl_->joints.empty()) impl_->linkJoints();
    // With no dynamic body in the world nothing can move by itself, so the step is skipped
    // altogether.
    if (impl_->dynamicCount > 0 && dt > 0.0f && std::isfinite(dt)) {
        // With 0 substeps Bullet advances by exactly dt in one step, with no accumulated remainder
        // and no interpolation, so the transforms read afterwards are the simulated ones.
        impl_->world.stepSimulation(dt, 0);
        impl_->writeBack();
    }
    impl_->syncFollowers();
}

std::size_t PhysicsWorld::colliderCount() const {
    std::size_t n = 0;
    for (const auto& b : impl_->bindings)
        if (b->body) ++n;
    return n;
}

std::size_t PhysicsWorld::bodyCount() const { return impl_->rigidOf.size(); }

void PhysicsWorld::addCollider(Collider& collider) { impl_->add(collider); }
void PhysicsWorld::removeCollider(Collider& collider) { impl_->remove(collider); }
void PhysicsWorld::colliderChanged(Collider& collider) { impl_->changed(collider); }
void PhysicsWorld::addBody(Rigidbody& body) { impl_->add(body); }
void PhysicsWorld::removeBody(Rigidbody& body) { impl_->remove(body); }
void PhysicsWorld::bodyChanged(Rigidbody& body) { impl_->changed(body); }
void PhysicsWorld::addJoint(Joint& joint) { impl_->add(joint); }
void PhysicsWorld::removeJoint(Joint& joint) { impl_->remove(joint); }

glm::vec3 PhysicsWorld::bodyVelocity(const Rigidbody& body, bool angular) const {
    const Body* b = Impl::bodyOf(body);
    // Zero is returned for a body that is not simulated and for a kinematic one; the setters below
    // ignore both in the same way.
    if (!b || body.isKinematic()) return glm::vec3(0.0f);
    return gl(angular ? b->rigid()->getAngularVelocity() : b->rigid()->getLinearVelocity());
}

void PhysicsWorld::setBodyVelocity(Rigidbody& body, glm::vec3 velocity) {
    Body* b = Impl::bodyOf(body);
    if (!b || body.isKinematic() || !finite(velocity)) return;
    b->rigid()->setLinearVelocity(bt(velocity));
    // A sleeping body is not integrated, so without waking it the new velocity would have no
    // effect.
    b->rigid()->activate(true);
}

void PhysicsWorld::applyForce(Rigidbody& body, glm::vec3 force, bool impulse) {
    Body* b = Impl::bodyOf(body);
    if (!b || body.isKinematic() || !finite(force)) return;
    // An impulse changes the velocity at once: 10 on a mass of 2 adds 5. A force is gathered and
    // applied over the next step, so a lasting push has to be given again at each step.
    if (impulse) b->rigid()->applyCentralImpulse(bt(force));
    else b->rigid()->applyCentralForce(bt(force));
    b->rigid()->activate(true);
}

// --- the character controller's sweeps -----------------------------------------------------------

namespace {

// What a controller collides with: solid colliders outside its own hierarchy.
bool blocksController(const btCollisionObject* object, const Transform& self) {
    if (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    const auto* body = static_cast<const Body*>(object->getUserPointer());
    // An object without a user pointer is not a Body of this world and does not block.
    return body && !body->object->transform().isChildOf(self);
}

struct ControllerSweep final : btCollisionWorld::ClosestConvexResultCallback {
    ControllerSweep(const btVector3& from, const btVector3& to, const Transform& s)
        : ClosestConvexResultCallback(from, to), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Bullet's group and mask test runs first; the check of the controller's hierarchy follows
        // only for candidates that pass it.
        return ClosestConvexResultCallback::needsCollision(proxy) &&
               blocksController(static_cast<btCollisionObject*>(proxy->m_clientObject), self);
    }
    const Transform& self;
};

struct ControllerContacts final : btCollisionWorld::ContactResultCallback {
    ControllerContacts(const btCollisionObject& p, const Transform& s) : probe(p), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) &&
               blocksController(static_cast<btCollisionObject*>(proxy->m_clientObject), self);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float distance = cp.getDistance();
        // A negative distance is a depth. The search starts at 0, so contacts that merely come
        // close never count, and only the deepest one decides the push.
        if (distance < deepest) {
            deepest = distance;
            // The normal points from the other object to the probe when the probe is A.
            push = a->getCollisionObject() == &probe ? gl(cp.m_normalWorldOnB) : -gl(cp.m_normalWorldOnB);
        }
        return 0.0f;
    }
    const btCollisionObject& probe;
    const Transform& self;
    float deepest = 0.0f;
    glm::vec3 push{0.0f};
};

btCapsuleShape controllerCapsule(const CharacterController& controller, glm::vec3 scale) {
    const glm::vec3 s = glm::abs(scale);
    const float radius = std::max(controller.radius() * std::max(s.x, s.z), kMinExtent);
    // The controller's height includes both caps. Radius 0.4 and height 1.8 at scale 1 leave a
    // cylinder of 1; a height below the diameter leaves 0, which makes a sphere.
    const float cylinder = std::max(0.0f, controller.height() * s.y - 2.0f * radius);
    return btCapsuleShape(radius, cylinder);
}

}  // namespace

bool PhysicsWorld::sweepCapsule(const CharacterController& controller, glm::vec3 from, glm::vec3 to,
                                SweepHit& hit) const {
    // A sweep of no length has no direction, so it reports no hit. The fallback normal further
    // down also relies on this, since it normalises from - to.
    if (!finite(from) || !finite(to) || from == to) return false;
    btCapsuleShape capsule = controllerCapsule(controller, controller.transform().lossyScale());
    // The capsule is swept upright whatever the controller's own rotation is.
    const btTransform start(btQuaternion::getIdentity(), bt(from));
    const btTransform end(btQuaternion::getIdentity(), bt(to));
    ControllerSweep sweep(bt(from), bt(to), controller.transform());
    impl_->world.convexSweepTest(&capsule, start, end, sweep, 0.0f);
    if (!sweep.hasHit()) return false;
    // The part of the way covered before the hit: 0.25 on a sweep from y = 2 down to y = 0 is a
    // stop at y = 1.5.
    hit.fraction = sweep.m_closestHitFraction;
    const glm::vec3 n = gl(sweep.m_hitNormalWorld);
    const float len = glm::length(n);
    hit.normal = len > 0.0f ? n / len : glm::normalize(from - to);
    hit.point = gl(sweep.m_hitPointWorld);
    return true;
}

namespace {

struct ControllerProbe final : btCollisionWorld::ClosestRayResultCallback {
    ControllerProbe(const btVector3& from, const btVector3& to, const Transform& s)
        : ClosestRayResultCallback(from, to), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ClosestRayResultCallback::needsCollision(proxy) &&
               blocksController(static_cast<btCollisionObject*>(proxy->m_clientObject), self);
    }
    const Transform& self;
};

}  // namespace

bool PhysicsWorld::probeGround(const CharacterController& controller, glm::vec3 origin, float length,
                               glm::vec3& normal) const {
    if (!finite(origin) || !(length > 0.0f)) return false;
    const btVector3 from = bt(origin), to = bt(origin - glm::vec3(0.0f, length, 0.0f));
    ControllerProbe probe(from, to, controller.transform());
    impl_->world.rayTest(from, to, probe);
    if (!probe.hasHit()) return false;
    const glm::vec3 n = gl(probe.m_hitNormalWorld);
    const float len = glm::length(n);
    // Unlike the sweep, a hit without a usable normal counts as no ground, so the caller never
    // receives a made-up slope.
    if (!(len > 0.0f)) return false;
    normal = n / len;
    return true;
}

glm::vec3 PhysicsWorld::penetration(const CharacterController& controller, glm::vec3 center) const {
    if (!finite(center)) return glm::vec3(0.0f);
    btCapsuleShape capsule = controllerCapsule(controller, controller.transform().lossyScale());
    // The probe is a temporary object that is not added to the world; contactTest checks it
    // against the world's objects and leaves them as they are.
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    ControllerContacts contacts(probe, controller.transform());
    impl_->world.contactTest(&probe, contacts);
    if (!(contacts.deepest < 0.0f)) return glm::vec3(0.0f);
    // The move that undoes the deepest contact: a distance of -0.05 with a push direction of (0,
    // 1, 0) gives (0, 0.05, 0). Other overlaps may remain, so a caller in a corner may need to ask
    // more than once.
    return contacts.push * -contacts.deepest;
}

void PhysicsWorld::controllerMoved(CharacterController& controller) {
    ColliderBinding* b = controller.binding_;
    if (!b || !b->body) return;
    // Moves the controller's follower right away, so queries made before the next sync already
    // find it at its new place. That sync then reads the same pose and moves nothing.
    impl_->moveBody(*b->body, readPose(controller.gameObject()));
}

// --- the components' side ------------------------------------------------------------------------

namespace {

// Components in prefab templates never enter a world.
bool live(const Component& c) { return !c.gameObject().world().holdsTemplates(); }

PhysicsWorld& worldOf(const Component& c) { return PhysicsWorld::of(c.gameObject().world().device()); }

}  // namespace

// The binding is deliberately left out: it belongs to one collider, and a copy gets its own when
// it is enabled.
Collider::Collider(const Collider& other) : Component(other), trigger_(other.trigger_) {}

Collider::~Collider() {
    // A collider that was disabled first has no binding left, so it is not removed twice.
    if (binding_) worldOf(*this).removeCollider(*this);
}

void Collider::setTrigger(bool trigger) {
    if (trigger_ == trigger) return;
    trigger_ = trigger;
    // The trigger flag decides both the Bullet flags and whether the collider may be part of a
    // rigid body, so it is treated like a change of shape.
    shapeChanged();
}

void Collider::onEnable() {
    if (live(*this)) worldOf(*this).addCollider(*this);
}

void Collider::onDisable() {
    if (binding_) worldOf(*this).removeCollider(*this);
}

void Collider::shapeChanged() {
    if (binding_) worldOf(*this).colliderChanged(*this);
}

Bounds Collider::bounds() const {
    // The box dates from the last time the body was placed. Without a usable shape the result is a
    // box of no size at the object's position.
    if (binding_ && binding_->body) return binding_->bounds;
    return {transform().position(), glm::vec3(0.0f)};
}

Rigidbody* Collider::attachedRigidbody() const {
    // Null for a follower, even when its own object has a Rigidbody, as with a trigger or a mesh
    // collider.
    return binding_ && binding_->riderOfBody && binding_->body ? binding_->body->rigidbody : nullptr;
}

Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other), mass_(other.mass_), kinematic_(other.kinematic_), useGravity_(other.useGravity_) {}

Rigidbody::~Rigidbody() {
    if (binding_) worldOf(*this).removeBody(*this);
}

bool Rigidbody::setMass(float mass) {
    // Refuses zero, negative, NaN and infinite masses and keeps the old value. Zero in particular
    // would make Bullet treat the body as static.
    if (!(mass > 0.0f) || !std::isfinite(mass)) return false;
    mass_ = mass;
    if (binding_) worldOf(*this).bodyChanged(*this);
    return true;
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    if (binding_) worldOf(*this).bodyChanged(*this);
}

void Rigidbody::setUseGravity(bool useGravity) {
    if (useGravity_ == useGravity) return;
    useGravity_ = useGravity;
    if (binding_) worldOf(*this).bodyChanged(*this);
}

glm::vec3 Rigidbody::velocity() const { return binding_ ? worldOf(*this).bodyVelocity(*this, false) : glm::vec3(0.0f); }

void Rigidbody::setVelocity(glm::vec3 velocity) {
    // A velocity set while the body is outside the world is dropped, not remembered for later.
    if (binding_) worldOf(*this).setBodyVelocity(*this, velocity);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return binding_ ? worldOf(*this).bodyVelocity(*this, true) : glm::vec3(0.0f);
}

void Rigidbody::addForce(glm::vec3 force, ForceMode mode) {
    if (binding_) worldOf(*this).applyForce(*this, force, mode == ForceMode::Impulse);
}

void Rigidbody::onEnable() {
    if (live(*this)) worldOf(*this).addBody(*this);
}

void Rigidbody::onDisable() {
    if (binding_) worldOf(*this).removeBody(*this);
}

Joint::Joint(const Joint& other) : Component(other), connectedBody(other.connectedBody), anchor(other.anchor) {}

Joint::~Joint() {
    if (binding_) worldOf(*this).removeJoint(*this);
}

// False until the first simulate that finds both bodies in the world with at least one of them
// dynamic, and false again when either body leaves the world.
bool Joint::linked() const { return binding_ && binding_->constraint; }

void Joint::onEnable() {
    if (live(*this)) worldOf(*this).addJoint(*this);
}

void Joint::onDisable() {
    if (binding_) worldOf(*this).removeJoint(*this);
}

}  // namespace engine
