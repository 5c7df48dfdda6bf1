// NavMeshAgent: moves its object over the navigation mesh towards a destination, steering around
// walls and other agents.
#pragma once

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/navigation/nav_mesh.h"

namespace engine {

namespace detail {
struct AgentBinding;
}

// An agent is on the mesh when its object stands within its radius across and its height up or
// down of a polygon; it is placed there when it is enabled and whenever its object is moved by
// anything else (a teleport), and it is off the mesh otherwise. All agents of a device move
// together, once per frame, at the first agent update of the frame; each then sets its object's
// position (on the mesh surface) and turns it towards where it walks.
//
// The agent stops once the rest of its path is no longer than the stopping distance and keeps its
// destination; a new destination starts it again.
class NavMeshAgent final : public Component {
public:
    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& other);
    ~NavMeshAgent() override;

    // Metres per second, metres per second squared, degrees per second, metres. Negative and
    // non-finite values are refused.
    float speed() const { return speed_; }
    void setSpeed(float speed);
    float acceleration() const { return acceleration_; }
    void setAcceleration(float acceleration);
    float angularSpeed() const { return angularSpeed_; }
    void setAngularSpeed(float degreesPerSecond);
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float distance);
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    // Areas the agent may walk (bit n = area n).
    int areaMask() const { return areaMask_; }
    void setAreaMask(int mask);

    // Asks for a path to the mesh point nearest `target`. False, keeping the current path, when
    // the agent is off the mesh or no mesh point lies near the target.
    bool setDestination(glm::vec3 target);
    // The point last given to setDestination; the agent's position when it has none.
    glm::vec3 destination() const;
    // Forgets the destination and stops.
    void resetPath();
    bool hasPath() const;

    // Along the path: exact when the rest of the path is in view (four corners or fewer ahead),
    // else at least that far; 0 without a destination.
    float remainingDistance() const;
    glm::vec3 velocity() const;
    bool isOnNavMesh() const;
    // Moves the agent (and its object) to the mesh point nearest `position`; false, leaving it
    // where it was, when there is none there.
    bool warp(glm::vec3 position);

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    friend class NavMesh;
    void settingsChanged();

    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int areaMask_ = kNavAllAreas;
    detail::AgentBinding* binding_ = nullptr;  // owned by the device's NavMesh while enabled
};

}  // namespace engine
