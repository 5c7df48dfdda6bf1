// Replication: an owned object's transform and named animator parameters sent to its other copies
// at a set rate, unreliable and sequenced, and smoothed where they are received.
#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/animation/animator.h"
#include "engine/component.h"
#include "engine/object.h"
#include "net/protocol.h"

namespace net {

class NetworkView;

// Sits beside a NetworkView. On the view's controller it sends the object's world position and
// rotation and the listed animator parameters `sendRate` times a second (all of a device's states
// travel in one message per frame); on the other copies it moves the object towards each received
// pose so that it arrives when the next one is due, and sets the parameters as they come.
class Replicator final : public engine::Component {
public:
    float sendRate = 20.0f;  // states per second
    bool syncPosition = true;
    bool syncRotation = true;
    // Float, int and bool parameters of `animator` (when unset, or not on this object or below it,
    // the first Animator there); triggers are events, not state, and are not replicated.
    std::vector<std::string> animatorParameters;
    engine::Ref<engine::Animator> animator;

    // A state from the controller (the client calls this).
    void receive(const ViewState& state);

protected:
    void awake() override;
    void update() override;
    void lateUpdate() override;

private:
    engine::Ref<NetworkView> view_;
    float sinceSent_ = 0.0f;
    bool hasTarget_ = false;
    glm::vec3 targetPosition_{0.0f};
    glm::quat targetRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    float moveSpeed_ = 0.0f;  // metres per second towards the target
    float turnSpeed_ = 0.0f;  // radians per second towards the target
};

}  // namespace net
