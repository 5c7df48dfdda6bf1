// WorldsManager and worldPanel: see worlds_manager.h.
#include "multiplayer/worlds_manager.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <variant>

#include "data/save/serialization_manager.h"
#include "engine/device.h"
#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefabs.h"
#include "engine/ui/rich_text.h"
#include "engine/world.h"
#include "multiplayer/game_launcher.h"
#include "multiplayer/menu_manager.h"
#include "multiplayer/menu_options.h"

// ---- worldPanel -------------------------------------------------------------------------------

void worldPanel::awake() {
    if (selectButton) selectButton->onClick.addListener(*this, [this] { selectWorld(); });
    if (deleteButton) deleteButton->onClick.addListener(*this, [this] { deleteWorld(); });
}

// Takes both arguments by value and moves them in, so the row shares the SaveData with the
// manager's list instead of copying the world.
void worldPanel::updateData(std::shared_ptr<SaveData> world, std::string file) {
    data = std::move(world);
    fileName = std::move(file);
    // For display and messages; it stays empty when there is no world or the world carries no
    // name.
    worldName = data && data->saveName ? *data->saveName : std::string();
    if (nameText) nameText->setText(engine::escapeRichText(worldName));
}

// Hands over the file name, not worldName, because the two can differ and selectSave renames the
// world after its file.
void worldPanel::selectWorld() {
    if (WorldsManager* manager = WorldsManager::instance->get()) manager->selectSave(data, fileName);
}

void worldPanel::deleteWorld() {
    // The file goes first: if that fails, the list entry, the choice and the row are all still in
    // place.
    if (!SerializationManager::Delete(fileName)) {
        engine::logError("Couldn't delete the world file " + fileName);
        return WorldsManager::refuse("Couldn't delete the world " + engine::escapeRichText(worldName));
    }
    // Has to come before the row is destroyed, since the argument is the row's own string.
    if (WorldsManager* manager = WorldsManager::instance->get()) manager->forgetWorld(fileName);
    gameObject().world().destroy(gameObject());
}

// ---- WorldsManager ----------------------------------------------------------------------------

void WorldsManager::awake() {
    // Rows find their manager through this reference, and their buttons do nothing while it is
    // empty.
    instance = engine::Ref<WorldsManager>(this);
    ClearWorldList();
    LoadWorldList();
    showWorldsScreen(false);
    showCreateWorldScreen(false);
}

engine::Transform* WorldsManager::modeParent() const { return *online ? worldsParent.get() : worldsParent_s.get(); }

const char* WorldsManager::modeScreen() { return *online ? "HostScreen" : "SinglePlayerScreen"; }

// Callers escape names and error texts before they pass them in. The screen to return to is picked
// now, so a change of mode during the delay does not alter it. Without a menu the refusal is
// dropped.
void WorldsManager::refuse(const std::string& text) {
    menuManager* menu = menuManager::instance->get();
    if (!menu) return;
    menu->displayFeedbackText(text);
    menu->setMenuDelayed(modeScreen(), 2.0f);
}

void WorldsManager::initializeWorldSaves() {
    ClearWorldList();
    LoadWorldList();
}

// Rebuilds the list from disk whether it shows or hides the screen. The reload replaces the
// objects in loadedWorlds, but selectedWorld keeps its own share of the chosen one.
void WorldsManager::showWorldsScreen(bool show) {
    ClearWorldList();
    LoadWorldList();
    if (engine::GameObject* screen = *online ? worldsScreen.get() : worldsScreen_s.get()) screen->setActive(show);
}

void WorldsManager::showCreateWorldScreen(bool show) {
    if (engine::GameObject* screen = *online ? createWorldScreen.get() : createWorldScreen_s.get())
        screen->setActive(show);
}

void WorldsManager::ClearWorldList() {
    if (!worldsParent) return;
    engine::Transform* parent = modeParent();
    if (!parent) return;
    // A copy of the child list, so destroying rows cannot disturb the loop.
    const std::vector<engine::Transform*> rows = parent->children();
    for (engine::Transform* row : rows) {
        // Hidden at once, so the new list is laid out and pressed alone; freed at the end of the frame.
        row->gameObject().setActive(false);
        row->gameObject().world().destroy(row->gameObject());
    }
}

