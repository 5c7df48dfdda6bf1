// The small static holders many parts of the game share: the radio and emote event hub, the physics
// layer masks chosen in the scene, hierarchy and smoothing helpers, and the user-name key.
#pragma once

#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/device.h"
#include "engine/event.h"
#include "engine/layers.h"

namespace engine {
class Transform;
}

using RadioEventHandler = engine::Event<>;
using RadioSetHandler = engine::Event<bool>;
using EmotePlayHandler = std::function<void(int emoteIndex)>;

// The event hub through which the radio's controls and the emote buttons reach the radio player
// and the emote player without knowing them. A new hub (each game scene makes one) drops every
// subscription of the scene before; the new subscribers add themselves on their first frame.
class CustomEventsHandler : public engine::Component {
public:
    static inline engine::DeviceLocal<RadioEventHandler> OnRadioNext;
    static inline engine::DeviceLocal<RadioEventHandler> OnRadioPrevious;
    static inline engine::DeviceLocal<RadioEventHandler> OnToggleRadio;
    static inline engine::DeviceLocal<RadioSetHandler> OnRadioSet;
    // A plain handler, not an event: any code may set or call it.
    static inline engine::DeviceLocal<EmotePlayHandler> OnEmotePlay;

    // Each raises its event when it has subscribers, and otherwise does nothing.
    static void RadioNext();
    static void RadioPrevious();
    static void ToggleRadio();
    static void RadioSet(bool on);

protected:
    void awake() override;
};

// The physics layer masks, set on the scene's component and published for code that casts rays.
// Code reads the statics only.
class LayerMasks : public engine::Component {
public:
    engine::LayerMask staticStuffMask_serialized;
    engine::LayerMask shootLayer_serialized;
    engine::LayerMask _zombiesOnly;
    engine::LayerMask _playersOnly;
    engine::LayerMask _terrainOnly;

    static inline engine::DeviceLocal<engine::LayerMask> staticStuffMask;  // static scenery
    static inline engine::DeviceLocal<engine::LayerMask> shootLayerMask;   // punches, swings, interaction ray
    static inline engine::DeviceLocal<engine::LayerMask> zombiesOnly;
    static inline engine::DeviceLocal<engine::LayerMask> playersOnly;
    static inline engine::DeviceLocal<engine::LayerMask> terrainOnly;

protected:
    void awake() override;
};

// A screen rectangle of the user interface: its centre in screen space and its size.
struct ScreenRect {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
};

// Stateless helpers.
class GameUtils {
public:
    // Moves `current` toward `target` by the fraction speed × frame time (at most all) of the
    // difference while they are more than 1.2 × speed apart; closer than that it snaps to `target`.
    static void SmoothTowards(float& current, float target, float speed);

    // True when `point` lies strictly inside the rectangle: a point on an edge is outside.
    static bool PointInRect(glm::vec2 point, const ScreenRect& rect);

    // Destroys the object of every direct child of `parent` (removed at the end of the frame).
    static void DestroyChildren(engine::Transform& parent);

    // Each sets the value on `root`'s object, then on every descendant, depth first in child order.
    // A null root does nothing. A layer name that names no layer is reported and nothing changes.
    static void SetLayerRecursive(engine::Transform* root, const std::string& layerName);
    static void SetStaticRecursive(engine::Transform* root, bool isStatic);
    static void SetTagRecursive(engine::Transform* root, const std::string& tag);
};

class PrefKeys {
public:
    // The stored-preferences key of the player's user name.
    static inline const std::string usernameKey = "username";
};
