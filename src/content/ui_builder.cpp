// User-interface building helpers: see ui_builder.h.
#include "content/ui_builder.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"

namespace content {

engine::GameObject& element(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
                            glm::vec2 size) {
    engine::GameObject& object = parent.world().createObject(name, &parent);
    object.setLayer(kLayerUi);
    auto& rect = object.addComponent<engine::RectTransform>();
    // Both anchors on one point means the rectangle doesn't stretch with its parent, so `size` is
    // its actual size and `offset` is measured from that point.
    rect.anchorMin = rect.anchorMax = anchor;
    rect.anchoredPosition = offset;
    rect.sizeDelta = size;
    return object;
}

engine::GameObject& panel(engine::GameObject& parent, const std::string& name) {
    engine::GameObject& object = element(parent, name, {0.5f, 0.5f}, {}, {});
    auto& rect = *object.getComponent<engine::RectTransform>();
    // Spreading the anchors to opposite corners makes the panel follow its parent's rectangle; the
    // zero offset and size passed to element then mean no margin.
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    return object;
}

engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& text) {
    engine::GameObject& object = panel(parent, name);
    auto& t = object.addComponent<engine::Text>();
    t.setText(text);
    // The text covers its whole parent, so it must let pointer hits through, or a button's caption
    // would take the clicks meant for the button.
    t.raycastTarget = false;
    return t;
}

// Decorates an existing object instead of creating a child; `hit` decides whether the picture
// catches the pointer.
engine::Image& image(engine::GameObject& object, const std::string& sprite, engine::Color color, bool hit) {
    auto& i = object.addComponent<engine::Image>();
    i.sprite = sprite;
    i.color = color;
    i.raycastTarget = hit;
    return i;
}

engine::Text& text(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
                   glm::vec2 size, float fontSize, const std::string& initial) {
    // Makes two objects: "Score" gives a sized "ScoreBox" holding a text "Score" that fills it.
    // Move or resize the box, not the text.
    engine::Text& t = label(element(parent, name + "Box", anchor, offset, size), name, initial);
    t.fontSize = fontSize;
    return t;
}

LabelledButton button(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
                      const std::string& text) {
    engine::GameObject& object = element(parent, name, anchor, offset, {260.0f, 80.0f});
    // The image gives the button its visible face and the area the pointer can hit, since the
    // caption ignores hits.
    object.addComponent<engine::Image>();
    auto& b = object.addComponent<engine::Button>();
    engine::Text& caption = label(object, name + "Text", text);
    caption.alignment = engine::TextAnchor::MiddleCenter;
    caption.color = {0.2f, 0.2f, 0.2f, 1.0f};  // dark on the light button
    // Both pointers refer to components owned by their objects, so they are valid only while the
    // button exists.
    return {&b, &caption};
}

}  // namespace content
