// The world's option flags and server values keep their places in a save file: each flag is
// written into its own member, in the order the class names them, and read back from it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "data/save/save_format.h"

namespace {

// ServerSaveData's members in a stream: four flags of one byte, then the counter and the clock.
std::string serverValueBytes(const std::array<bool, 4>& flags, std::int32_t counter, float time) {
    std::string bytes;
    for (bool f : flags) bytes.push_back(f ? '\1' : '\0');
    char little[4];
    std::memcpy(little, &counter, 4);  // this machine and the stream are little-endian
    bytes.append(little, 4);
    std::memcpy(little, &time, 4);
    bytes.append(little, 4);
    return bytes;
}

TEST(WorldOptions, EachFlagIsWrittenToAndReadFromItsOwnMember) {
    // Members in stream order: multiplayer, startKit, permanentMinimap, creativeMode.
    bool ServerSaveData::*const flags[] = {&ServerSaveData::multiplayer, &ServerSaveData::startKit,
                                           &ServerSaveData::permanentMinimap, &ServerSaveData::creativeMode};
    for (std::size_t on = 0; on < std::size(flags); ++on) {
        SCOPED_TRACE(on);
        SaveData world;
        world.saveName = "north";
        world.serverData.*flags[on] = true;
        world.serverData.itemInstanceId = 0x01020304;
        world.serverData.time = 13.25f;
        std::string bytes;
        ASSERT_TRUE(BinaryFormatter().serialize(world, bytes));

        std::array<bool, 4> expected{};
        expected[on] = true;
        EXPECT_NE(bytes.find(serverValueBytes(expected, 0x01020304, 13.25f)), std::string::npos)
            << "the flag, the counter and the clock are written in their members' order";

        SaveRecord read;
        ASSERT_TRUE(BinaryFormatter().deserialize(bytes, read));
        const ServerSaveData& back = std::get<SaveData>(read).serverData;
        for (std::size_t i = 0; i < std::size(flags); ++i) EXPECT_EQ(back.*flags[i], i == on) << i;
        EXPECT_EQ(back.itemInstanceId, 0x01020304);
        EXPECT_EQ(back.time, 13.25f);
    }
}

}  // namespace
