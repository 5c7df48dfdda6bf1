// The pooled effects of the game scene: the short hit, blood and death effects, the zombie ragdoll
// bodies, the limbs every ragdoll falls on, and how many of each the scene's pools keep.
#pragma once

class ParticleManager;

namespace engine {
class GameObject;
class Prefabs;
}  // namespace engine

namespace content {

struct Body;

// Registers the effect and zombie ragdoll prefabs; every device registers them alike.
void registerEffectPrefabs(engine::Prefabs& prefabs);

// Gives `body`'s limbs their colliders and rigid bodies and adds to `holder` (the pooled object)
// the ZombieRagdoll that drives them.
void addRagdollBody(engine::GameObject& holder, const Body& body);

// The templates and size of every pool of the scene's manager; the manager fills them when it
// wakes.
void setUpEffectPools(ParticleManager& particles);

}  // namespace content
