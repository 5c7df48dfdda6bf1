// The heads-up display: see hud.h.
#include "player/hud.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math.h"
#include "engine/time.h"
#include "net/client.h"

namespace {

void updateBar(engine::Slider* slider, engine::Text* text, int value, int max) {
    if (slider) {
        slider->setMaxValue(static_cast<float>(max));
        slider->setValue(static_cast<float>(value));
    }
    if (text) text->setText(std::to_string(value));
}

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->setActive(active);
}

}  // namespace

void PlayerCanvas::awake() {
    instance = engine::Ref<PlayerCanvas>(this);
    setActive(startScreen, true);
    if (bloodOverlay) bloodColor = bloodOverlay->color;
    bloodColor.a = 0.0f;
    if (bloodOverlay) bloodOverlay->color = bloodColor;
}

void PlayerCanvas::update() {
    if (!bloodOverlay) return;
    if (std::fabs(bloodOverlay->color.a - targetBloodAlpha) <= 0.06f) return;
    bloodColor.a += (targetBloodAlpha - bloodColor.a) * engine::clamp01(engine::deltaTime() * 0.3f);
    bloodOverlay->color = bloodColor;
}

void PlayerCanvas::updateHealth(int value, int max) { updateBar(healthSlider.get(), healthPercentage.get(), value, max); }
void PlayerCanvas::updateHunger(int value, int max) { updateBar(hungerSlider.get(), hungerPercentage.get(), value, max); }
void PlayerCanvas::updateThirst(int value, int max) { updateBar(thirstSlider.get(), thirstPercentage.get(), value, max); }
void PlayerCanvas::updateInfection(int value, int max) {
    updateBar(infectionSlider.get(), infectionPercentage.get(), value, max);
}
void PlayerCanvas::updateArmor(int value, int max) { updateBar(armorSlider.get(), armorPercentage.get(), value, max); }

void PlayerCanvas::TakeDamageScreen() {
    bloodColor.a = 1.0f;
    if (bloodOverlay) bloodOverlay->color = bloodColor;
}

void PlayerCanvas::UpdateDeathCamPos(glm::vec3 position) {
    if (!deathCam) return;
    const glm::vec3 from = position + glm::vec3(4.0f, 6.0f, 0.0f);
    deathCam->setPosition(from);
    deathCam->setRotation(glm::quatLookAtLH(glm::normalize(position - from), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void PlayerCanvas::ShowDeathScreen() {
    if (deathCam) deathCam->gameObject().setActive(true);
    const bool offline = net::Client::current().offlineMode();
    setActive(reviveScreen, offline);
    setActive(startScreen, !offline);
}

void PlayerCanvas::hideStartScreen() {
    setActive(startScreen, false);
    setActive(reviveScreen, false);
    if (deathCam) deathCam->gameObject().setActive(false);
}

void PlayerCanvas::SetEffect(EffectType type, bool on) { effects_[type] = on; }

bool PlayerCanvas::effectShown(EffectType type) const {
    auto it = effects_.find(type);
    return it != effects_.end() && it->second;
}

void PlayerNotifications::AddNotification(const std::string& text) {
    if (notificationText) notificationText->setText(text);
}
