// The model and material tables: every asset name the item catalogue uses has a shape, models
// come with a colour per slot, and each device shares its materials by name.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "content/shapes.h"
#include "data/items/item.h"
#include "data/items/items_database.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderers.h"
#include "engine/world.h"
#include "support/temp_dir.h"

namespace content {
namespace {

// Each test gets a new fixture, so materials and world objects made in one test are not there in
// the next.
class ShapesTest : public ::testing::Test {
protected:
    ShapesTest() : device(engine::DeviceOptions{.dataDir = dir.path(), .name = "shapes-test"}), in(device) {
        device.log().echoToStderr = false;
    }

    ::testing_support::TempDir dir;
    // Members are built in the order of declaration: the device needs the path of dir, and the
    // scope needs the device. Reordering them would use a member before it exists.
    engine::Device device;
    engine::Device::Scope in;
};

TEST_F(ShapesTest, EveryModelAndMaterialTheCatalogueNamesIsInTheTables) {
    // The two assertions end the test early because the loop dereferences allItems, and an empty
    // catalogue would otherwise pass without checking anything.
    ASSERT_TRUE(itemsDatabase::loadItems());
    ASSERT_FALSE(itemsDatabase::allItems->empty());
    // Names are gathered instead of failing at the first one. The set drops repeats when several
    // items share a model, and sorts the names.
    std::set<std::string> missing;
    for (const auto& item : *itemsDatabase::allItems) {
        // An empty go counts as having no model. A mapGo is looked up whenever differentGoOnMap is
        // set, so an empty one there is reported as missing.
        if (!item->go.empty() && !findModel(item->go)) missing.insert("go " + item->go);
        if (item->differentGoOnMap && !findModel(item->mapGo)) missing.insert("mapGo " + item->mapGo);
        // The cast gives null for items that are not clothing, so the material check is skipped
        // for them.
        if (const auto* clothing = dynamic_cast<const ClothingItem*>(item.get()))
            if (!clothing->mat.empty() && !findMaterialColor(clothing->mat)) missing.insert("mat " + clothing->mat);
    }
    // The message is evaluated just on failure, when the set has an entry, so begin() is not
    // dereferenced on an empty set.
    EXPECT_TRUE(missing.empty()) << "first missing: " << *missing.begin();
}

TEST_F(ShapesTest, EveryModelHasPartsAndAColourForEachSlotItUses) {
    for (const std::string& name : modelNames()) {
        const ShapeModel* model = findModel(name);
        ASSERT_NE(model, nullptr) << name;
        ASSERT_NE(model->mesh, nullptr) << name;
        EXPECT_EQ(model->mesh->name(), name);
        EXPECT_FALSE(model->mesh->parts().empty()) << name;
        // Colours are matched to slots by index, so a count that differs would leave a slot
        // without a colour or a colour without a slot.
        EXPECT_EQ(static_cast<int>(model->colors.size()), model->mesh->slotCount()) << name;
        // The sum lets a flat model through, such as 1 by 0 by 1 with a sum of 2, but fails one
        // whose bounds have no extent at all.
        EXPECT_GT(model->mesh->bounds().size.x + model->mesh->bounds().size.y + model->mesh->bounds().size.z, 0.0f) << name;
    }
}

TEST_F(ShapesTest, AModelOnAnObjectDrawsWithItsSlotColoursSharedOnThisDeviceOnly) {
    engine::GameObject& a = device.world().createObject("a");
    engine::GameObject& b = device.world().createObject("b");
    engine::Renderer* first = addModel(a, "first_aid_kit");
    engine::Renderer* second = addModel(b, "first_aid_kit");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const ShapeModel& model = *findModel("first_aid_kit");
    EXPECT_EQ(first->mesh(), model.mesh);
    ASSERT_EQ(first->sharedMaterials().size(), model.colors.size());
    // Two things are checked for each slot: the colour is the one in the model's table, and both
    // objects hold the same material rather than two of equal colour.
    for (std::size_t slot = 0; slot < model.colors.size(); ++slot) {
        EXPECT_EQ(first->sharedMaterials()[slot]->color(), model.colors[slot]) << slot;
        EXPECT_EQ(first->sharedMaterials()[slot], second->sharedMaterials()[slot]) << slot;
    }
    EXPECT_NE(model.colors[0], model.colors[1]);  // a swap of slots would show

    engine::Device other(engine::DeviceOptions{.dataDir = dir.path() / "other", .name = "other"});
    // This scope nests inside the fixture's, so addModel now takes its materials from the other
    // device.
    engine::Device::Scope there(other);
    other.log().echoToStderr = false;
    engine::Renderer* elsewhere = addModel(other.world().createObject("c"), "first_aid_kit");
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_NE(elsewhere->sharedMaterials()[0], first->sharedMaterials()[0]);
}

TEST_F(ShapesTest, UnknownNamesAddNothingAndAreReported) {
    int warnings = 0;
    // The listener is added before the first lookup so that no warning is missed, and other
    // message types are not counted.
    device.log().messageReceived.add([&](const std::string&, const std::string&, engine::LogType type) {
        if (type == engine::LogType::Warning) ++warnings;
    });
    engine::GameObject& object = device.world().createObject("x");
    EXPECT_EQ(addModel(object, "no_such_model"), nullptr);
    EXPECT_EQ(object.getComponent<engine::Renderer>(), nullptr);
    // A plain colour lookup has to fail quietly; a warning here would raise the count below to 3.
    EXPECT_FALSE(findMaterialColor("no_such_mat"));

    const auto white = sharedMaterial("no_such_mat");
    EXPECT_EQ(white->color(), engine::colors::white);
    // The fallback is kept under the unknown name, so the second request returns the same white
    // material and adds no second warning.
    EXPECT_EQ(sharedMaterial("no_such_mat"), white);
    EXPECT_EQ(warnings, 2);  // the unknown model, and the unknown material once
    EXPECT_EQ(sharedMaterial("mat_jeans")->color(), *findMaterialColor("mat_jeans"));
}

}  // namespace
}  // namespace content
