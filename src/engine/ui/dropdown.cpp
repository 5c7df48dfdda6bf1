// Dropdown: options, the selected value and the list it opens. See dropdown.h.
#include "engine/ui/dropdown.h"

#include <algorithm>
#include <string>

#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"

namespace engine {

namespace {
// Above the game's own canvases, like a menu the system opens.
constexpr int kListSortingOrder = 30000;
}  // namespace


Text* Dropdown::caption() {
    return captionText.get();
}

void Dropdown::awake() { refreshShownValue(); }

// The list and blocker hang under the root canvas, not under this object, so they would stay on
// screen if they were not removed here.
void Dropdown::onDisable() { hide(); }

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) options_.push_back(DropdownOption{text, {}});
    // The stored index may only now point at an existing option, so the caption has to be read
    // again.
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<DropdownOption>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    refreshShownValue();
}

void Dropdown::clearOptions() {
    options_.clear();
    value_ = 0;
    // With no options left this empties the caption. onValueChanged is not invoked.
    refreshShownValue();
}

void Dropdown::setValue(int index) { set(index, true); }
void Dropdown::setValueWithoutNotify(int index) { set(index, false); }

void Dropdown::set(int index, bool notify) {
    // Must come before the clamp, whose upper bound would be -1 without options.
    if (options_.empty()) return;
    // With three options, 7 selects index 2 and -1 selects index 0.
    const int next = std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
    if (next == value_) return;
    value_ = next;
    refreshShownValue();
    // Runs last, so listeners already see the new value and caption.
    if (notify) onValueChanged.invoke(value_);
}

void Dropdown::refreshShownValue() {
    Text* text = caption();
    if (!text) return;
    const bool valid = value_ >= 0 && value_ < static_cast<int>(options_.size());
    text->setText(valid ? options_[static_cast<std::size_t>(value_)].text : std::string());
}

void Dropdown::onPointerClick(const PointerEventData&) {
    if (!isInteractable()) return;
    if (isExpanded()) {
        hide();
    } else {
        show();
    }
}

void Dropdown::show() {
    // Building a second list while one is open would overwrite the only handles through which
    // hide() can remove the first.
    if (isExpanded() || options_.empty() || !isActiveAndEnabled()) return;
    Canvas* canvas = gameObject().getComponentInParent<Canvas>(true);
    RectTransform* own = rectTransform();
    if (!canvas || !own) return;
    // Attaching to the root canvas keeps masks between it and the drop-down, such as a scroll
    // area's, from clipping the list.
    Canvas& root = canvas->rootCanvas();
    World& world = gameObject().world();
    const float scale = root.scaleFactor();

    // The blocker takes every press outside the list.
    GameObject& blocker = world.createObject("Blocker", &root.gameObject());
    auto& blockerRect = blocker.addComponent<RectTransform>();
    // Anchors in opposite corners with no extra size stretch the blocker over the whole root
    // canvas.
    blockerRect.anchorMin = glm::vec2(0.0f);
    blockerRect.anchorMax = glm::vec2(1.0f);
    blockerRect.sizeDelta = glm::vec2(0.0f);
    auto& blockerCanvas = blocker.addComponent<Canvas>();
    // Without overrideSorting a nested canvas draws with the one above it. One order below the
    // list keeps the blocker under the items yet over ordinary canvases.
    blockerCanvas.overrideSorting = true;
    blockerCanvas.sortingOrder = kListSortingOrder - 1;
    blocker.addComponent<Image>().color = colors::clear;
    blocker.addComponent<Button>().onClick.addListener(*this, [this] { hide(); });

    // The list: as wide as the drop-down, one item per option, below it when there is room.
    const Rect area = own->screenRect();
    // Screen pixels, while itemHeight is in canvas units: five items of 30 at scale 2 make 300.
    const float height = itemHeight * static_cast<float>(options_.size()) * scale;
    const float below = area.min.y - height;
    const float screenTop = static_cast<float>(input().screenHeight());
    // Opens upward from the drop-down's top edge when the space below is too short. If that passes
    // the top of the screen, the list slides down, but not below 0, so a list taller than the
    // screen starts at the bottom edge.
    float bottom = below >= 0.0f ? below : area.max().y;
    if (bottom + height > screenTop) bottom = std::max(0.0f, screenTop - height);

    GameObject& list = world.createObject("Dropdown List", &root.gameObject());
    auto& listRect = list.addComponent<RectTransform>();
    listRect.anchorMin = listRect.anchorMax = glm::vec2(0.0f);
    // The pivot in the lower left corner makes the position set below that corner of the list.
    listRect.pivot = glm::vec2(0.0f);
    // Pixels are divided by the scale to return to canvas units.
    listRect.sizeDelta = glm::vec2(area.size.x / scale, height / scale);
    listRect.setPosition({area.min.x, bottom});
    auto& listCanvas = list.addComponent<Canvas>();
    listCanvas.overrideSorting = true;
    listCanvas.sortingOrder = kListSortingOrder;
    list.addComponent<Image>();

    for (std::size_t i = 0; i < options_.size(); ++i) {
        const int index = static_cast<int>(i);
        GameObject& item = world.createObject(
            "Item " + std::to_string(i) + ": " + stripRichText(options_[i].text), &list);
        auto& itemRect = item.addComponent<RectTransform>();
        // Anchored to the list's top edge and growing downward, so with a height of 30 item 2 sits
        // at -60.
        itemRect.anchorMin = glm::vec2(0.0f, 1.0f);
        itemRect.anchorMax = glm::vec2(1.0f, 1.0f);
        itemRect.pivot = glm::vec2(0.5f, 1.0f);
        itemRect.sizeDelta = glm::vec2(0.0f, itemHeight);
        itemRect.anchoredPosition = glm::vec2(0.0f, -itemHeight * static_cast<float>(i));
        item.addComponent<Image>();
        auto& toggle = item.addComponent<Toggle>();
        toggle.setIsOnWithoutNotify(index == value_);
        // The new toggle state is ignored: pressing the option already selected changes no value
        // but still closes the list. The index is captured by value because it is gone once this
        // loop turn ends.
        toggle.onValueChanged.addListener(*this, [this, index](bool) {
            setValue(index);
            hide();
        });
        GameObject& label = world.createObject("Item Label", &item);
        auto& labelRect = label.addComponent<RectTransform>();
        labelRect.anchorMin = glm::vec2(0.0f);
        labelRect.anchorMax = glm::vec2(1.0f);
        // Right of the item's check box, dark on the light row.
        labelRect.sizeDelta = glm::vec2(-itemHeight, 0.0f);
        // Narrowing by one item height and shifting by half of it frees the left side: with a
        // centred pivot, a row 200 wide and 30 high has its label from 30 to 200.
        labelRect.anchoredPosition = glm::vec2(itemHeight * 0.5f, 0.0f);
        auto& text = label.addComponent<Text>();
        text.setText(options_[i].text);
        // The label covers most of the row and would otherwise take presses meant for the toggle.
        text.raycastTarget = false;
        text.color = Color(0.2f, 0.2f, 0.2f, 1.0f);
        text.alignment = TextAnchor::MiddleLeft;
    }
    list_ = &list;
    blocker_ = &blocker;
}

void Dropdown::hide() {
    // Works when nothing is open too, as onDisable() may call it then: empty handles are skipped.
    if (GameObject* list = list_.get()) list->world().destroy(*list);
    if (GameObject* blocker = blocker_.get()) blocker->world().destroy(*blocker);
    list_ = nullptr;
    blocker_ = nullptr;
}

}  // namespace engine
