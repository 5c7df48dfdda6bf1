// The event system: the user-interface ray cast, pointer presses, clicks and drags delivered to
// controls, and the current selection.
#pragma once

#include <map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace engine {

class Canvas;
class Graphic;
class World;

// What a pointer event tells its handler. Positions are screen pixels.
struct PointerEventData {
    int pointerId = 0;  // the finger, or -1 for the mouse
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};  // movement since the previous frame
    glm::vec2 pressPosition{0.0f};
};

// The interfaces a component implements to receive events. An event goes to the hit object or, when
// it has no component taking that event, to the nearest parent that has one; every active, enabled
// component of that object taking the event gets it.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEventData& event) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEventData& event) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEventData& event) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onBeginDrag(const PointerEventData& event) = 0;
    virtual void onDrag(const PointerEventData& event) = 0;
    virtual void onEndDrag(const PointerEventData& event) = 0;
};
class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    virtual void onSelected() = 0;
    virtual void onDeselected() = 0;
};

// One element under a screen point. The pointers are valid until objects are destroyed.
struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the canvas whose sorting order it drew with
    int sortingOrder = 0;
    int depth = 0;  // draw position: higher is drawn later
};

// Every ray-cast target under the screen point, the topmost first: by sorting order, then by draw
// order (later in hierarchy order is on top). Clipping parents (RectMask) cut away what lies outside
// them.
std::vector<RaycastResult> raycastUi(World& world, glm::vec2 screenPoint);

// The object that takes events of kind H for a hit on `object`: the object itself or its nearest
// parent with an active, enabled component implementing H. Null when none does.
template <typename H>
GameObject* eventHandlerObject(GameObject* object);

// Turns the frame's touches (or, with no touch down, the mouse) into presses, releases, clicks and
// drags on what lies under them, and keeps the current selection.
//
// A press selects the selectable control under it (or clears the selection when there is none); a
// click is a press and release over the same control; moving a held pointer by pixelDragThreshold
// starts a drag, which takes the press away from a button inside a scroll list, so the button is
// not clicked.
//
// One event system per scene; current() is the first one enabled.
class EventSystem final : public Component {
public:
    int pixelDragThreshold = 10;

    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Sends deselect to the old selection, then select to the new one. Refused (false, with a
    // warning) while a selection change is in progress: a deselect handler that clears the
    // selection does not undo the change that called it.
    bool setSelectedGameObject(GameObject* object);
    bool alreadySelecting() const { return selecting_; }

    std::vector<RaycastResult> raycastAll(glm::vec2 screenPoint) const;

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    struct Pointer {
        PointerEventData data;
        Ref<GameObject> press;  // got the pointer down; gets the pointer up
        Ref<GameObject> click;  // gets the click if the pointer is released over it
        Ref<GameObject> drag;
        bool dragging = false;
        bool eligibleForClick = false;
    };

    void pointerDown(int id, glm::vec2 position);
    void pointerMove(int id, glm::vec2 position);
    void pointerUp(int id, glm::vec2 position, bool canceled);
    GameObject* topmost(glm::vec2 position) const;

    std::map<int, Pointer> pointers_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

template <typename H>
GameObject* eventHandlerObject(GameObject* object) {
    for (GameObject* o = object; o; o = o->parentObject())
        for (const auto& c : o->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return o;
    return nullptr;
}

}  // namespace engine
