// PlayersListManager and PlayerSlot: the in-game list of the room's players, with a kick control
// on every other player's row for the host.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/color.h"
#include "net/room.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

// One row of the list.
class PlayerSlot : public engine::Component {
public:
    static constexpr engine::Color kHostColor{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};

    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Image> playerIcon;
    std::string clientIcon;  // sprites of an ordinary player and of the host
    std::string hostIcon;
    engine::Ref<engine::GameObject> hostMenu;  // the host's controls for this row
    engine::Ref<engine::Button> kickButton;    // in hostMenu; pressing it calls Kick
    std::optional<net::Player> player;

    // The row shows `player`; the host's controls only when the viewer hosts and the row is not the
    // host's. The row's object is named "Player <nick name>", so a driver reaches its controls.
    void UpdateContent(const net::Player& shown, bool isHost, bool viewerIsHost);
    // The row's kick button.
    void Kick();

protected:
    void awake() override;
};

class PlayersListManager : public engine::Component {
public:
    static constexpr float kRowHeight = 85.0f;
    static constexpr float kListMargin = 20.0f;

    engine::Ref<engine::GameObject> menu;     // the players list screen
    engine::Ref<engine::GameObject> menuBtn;  // the button that opens it
    std::string pref_plrPanel;                // the template of one row (a PlayerSlot)
    engine::Ref<engine::RectTransform> plrListParent;
    int slotCount = 0;
    bool isOpen = false;

    // One hidden row per place in the room (one in single player); the list is as high as the
    // players present now need.
    void CreatePlayerSlots();
    // Opens the list (an open screen of the display: "menu") or closes it.
    void ToggleMenu();
    // The first rows show the room's players in the order of its player table.
    void RefreshPlayerList();

protected:
    // The rows, and the list closed; the list follows players who come and go while it is open.
    void start() override;

private:
    std::vector<engine::Ref<engine::GameObject>> rows_;  // the rows made, in order
};
