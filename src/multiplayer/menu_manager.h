// menuManager and its small companions: the main menu's screen switcher, the fading black underlay,
// the buttons' click sound and the open-link action.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

// The image behind the screens that ask for it, fading toward its target alpha.
class BlackBackgroundScript : public engine::Component {
public:
    engine::Ref<engine::Image> image;
    float enabledAlpha = 0.8f;
    float targetAlpha = 0.0f;
    float currentAlpha = 0.0f;
    engine::Color workColor;

    void setBlackOveraly(bool on) { targetAlpha = on ? enabledAlpha : 0.0f; }

protected:
    void awake() override;
    // Moves 5 % of the way each frame, and rests once within 0.07 of the target.
    void update() override;
};

// The main menu's screens: the children of menusParent, each a canvas addressed by its object name,
// exactly one shown at a time.
class menuManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<menuManager>> instance;

    engine::Ref<engine::Transform> menusParent;
    engine::Ref<BlackBackgroundScript> blackUnderlay;
    std::vector<int> menusWithBlackUnderlay;
    int mainMenuIndex = 0;
    std::map<std::string, int> menuIndices;
    int currentMenu = -1;
    std::vector<engine::Ref<engine::Canvas>> menus;
    engine::Ref<engine::Text> feedbackText;
    engine::Ref<engine::Image> statusImg;
    engine::Ref<engine::Text> statusText;
    engine::Ref<engine::GameObject> playBtnNoConnectionOverlay;
    engine::Ref<engine::Button> playOnlineBtn;

    void setMenuActive(const std::string& name);
    // Showing the main screen always returns to online play.
    void setMenuActive(int index);
    void hideAllMenus();
    // Shows "FeedBackScreen" with the text (markup: callers escape outside text).
    void displayFeedbackText(const std::string& text);
    // Shows the screen after `seconds` of game time, unless another screen was shown meanwhile: a
    // later choice overtakes a pending return.
    void setMenuDelayed(const std::string& name, float seconds);
    // 1 Offline, 2 Connecting, 3 Online; other codes change nothing.
    void setConnectionStatus(int code);

    // Counts every screen switch; a delayed switch fires only if none happened since it was asked.
    int switches() const { return switches_; }

protected:
    void awake() override;

private:
    void BuildMenuTable();
    engine::Routine showLater(std::string name, float seconds, int switchesWhenAsked);

    int switches_ = 0;
};

// Gives every button that exists on its first frame, shown or hidden, a click sound.
class buttonSoundPlayer : public engine::Component {
public:
    engine::Ref<engine::AudioSource> buttonSource;

protected:
    void start() override;
};

// Opens a link (scene data) in the system's browser. The window's front end sets `opener`; without
// one (headless) the link is only written to the log.
class LinkOpenScript : public engine::Component {
public:
    static inline engine::DeviceLocal<std::function<void(const std::string&)>> opener;

    void OpenLink(const std::string& link);
};
