// menuManager and its companions: see menu_manager.h.
#include "multiplayer/menu_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "multiplayer/game_launcher.h"

// Switches the main menu between its screens, which are addressed by child index, or by names that
// a table built on waking resolves to indices. Each accepted switch hides the old canvas, shows
// the new one and raises a counter that delayed switches compare before they act. The switcher
// only sets the underlay's target alpha; the underlay fades toward it in its own per-frame update.
void BlackBackgroundScript::awake() {
    if (!image) image = gameObject().getComponent<engine::Image>();
    if (image) workColor = image->color;
    workColor.a = 0.0f;
    currentAlpha = 0.0f;
}

void BlackBackgroundScript::update() {
    if (std::fabs(targetAlpha - currentAlpha) <= 0.07f) return;
    // The step shrinks with the distance left: from 0 toward 0.8 the first frame gives 0.04 and
    // the second 0.078.
    currentAlpha += (targetAlpha - currentAlpha) * 0.05f;
    if (image) {
        engine::Color c = workColor;
        c.a = currentAlpha;
        image->color = c;
    }
}

void menuManager::awake() {
    instance = engine::Ref<menuManager>(this);
    BuildMenuTable();
}

void menuManager::BuildMenuTable() {
    if (!menusParent) return engine::logError("variable not assigned!");
    menus.clear();
    menuIndices.clear();
    for (std::size_t i = 0; i < menusParent->childCount(); ++i) {
        engine::GameObject& child = menusParent->child(i).gameObject();
        // A child without a canvas still takes a slot, so positions in menus keep matching the
        // child indices stored in menuIndices.
        menus.emplace_back(child.getComponent<engine::Canvas>());
        // emplace keeps the first entry of a repeated name, so the later screen can be reached by
        // index only.
        if (!menuIndices.emplace(child.name(), static_cast<int>(i)).second)
            engine::logError("Two menu screens are named " + child.name());
    }
}

void menuManager::hideAllMenus() {
    if (!menusParent) return;
    for (auto& canvas : menus)
        if (canvas) canvas->setEnabled(false);
}

void menuManager::setMenuActive(const std::string& name) {
    if (!menusParent) return;
    if (auto it = menuIndices.find(name); it != menuIndices.end()) setMenuActive(it->second);
}

void menuManager::setMenuActive(int index) {
    if (!menusParent || index < 0 || index >= static_cast<int>(menus.size())) return;
    // Refused indices return before this and do not count, while choosing the current screen again
    // does, and so cancels a pending delayed switch.
    ++switches_;
    // The old screen is hidden before the new one is shown; in the reverse order, choosing the
    // current screen again would leave it hidden.
    if (currentMenu >= 0 && currentMenu < static_cast<int>(menus.size()) && menus[currentMenu])
        menus[currentMenu]->setEnabled(false);
    if (index == mainMenuIndex)
        if (GameLauncher* launcher = GameLauncher::instance->get()) launcher->SetOnlineMode(true);
    if (menus[index]) menus[index]->setEnabled(true);
    currentMenu = index;
    if (blackUnderlay) {
        const bool under = std::find(menusWithBlackUnderlay.begin(), menusWithBlackUnderlay.end(), index) !=
                           menusWithBlackUnderlay.end();
        blackUnderlay->targetAlpha = under ? blackUnderlay->enabledAlpha : 0.0f;
    }
}

void menuManager::displayFeedbackText(const std::string& text) {
    if (!feedbackText) return engine::logError("variable not assigned!");
    setMenuActive("FeedBackScreen");
    feedbackText->setText(text);
}

void menuManager::setMenuDelayed(const std::string& name, float seconds) {
    startRoutine(showLater(name, seconds, switches_));
}

// The name is taken by value because the caller's string may be gone when the routine resumes.
engine::Routine menuManager::showLater(std::string name, float seconds, int switchesWhenAsked) {
    co_await engine::seconds(seconds);
    // Of two delayed switches asked for at count 4, the first to fire raises it to 5 and the
    // second is dropped.
    if (switches_ == switchesWhenAsked) setMenuActive(name);
}

void menuManager::setConnectionStatus(int code) {
    if (!statusImg || !statusText || !playOnlineBtn)
        return engine::logError("connection status variables not assigned!");
    struct Badge {
        const char* text;
        engine::Color color;
        bool online;
    };
    static const Badge badges[] = {
        {"Offline", engine::Color(1.0f, 0.0f, 0.0f, 1.0f), false},
        {"Connecting", engine::Color(1.0f, 0.92156863f, 0.015686275f, 1.0f), false},
        {"Online", engine::Color(0.0f, 1.0f, 0.0f, 1.0f), true},
    };
    if (code < 1 || code > 3) return;
    const Badge& badge = badges[code - 1];
    statusText->setText(badge.text);
    statusImg->color = badge.color;
    playOnlineBtn->setInteractable(badge.online);
    if (playBtnNoConnectionOverlay) playBtnNoConnectionOverlay->setActive(!badge.online);
}

void buttonSoundPlayer::start() {
    for (engine::Button* button : gameObject().world().findObjectsOfType<engine::Button>(true))
        button->onClick.addListener(*this, [this] {
            if (buttonSource && buttonSource->clip) buttonSource->playOneShot(buttonSource->clip);
        });
}

void LinkOpenScript::OpenLink(const std::string& link) {
    engine::logInfo("Opening link " + link);
    // Calling an empty std::function throws, hence the test.
    if (*opener) (*opener)(link);
}
