// The fixture of the item tests: a fresh device per test (so the instance-id counter and the loaded
// catalogue start empty), a temporary assets root to write definitions into, and helpers to make
// definitions in code.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "data/items/items_database.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/math.h"
#include "support/temp_dir.h"

namespace items_test {

class ItemsTest : public ::testing::Test {
protected:
    ItemsTest() {
        device.log().echoToStderr = false;
        engine::random().seed(20240611);
    }

    // Writes <assets>/Items/<name>.
    void writeAsset(const std::string& name, const std::string& json) {
        std::filesystem::create_directories(assets.path() / "Items");
        std::ofstream(assets.path() / "Items" / name) << json;
    }

    template <typename T>
    static std::shared_ptr<T> define(std::string id) {
        auto item = std::make_shared<T>();
        item->id = std::move(id);
        item->title = item->id;
        return item;
    }

    static std::shared_ptr<GunItem> gun(std::string id, std::int32_t maxAmmo) {
        auto g = define<GunItem>(std::move(id));
        g->maxAmmo = maxAmmo;
        return g;
    }

    static std::shared_ptr<magItem> magazine(std::string id, std::int32_t minAmmo, std::int32_t maxAmmo) {
        auto m = define<magItem>(std::move(id));
        m->minAmmo = minAmmo;
        m->maxAmmo = maxAmmo;
        return m;
    }

    testing_support::TempDir dir;
    testing_support::TempDir assets;
    engine::Device device{{.dataDir = dir.path()}};
    engine::Device::Scope in{device};
};

}  // namespace items_test
