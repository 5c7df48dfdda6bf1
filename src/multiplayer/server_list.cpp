// The room browser and the server tags: see server_list.h.
#include "multiplayer/server_list.h"

#include <glm/gtc/quaternion.hpp>

#include "data/shared_statics.h"
#include "engine/application.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefabs.h"
#include "engine/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "multiplayer/game_launcher.h"
#include "net/client.h"

namespace {

// Keeps the room browser's rows in step with the lobby and passes the host's tag choices on.
// ServerList merges each lobby update into cachedRoomList, keyed by room name; RefreshServerList
// then filters the cache by version and reuses, makes or destroys rows to match it. Each row fills
// itself in serverPanelObj::updateServer, which turns the room's tag code into chips, and joins
// through GameLauncher by name. TagButton reports its state to ServerTagsManager, which also
// resolves tag ids for the rows. Leaving the lobby or losing the connection empties only the
// cache; the rows follow at the next refresh.
engine::GameObject* instantiateUnder(const std::string& prefab, engine::RectTransform& parent) {
    return engine::Device::current().prefabs().instantiate(prefab, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                                          &parent.gameObject());
}

}  // namespace

// ---- Tags ---------------------------------------------------------------------------------------

void TagButton::awake() {
    if (button) button->onClick.addListener(*this, [this] { OnPress(); });
}

void TagButton::Initialize(const Tag& tag) {
    isOn = false;
    tagId = tag.id;
    onColor = tag.color;
    // The colour channels drop to 30 % and alpha goes 70 % of the way to 1: (1, 0.5, 0, 0.5)
    // becomes (0.3, 0.15, 0, 0.85).
    offColor = engine::Color(0.3f * tag.color.r, 0.3f * tag.color.g, 0.3f * tag.color.b,
                             tag.color.a + 0.7f * (1.0f - tag.color.a));
    if (buttonImage) buttonImage->color = offColor;
    if (title) title->setText(tag.text);
    // Reported as well as stored, so the manager's state agrees with a button that has just been
    // reset.
    if (ServerTagsManager* tags = ServerTagsManager::instance->get()) tags->SetTag(tagId, false);
}

void TagButton::OnPress() {
    isOn = !isOn;
    if (buttonImage) buttonImage->color = isOn ? onColor : offColor;
    if (ServerTagsManager* tags = ServerTagsManager::instance->get()) tags->SetTag(tagId, isOn);
}

void DisplayTag::Initialize(const Tag& tag) {
    if (title) title->setText(tag.text);
    if (buttonImage) buttonImage->color = tag.color;
}

// ---- Rows ---------------------------------------------------------------------------------------

void serverPanelObj::awake() {
    if (!joinButton) return;
    if (auto* b = joinButton->getComponent<engine::Button>()) b->onClick.addListener(*this, [this] { joinServer(); });
}

bool serverPanelObj::updateServer(const net::RoomInfo& room) {
    // filled_ forces the first pass: a new row's empty name and code 0 could otherwise equal the
    // incoming values and count as unchanged.
    if (!filled_ || serverName != room.name) {
        // The raw name is kept because joinServer passes it to the launcher; only the displayed
        // text is escaped.
        serverName = room.name;
        if (nameText) nameText->setText(engine::escapeRichText(room.name));
    }
    std::string players = std::to_string(room.playerCount) + "/" + std::to_string(room.maxPlayers);
    if (playersText && playersText->text() != players) playersText->setText(std::move(players));

    ServerTagsManager* tags = ServerTagsManager::instance->get();
    std::int32_t code = 0;
    auto property = room.customProperties.find("t");
    // Without a tags manager the code stays 0, and the lookup below relies on that: it uses tags
    // unchecked whenever code is above 0.
    if (property != room.customProperties.end() && tags) {
        const std::int32_t* value = property->second.getIf<std::int32_t>();
        // Another host's property: anything but a positive code shows no chips.
        if (value && *value > 0) code = *value;
    }
    if (!filled_ || code != tagCode_) {
        if (filled_ && tagsParent) GameUtils::DestroyChildren(tagsParent->gameObject().transform());
        tagCode_ = code;
        roomTags.clear();
        if (code > 0) {
            // Each decimal digit is one tag id, so 305 asks for tags 3, 0 and 5; a digit with no
            // tag adds no chip.
            for (char digit : std::to_string(code))
                if (const Tag* tag = tags->GetTagById(digit - '0')) roomTags.push_back(*tag);
            ShowTags(roomTags);
        }
    }
    filled_ = true;
    if (room.playerCount == 0) {
        gameObject().world().destroy(gameObject());
        // After false the caller must drop its references to this row, as RefreshServerList does.
        return false;
    }
    // A limit of 0 counts as no limit: 5/0 can be joined, 8/8 cannot.
    if (joinButton) joinButton->setActive(room.playerCount < room.maxPlayers || room.maxPlayers == 0);
    return true;
}

