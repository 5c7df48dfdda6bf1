// Replication of transforms and animator parameters.
#include "net/replicator.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "net/client.h"
#include "net/network_view.h"

namespace net {

namespace {

float angleBetween(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; the cap keeps a
    // rounded 1.0000001 from making acos return NaN. A dot of 0.7071 gives 2 * 0.7854, about 1.571
    // radians or 90 degrees.
    const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
    return 2.0f * std::acos(d);
}

glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxRadians) {
    const float angle = angleBetween(from, to);
    // Returning `to` here ends the turn exactly on target and keeps a zero angle out of the
    // division below. With 1.0 radian left and 0.25 allowed, slerp goes a quarter of the way.
    if (angle <= maxRadians || angle <= 0.0f) return to;
    return glm::slerp(from, to, maxRadians / angle);
}

const engine::AnimatorParameter* findParameter(const engine::Animator& animator, const std::string& name) {
    for (const engine::AnimatorParameter& p : animator.parameters())
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace

void Replicator::awake() {
    view_ = gameObject().getComponent<NetworkView>();
    if (!view_) engine::logError("Replicator on \"" + gameObject().name() + "\" has no NetworkView beside it");
    // A handle copied from a prefab template still points into the template: look again then.
    bool ours = false;
    // Climbs from the animator's object through its parents; reaching this object proves the
    // animator sits on it or below it.
    if (const engine::Animator* a = animator.get())
        for (const engine::GameObject* o = &a->gameObject(); o && !ours; o = o->parentObject()) ours = o == &gameObject();
    if (!ours) animator = gameObject().getComponentInChildren<engine::Animator>(true);
}

void Replicator::lateUpdate() {
    NetworkView* view = view_.get();
    // The rate is checked before it is divided by, so zero or less turns sending off.
    if (!view || !view->isMine() || sendRate <= 0.0f) return;
    const float interval = 1.0f / sendRate;
    sinceSent_ += engine::deltaTime();
    if (sinceSent_ < interval) return;
    // Keep the phase, but never owe more than one state after a long frame.
    sinceSent_ = std::min(sinceSent_ - interval, interval);

    ViewState state;
    state.viewId = view->viewId();
    state.pose.position = transform().position();
    state.pose.rotation = transform().rotation();
    if (const engine::Animator* a = animator.get()) {
        for (const std::string& name : animatorParameters) {
            // Counts parameters added, not names listed: unknown names, overlong names and
            // triggers use up no room.
            if (state.params.size() == kMaxAnimatorParams) break;
            const engine::AnimatorParameter* p = findParameter(*a, name);
            if (!p || name.size() > kMaxPropertyKey) continue;
            switch (p->type) {
                case engine::AnimatorParameterType::Float: state.params.push_back({name, a->getFloat(name)}); break;
                case engine::AnimatorParameterType::Int:
                    // The cast picks the exact type that receive() tests for.
                    state.params.push_back({name, static_cast<std::int32_t>(a->getInteger(name))});
                    break;
                case engine::AnimatorParameterType::Bool: state.params.push_back({name, a->getBool(name)}); break;
                case engine::AnimatorParameterType::Trigger: break;
            }
        }
    }
    Client::current().queueReplication(std::move(state));
}

void Replicator::receive(const ViewState& state) {
    NetworkView* view = view_.get();
    if (!view || view->isMine()) return;
    // Uses this copy's own `sendRate`, so it should match the controller's; the floor of 1 keeps
    // the speeds usable when it is zero.
    const float rate = std::max(sendRate, 1.0f);
    // The first state places the object at once instead of sliding it from where it was created.
    if (!hasTarget_) {
        hasTarget_ = true;
        if (syncPosition) transform().setPosition(state.pose.position);
        if (syncRotation) transform().setRotation(state.pose.rotation);
    }
    targetPosition_ = state.pose.position;
    targetRotation_ = glm::normalize(state.pose.rotation);
    // Measured from where the object is now, so distance left over from the last state is
    // included: 0.5 m at 20 states per second gives 10 m/s, covered in 0.05 s.
    moveSpeed_ = glm::distance(transform().position(), targetPosition_) * rate;
    turnSpeed_ = angleBetween(transform().rotation(), targetRotation_) * rate;
    if (engine::Animator* a = animator.get()) {
        for (const AnimatorParam& p : state.params) {
            if (const auto* f = p.value.getIf<float>()) a->setFloat(p.name, *f);
            else if (const auto* i = p.value.getIf<std::int32_t>()) a->setInteger(p.name, *i);
            else if (const auto* b = p.value.getIf<bool>()) a->setBool(p.name, *b);
        }
    }
}

void Replicator::update() {
    NetworkView* view = view_.get();
    if (!hasTarget_ || !view || view->isMine()) return;
    const float dt = engine::deltaTime();
    engine::Transform& t = transform();
    if (syncPosition) {
        const glm::vec3 at = t.position();
        const glm::vec3 to = targetPosition_ - at;
        const float distance = glm::length(to);
        const float step = moveSpeed_ * dt;
        // The last step lands on the target rather than past it, and the object then waits there
        // until another state arrives.
        t.setPosition(distance <= step || distance == 0.0f ? targetPosition_ : at + to * (step / distance));
    }
    if (syncRotation) t.setRotation(rotateTowards(t.rotation(), targetRotation_, turnSpeed_ * dt));
}

}  // namespace net
