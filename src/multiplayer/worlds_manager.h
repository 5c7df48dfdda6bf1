// WorldsManager and worldPanel: the worlds saved on this device, listed apart for online hosting and
// single player, created with their options, deleted, and chosen for the launcher to host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/save/save_data.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"

// One row of a world list. A row knows the file it was listed from: that file, not the name written
// inside it, is what selecting, saving and deleting use.
class worldPanel : public engine::Component {
public:
    engine::Ref<engine::Text> nameText;
    std::shared_ptr<SaveData> data;
    std::string worldName;  // the world's saveName when the row was filled
    std::string fileName;   // the world's file in "savegame", without ".save"
    engine::Ref<engine::Button> selectButton;
    engine::Ref<engine::Button> deleteButton;

    void updateData(std::shared_ptr<SaveData> world, std::string file);
    void selectWorld();
    // Removes the world's file, then the row. A file that could not be removed keeps its row and
    // says so on screen.
    void deleteWorld();

protected:
    void awake() override;
};

class WorldsManager : public engine::Component {
public:
    static constexpr std::size_t kMaxListedWorlds = 256;
    static constexpr const char* kNameMissing = "*name missing*";

    // Which mode the lists and screens serve; the launcher sets it with the offline flag.
    static inline engine::DeviceLocal<bool> online{true};
    static inline engine::DeviceLocal<engine::Ref<WorldsManager>> instance;

    std::shared_ptr<SaveData> selectedWorld;
    std::string selectedWorldFile;
    std::string serverName;
    engine::Ref<engine::InputField> serverNameInput;
    engine::Ref<engine::Text> selectedWorldNameText;
    std::string pref_worldPanel = "pref_worldPanel";  // the row's prefab
    engine::Ref<engine::GameObject> worldsScreen;
    engine::Ref<engine::Transform> worldsParent;
    engine::Ref<engine::GameObject> worldsScreen_s;
    engine::Ref<engine::Transform> worldsParent_s;
    std::vector<std::shared_ptr<SaveData>> loadedWorlds;
    std::vector<std::string> loadedWorldFiles;  // the file of each listed world
    std::string newWorldName;
    engine::Ref<engine::GameObject> createWorldScreen;
    engine::Ref<engine::InputField> newWorldNameText;
    engine::Ref<engine::GameObject> createWorldScreen_s;
    engine::Ref<engine::InputField> newWorldNameText_s;

    void initializeWorldSaves();
    void showWorldsScreen(bool show);
    void showCreateWorldScreen(bool show);
    void ClearWorldList();
    void LoadWorldList();
    static bool IsValidName(const std::string& text);
    void createWorld();
    // Chooses the world listed from file `file` (saves of the game go to that file).
    void selectSave(std::shared_ptr<SaveData> world, const std::string& file);
    // Names the server; false (with the reason on screen) while no world is chosen. In single player
    // it goes on to FinishCreatingServer.
    bool createServer();
    void FinishCreatingServer();

    // A deleted world leaves the list and stops being the chosen one.
    void forgetWorld(const std::string& file);
    // The screen the current mode's world screens are on.
    static const char* modeScreen();
    // Shows a refusal on the feedback screen and returns to the mode's screen.
    static void refuse(const std::string& text);

protected:
    void awake() override;

private:
    engine::Transform* modeParent() const;
};
