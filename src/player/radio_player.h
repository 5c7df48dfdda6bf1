// RadioPlayer: the radio a character carries: a list of songs the owner switches with the radio
// item, which the other players hear from the same character.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/items/item_instance.h"
#include "engine/audio/audio.h"
#include "engine/component.h"
#include "engine/object.h"
#include "net/network_view.h"

// On every copy of a character. The owner's copy listens to the radio events of the event hub and to
// the inventory's drops, and tells the other copies what it plays:
//
//   "SyncRadio" (byte state)   owner -> others, replacing its earlier one in the room's buffer, so
//                              a player who joins later hears the latest state
//
// state 0 is off, any other value the song (state - 1) modulo the number of songs. Obeyed only from
// the character's owner.
class RadioPlayer : public engine::Component, public net::RpcHandlers {
public:
    // A song travels as its index + 1 in one byte, so no more than this many are played; 0 is off.
    static constexpr std::size_t kMaxSongs = 255;

    std::vector<std::shared_ptr<const engine::AudioClip>> songs;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<net::NetworkView> pv;
    bool isOn = false;
    std::int32_t songIndex = 0;

    RadioPlayer();

    void NextSong();
    void PreviousSong();
    void ToggleRadio();
    // Plays the current song from its start, or stops; the owner's copy tells the others.
    void TurnRadioOn(bool on);
    // A dropped radio item switches the radio off, even while another radio is carried.
    void HandleItemDropped(const std::shared_ptr<ItemInstance>& dropped);
    void SendRadioState();

protected:
    void awake() override;
    void start() override;

private:
    void SyncRadio(std::uint8_t state, const net::RpcInfo& info);
    void showSong();
    void switchHere(bool on);
    bool own() const;
};
