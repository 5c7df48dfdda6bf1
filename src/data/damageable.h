// IDamageable: what can be hit. The player's character and the zombies take damage through it; it
// sits in the data layer so that both the player and the world layer reach it.
#pragma once

#include <cstdint>

// Callers hold a target as IDamageable where it may be either kind (a melee hit). The flag means
// "ignore armour" for a player and "stun" for a zombie.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual void takeDamage(std::uint8_t amount, bool flag) = 0;
};
