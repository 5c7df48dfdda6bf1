// GameplaySoundsManager: the scene's one-shot gameplay sounds, and the pick-up, equip and wear
// sound for each kind of item.
#pragma once

#include <memory>

#include "data/items/item.h"
#include "engine/audio/audio.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/object.h"

// One per game scene, reached through `instance`. The clips are scene data; a clip left unset
// plays nothing.
class GameplaySoundsManager : public engine::Component {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    static inline engine::DeviceLocal<engine::Ref<GameplaySoundsManager>> instance;

    Clip pick_default, pick_gun, pick_map;
    Clip equip_default, equip_gun, equip_map;
    Clip cloth_default, cloth_vest, cloth_bp;
    Clip jumpStart, jumpEnd;
    Clip dropSound, craftSound, aimSound;
    engine::Ref<engine::AudioSource> audioSource;  // its own source, fetched when it is created

    // The gun, map or default clip by the item's kind (a kind derived from a gun counts as a gun;
    // none gets the default).
    const Clip& GetPickupAudio(const Item* item) const;
    const Clip& GetEquipAudio(const Item* item) const;
    // The backpack, vest or default clip by the clothing's type.
    const Clip& GetWearAudio(const ClothingItem* item) const;
    // Plays the clip once on the manager's own source.
    void PlayUniversal(const Clip& clip);

protected:
    void awake() override;
};