// Works in two passes: first it reads the files into loadedWorlds and loadedWorldFiles, then it
// makes one row for each entry. It does not remove old rows, so each caller runs ClearWorldList
// first; otherwise the rows would pile up.
void WorldsManager::LoadWorldList() {
    const std::filesystem::path folder =
        engine::Device::current().dataDir() / std::string(SerializationManager::worldFolder);
    if (engine::Status made = engine::files::ensureDirectory(folder); !made)
        engine::logError("Can't make the worlds folder: " + made.error());

    // Only "<name>.save" files are worlds, so that the listed name leads back to the same file.
    const std::string extension = "." + std::string(SerializationManager::worldExtension);
    // The two vectors run in parallel: entry i of both describes the same world, so they must be
    // cleared, filled and erased together.
    loadedWorlds.clear();
    loadedWorldFiles.clear();
    std::vector<std::string>& files = loadedWorldFiles;
    for (const std::filesystem::path& path : engine::files::listDirectory(folder, extension)) {
        // The cap counts the worlds accepted for this mode, not the files looked at, so worlds of
        // the other mode use up no places.
        if (loadedWorlds.size() >= kMaxListedWorlds) {
            engine::logWarning("Only the first " + std::to_string(kMaxListedWorlds) + " worlds are listed");
            break;
        }
        std::string name = path.filename().string();
        // Cuts the extension off: "north.save" has 10 characters, and taking away the 5 of ".save"
        // leaves "north".
        name.resize(name.size() - extension.size());
        if (!SerializationManager::checkName(name)) continue;
        std::optional<SaveRecord> record = SerializationManager::Load(name);
        // A record can hold another type than SaveData; get_if then gives null and the file is
        // skipped, as is one that does not load.
        SaveData* world = record ? std::get_if<SaveData>(&*record) : nullptr;
        if (!world || world->serverData.multiplayer != *online) continue;
        loadedWorlds.push_back(std::make_shared<SaveData>(std::move(*world)));
        files.push_back(std::move(name));
    }

    engine::Transform* parent = modeParent();
    engine::Prefabs& prefabs = engine::Device::current().prefabs();
    for (std::size_t i = 0; i < loadedWorlds.size(); ++i) {
        SaveData& world = *loadedWorlds[i];
        // Changes the loaded copy, not the file. It is done before the check for a parent, so
        // listed worlds have a name even when no rows can be made.
        if (!world.saveName) world.saveName = kNameMissing;
        if (!parent) continue;
        engine::GameObject* row = prefabs.instantiate(pref_worldPanel, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                                      &parent->gameObject());
        if (!row) continue;
        // Rows are addressed by their file name ("press SelectWorld in \"World north\"").
        row->setName("World " + files[i]);
        if (auto* panel = row->getComponent<worldPanel>()) panel->updateData(loadedWorlds[i], files[i]);
    }
}

// True when at least one character is not whitespace: " a " passes, while "" and "   " do not. The
// cast matters because isspace is undefined for negative char values. Whether the text can serve
// as a file name is left to SerializationManager::checkName.
bool WorldsManager::IsValidName(const std::string& text) {
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return true;
    return false;
}

