// A device with a screen-sized canvas and an event system, and helpers that build controls on it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <glm/vec2.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "support/temp_dir.h"

namespace engine::uitest {

class UiTest : public ::testing::Test {
protected:
    UiTest() : device(DeviceOptions{.dataDir = dir.path(), .name = "ui-test"}), in(device) {
        device.log().echoToStderr = false;
        device.world().createObject("EventSystem").addComponent<EventSystem>();
        canvas = &makeCanvas("Canvas");
    }

    World& world() { return device.world(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) device.step(1.0f / 60.0f);
    }

    GameObject& makeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject& object = world().createObject(name);
        object.addComponent<RectTransform>();
        object.addComponent<Canvas>().sortingOrder = sortingOrder;
        return object;
    }

    // An element of `size` whose centre is `center` pixels from its parent's centre.
    GameObject& makeElement(GameObject& parent, const std::string& name, glm::vec2 center, glm::vec2 size) {
        GameObject& object = world().createObject(name, &parent);
        auto& rect = object.addComponent<RectTransform>();
        rect.anchoredPosition = center;
        rect.sizeDelta = size;
        return object;
    }

    // An element with an image (so the ray cast hits it) and the control C.
    template <typename C>
    C& makeControl(GameObject& parent, const std::string& name, glm::vec2 center = glm::vec2(0.0f),
                   glm::vec2 size = glm::vec2(200.0f, 80.0f)) {
        GameObject& object = makeElement(parent, name, center, size);
        object.addComponent<Image>();
        return object.addComponent<C>();
    }

    // A screen point `offset` pixels from the screen's centre.
    static glm::vec2 screen(glm::vec2 offset = glm::vec2(0.0f)) { return glm::vec2(960.0f, 540.0f) + offset; }

    ::testing_support::TempDir dir;
    Device device;
    Device::Scope in;
    GameObject* canvas = nullptr;
};

}  // namespace engine::uitest
