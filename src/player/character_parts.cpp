// Parts of the player object: see character_parts.h.
#include "player/character_parts.h"

#include <algorithm>

#include "data/save/player_profile.h"
#include "engine/game_object.h"
#include "net/network_view.h"
#include "player/player_controller.h"
#include "player/save_load_manager.h"

namespace {

bool ownCopy(const engine::Component& part) {
    const auto* view = part.gameObject().getComponent<net::NetworkView>();
    return view && view->isMine();
}

}  // namespace

void PoseManager::SetPose(PlayerPose pose) {
    if (pose == currentPose) return;
    currentPose = pose;
    OnPoseChange.raise(pose);
}

void PoseManager::savePose() { PlayerProfile::current().pose = static_cast<std::int32_t>(currentPose); }

void PoseManager::start() {
    if (!ownCopy(*this)) return;
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->onDataSave.add(*this, [this] { savePose(); });
    if (PlayerController* player = gameObject().getComponent<PlayerController>())
        player->OnDeath.add(*this, [this] { standUp(); });
}

void EffectManager::DeserializeData(const engine::IntArray& types) {
    // Turning on an effect that is already on changes nothing.
    for (std::int32_t type : types)
        if (std::find(activeEffects.begin(), activeEffects.end(), type) == activeEffects.end()) activeEffects.push_back(type);
}

void EffectManager::SaveData() { PlayerProfile::current().effects = SerializeData(); }

void EffectManager::start() {
    if (!ownCopy(*this)) return;
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->onDataSave.add(*this, [this] { SaveData(); });
    if (PlayerController* player = gameObject().getComponent<PlayerController>())
        player->OnDeath.add(*this, [this] { ClearAllEffects(); });
}
