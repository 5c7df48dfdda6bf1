// The room browser and the server tags of "MainMenu" as scene data: the tags, the tag grid on the
// host screen, the room list on the join screen, and their templates.
#pragma once

namespace engine {
class GameObject;
class Prefabs;
}  // namespace engine

namespace content {

// "pref_tagBtn" (a TagButton named "Tag <text>" once made), "pref_serverPanel" (a room's row,
// "Server <room name>": `ServerNameText`, `PlayersText`, `RoomTags`, `JoinServerButton`) and
// "pref_displayTag" (a chip: `TagText`).
void registerRoomBrowserPrefabs(engine::Prefabs& prefabs);

// The grid `TagsGrid` on the host screen and the list `ServerList` on the join screen, and their
// managers (ServerTagsManager with the game's tags, ServerList) on `managers`.
void buildRoomBrowser(engine::GameObject& hostScreen, engine::GameObject& joinScreen, engine::GameObject& managers);

}  // namespace content
