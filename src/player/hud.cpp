// The heads-up display: see hud.h.
#include "player/hud.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "data/game_settings.h"
#include "data/offline_mode.h"
#include "data/save/save_data.h"
#include "engine/input/input.h"
#include "engine/layers.h"
#include "engine/math.h"
#include "engine/prefabs.h"
#include "engine/time.h"
#include "engine/ui/rich_text.h"
#include "engine/world.h"
#include "net/client.h"
#include "player/gameplay_sounds.h"
#include "player/inventory.h"

namespace {

// The built-in layer every user-interface element lies on.
constexpr int kUiLayer = 5;

// The maximum is set before the value, so a value of 120 out of 150 is not placed against an
// earlier maximum of 100. The slider and the text are each optional.
void updateBar(engine::Slider* slider, engine::Text* text, int value, int max) {
    if (slider) {
        slider->setMaxValue(static_cast<float>(max));
        slider->setValue(static_cast<float>(value));
    }
    if (text) text->setText(std::to_string(value));
}

// Scene references may be unset; going through this helper lets a scene leave out any of these
// objects.
void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->setActive(active);
}

template <class C>
void enable(const engine::Ref<C>& component, bool enabled) {
    if (component) component->setEnabled(enabled);
}

}  // namespace

// ---- EffectBox and MinimapScript ---------------------------------------------------------------

void EffectBox::UpdateContent(const effect& definition) {
    if (icon) icon->sprite = definition.effectImage;
    if (title) title->setText(definition.title);
    if (description) description->setText(definition.description);
}

void MinimapScript::awake() {
    // Set to true first so that SetMinimap(false) gets past its no-change test and really switches
    // the camera and the display off.
    active = true;
    SetMinimap(false);
}

void MinimapScript::SetMinimap(bool on) {
    if (on == active) return;
    active = on;
    if (cam) cam->gameObject().setActive(on);
    enable(ui, on);
}

// ---- PlayerCanvas: creation and frames ---------------------------------------------------------

const ServerSaveData* PlayerCanvas::hostedWorld() {
    // SaveData::current outlives a session: a device that hosted a world and then joined another
    // room still holds it. Only the room's master hosts the world it plays in.
    if (!net::Client::current().isMasterClient()) return nullptr;
    // Points into the current save data rather than at a copy. Callers test for null, which means
    // this device is not the master.
    return &SaveData::current().serverData;
}

void PlayerCanvas::awake() {
    // Read through the static uiMode(), so it is reset here lest a value from an earlier canvas
    // still count as an open screen.
    uiModeFlag = false;
    instance = engine::Ref<PlayerCanvas>(this);
    SetGunsHud(false);
    setActive(startScreen, true);
    crosshairTargetSize = regularSize;
    // Keeps the overlay's own tint and zeroes only the alpha. Later code changes bloodColor.a and
    // writes the whole colour back.
    if (bloodOverlay) bloodColor = bloodOverlay->color;
    bloodColor.a = 0.0f;
    if (bloodOverlay) bloodOverlay->color = bloodColor;
    buildEffectPanels();
    if (!minimap) minimap = gameObject().world().findObjectOfType<MinimapScript>(true);
    const ServerSaveData* world = hostedWorld();
    if (world && world->permanentMinimap && minimap) minimap->SetMinimap(true);
    setActive(fpsCounter, *GameSettings::displayFps);
}

void PlayerCanvas::buildEffectPanels() {
    engine::World& world = gameObject().world();
    if (effectsDetailedParent) {
        // The list is copied before anything is destroyed, so the loop does not depend on a child
        // list that may change under it.
        const std::vector<engine::Transform*> children = effectsDetailedParent->transform().children();
        for (engine::Transform* child : children) world.destroy(child->gameObject());
    }

    engine::Prefabs& prefabs = engine::Device::current().prefabs();
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    // Taken by reference because the created panels are stored in the entry, where SetEffect and
    // effectShown look for them.
    for (effect& entry : allEffects) {
        // Panels are named after their effect ("EffectPanel_fever") for the headless driver.
        const auto index = static_cast<std::size_t>(entry.type);
        // A type outside the name table gets its number without an underscore. A negative value
        // becomes a huge index in the cast and takes the same branch.
        const std::string name = index < std::size(kEffectTypeNames) ? "_" + std::string(kEffectTypeNames[index])
                                                                      : std::to_string(static_cast<int>(entry.type));
        // If no panel could be made, the entry's panel is left as it was, and setActive skips it
        // when it is unset.
        if (engine::GameObject* made = prefabs.instantiate(effectPanel_pref, {}, none, effectsParent.get())) {
            made->setName("EffectPanel" + name);
            entry.panel = made;
            // The icon is on the panel's first child, not on the panel itself; the count is tested
            // before that child is asked for.
            if (made->transform().childCount() > 0)
                if (auto* image = made->transform().child(0).gameObject().getComponent<engine::Image>()) {
                    image->sprite = entry.effectImage;
                    image->color = entry.color;
                }
            // Panels start hidden, so effectShown reports false until SetEffect turns the effect
            // on.
            made->setActive(false);
        }
        if (engine::GameObject* made = prefabs.instantiate(effectDetail_pref, {}, none, effectsDetailedParent.get())) {
            made->setName("EffectDetail" + name);
            entry.detailedPanel = made;
            if (auto* box = made->getComponent<EffectBox>()) box->UpdateContent(entry);
            made->setActive(false);
        }
    }
}

