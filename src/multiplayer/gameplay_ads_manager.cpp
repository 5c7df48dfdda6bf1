// GameplayAdsManager: see gameplay_ads_manager.h.
#include "multiplayer/gameplay_ads_manager.h"

#include "player/room_hooks.h"

// Answers the player layer's hooks with live lookups, so a starter kit changed after waking is
// what the next query returns.
void GameplayAdsManager::awake() {
    instance = engine::Ref<GameplayAdsManager>(this);
    RoomHooks& hooks = RoomHooks::current;
    hooks.starterKit.set(*this, [this] { return starterKit; });
    hooks.onPlayerDeath.set(*this, [this] { OnPlayerDeath(); });
}
