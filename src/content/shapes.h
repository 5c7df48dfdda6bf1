// The game's models and material colours, generated from shapes: the one table that maps the asset
// names items and prefabs use (an item's `go` and `mapGo`, a clothing item's `mat`, the body's
// parts) to what the renderer draws. There are no binary art files; new content adds its entries
// to the tables in shapes.cpp.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/color.h"

namespace engine {
class GameObject;
class Material;
class Renderer;
class RenderMesh;
}  // namespace engine

namespace content {

// A model: its parts and the colour of each material slot the parts use.
struct ShapeModel {
    std::shared_ptr<const engine::RenderMesh> mesh;
    std::vector<engine::Color> colors;
};

// The model for an asset name, or null when the table has none. The table is built once and never
// changes, so every device may read it.
const ShapeModel* findModel(std::string_view name);
// The colour of a material asset name (`mat`), or nothing when the table has none.
std::optional<engine::Color> findMaterialColor(std::string_view name);
// Every model name, sorted.
std::vector<std::string> modelNames();
// Every material name, sorted.
std::vector<std::string> materialNames();

// The current device's shared material for a material asset name, made on first use with the
// table's colour (white, and a warning, for a name the table lacks). The same name gives the same
// material, so objects drawn alike share it.
std::shared_ptr<engine::Material> sharedMaterial(std::string_view name);

// Adds a renderer drawing model `name` to `object`, its slots taking the device's shared materials
// "<name>/<slot>". An unknown name adds nothing, logs a warning and gives null.
engine::Renderer* addModel(engine::GameObject& object, std::string_view name);

}  // namespace content
