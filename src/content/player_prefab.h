// The networked prefabs of the game scene: the player character, its player manager, and the pooled
// death ragdoll and blood decal.
#pragma once

namespace engine {
class Prefabs;
}

namespace content {

// Registers "pref_playerGO", "pref_playerManager", "pref_humanRagdoll" and "pref_bloodDecal". The
// network instantiates by name, so every device registers them alike.
void registerPlayerPrefabs(engine::Prefabs& prefabs);

}  // namespace content
