// The shared statics: see shared_statics.h.
#include "data/shared_statics.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/world.h"

// Publishes scene masks and radio and emote events through statics, and offers stateless helpers
// for smoothing, rectangle tests and hierarchy changes. When a hub awakes it clears the same four
// events that the static raisers use and empties the emote handler, so whoever subscribes must do
// so after that awake or be dropped. A mask component copies its scene fields over the statics
// when it awakes, so the last one to awake wins. The recursive setters share one hierarchy walk.
void CustomEventsHandler::awake() {
    OnRadioNext->clear();
    OnRadioPrevious->clear();
    OnToggleRadio->clear();
    OnRadioSet->clear();
    OnEmotePlay = EmotePlayHandler();
}

void CustomEventsHandler::RadioNext() {
    if (OnRadioNext->hasSubscribers()) OnRadioNext->raise();
}

void CustomEventsHandler::RadioPrevious() {
    if (OnRadioPrevious->hasSubscribers()) OnRadioPrevious->raise();
}

void CustomEventsHandler::ToggleRadio() {
    if (OnToggleRadio->hasSubscribers()) OnToggleRadio->raise();
}

void CustomEventsHandler::RadioSet(bool on) {
    if (OnRadioSet->hasSubscribers()) OnRadioSet->raise(on);
}

void LayerMasks::awake() {
    staticStuffMask = staticStuffMask_serialized;
    shootLayerMask = shootLayer_serialized;
    zombiesOnly = _zombiesOnly;
    playersOnly = _playersOnly;
    terrainOnly = _terrainOnly;
}

void GameUtils::SmoothTowards(float& current, float target, float speed) {
    if (current == target) return;
    // With speed 10 the snap distance is 12. Going from 0 to 100 with a frame time of 0.02, the
    // fraction is 0.2 and `current` becomes 20.
    if (std::fabs(current - target) > speed * 1.2f) {
        float fraction = speed * engine::deltaTime();
        // A long frame could push the fraction past 1 and overshoot the target, and a negative
        // speed would move away from it; the clamp makes these land on the target and stand still.
        fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
        current += (target - current) * fraction;
    } else {
        current = target;
    }
}

bool GameUtils::PointInRect(glm::vec2 point, const ScreenRect& rect) {
    const glm::vec2 half = rect.size * 0.5f;
    return point.x > rect.position.x - half.x && point.x < rect.position.x + half.x &&
           point.y > rect.position.y - half.y && point.y < rect.position.y + half.y;
}

void GameUtils::DestroyChildren(engine::Transform& parent) {
    const std::vector<engine::Transform*> children = parent.children();  // destroying is deferred, but be safe
    for (engine::Transform* child : children) child->gameObject().world().destroy(child->gameObject());
}

namespace {

template <typename Set>
void forHierarchy(engine::Transform* root, Set set) {
    if (!root) return;
    for (engine::GameObject* object : root->gameObject().hierarchy(true)) set(*object);
}

}  // namespace

void GameUtils::SetLayerRecursive(engine::Transform* root, const std::string& layerName) {
    // Tested here as well as in the walk, so that a null root returns before a bad layer name
    // could be logged.
    if (!root) return;
    // Looked up once, ahead of the walk, so an unknown name fails before the first object is
    // touched.
    const int layer = engine::Device::current().layers().nameToLayer(layerName);
    if (layer < 0) {
        engine::logError("No layer is named \"" + layerName + "\"");
        return;
    }
    forHierarchy(root, [layer](engine::GameObject& o) { o.setLayer(layer); });
}

void GameUtils::SetStaticRecursive(engine::Transform* root, bool isStatic) {
    forHierarchy(root, [isStatic](engine::GameObject& o) { o.setStatic(isStatic); });
}

void GameUtils::SetTagRecursive(engine::Transform* root, const std::string& tag) {
    forHierarchy(root, [&tag](engine::GameObject& o) { o.setTag(tag); });
}
