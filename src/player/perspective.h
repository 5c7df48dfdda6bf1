// The player's eyes: first or third person (PerspectiveManager), the third-person camera that
// follows the body and keeps in front of walls (TPSCameraScript), and the look sensitivity
// (SensitivityHandler).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/device.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "net/network_view.h"

class TPSCameraScript;

using PerspectiveSwitchHandler = engine::Event<int>;

// On the player object. The own copy starts in first person and switches on the perspective
// button. In third person the body's graphics leave the player's hierarchy and are moved by the
// third-person camera's script, so that they follow the body smoothly.
class PerspectiveManager : public engine::Component {
public:
    static constexpr int kFirstPerson = 1;
    static constexpr int kThirdPerson = 3;

    engine::Ref<engine::GameObject> fpsCam;
    engine::Ref<engine::GameObject> tpsCam;
    engine::Ref<engine::Transform> playerGfx;
    engine::Ref<TPSCameraScript> tpsCameraScript;
    engine::Ref<engine::Transform> tpsCamTransform;
    glm::vec3 gfxLocalPosition{0.0f};
    glm::quat gfxLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The device's perspective: read by the guns and the item in hand, which aim from the
    // third-person camera when it is 3.
    static inline engine::DeviceLocal<int> perspective{kFirstPerson};
    glm::vec3 tpsCamLocalPosition{0.0f};
    engine::Ref<net::NetworkView> view;
    PerspectiveSwitchHandler OnPerspSwitch;

    void switchPerspective();

protected:
    void awake() override;
    void start() override;
    void update() override;
    // The graphics may be detached and would otherwise stay shown.
    void onEnable() override { showGfx(true); }
    void onDisable() override { showGfx(false); }
    void onDestroy() override;

private:
    bool own() const { return view && view->isMine(); }
    void showGfx(bool on);

    bool started_ = false;
};

// On the third-person camera, whose parent is the pivot. Moves `follower` (the body's graphics)
// towards `target` (the player object), puts the pivot on the upper body, and every few frames
// pulls the camera in front of scenery between it and the pivot.
class TPSCameraScript : public engine::Component {
public:
    static constexpr int kCheckPeriod = 3;
    static constexpr int kPotatoCheckPeriod = 7;  // the low-end mode tests less often

    engine::Ref<engine::Transform> follower;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> upperBody;
    float smoothSpeed = 0.125f;  // fraction of the way per 1/60 s
    glm::vec3 targetPosition{0.0f};
    glm::vec3 smoothedPosition{0.0f};
    glm::vec3 defaultLocalPosition{0.0f};
    engine::Ref<engine::Transform> cameraTransform;
    engine::Ref<engine::Transform> pivot;
    int collisionCheckPeriod = kCheckPeriod;  // frames between wall tests; below 1 tests every frame

    // Keeps scenery from standing between the pivot and the camera (see the class comment).
    void wallTest(glm::vec3 followed);

protected:
    void awake() override;
    void start() override;
    void lateUpdate() override;
};

// The look sensitivity in force (aiming lowers it) and the one the settings give.
class SensitivityHandler : public engine::Component {
public:
    static inline engine::DeviceLocal<float> sensitivity{0.0f};
    static inline engine::DeviceLocal<float> defaultSensitivity{0.0f};

    static void ResetSensitivity() { *sensitivity = *defaultSensitivity; }

protected:
    void start() override;
};
