// The event system: ray cast, pointer events and selection. See event_system.h.
#include "engine/ui/event_system.h"

#include <algorithm>
#include <string>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/device.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine {

namespace {

// Enabled event systems of the device, in the order they were enabled.
DeviceLocal<std::vector<Ref<EventSystem>>> gSystems;

// Calls `f` on every active, enabled component of `object` implementing H. The component list is
// read first, so a handler may add or remove components.
template <typename H, typename F>
void execute(GameObject* object, F&& f) {
    if (!object) return;
    std::vector<Ref<Component>> components;
    for (const auto& c : object->components()) components.emplace_back(c.get());
    for (const Ref<Component>& ref : components) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (H* handler = dynamic_cast<H*>(c)) f(*handler);
    }
}

}  // namespace

std::vector<RaycastResult> raycastUi(World& world, glm::vec2 screenPoint) {
    std::vector<RaycastResult> hits;
    for (const UiElement& e : uiDrawList(world)) {
        if (!e.graphic->raycastTarget || !e.graphic->rectTransform()->containsScreenPoint(screenPoint)) continue;
        const bool clipped = std::any_of(e.clips.begin(), e.clips.end(),
                                         [&](const RectTransform* clip) { return !clip->containsScreenPoint(screenPoint); });
        if (!clipped) hits.push_back(RaycastResult{&e.graphic->gameObject(), e.graphic, e.canvas, e.sortingOrder, e.depth});
    }
    // Topmost first; graphics of one object keep their component order.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
    return hits;
}

EventSystem* EventSystem::current() {
    for (const Ref<EventSystem>& system : gSystems.get())
        if (system) return system.get();
    return nullptr;
}

void EventSystem::onEnable() {
    auto& systems = gSystems.get();
    std::erase_if(systems, [](const Ref<EventSystem>& s) { return !s; });
    systems.emplace_back(this);
}

void EventSystem::onDisable() {
    std::erase_if(gSystems.get(), [this](const Ref<EventSystem>& s) { return !s || s.get() == this; });
    pointers_.clear();
}

bool EventSystem::setSelectedGameObject(GameObject* object) {
    if (selecting_) {
        logWarning("Selection of \"" + (object ? object->name() : std::string("nothing")) +
                   "\" refused: another selection change is in progress");
        return false;
    }
    if (object == selected_.get()) return true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{selecting_};
    selecting_ = true;
    execute<SelectHandler>(selected_.get(), [](SelectHandler& h) { h.onDeselected(); });
    selected_ = object;
    execute<SelectHandler>(object, [](SelectHandler& h) { h.onSelected(); });
    return true;
}

std::vector<RaycastResult> EventSystem::raycastAll(glm::vec2 screenPoint) const {
    return raycastUi(gameObject().world(), screenPoint);
}

GameObject* EventSystem::topmost(glm::vec2 position) const {
    const auto hits = raycastAll(position);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

void EventSystem::update() {
    Input& in = input();
    const std::vector<Touch> touches = in.touches();
    if (!touches.empty()) {
        for (const Touch& t : touches) {
            switch (t.phase) {
                case TouchPhase::Began: pointerDown(t.fingerId, t.position); break;
                case TouchPhase::Moved:
                case TouchPhase::Stationary: pointerMove(t.fingerId, t.position); break;
                case TouchPhase::Ended: pointerUp(t.fingerId, t.position, false); break;
                case TouchPhase::Canceled: pointerUp(t.fingerId, t.position, true); break;
            }
        }
        return;
    }
    constexpr int kMouse = -1;
    const glm::vec2 mouse = in.mousePosition();
    if (in.getMouseButtonDown(0)) {
        pointerDown(kMouse, mouse);
    } else if (in.getMouseButton(0)) {
        pointerMove(kMouse, mouse);
    }
    if (in.getMouseButtonUp(0)) pointerUp(kMouse, mouse, false);
}

void EventSystem::pointerDown(int id, glm::vec2 position) {
    Pointer p;
    p.data = PointerEventData{id, position, glm::vec2(0.0f), position};
    GameObject* hit = topmost(position);
    if (eventHandlerObject<SelectHandler>(hit) != selected_.get()) setSelectedGameObject(nullptr);
    GameObject* press = eventHandlerObject<PointerDownHandler>(hit);
    GameObject* click = eventHandlerObject<PointerClickHandler>(hit);
    GameObject* drag = eventHandlerObject<DragHandler>(hit);
    p.press = press ? press : click;
    p.click = click;
    p.drag = drag;
    p.eligibleForClick = true;
    pointers_[id] = p;
    execute<PointerDownHandler>(press, [&](PointerDownHandler& h) { h.onPointerDown(p.data); });
}

void EventSystem::pointerMove(int id, glm::vec2 position) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;  // pressed before this system was listening
    Pointer p = it->second;
    p.data.delta = position - p.data.position;
    p.data.position = position;
    pointers_[id] = p;
    const float moved = glm::length(position - p.data.pressPosition);
    if (!p.dragging && p.drag && moved >= static_cast<float>(pixelDragThreshold)) {
        p.dragging = true;
        GameObject* taken = p.press.get() != p.drag.get() ? p.press.get() : nullptr;
        if (taken) {
            p.press = nullptr;
            p.eligibleForClick = false;
        }
        pointers_[id] = p;
        execute<DragHandler>(p.drag.get(), [&](DragHandler& h) { h.onBeginDrag(p.data); });
        execute<PointerUpHandler>(taken, [&](PointerUpHandler& h) { h.onPointerUp(p.data); });
    }
    if (p.dragging && p.data.delta != glm::vec2(0.0f))
        execute<DragHandler>(p.drag.get(), [&](DragHandler& h) { h.onDrag(p.data); });
}

void EventSystem::pointerUp(int id, glm::vec2 position, bool canceled) {
    if (!canceled) pointerMove(id, position);
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    const Pointer p = it->second;
    pointers_.erase(it);
    execute<PointerUpHandler>(p.press.get(), [&](PointerUpHandler& h) { h.onPointerUp(p.data); });
    if (!canceled && p.eligibleForClick && p.click) {
        if (eventHandlerObject<PointerClickHandler>(topmost(position)) == p.click.get())
            execute<PointerClickHandler>(p.click.get(), [&](PointerClickHandler& h) { h.onPointerClick(p.data); });
    }
    if (p.dragging) execute<DragHandler>(p.drag.get(), [&](DragHandler& h) { h.onEndDrag(p.data); });
}

}  // namespace engine
