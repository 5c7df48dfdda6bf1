// The save files' stream form: the names written for the game's classes and libraries, the vector
// and rotation surrogates, and BinaryFormatter, which turns the save records into MS-NRBF streams
// and back (docs/save-format.md shows the bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "data/save/cosmetics_data.h"
#include "data/save/player_account_data.h"
#include "data/save/save_data.h"
#include "engine/status.h"
#include "serial/record_model.h"

// The root record of a save file.
using SaveRecord = std::variant<SaveData, PlayerAccountData, cosmetics::CosmeticsData>;

// Writes the engine's three-float vector as the members "x", "y", "z" (Single) of an object of the
// vector class, and reads it back from those members by name.
class Vector3SerializationSurrogate {
public:
    // A new object of `vectorClass` in `doc` (inline where a typed member holds it).
    std::uint32_t getObjectData(const glm::vec3& v, serial::Document& doc, std::uint32_t vectorClass) const;
    engine::Status setObjectData(const serial::Document& doc, const serial::Object& object, glm::vec3& out) const;
};

// The same for the engine's rotation: "x", "y", "z", "w" (Single). No save record holds a rotation.
class QuaternionSerializationSurrogate {
public:
    std::uint32_t getObjectData(const glm::quat& q, serial::Document& doc, std::uint32_t rotationClass) const;
    engine::Status setObjectData(const serial::Document& doc, const serial::Object& object, glm::quat& out) const;
};

class BinaryFormatter {
public:
    // The library record naming the module of the game's record classes, the same in every file.
    static constexpr std::string_view gameLibrary = "Korvalis, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    // The library record of the engine's value types, and their full type names.
    static constexpr std::string_view engineLibrary =
        "Korvalis.Engine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr std::string_view vectorType = "Korvalis.Engine.Vector3";
    static constexpr std::string_view rotationType = "Korvalis.Engine.Quaternion";
    // The runtime's generic list of profiles, qualified by the game library's name:
    // "System.Collections.Generic.List`1[[PlayerProfile, " + gameLibrary + "]]".
    static const std::string& profileListType();
    // Object arrays nest (item records inside inventories inside profiles); deeper ones are refused
    // both ways, so whatever is written can be read back.
    static constexpr int maxArrayNesting = 32;

    Vector3SerializationSurrogate vectorSurrogate;
    QuaternionSerializationSurrogate rotationSurrogate;

    // One stream whose root is the record. Fails only for a record too large to be read back.
    engine::Status serialize(const SaveData& world, std::string& out) const;
    engine::Status serialize(const PlayerAccountData& account, std::string& out) const;
    engine::Status serialize(const cosmetics::CosmeticsData& cosmetics, std::string& out) const;

    // Reads one stream that must hold exactly one save record and only the game's classes, bound by
    // class name whatever library the stream names.
    engine::Status deserialize(std::string_view bytes, SaveRecord& out) const;
};
