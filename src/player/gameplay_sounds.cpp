// GameplaySoundsManager: see gameplay_sounds.h.
#include "player/gameplay_sounds.h"

#include "engine/game_object.h"

namespace {

// The gun clip for a gun (or a kind derived from it), the map clip for a map, else the other one.
const GameplaySoundsManager::Clip& byKind(const Item* item, const GameplaySoundsManager::Clip& gun,
                                          const GameplaySoundsManager::Clip& map,
                                          const GameplaySoundsManager::Clip& other) {
    // A dynamic_cast of null yields null, so a missing item falls through both tests to the last
    // clip.
    if (dynamic_cast<const GunItem*>(item)) return gun;
    if (dynamic_cast<const MapItem*>(item)) return map;
    return other;
}

}  // namespace

void GameplaySoundsManager::awake() {
    instance = engine::Ref<GameplaySoundsManager>(this);
    // May find nothing; PlayUniversal tests the source before each use.
    audioSource = gameObject().getComponent<engine::AudioSource>();
}

// Returns a reference to the manager's own member, valid only as long as the manager lives. The
// clip behind it may be unset.
const GameplaySoundsManager::Clip& GameplaySoundsManager::GetPickupAudio(const Item* item) const {
    return byKind(item, pick_gun, pick_map, pick_default);
}

const GameplaySoundsManager::Clip& GameplaySoundsManager::GetEquipAudio(const Item* item) const {
    return byKind(item, equip_gun, equip_map, equip_default);
}

// The null test comes before the type is read, so no item gives the default clip.
const GameplaySoundsManager::Clip& GameplaySoundsManager::GetWearAudio(const ClothingItem* item) const {
    if (item && item->type == ClothingType::backpack) return cloth_bp;
    if (item && item->type == ClothingType::vest) return cloth_vest;
    return cloth_default;
}

void GameplaySoundsManager::PlayUniversal(const Clip& clip) {
    // An unset clip is an empty pointer, so callers can pass the result of the getters on without
    // testing it.
    if (audioSource && clip) audioSource->playOneShot(clip);
}
