// The seam between an item's primary use and the player who holds it: the few operations of the
// held-item and guns components that Item::use calls. The player's components implement them under
// their own names.
#pragma once

// The guns component of a player, as far as a held gun's use needs it.
class IGunHolder {
public:
    virtual ~IGunHolder() = default;
    // A fire request for the held gun; the guns component decides whether a shot leaves.
    virtual void ShootInput() = 0;
};

// The held-item component of a player, as far as Item::use needs it.
class IItemHolder {
public:
    virtual ~IItemHolder() = default;
    // Sets the attacking flag and starts one melee swing.
    virtual void attackMelee() = 0;
    // Starts consuming the held item.
    virtual void consumeItem() = 0;
    // The guns component on the same player; not owned. Null only on a holder without guns.
    virtual IGunHolder* gunHolder() = 0;
};