void PlayerCanvas::start() {
    const net::Room* room = net::Client::current().currentRoom();
    // The room's name is chosen by whoever made the room: shown as typed, never as markup.
    if (serverNameText)
        serverNameText->setText("Playing on " + engine::escapeRichText(room ? room->name() : std::string()) + " server");
    if (mapNameText) mapNameText->setText("on Korvalis");

    enable(hitMarker, false);
    hideInteractDisplay();
    setActive(reviveScreen, false);
    if (itemDrag) {
        itemDrag->gameObject().setActive(false);
        // Fetched from the drag icon itself, so without an icon there is no animator and startDrag
        // skips the pop.
        itemDragAnimator = itemDrag->gameObject().getComponent<engine::Animator>();
    }

    // Creative mode is a single-player world's option: never from a world hosted online, nor from
    // one hosted earlier.
    const ServerSaveData* world = hostedWorld();
    // Both the chosen setting and the network client's actual state must say offline.
    const bool offline = *OfflineMode::offline && net::Client::current().offlineMode();
    setActive(creativeModeScreens, offline && world && world->creativeMode);

    // Until this runs the list does not exist, and AddActiveScreen and RemoveActiveScreen ignore
    // their calls.
    activeScreens.emplace();
}

void PlayerCanvas::update() {
    // -1 means that no marker is showing. The exact comparison holds because the value is
    // assigned, never computed. The time is tested before it is advanced, so the marker goes off
    // in the update after the limit is reached.
    if (hitMarkerTimer != -1.0f) {
        if (hitMarkerTimer >= hitMarkerShowTime) {
            hitMarkerTimer = -1.0f;
            enable(hitMarker, false);
        } else {
            hitMarkerTimer += engine::deltaTime();
        }
    }

    if (bloodOverlay && std::fabs(bloodOverlay->color.a - targetBloodAlpha) > 0.06f) {
        // Moves a share of the remaining distance, so the fade slows as it nears the target. From
        // alpha 1 towards 0 with a frame of 0.02 s the share is 0.006, giving 0.994. It stops
        // within 0.06 of the target, as a pure approach would never quite arrive.
        bloodColor.a += (targetBloodAlpha - bloodColor.a) * engine::clamp01(engine::deltaTime() * 0.3f);
        bloodOverlay->color = bloodColor;
    }

    updateDrag();
}

// ---- Stats, damage, death ----------------------------------------------------------------------

void PlayerCanvas::updateHealth(int value, int max) { updateBar(healthSlider.get(), healthPercentage.get(), value, max); }
void PlayerCanvas::updateHunger(int value, int max) { updateBar(hungerSlider.get(), hungerPercentage.get(), value, max); }
void PlayerCanvas::updateThirst(int value, int max) { updateBar(thirstSlider.get(), thirstPercentage.get(), value, max); }
void PlayerCanvas::updateInfection(int value, int max) {
    updateBar(infectionSlider.get(), infectionPercentage.get(), value, max);
}
void PlayerCanvas::updateArmor(int value, int max) { updateBar(armorSlider.get(), armorPercentage.get(), value, max); }

void PlayerCanvas::TakeDamageScreen() {
    // Jumps to full strength at once; update() does the fading, and another hit during the fade
    // starts it over.
    bloodColor.a = 1.0f;
    if (bloodOverlay) bloodOverlay->color = bloodColor;
}

