// The menu scene "MainMenu": see main_menu.h.
//
// Screens are the children of "Menus", in this order (menuManager numbers them so):
//   MainScreen, OnlineScreen, HostScreen, JoinScreen, SinglePlayerScreen, LoadingScreen,
//   FeedBackScreen, SettingsScreen, CustomizeScreen, EmotesScreen.
// The world lists are panels on HostScreen (online) and SinglePlayerScreen, shown and hidden by
// WorldsManager; their rows are "World <file name>", each with SelectWorld and DeleteWorld.
#include "content/main_menu.h"

#include <functional>
#include <string>
#include <vector>

#include "content/body.h"
#include "content/room_browser.h"
#include "content/ui_builder.h"
#include "data/game_settings.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/audio.h"
#include "engine/game_object.h"
#include "engine/prefabs.h"
#include "engine/render/renderers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "multiplayer/game_launcher.h"
#include "multiplayer/menu_manager.h"
#include "multiplayer/menu_options.h"
#include "multiplayer/menu_preview.h"
#include "multiplayer/worlds_manager.h"
#include "net/client.h"

namespace content {

namespace {

// Builds the menu scene in code: screens of labelled controls first, then the manager components
// that work them. The build functions write pointers to the controls into one shared Controls
// struct, and buildManagers reads that struct at the end and hands the pointers on. Button
// handlers hold no manager; they look it up through its instance when pressed, which lets the
// buttons be made before the managers exist. Screens are numbered by the order they are created
// under "Menus", so the order of the build calls is part of the behaviour. List rows are built
// apart from the scene, as prefabs.
constexpr const char* kWebsite = "https://korvalis.game";

void onClick(const LabelledButton& b, std::function<void()> handler) { b.button->onClick.addBound(std::move(handler)); }

// A handler that shows a screen.
std::function<void()> show(std::string screen) {
    // The name is captured by value, since the handler outlives this call. The menu is looked up
    // at each press and not here: when the buttons are built there is no menuManager yet. With
    // none found, the press does nothing.
    return [screen] {
        if (menuManager* menu = menuManager::instance->get()) menu->setMenuActive(screen);
    };
}

// Wraps a call on the WorldsManager as a button handler. The online and the single player screens
// use the same wrapper and mostly the same methods; a handler does not say which screen it was
// pressed on.
template <class F>
std::function<void()> onWorlds(F f) {
    return [f] {
        if (WorldsManager* worlds = WorldsManager::instance->get()) f(*worlds);
    };
}

// The same wrapper for the GameLauncher: f is copied into the handler, and a press without a
// launcher is ignored.
template <class F>
std::function<void()> onLauncher(F f) {
    return [f] {
        if (GameLauncher* launcher = GameLauncher::instance->get()) f(*launcher);
    };
}

// A 600 × 80 text field with its caption "<name>Label" to the left.
engine::InputField& inputField(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
                               const std::string& caption) {
    // The 430 between the two centres is half the field (300) plus half the caption (120) plus a
    // gap of 10, so a change of either width needs a new offset.
    label(element(parent, name + "Label", anchor, offset + glm::vec2(-430.0f, 0.0f), {240.0f, 80.0f}),
          name + "LabelText", caption);
    engine::GameObject& object = element(parent, name, anchor, offset, {600.0f, 80.0f});
    object.addComponent<engine::Image>().color = engine::Color(0.15f, 0.15f, 0.15f, 1.0f);
    auto& field = object.addComponent<engine::InputField>();
    // The text part is a child label named "<name>Text" that starts empty; the field is pointed at
    // it here and writes what is typed into it.
    field.textComponent = &label(object, name + "Text", "");
    return field;
}

// Makes one full screen under "Menus". Its number for menuManager is its place among the children,
// so a screen added between others shifts the numbers used in buildManagers. It is the canvas that
// is disabled, not the object: the screen's objects stay active in the world while nothing is
// drawn.
engine::GameObject& screen(engine::GameObject& menus, const std::string& name) {
    engine::GameObject& s = panel(menus, name);
    // None shows until the launcher's first frame shows "MainScreen".
    s.addComponent<engine::Canvas>().setEnabled(false);
    return s;
}

// A panel drawn over its screen, with a backdrop that keeps presses from what lies under it.
engine::GameObject& overlay(engine::GameObject& parent, const std::string& name) {
    engine::GameObject& o = panel(parent, name);
    // The image is what takes the presses, so an overlay has to be created after the controls it
    // should cover; a control added to the same parent later would lie above it.
    o.addComponent<engine::Image>().color = engine::Color(0.05f, 0.05f, 0.08f, 0.95f);
    return o;
}

// A list of rows under the centre of its panel.
engine::Transform& rowList(engine::GameObject& parent, const std::string& name) {
    engine::GameObject& list = element(parent, name, {0.5f, 0.5f}, {0.0f, 40.0f}, {900.0f, 700.0f});
    // Rows get the list's width from the layout but keep their own height. With world rows 90 high
    // and gaps of 10, seven rows take 7 × 90 + 6 × 10 = 690 of the 700.
    auto& layout = list.addComponent<engine::VerticalLayoutGroup>();
    layout.spacing = 10.0f;
    layout.controlChildWidth = true;
    return list.transform();
}

// Pointers from the build functions to the managers, none of them owning: the objects belong to
// the world. The struct lives only as long as buildMainMenu runs, so a handler may capture a
// pointer taken from it but never a reference to the struct. A field stays null until the build
// function that creates its control has run.
struct Controls {
    engine::InputField* username = nullptr;
    engine::InputField* serverName = nullptr;
    engine::Toggle* privateServer = nullptr;
    engine::InputField* joinServerName = nullptr;
    engine::Slider* loadingSlider = nullptr;
    engine::Text* loadingText = nullptr;
    engine::Text* loadingPercent = nullptr;
    engine::Text* feedback = nullptr;
    engine::Image* statusImg = nullptr;
    engine::Text* statusText = nullptr;
    engine::Text* connectionProblem = nullptr;
    engine::Text* returnReason = nullptr;
    engine::GameObject* noConnectionOverlay = nullptr;
    engine::Button* playOnline = nullptr;
    engine::Button* players3 = nullptr;
    engine::Button* players5 = nullptr;
    engine::Button* players10 = nullptr;
    engine::Button* kitPerk = nullptr;
    engine::Button* minimapPerk = nullptr;
    engine::Button* creativePerk = nullptr;
    engine::Text* selectedWorldName = nullptr;
    engine::GameObject* worldsScreen = nullptr;
    engine::Transform* worldsList = nullptr;
    engine::GameObject* createWorldScreen = nullptr;
    engine::InputField* newWorldName = nullptr;
    engine::GameObject* worldsScreenSingle = nullptr;
    engine::Transform* worldsListSingle = nullptr;
    engine::GameObject* createWorldScreenSingle = nullptr;
    engine::InputField* newWorldNameSingle = nullptr;
    engine::RectTransform* characterArea = nullptr;
    engine::GameObject* hostScreen = nullptr;
    engine::GameObject* joinScreen = nullptr;
};

void buildMainScreen(engine::GameObject& menus, Controls& c) {
    engine::GameObject& main = screen(menus, "MainScreen");
    engine::GameObject& logo = element(main, "Logo", {0.0f, 1.0f}, {200.0f, -100.0f}, {300.0f, 150.0f});
    auto& logoHandler = logo.addComponent<LogoHandler>();
    logoHandler.androidLogo = "logo_android";
    logoHandler.iphoneLogo = "logo_iphone";
    logoHandler.logoImage = &logo.addComponent<engine::Image>();
    engine::GameObject& version = element(main, "VersionText", {0.0f, 0.0f}, {250.0f, 30.0f}, {500.0f, 40.0f});
    // The text starts empty and takes no presses. versionFetcher gets no pointer to it; the two
    // are on the same object.
    version.addComponent<engine::Text>().raycastTarget = false;
    version.addComponent<versionFetcher>();

    c.username = &inputField(main, "Username", {0.5f, 1.0f}, {0.0f, -120.0f}, "Your name");
    // The typed text is ignored here because the launcher is given the field itself, as
    // usernameField, in buildManagers. The name is passed on when editing ends, not at each key.
    c.username->onEndEdit.addBound([](const std::string&) {
        if (GameLauncher* launcher = GameLauncher::instance->get()) launcher->_updateUsername();
    });

    const LabelledButton playOnline = button(main, "PlayOnline", {0.85f, 0.5f}, {0.0f, 100.0f}, "Play online");
    onClick(playOnline, show("OnlineScreen"));
    c.playOnline = playOnline.button;
    // Same anchor, offset and place as "PlayOnline" and created after it, so it lies on top, and
    // its image takes the presses meant for the button. Move one and the other must follow.
    // menuManager gets both pointers.
    engine::GameObject& cover = element(main, "NoConnectionOverlay", {0.85f, 0.5f}, {0.0f, 100.0f}, {260.0f, 80.0f});
    cover.addComponent<engine::Image>().color = engine::Color(0.0f, 0.0f, 0.0f, 0.5f);
    c.noConnectionOverlay = &cover;

    // Three steps in a fixed order. showWorldsScreen is not told which of the two sets of panels
    // is meant, so the launcher is taken out of online mode before it is called. The world list
    // must be asked for explicitly, because "SingleWorldsScreen" starts inactive and showing the
    // screen alone would leave it empty.
    onClick(button(main, "SinglePlayer", {0.85f, 0.5f}, {0.0f, 0.0f}, "Single player"), [] {
        if (GameLauncher* launcher = GameLauncher::instance->get()) launcher->SetOnlineMode(false);
        if (menuManager* menu = menuManager::instance->get()) menu->setMenuActive("SinglePlayerScreen");
        if (WorldsManager* worlds = WorldsManager::instance->get()) worlds->showWorldsScreen(true);
    });
    onClick(button(main, "Settings", {0.85f, 0.5f}, {0.0f, -100.0f}, "Settings"), show("SettingsScreen"));
    onClick(button(main, "Customize", {0.85f, 0.5f}, {0.0f, -200.0f}, "Customize"), show("CustomizeScreen"));
    onClick(button(main, "Emotes", {0.85f, 0.5f}, {0.0f, -300.0f}, "Emotes"), show("EmotesScreen"));
    const LabelledButton website = button(main, "Website", {1.0f, 0.0f}, {-150.0f, 60.0f}, "Website");
    auto& link = website.button->gameObject().addComponent<LinkOpenScript>();
    // The capture refers to the component and not to a local object, so it stays valid after this
    // function returns. The component sits on the button's own object and so lives as long as the
    // button that calls it.
    onClick(website, [&link] { link.OpenLink(kWebsite); });

    engine::GameObject& badge = element(main, "ConnectionStatus", {1.0f, 1.0f}, {-150.0f, -50.0f}, {260.0f, 60.0f});
    // Only the starting look: the image and the text go to menuManager, and "Connecting" stands
    // until it is changed.
    c.statusImg = &badge.addComponent<engine::Image>();
    c.statusText = &label(badge, "ConnectionStatusText", "Connecting");
    // This text and the return reason below start empty, so neither shows on a normal start; the
    // launcher gets both. They stand one above the other, centred at 100 and 220 from the bottom
    // edge.
    c.connectionProblem =
        &label(element(main, "ConnectionProblemArea", {0.5f, 0.0f}, {0.0f, 100.0f}, {1400.0f, 120.0f}),
               "ConnectionProblem", "");
    c.returnReason = &label(element(main, "ReturnReasonArea", {0.5f, 0.0f}, {0.0f, 220.0f}, {1400.0f, 80.0f}),
                            "ReturnReason", "");

    // Created with no size, because the anchors set below give it its extent: 0.35 to 0.65 of the
    // width and 0.1 to 0.75 of the height, which is 576 × 702 on a 1920 × 1080 canvas. It has no
    // image, so nothing is drawn over the character.
    engine::GameObject& area = element(main, "CharacterTouchArea", {0.5f, 0.5f}, {}, {});
    c.characterArea = area.getComponent<engine::RectTransform>();
    c.characterArea->anchorMin = {0.35f, 0.1f};
    c.characterArea->anchorMax = {0.65f, 0.75f};
}

void buildOnlineScreens(engine::GameObject& menus, Controls& c) {
    engine::GameObject& online = screen(menus, "OnlineScreen");
    onClick(button(online, "Host", {0.5f, 0.5f}, {0.0f, 100.0f}, "Host a server"), show("HostScreen"));
    onClick(button(online, "Join", {0.5f, 0.5f}, {0.0f, 0.0f}, "Join a server"), show("JoinScreen"));
    onClick(button(online, "Back", {0.0f, 1.0f}, {150.0f, -60.0f}, "Back"), show("MainScreen"));

    engine::GameObject& host = screen(menus, "HostScreen");
    // Kept because buildRoomBrowser adds its own content to this screen and to the join screen
    // later.
    c.hostScreen = &host;
    c.serverName = &inputField(host, "ServerName", {0.5f, 1.0f}, {0.0f, -150.0f}, "Server name");
    engine::GameObject& privateToggle = element(host, "Private", {0.5f, 1.0f}, {-200.0f, -260.0f}, {80.0f, 80.0f});
    // Gives the toggle an area to press; the green mark on top is just the picture of its state.
    privateToggle.addComponent<engine::Image>();
    c.privateServer = &privateToggle.addComponent<engine::Toggle>();
    engine::GameObject& check = element(privateToggle, "PrivateCheck", {0.5f, 0.5f}, {}, {50.0f, 50.0f});
    auto& mark = check.addComponent<engine::Image>();
    mark.color = engine::colors::green;
    // Without this the mark would take presses on the middle of the box before they reach the
    // toggle.
    mark.raycastTarget = false;
    c.privateServer->graphic = &mark;
    label(element(host, "PrivateLabel", {0.5f, 1.0f}, {50.0f, -260.0f}, {400.0f, 60.0f}), "PrivateLabelText",
          "Private server");

    const LabelledButton p3 = button(host, "Players3", {0.5f, 1.0f}, {-300.0f, -380.0f}, "3 players");
    const LabelledButton p5 = button(host, "Players5", {0.5f, 1.0f}, {0.0f, -380.0f}, "5 players");
    const LabelledButton p10 = button(host, "Players10", {0.5f, 1.0f}, {300.0f, -380.0f}, "10 players (perk)");
    for (const LabelledButton& b : {p3, p5, p10}) {
        // The loop runs over a temporary list of copies, so a handler holding b by reference would
        // point at nothing after the loop. The button pointer is copied out instead. It is also
        // how SelectButton learns which limit was pressed: maxPlayersHandler gets the same three
        // pointers in buildManagers.
        engine::Button* self = b.button;
        onClick(b, [self] {
            if (maxPlayersHandler* limit = maxPlayersHandler::instance->get()) limit->SelectButton(self);
        });
    }
    c.players3 = p3.button;
    c.players5 = p5.button;
    c.players10 = p10.button;

    // Empty until WorldsManager, which gets this text, writes the chosen world's name into it.
    c.selectedWorldName =
        &label(element(host, "SelectedWorld", {0.5f, 0.5f}, {-150.0f, -100.0f}, {500.0f, 60.0f}), "SelectedWorldName", "");
    onClick(button(host, "ChooseWorld", {0.5f, 0.5f}, {250.0f, -100.0f}, "Choose world"),
            onWorlds([](WorldsManager& w) { w.showWorldsScreen(true); }));
    // Creating is in two steps: createServer reports whether it succeeded, and
    // FinishCreatingServer runs only after a true. After a false the handler ends there and leaves
    // the host screen as it is.
    onClick(button(host, "Create", {0.5f, 0.0f}, {0.0f, 120.0f}, "Create server"), onWorlds([](WorldsManager& w) {
                if (w.createServer()) w.FinishCreatingServer();
            }));
    onClick(button(host, "Back", {0.0f, 1.0f}, {150.0f, -60.0f}, "Back"), show("OnlineScreen"));

    // Both overlays come after the controls of the host screen so that they cover them, "Back"
    // included. "CreateWorldScreen" comes second and so lies over the world list it is opened
    // from.
    engine::GameObject& worlds = overlay(host, "WorldsScreen");
    c.worldsScreen = &worlds;
    c.worldsList = &rowList(worlds, "WorldsList");
    onClick(button(worlds, "NewWorld", {0.5f, 0.0f}, {-150.0f, 80.0f}, "New world"),
            onWorlds([](WorldsManager& w) { w.showCreateWorldScreen(true); }));
    onClick(button(worlds, "CloseWorlds", {0.5f, 0.0f}, {150.0f, 80.0f}, "Close"),
            onWorlds([](WorldsManager& w) { w.showWorldsScreen(false); }));

    engine::GameObject& create = overlay(host, "CreateWorldScreen");
    c.createWorldScreen = &create;
    c.newWorldName = &inputField(create, "NewWorldName", {0.5f, 0.5f}, {0.0f, 100.0f}, "World name");
    onClick(button(create, "CreateWorld", {0.5f, 0.5f}, {-150.0f, -50.0f}, "Create world"),
            onWorlds([](WorldsManager& w) { w.createWorld(); }));
    onClick(button(create, "CancelCreateWorld", {0.5f, 0.5f}, {150.0f, -50.0f}, "Cancel"),
            onWorlds([](WorldsManager& w) { w.showCreateWorldScreen(false); }));

    engine::GameObject& join = screen(menus, "JoinScreen");
    c.joinScreen = &join;
    // The room list fills the screen under the name field (room_browser.cpp).
    c.joinServerName = &inputField(join, "JoinServerName", {0.5f, 1.0f}, {-100.0f, -150.0f}, "Server name");
    // The name is not passed along: the launcher reads it from joinServerField, which is this
    // screen's name field.
    onClick(button(join, "JoinButton", {0.5f, 1.0f}, {400.0f, -150.0f}, "Join"),
            onLauncher([](GameLauncher& l) { l._joinServer(); }));
    onClick(button(join, "Back", {0.0f, 1.0f}, {150.0f, -60.0f}, "Back"), show("OnlineScreen"));
}

// The offline twin of the host screen's world panels. Its buttons call the same WorldsManager
// methods, while its panels, list and name field go into the "Single" fields, which reach the
// manager as the members ending in "_s".
void buildSinglePlayerScreen(engine::GameObject& menus, Controls& c) {
    engine::GameObject& single = screen(menus, "SinglePlayerScreen");
    // A plain panel and not an overlay, since the list is the main content here and has nothing to
    // cover. It has no close button either; the way out is the screen's "Back".
    engine::GameObject& worlds = panel(single, "SingleWorldsScreen");
    c.worldsScreenSingle = &worlds;
    c.worldsListSingle = &rowList(worlds, "SingleWorldsList");
    onClick(button(worlds, "NewSingleWorld", {0.5f, 0.0f}, {0.0f, 80.0f}, "New world"),
            onWorlds([](WorldsManager& w) { w.showCreateWorldScreen(true); }));
    onClick(button(single, "Back", {0.0f, 1.0f}, {150.0f, -60.0f}, "Back"), show("MainScreen"));

    // Created after "Back", so that the open dialog covers that button and is left through its own
    // two.
    engine::GameObject& create = overlay(single, "SingleCreateWorldScreen");
    c.createWorldScreenSingle = &create;
    c.newWorldNameSingle = &inputField(create, "SingleNewWorldName", {0.5f, 0.5f}, {0.0f, 200.0f}, "World name");
    onClick(button(create, "CreateSingleWorld", {0.5f, 0.5f}, {-150.0f, 50.0f}, "Create world"),
            onWorlds([](WorldsManager& w) { w.createWorld(); }));
    onClick(button(create, "CancelSingleWorld", {0.5f, 0.5f}, {150.0f, 50.0f}, "Cancel"),
            onWorlds([](WorldsManager& w) { w.showCreateWorldScreen(false); }));
    // Perks for the next world, each unlocked by an advertisement: locked until advertisements exist.
    c.kitPerk = button(create, "StartKitPerk", {0.5f, 0.5f}, {-300.0f, -150.0f}, "Start kit: needs an ad").button;
    // None of the three perk buttons gets a handler here. Their pointers go to MenuAdsManager,
    // which has charge of them.
    c.minimapPerk = button(create, "MinimapPerk", {0.5f, 0.5f}, {0.0f, -150.0f}, "Minimap: needs an ad").button;
    c.creativePerk = button(create, "CreativePerk", {0.5f, 0.5f}, {300.0f, -150.0f}, "Creative: needs an ad").button;
}

// Neither of these two screens has a button, so the player cannot leave them by a press on the
// screen itself; code has to show another one.
void buildProgressScreens(engine::GameObject& menus, Controls& c) {
    engine::GameObject& loading = screen(menus, "LoadingScreen");
    c.loadingText =
        &label(element(loading, "LoadingTitle", {0.5f, 0.6f}, {}, {1400.0f, 300.0f}), "LoadingText", "Loading");
    engine::GameObject& bar = element(loading, "LoadingSlider", {0.5f, 0.3f}, {}, {1000.0f, 40.0f});
    bar.addComponent<engine::Image>();
    c.loadingSlider = &bar.addComponent<engine::Slider>();
    // The range is 0 to 100 so that the slider's value is the number shown in the "0/100" text
    // below it.
    c.loadingSlider->setMaxValue(100.0f);
    // The bar only shows progress; as an interactable slider it could be dragged by the player.
    c.loadingSlider->setInteractable(false);
    c.loadingPercent =
        &label(element(loading, "LoadingProgress", {0.5f, 0.2f}, {}, {400.0f, 60.0f}), "LoadingPercent", "0/100");

    engine::GameObject& feedback = screen(menus, "FeedBackScreen");
    // The screen brings its own dark backdrop, which also takes presses on whatever lies under it.
    feedback.addComponent<engine::Image>().color = engine::Color(0.0f, 0.0f, 0.0f, 0.85f);
    c.feedback = &label(element(feedback, "Feedback", {0.5f, 0.5f}, {}, {1600.0f, 400.0f}), "FeedbackText", "");
}

// Screens whose content comes with later versions of the game.
void buildLaterScreens(engine::GameObject& menus) {
    // The order matters as for the other screens: these become numbers 7, 8 and 9. The names must
    // match those the main screen's buttons pass to show().
    const std::pair<const char*, const char*> later[] = {
        {"SettingsScreen", "Settings are not there yet."},
        {"CustomizeScreen", "Customizing your character is not there yet."},
        {"EmotesScreen", "Emotes are not there yet."},
    };
    for (const auto& [name, text] : later) {
        engine::GameObject& s = screen(menus, name);
        label(element(s, "NotThereYet", {0.5f, 0.5f}, {}, {1400.0f, 120.0f}), "NotThereYetText", text);
        onClick(button(s, "Back", {0.0f, 1.0f}, {150.0f, -60.0f}, "Back"), show("MainScreen"));
    }
}

// One looping idle and two idles that play once. There are no transitions here; moving between the
// states is left to IdleAnimationsHandler, which is given the names of the two single ones.
std::shared_ptr<const engine::AnimatorController> previewAnimations() {
    auto controller = std::make_shared<engine::AnimatorController>("MenuCharacter");
    engine::AnimatorLayer& base = controller->addLayer("Base");
    base.states = {{"Idle", {"menu_idle", 2.0f, true}},
                   {"IdleLookAround", {"menu_idle_look", 4.0f, false}},
                   {"IdleStretch", {"menu_idle_stretch", 3.5f, false}}};
    return controller;
}

// The character shown beside the menu, turned by a finger on the area above it.
void buildPreviewCharacter(engine::World& world, const Controls& c) {
    engine::GameObject& root = world.createObject("PreviewRoot");
    engine::GameObject& character = *buildBody(root, "PreviewCharacter").root;
    auto& animator = character.addComponent<engine::Animator>();
    animator.setRuntimeAnimatorController(previewAnimations());
    auto& idles = character.addComponent<IdleAnimationsHandler>();
    idles.animator = &animator;
    // These must match state names in previewAnimations, not the names of the clips:
    // "IdleStretch", not "menu_idle_stretch".
    idles.animNames = {"IdleLookAround", "IdleStretch"};

    // Seen from the front (the body faces +z), lit from above.
    engine::GameObject& camera = world.createObject("MenuCamera");
    auto& lens = camera.addComponent<engine::Camera>();
    lens.clearFlags = engine::CameraClearFlags::SolidColor;
    lens.backgroundColor = engine::Color(0.08f, 0.09f, 0.12f, 1.0f);
    // The body stands at the origin, 3.2 away. A downward tilt of 5 degrees drops the line of
    // sight by about 0.28 over that distance, so the middle of the picture is near height 0.82,
    // about the hips.
    camera.transform().setPosition({0.0f, 1.1f, 3.2f});
    camera.transform().setEulerAngles({5.0f, 180.0f, 0.0f});
    engine::GameObject& sun = world.createObject("MenuLight");
    sun.addComponent<engine::Light>().type = engine::Light::Type::Directional;
    // The yaw is 30 degrees off the camera's 180, so the light travels much the same way as the
    // view and falls on the side of the body that is seen.
    sun.transform().setEulerAngles({50.0f, 150.0f, 0.0f});

    // The component goes on the touch area, not on the character, so buildMainScreen must have
    // run: characterArea would still be null. It turns the character's own transform and leaves
    // "PreviewRoot" alone.
    auto& rotate = c.characterArea->gameObject().addComponent<RotateCharacter>();
    rotate.touchArea = c.characterArea;
    rotate.charGo = &character.transform();
    rotate.rotationSpeed = 2.0f;
}

// Puts the managers on one object and gives each its controls. The pointers are set after
// addComponent returns, so a manager cannot rely on them while it is being added. A control
// missing from Controls arrives here as null without any message.
void buildManagers(engine::World& world, engine::GameObject& menus, BlackBackgroundScript& underlay,
                   const Controls& c) {
    engine::GameObject& managers = world.createObject("MenuManager");
    auto& settings = managers.addComponent<SettingsManager>();
    // Copies the region names in the order the client lists them, once, when the menu is built.
    for (const net::Region& r : net::Client::current().regions()) settings.allRegions.push_back(r.name);

    auto& menu = managers.addComponent<menuManager>();
    menu.menusParent = &menus.transform();
    menu.blackUnderlay = &underlay;
    // Screen numbers in order of creation: 2 is HostScreen and 9 is EmotesScreen. MainScreen (0)
    // and OnlineScreen (1) are left out, so the character behind them is not darkened. Adding or
    // moving a screen means changing this list and mainMenuIndex.
    menu.menusWithBlackUnderlay = {2, 3, 4, 5, 6, 7, 8, 9};
    menu.mainMenuIndex = 0;
    menu.feedbackText = c.feedback;
    menu.statusImg = c.statusImg;
    menu.statusText = c.statusText;
    menu.playBtnNoConnectionOverlay = c.noConnectionOverlay;
    menu.playOnlineBtn = c.playOnline;

    // Needs both screens to exist, since it adds to them; it also gets the managers' object.
    buildRoomBrowser(*c.hostScreen, *c.joinScreen, managers);
    auto& limit = managers.addComponent<maxPlayersHandler>();
    limit.btn_3plr = c.players3;
    limit.btn_5plr = c.players5;
    limit.btn_10plr = c.players10;
    auto& ads = managers.addComponent<MenuAdsManager>();
    ads.kitButton = c.kitPerk;
    ads.minimapButton = c.minimapPerk;
    ads.creativeButton = c.creativePerk;

    auto& launcher = managers.addComponent<GameLauncher>();
    launcher.usernameField = c.username;
    launcher.createServerField = c.serverName;
    launcher.privateServerToggle = c.privateServer;
    launcher.joinServerField = c.joinServerName;
    launcher.loadingSlider = c.loadingSlider;
    launcher.loadingText = c.loadingText;
    launcher.loadingPercent = c.loadingPercent;
    launcher.connectionProblemText = c.connectionProblem;
    launcher.returnReasonText = c.returnReason;

    auto& worlds = managers.addComponent<WorldsManager>();
    // The same field as the launcher's createServerField, so both managers work with one server
    // name.
    worlds.serverNameInput = c.serverName;
    worlds.selectedWorldNameText = c.selectedWorldName;
    worlds.worldsScreen = c.worldsScreen;
    worlds.worldsParent = c.worldsList;
    worlds.createWorldScreen = c.createWorldScreen;
    worlds.newWorldNameText = c.newWorldName;
    // The single player set, matching the five online members one for one except for the server
    // name and the selected world's name, which exist only on the host screen.
    worlds.worldsScreen_s = c.worldsScreenSingle;
    worlds.worldsParent_s = c.worldsListSingle;
    worlds.createWorldScreen_s = c.createWorldScreenSingle;
    worlds.newWorldNameText_s = c.newWorldNameSingle;

    auto& click = managers.addComponent<engine::AudioSource>();
    click.clip = engine::AudioClip::make("button_click", 0.1f);
    managers.addComponent<buttonSoundPlayer>().buttonSource = &click;
}

// One row of a world list: the world's name, a button that plays or hosts it and one that deletes it.
void buildWorldPanel(engine::GameObject& root) {
    // The prefab's root comes without a rect, so it is added before the children that are anchored
    // to it.
    auto& rect = root.addComponent<engine::RectTransform>();
    rect.sizeDelta = {900.0f, 90.0f};
    root.addComponent<engine::Image>().color = engine::Color(0.2f, 0.2f, 0.25f, 1.0f);
    auto& row = root.addComponent<worldPanel>();
    row.nameText = &label(element(root, "WorldName", {0.0f, 0.5f}, {250.0f, 0.0f}, {450.0f, 80.0f}), "WorldNameText", "");
    // The row's buttons have no handlers here. worldPanel holds them, since what they do depends
    // on the world the row stands for.
    row.selectButton = button(root, "SelectWorld", {1.0f, 0.5f}, {-420.0f, 0.0f}, "Play").button;
    row.deleteButton = button(root, "DeleteWorld", {1.0f, 0.5f}, {-140.0f, 0.0f}, "Delete").button;
}

}  // namespace

void registerMenuPrefabs(engine::Prefabs& prefabs) {
    // Rows are prefabs because their number is not known when the scene is built; the rest of the
    // menu is built once.
    prefabs.add("pref_worldPanel", buildWorldPanel);
    registerRoomBrowserPrefabs(prefabs);
}

void buildMainMenu(engine::World& world) {
    // The settings screen gives every setting the store lacks its default, so the first start
    // stores them all.
    GameSettings::storeMissingDefaults();
    world.createObject("EventSystem").addComponent<engine::EventSystem>();
    engine::GameObject& canvas = world.createObject("MainMenu");
    canvas.addComponent<engine::RectTransform>();
    canvas.addComponent<engine::Canvas>();
    // Offsets and sizes in the scene are in units of this 1920 × 1080 reference.
    canvas.addComponent<engine::CanvasScaler>().referenceResolution = {1920.0f, 1080.0f};
    // Created before "Menus", so it lies behind the screens and darkens what is behind them. It
    // starts clear, goes up to an alpha of 0.8, and takes no presses at any time.
    engine::GameObject& under = panel(canvas, "BlackUnderlay");
    auto& underImage = under.addComponent<engine::Image>();
    underImage.color = engine::colors::clear;
    underImage.raycastTarget = false;
    auto& underlay = under.addComponent<BlackBackgroundScript>();
    underlay.image = &underImage;
    underlay.enabledAlpha = 0.8f;

    engine::GameObject& menus = panel(canvas, "Menus");
    Controls controls;
    // This order gives the screens their numbers, 0 to 9. buildOnlineScreens adds three screens,
    // buildProgressScreens two and buildLaterScreens the last three; swapping two calls would put
    // the wrong numbers in menusWithBlackUnderlay.
    buildMainScreen(menus, controls);
    buildOnlineScreens(menus, controls);
    buildSinglePlayerScreen(menus, controls);
    buildProgressScreens(menus, controls);
    buildLaterScreens(menus);
    // Must follow buildMainScreen, which creates the touch area it uses.
    buildPreviewCharacter(world, controls);
    // The world panels show when asked for.
    for (engine::GameObject* panel : {controls.worldsScreen, controls.createWorldScreen, controls.worldsScreenSingle,
                                      controls.createWorldScreenSingle})
        panel->setActive(false);
    // Comes last because it reads nearly the whole of Controls, which is complete only now.
    buildManagers(world, menus, underlay, controls);
}

}  // namespace content
