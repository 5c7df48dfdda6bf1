// The in-game players list as scene data: its button in the game menu, its screen and the row
// template "pref_plrPanel".
#pragma once

namespace engine {
class GameObject;
class Prefabs;
}  // namespace engine

namespace content {

// "pref_plrPanel": one row, "PlayerSlot" until it shows a player ("Player <nick name>"), with
// `PlayerName`, `PlayerIcon` and, for the host, `KickButton` inside `HostMenu`.
void registerPlayersMenuPrefabs(engine::Prefabs& prefabs);

// `PlayersButton` in the game menu opens the screen `PlayersMenu` over the display: the rows in
// `PlayersList` and `ClosePlayers`.
void buildPlayersMenu(engine::GameObject& hud, engine::GameObject& gameMenu);

}  // namespace content
