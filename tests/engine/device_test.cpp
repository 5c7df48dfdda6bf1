// Devices share nothing: each DeviceLocal has one slot per device, made fresh from its initial value.
#include "engine/device.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// Two namespace-level DeviceLocal variables are read and written through the current device, which
// a Device::Scope selects, or through on() with a device named. The tests check that a write stays
// in its device's slot, that scopes restore the device before them, and that log calls reach
// subscribers in order.
DeviceLocal<int> gCounter{10};
DeviceLocal<std::vector<std::string>> gNames;

TEST(DeviceLocal, TwoDevicesDoNotShareASlot) {
    testing_support::TempDir d1, d2;
    Device host({.dataDir = d1.path(), .name = "host"});
    Device client({.dataDir = d2.path(), .name = "client"});
    {
        Device::Scope in(host);
        gCounter = 11;
        gNames->push_back("host only");
    }
    {
        Device::Scope in(client);
        // The host's 11 is not seen here; the client's slot starts from the initial 10.
        EXPECT_EQ(gCounter.get(), 10);
        EXPECT_TRUE(gNames->empty());
        gCounter.get() += 5;
    }
    // No scope is open at this point, so on() names the device. The client's value is 10 + 5 = 15.
    EXPECT_EQ(gCounter.on(host), 11);
    EXPECT_EQ(gCounter.on(client), 15);
}

TEST(DeviceLocal, AFreshDeviceStartsFromTheInitialValue) {
    for (int run = 0; run < 2; ++run) {
        testing_support::TempDir dir;
        Device device({.dataDir = dir.path()});
        Device::Scope in(device);
        EXPECT_EQ(gCounter.get(), 10) << "run " << run;
        // Leaves 99 behind on purpose: the second run must read 10 again, because the slot belongs
        // to the device and not to the variable.
        gCounter = 99;
    }
}

TEST(DeviceLocal, ScopesNestAndRestore) {
    testing_support::TempDir d1, d2;
    Device a({.dataDir = d1.path()}), b({.dataDir = d2.path()});
    EXPECT_EQ(Device::currentOrNull(), nullptr);
    {
        Device::Scope inA(a);
        {
            Device::Scope inB(b);
            EXPECT_EQ(&Device::current(), &b);
        }
        EXPECT_EQ(&Device::current(), &a);
    }
    EXPECT_EQ(Device::currentOrNull(), nullptr);
}

TEST(Log, MessagesReachSubscribersWithTheirType) {
    testing_support::TempDir dir;
    Device device({.dataDir = dir.path(), .developmentBuild = true});
    Device::Scope in(device);
    device.log().echoToStderr = false;
    std::vector<std::pair<std::string, LogType>> seen;
    device.log().messageReceived.add([&](const std::string& m, const std::string&, LogType t) { seen.emplace_back(m, t); });
    logInfo("hello");
    logWarning("careful");
    logError("Failed to load file");
    logException("boom", "at frame 1");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2], std::make_pair(std::string("Failed to load file"), LogType::Error));
    EXPECT_EQ(seen[3].second, LogType::Exception);
    EXPECT_TRUE(device.log().isDevelopmentBuild());
}

}  // namespace
}  // namespace engine