void serverPanelObj::ShowTags(const std::vector<Tag>& shown) {
    if (!tagsParent) return;
    for (const Tag& tag : shown) {
        engine::GameObject* chip = instantiateUnder(pref_tag, *tagsParent);
        if (auto* display = chip ? chip->getComponent<DisplayTag>() : nullptr) display->Initialize(tag);
    }
}

void serverPanelObj::joinServer() {
    if (GameLauncher* launcher = GameLauncher::instance->get()) launcher->joinRoomByName(serverName);
}

// ---- The list -----------------------------------------------------------------------------------

void ServerList::awake() {
    ClearServerList();
    net::Client& client = net::Client::current();
    client.onRoomListUpdate.add(*this, [this](const std::vector<net::RoomInfo>& update) { UpdateCachedRoomList(update); });
    // Updates are merged into the cache, so entries from an earlier lobby would linger unless it
    // is emptied here.
    client.onJoinedLobby.add(*this, [this] { cachedRoomList.clear(); });
    client.onLeftLobby.add(*this, [this] { cachedRoomList.clear(); });
    client.onDisconnected.add(*this, [this](net::DisconnectCause) { cachedRoomList.clear(); });
}

void ServerList::ClearServerList() {
    // Removes whatever is under the parent, including children that rows_ doesn't know of.
    if (serversParent) GameUtils::DestroyChildren(serversParent->gameObject().transform());
    rows_.clear();
    rowCount_ = 0;
}

void ServerList::UpdateCachedRoomList(const std::vector<net::RoomInfo>& update) {
    for (const net::RoomInfo& room : update) {
        // A room that an update doesn't mention keeps its cached entry; only this flag takes it
        // out.
        if (room.removedFromList)
            cachedRoomList.erase(room.name);
        else
            cachedRoomList[room.name] = room;
    }
    RefreshServerList();
}

void ServerList::RefreshServerList() {
    if (!serversParent || pref_serverPanel.empty()) return;
    const std::string& version = engine::Application::version();
    std::map<std::string, Row> shown;
    std::vector<engine::Transform*> order;  // the rows shown, in the list's order
    rowCount_ = 0;
    for (const auto& [name, room] : cachedRoomList) {
        if (rowCount_ >= kMaxRows) {
            engine::logInfo("Only the first " + std::to_string(kMaxRows) + " rooms are listed");
            break;
        }
        auto v = room.customProperties.find("v");
        const std::string* theirs = v == room.customProperties.end() ? nullptr : v->second.getIf<std::string>();
        // A missing "v", or one that is not a string, counts as another version. If such a room
        // had a row, it stays in rows_ and is destroyed below.
        if (!theirs || *theirs != version) continue;
        Row row;
        // A row whose object is already gone is not reused; a new one is made for the room.
        if (auto kept = rows_.find(name); kept != rows_.end() && kept->second.object) {
            row = std::move(kept->second);
            // Taking the reused row out of rows_ is what marks it as kept: anything still there
            // after the loop is destroyed.
            rows_.erase(kept);
        } else {
            if (room.playerCount == 0) continue;  // its row would remove itself at once
            engine::GameObject* made = instantiateUnder(pref_serverPanel, *serversParent);
            if (!made) break;
            // Rows are addressed by their room's name ("press JoinServerButton in \"Server Ann's island\"").
            made->setName("Server " + name);
            row = Row{made, made->getComponent<serverPanelObj>()};
        }
        if (row.panel) {
            // The row is in neither map at this point, so skipping it here forgets it completely.
            if (!row.panel->updateServer(room)) continue;  // the row removed itself
            ++rowCount_;
        }
        // Must come before the move into shown, which empties row. The pointer itself stays good,
        // as the transform belongs to the object and not to the Row.
        order.push_back(&row.object->transform());
        shown.emplace(name, std::move(row));
    }
    // Rows left over are of rooms no longer listed (or past the limit).
    for (auto& [name, row] : rows_)
        if (engine::GameObject* object = row.object.get()) object->world().destroy(*object);
    rows_ = std::move(shown);
    // New rows were made at the end: each row moves to its place, ahead of any row being destroyed.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->siblingIndex() != static_cast<int>(i)) order[i]->setSiblingIndex(static_cast<int>(i));
    // As high as the rows kept need; a row that removed itself takes no room.
    serversParent->sizeDelta.y = static_cast<float>(rowCount_) * static_cast<float>(serverPanelHeight + 20);
}