void WorldsManager::createWorld() {
    engine::InputField* field = *online ? newWorldNameText.get() : newWorldNameText_s.get();
    // A missing or blank field falls back to a fixed name, so a second blank attempt is refused
    // below while the file of the first exists.
    const std::string name = field && IsValidName(field->text()) ? field->text() : std::string("new world");
    newWorldName = name;
    // The name becomes the file name, so it is checked before a path is built from it.
    if (engine::Status valid = SerializationManager::checkName(name); !valid)
        return refuse("Can't create world! " + engine::escapeRichText(valid.error()));
    // With an error code, exists returns false on failure instead of throwing, and the save below
    // then decides.
    std::error_code ec;
    if (std::filesystem::exists(SerializationManager::filePath(SerializationManager::worldFolder, name,
                                                               SerializationManager::worldExtension),
                                ec)) {
        engine::logInfo("Can't create world! Name already exists!");
        return refuse("Can't create world! Name already exists!");
    }

    auto world = std::make_shared<SaveData>();
    world->saveName = name;
    world->serverData.multiplayer = *online;
    // The options are copied in for single player; a hosted world keeps the defaults of SaveData.
    if (!*online) {
        world->serverData.startKit = *MenuAdsManager::startKit;
        world->serverData.permanentMinimap = *MenuAdsManager::permanentMinimap;
        world->serverData.creativeMode = *MenuAdsManager::creativeMode;
    }
    if (engine::Status saved = SerializationManager::save(name, *world); !saved) {
        // Nothing is started and the perks stay for the next try.
        engine::logError("Couldn't write the new world " + name + ": " + saved.error());
        return refuse("Couldn't create the world! " + engine::escapeRichText(saved.error()));
    }
    // Each perk goes into one world only.
    if (!*online) {
        if (world->serverData.startKit) MenuAdsManager::startKit = false;
        if (world->serverData.permanentMinimap) MenuAdsManager::permanentMinimap = false;
        if (world->serverData.creativeMode) MenuAdsManager::creativeMode = false;
    }
    // In single player this goes on through createServer to the launcher, so the world starts at
    // once. For hosting it just makes the world the chosen one.
    selectSave(world, name);
    if (*online) {
        ClearWorldList();
        LoadWorldList();
        showCreateWorldScreen(false);
    }
}

void WorldsManager::selectSave(std::shared_ptr<SaveData> world, const std::string& file) {
    if (!world) return;
    selectedWorld = world;
    selectedWorldFile = file;
    // The name in memory follows the file: a world listed from "north" whose inner name is "south"
    // is "north" from here on. It also gives createServer the saveName it insists on.
    world->saveName = file;
    SaveData::current(world);
    if (selectedWorldNameText) selectedWorldNameText->setText(engine::escapeRichText(file));
    if (*online)
        showWorldsScreen(false);
    else
        createServer();
}

bool WorldsManager::createServer() {
    if (serverNameInput && IsValidName(serverNameInput->text())) {
        serverName = serverNameInput->text();
    } else {
        char digits[8];
        // Pads to four digits, so 42 gives "my new server 0042".
        std::snprintf(digits, sizeof digits, "%04d", engine::random().range(0, 10000));
        serverName = std::string("my new server ") + digits;
    }
    if (!selectedWorld || !selectedWorld->saveName) {
        refuse("please choose or create a world for your server");
        return false;
    }
    // When hosting, the work stops after the naming, and FinishCreatingServer has to be called
    // separately.
    if (!*online) FinishCreatingServer();
    return true;
}

void WorldsManager::FinishCreatingServer() {
    // Hosting needs a chosen world, whichever control finishes it.
    if (!selectedWorld || !selectedWorld->saveName) return refuse("please choose or create a world for your server");
    if (GameLauncher* launcher = GameLauncher::instance->get()) launcher->createServerWithName(serverName);
}

// Erases the same index from both vectors to keep them parallel. The choice is dropped only if it
// was made from this file.
void WorldsManager::forgetWorld(const std::string& file) {
    for (std::size_t i = 0; i < loadedWorldFiles.size(); ++i)
        if (loadedWorldFiles[i] == file) {
            loadedWorlds.erase(loadedWorlds.begin() + static_cast<std::ptrdiff_t>(i));
            loadedWorldFiles.erase(loadedWorldFiles.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    if (selectedWorldFile != file) return;
    selectedWorld.reset();
    selectedWorldFile.clear();
    // An empty world takes the place of the deleted one as the current save, so its data is no
    // longer what the game sees as current.
    SaveData::current(std::make_shared<SaveData>());
    if (selectedWorldNameText) selectedWorldNameText->setText("");
}