void PlayerCanvas::UpdateDeathCamPos(glm::vec3 position) {
    if (!deathCam) return;
    // The camera sits 4 units to the side and 6 above the point. As the offset is fixed, the
    // direction normalized below is never zero and never parallel to the up vector.
    const glm::vec3 from = position + glm::vec3(4.0f, 6.0f, 0.0f);
    deathCam->setPosition(from);
    deathCam->setRotation(glm::quatLookAtLH(glm::normalize(position - from), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void PlayerCanvas::ShowDeathScreen() {
    if (deathCam) deathCam->gameObject().setActive(true);
    // Offline the player gets the revive screen, otherwise the start screen; the two are never
    // both switched on here.
    const bool offline = *OfflineMode::offline;
    setActive(reviveScreen, offline);
    setActive(startScreen, !offline);
}

void PlayerCanvas::hideStartScreen() {
    setActive(startScreen, false);
    setActive(reviveScreen, false);
    if (deathCam) deathCam->gameObject().setActive(false);
}

// Acts on the first entry of that type. A type without an entry is ignored, so callers need not
// know which effects the scene defines.
void PlayerCanvas::SetEffect(EffectType type, bool on) {
    auto it = std::find_if(allEffects.begin(), allEffects.end(), [type](const effect& e) { return e.type == type; });
    if (it == allEffects.end()) return;
    setActive(it->panel, on);
    setActive(it->detailedPanel, on);
}

bool PlayerCanvas::effectShown(EffectType type) const {
    auto it = std::find_if(allEffects.begin(), allEffects.end(), [type](const effect& e) { return e.type == type; });
    // The panel itself is the record of whether an effect is on; no separate flag is kept.
    return it != allEffects.end() && it->panel && it->panel->activeSelf();
}

// ---- Open screens ------------------------------------------------------------------------------

void PlayerCanvas::AddActiveScreen(const std::string& key) {
    if (!activeScreens) return;
    // A key is stored once however often it is added, so a single removal is enough to close the
    // screen.
    if (std::find(activeScreens->begin(), activeScreens->end(), key) == activeScreens->end())
        activeScreens->push_back(key);
    uiModeFlag = !activeScreens->empty();
}

void PlayerCanvas::RemoveActiveScreen(const std::string& key) {
    if (!activeScreens) return;
    std::erase(*activeScreens, key);
    // Recomputed from the list, not simply cleared: with two screens open, closing one leaves the
    // interface mode on until the other goes too.
    uiModeFlag = !activeScreens->empty();
}

// ---- Guns display and crosshair ----------------------------------------------------------------

void PlayerCanvas::SetGunsHud(bool on) {
    // The default crosshair and the guns display replace each other. Listeners of OnGunUi are told
    // after both have been switched.
    setActive(defaultCrosshair, !on);
    setActive(gunsHUD, on);
    OnGunUi.raise(on);
}

void PlayerCanvas::SetAmmo(int count) {
    if (ammoText) ammoText->setText(std::to_string(count));
}

void PlayerCanvas::SetCrosshairActive(bool on) {
    if (crossHair) crossHair->gameObject().setActive(on);
}

void PlayerCanvas::CrossHairShoot() {
    if (!crossHair) return;
    // Only the current size jumps, not the target, so processCrosshairSize then eases it back to
    // the regular or aimed size.
    crossHair->setSize(shootCrosshairSize);
    crossHair->setLocalEulerAngles(startRotation);
}

void PlayerCanvas::processCrosshairSize() {
    if (!crossHair) return;
    const glm::vec2 size = crossHair->size();
    // Once the width equals the target the rotation is left alone too, as both are eased together
    // below.
    if (size.x == crosshairTargetSize) return;
    // Per call, not per second: the guns call this once a frame.
    crossHair->setSize(glm::mix(size, glm::vec2(crosshairTargetSize), 0.02f));
    crossHair->localRotation =
        glm::slerp(crossHair->localRotation, engine::euler({0.0f, 0.0f, crosshairTargetRotation}), 0.1f);
}

// Sets only the targets; the visible change comes from later processCrosshairSize calls.
void PlayerCanvas::Aim() {
    isAiming = true;
    crosshairTargetSize = aimedSize;
    crosshairTargetRotation = aimedRotation;
}

void PlayerCanvas::Unaim() {
    isAiming = false;
    crosshairTargetSize = regularSize;
    crosshairTargetRotation = startRotation.z;
}

// ---- Hit marker, prompt, minimap ---------------------------------------------------------------

void PlayerCanvas::showHitMarker() {
    enable(hitMarker, true);
    // Restarts the count, so a second hit while the marker shows extends it instead of being cut
    // short by the first.
    hitMarkerTimer = 0.0f;
}

void PlayerCanvas::updateInteractDisplay(const std::string& text) {
    if (!interactableText) return;
    interactableText->setEnabled(true);
    interactableText->setText(text);
}

void PlayerCanvas::hideInteractDisplay() {
    if (!interactableText) return;
    interactableText->setText("");
    interactableText->setEnabled(false);
}

void PlayerCanvas::SetMinimap(bool on) {
    const ServerSaveData* world = hostedWorld();
    // In a world with a permanent minimap both on and off are ignored, so the map that awake()
    // switched on stays on.
    if (world && world->permanentMinimap) return;
    // A scene without a minimap has nothing to switch.
    if (minimap) minimap->SetMinimap(on);
}

// ---- Item drag onto the hotbar -----------------------------------------------------------------

void PlayerCanvas::ItemSlotPressed(std::shared_ptr<ItemInstance> item) {
    InventoryManager* inventory = InventoryManager::instance->get();
    if (!inventory || !inventory->inventoryActive) return;
    dragWaitTimer = 0.0f;
    // The press only arms the drag; updateDrag starts it after the pointer has been held for
    // itemDragWait, so a short click never becomes a drag.
    dragPending = true;
    draggedItem = std::move(item);
    pressPosition = engine::input().mousePosition();
}

void PlayerCanvas::updateDrag() {
    engine::Input& input = engine::input();
    const glm::vec2 pointer = input.mousePosition();
    if (dragPending) {
        if (!input.getMouseButtonUp(0) && glm::distance(pointer, pressPosition) <= kDragSlop) {
            dragWaitTimer += engine::deltaTime();
            // The reference point follows the pointer, so the slop limits movement per frame and
            // not in total. With a slop of 10, drifting 8 each frame keeps the wait alive, while
            // one jump of 12 cancels it.
            pressPosition = pointer;
            if (dragWaitTimer >= itemDragWait) {
                dragPending = false;
                startDrag();
            }
        } else {
            dragPending = false;
            dragWaitTimer = 0.0f;
        }
        // A pending press ends the frame here, so a drag that has just started begins to follow
        // the pointer in the next update.
        return;
    }
    if (!isDragging) return;
    if (itemDrag) itemDrag->setPosition(pointer);
    // Comes after the move, so the icon is at the release point when the drop is resolved.
    if (input.getMouseButtonUp(0)) endDrag();
}

void PlayerCanvas::startDrag() {
    if (itemDrag) {
        itemDrag->setPosition(engine::input().mousePosition());
        // An instance without a definition gives an empty sprite name instead of a null access.
        if (auto* image = itemDrag->gameObject().getComponent<engine::Image>())
            image->sprite = draggedItem && draggedItem->item ? draggedItem->item->icon : std::string();
        itemDrag->gameObject().setActive(true);
    }
    if (itemDragAnimator) itemDragAnimator->play("ItemPop", 0, 0.0f);
    isDragging = true;
}

void PlayerCanvas::endDrag() {
    // Hidden before the raycast so that the icon, which lies right under the pointer, does not
    // catch the drop meant for the slot beneath it.
    if (itemDrag) itemDrag->gameObject().setActive(false);
    isDragging = false;
    const std::vector<engine::RaycastResult> hits =
        engine::raycastUi(gameObject().world(), engine::input().mousePosition());
    // Only the object returned is asked for a hotbar slot. Released over another element or over
    // nothing, the drag ends without assigning the item.
    if (engine::GameObject* target = IsPointerOverUIElement(hits))
        if (auto* slot = target->getComponent<HotbarScript>()) slot->UpdateItem(draggedItem);
}

engine::GameObject* PlayerCanvas::IsPointerOverUIElement(const std::vector<engine::RaycastResult>& results) {
    // Takes the first hit on the interface layer in the order given, passing over empty results
    // and other layers.
    for (const engine::RaycastResult& hit : results)
        if (hit.gameObject && hit.gameObject->layer() == kUiLayer) return hit.gameObject;
    return nullptr;
}

// ---- Notifications and the frame-rate readout --------------------------------------------------

void PlayerNotifications::AddNotification(const std::string& text) {
    if (notificationText) notificationText->setText(text);
    // Playing from time 0 restarts the animation, so a new notification shows in full even while
    // the previous one is still up.
    if (notificationAnim) notificationAnim->play("Show", 0, 0.0f);
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance->get()) sounds->PlayUniversal(notificationSound);
}

void fpsCounter::update() {
    // Refreshes the text once every frameIntervalUpdate frames, which keeps the number readable.
    if (++frameCount < frameIntervalUpdate) return;
    frameCount = 0;
    // The rate comes from this one frame's unscaled time, not an average, so slowing or pausing
    // game time does not distort it.
    const float dt = engine::unscaledDeltaTime();
    // A zero frame time would divide by zero; it is set just over the limit instead, so the next
    // line shows it as 60.
    fps = dt > 0.0f ? 1.0f / dt : kMaxShown + 1.0f;
    if (fps > kMaxShown) fps = 60.0f;
    // The cast drops the fraction, so 59.9 reads as 59.
    if (_fpsText) _fpsText->setText("FPS: " + std::to_string(static_cast<int>(fps)));
}
