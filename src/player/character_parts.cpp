// Parts of the player object: see character_parts.h.
#include "player/character_parts.h"

#include <array>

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
    // A profile comes from a file or another device and may list anything, any number of times:
    // only the game's effect numbers are taken, each once (turning on an effect that is already on
    // changes nothing), in one pass however long the list.
    std::array<bool, effectTypeCount> on{};
    std::size_t count = 0;
    for (std::int32_t type : activeEffects)
        if (type >= 0 && type < effectTypeCount && !on[static_cast<std::size_t>(type)]) {
            on[static_cast<std::size_t>(type)] = true;
            ++count;
        }
    for (std::int32_t type : types) {
        if (count == on.size()) break;
        if (type < 0 || type >= effectTypeCount || on[static_cast<std::size_t>(type)]) continue;
        on[static_cast<std::size_t>(type)] = true;
        ++count;
        activeEffects.push_back(type);
    }
}

void EffectManager::SaveData() { PlayerProfile::current().effects = SerializeData(); }

void EffectManager::start() {
    if (!ownCopy(*this)) return;
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->onDataSave.add(*this, [this] { SaveData(); });
    if (PlayerController* player = gameObject().getComponent<PlayerController>())
        player->OnDeath.add(*this, [this] { ClearAllEffects(); });
}
