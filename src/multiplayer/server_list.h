// The room browser of the main menu and the host's server tags: the tag buttons on the host
// screen, the list of the lobby's rooms of this version, and the tag chips of each row.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/color.h"
#include "multiplayer/menu_options.h"
#include "net/room.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

// One of the host's tag buttons: pressing it switches its tag on or off for the next room.
class TagButton : public engine::Component {
public:
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Image> buttonImage;
    engine::Ref<engine::Button> button;  // its click is OnPress
    engine::Color onColor{1.0f};
    engine::Color offColor{1.0f};
    int tagId = 0;
    bool isOn = false;

    // Off, in the tag's colour darkened 70 % towards opaque black; the tag is switched off.
    void Initialize(const Tag& tag);
    void OnPress();

protected:
    void awake() override;
};

// A tag chip in a room's row.
class DisplayTag : public engine::Component {
public:
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Image> buttonImage;

    void Initialize(const Tag& tag);
};

// One room's row: its name, players over places, tags and a join button. Everything it shows comes
// from another host, so it is outside input: the name is escaped, and a tag code that is not a
// positive 32-bit integer shows no chips.
class serverPanelObj : public engine::Component {
public:
    std::string serverName;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> playersText;
    engine::Ref<engine::GameObject> joinButton;  // its click is joinServer
    engine::Ref<engine::RectTransform> tagsParent;
    std::string pref_tag;  // the template of one DisplayTag
    std::vector<Tag> roomTags;

    // Fills the row; a room with no players destroys its row (false), a full one hides the button.
    // Called again on a filled row, it changes only what differs: the chips are made again only
    // when the room's tag code changed.
    bool updateServer(const net::RoomInfo& room);
    void ShowTags(const std::vector<Tag>& tags);
    void joinServer();

protected:
    void awake() override;

private:
    bool filled_ = false;
    std::int32_t tagCode_ = 0;  // the code the chips show; 0 when they show none
};

// The rows follow the cached rooms in name order. Each refresh keeps the rows of rooms still listed
// and updates what they show; only the rows of new rooms are made and those of rooms gone destroyed.
class ServerList : public engine::Component {
public:
    // Rows made at most, however many rooms the lobby lists.
    static constexpr std::size_t kMaxRows = 200;

    engine::Ref<engine::RectTransform> serversParent;
    std::string pref_serverPanel;  // the template of one serverPanelObj
    int serverPanelHeight = 100;
    std::map<std::string, net::RoomInfo> cachedRoomList;

    void RefreshServerList();
    void ClearServerList();
    void UpdateCachedRoomList(const std::vector<net::RoomInfo>& update);
    // The rows kept by the last refresh.
    std::size_t rowCount() const { return rowCount_; }

protected:
    // Clears the rows and follows the lobby's room list.
    void awake() override;

private:
    struct Row {
        engine::Ref<engine::GameObject> object;
        engine::Ref<serverPanelObj> panel;
    };
    std::map<std::string, Row> rows_;  // the rows shown, by room name
    std::size_t rowCount_ = 0;
};
