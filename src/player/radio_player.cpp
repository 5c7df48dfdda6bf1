// RadioPlayer: see radio_player.h.
#include "player/radio_player.h"

#include <string>

#include "data/items/item.h"
#include "data/shared_statics.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "net/client.h"
#include "net/senders.h"
#include "player/inventory.h"

// The name must equal the one SendRadioState() sends, or the call would not reach SyncRadio().
RadioPlayer::RadioPlayer() { registerRpc("SyncRadio", &RadioPlayer::SyncRadio); }

void RadioPlayer::awake() {
    if (!audioSource) audioSource = gameObject().getComponent<engine::AudioSource>();
    if (!pv) pv = gameObject().getComponent<net::NetworkView>();
    if (songs.size() > kMaxSongs) {
        engine::logError("The radio has " + std::to_string(songs.size()) + " songs; it plays the first " +
                         std::to_string(kMaxSongs));
        // The last index kept, 254, travels as 255, the largest byte. Index 255 would wrap to 0
        // and read as off.
        songs.resize(kMaxSongs);
    }
    showSong();
    if (audioSource) audioSource->setEnabled(false);
}

bool RadioPlayer::own() const { return pv && pv->isMine(); }

void RadioPlayer::start() {
    // Without this test, one radio event would switch every character's radio on this device.
    // own() relies on the view that awake() looked up.
    if (!own()) return;
    CustomEventsHandler::OnRadioNext->add(*this, [this] { NextSong(); });
    CustomEventsHandler::OnRadioPrevious->add(*this, [this] { PreviousSong(); });
    CustomEventsHandler::OnRadioSet->add(*this, [this](bool on) { TurnRadioOn(on); });
    CustomEventsHandler::OnToggleRadio->add(*this, [this] { ToggleRadio(); });
    if (InventoryManager* inventory = InventoryManager::instance->get())
        inventory->OnItemDropped.add(*this, [this](std::shared_ptr<ItemInstance> item) { HandleItemDropped(item); });
}

void RadioPlayer::showSong() {
    if (!audioSource) return;
    audioSource->clip = songs.empty() ? nullptr : songs[static_cast<std::size_t>(songIndex)];
}

void RadioPlayer::NextSong() {
    // With three songs, index 2 goes to 3 % 3 = 0. The empty list is left out because the modulo
    // would divide by zero.
    if (!songs.empty()) songIndex = (songIndex + 1) % static_cast<std::int32_t>(songs.size());
    showSong();
    TurnRadioOn(true);
}

void RadioPlayer::PreviousSong() {
    songIndex -= 1;
    // Stepping back from index 0 of three songs gives -1, which becomes 2. An empty list returns
    // to 0.
    if (songIndex < 0) songIndex = songs.empty() ? 0 : static_cast<std::int32_t>(songs.size()) - 1;
    showSong();
    TurnRadioOn(true);
}

void RadioPlayer::ToggleRadio() { TurnRadioOn(!isOn); }

// Changes this device only, so SyncRadio() can use it without sending anything back. isOn is set
// before the audio source is checked, so toggling and sending work without one.
void RadioPlayer::switchHere(bool on) {
    isOn = on;
    if (!audioSource) return;
    if (on) {
        audioSource->setEnabled(true);
        audioSource->stop();
        if (audioSource->clip) audioSource->play();
    } else {
        audioSource->stop();
        audioSource->setEnabled(false);
    }
}

void RadioPlayer::TurnRadioOn(bool on) {
    switchHere(on);
    if (own()) SendRadioState();
}

void RadioPlayer::HandleItemDropped(const std::shared_ptr<ItemInstance>& dropped) {
    // The cast gives null for another kind of item and for an instance without one, so neither
    // touches the radio.
    if (dropped && dynamic_cast<const RadioItem*>(dropped->item.get())) TurnRadioOn(false);
}

void RadioPlayer::SendRadioState() {
    if (!pv || !net::Client::current().inRoom()) return;
    // Song index 2 is sent as 3 while on. Off is 0, which drops the index, so receivers keep their
    // last song.
    const auto state = static_cast<std::uint8_t>(isOn ? songIndex + 1 : 0);
    pv->rpcReplacingBuffered("SyncRadio", net::RpcTarget::OthersBuffered, {engine::Value(state)});
}

void RadioPlayer::SyncRadio(std::uint8_t state, const net::RpcInfo& info) {
    if (!pv || !sentByOwner(info, *pv, "SyncRadio")) return;
    if (state == 0) {
        switchHere(false);
        return;
    }
    // The modulo keeps the index in range if this copy has fewer songs: state 5 with three songs
    // gives 4 % 3 = 1.
    if (!songs.empty()) songIndex = (state - 1) % static_cast<std::int32_t>(songs.size());
    showSong();
    switchHere(true);
}
