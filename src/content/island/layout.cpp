// The places file reader: see layout.h.
#include "content/island/layout.h"

#include <cmath>
#include <system_error>

#include "content/scene_fields.h"
#include "engine/files.h"
#include "engine/resources.h"

namespace content {

using engine::AssetError;
using engine::AssetReader;
using engine::Status;
using nlohmann::json;

namespace {

// Turns a scene's places file into an IslandLayout and checks the values on the way. readLayout
// loads and parses the text, parseLayout runs a Reader over the JSON, and an error thrown anywhere
// below comes back from there as a failed Status. The Reader collects everything in one layout and
// looks names up in it, so the sections must be read in order: surfaces before props, both before
// buildings, and buildings before towns. Each JSON object gets its own AssetReader, labelled with
// its place in the file so that a message points at the faulty entry.
constexpr float kFar = 5000.0f;  // no coordinate of the island lies further out

// Labels a list entry for error messages: at("x.json towns", 2) gives "x.json towns[2]".
std::string at(const std::string& where, std::size_t i) { return where + "[" + std::to_string(i) + "]"; }

// A list field: absent gives an empty list.
const json& listField(AssetReader& r, std::string_view field) {
    // Static because the function returns a reference, which must outlive the call.
    static const json kEmpty = json::array();
    if (!r.has(field)) return kEmpty;
    const json& v = r.raw(field);
    // fail throws, so the lines after a check can rely on it. The same holds throughout the
    // reader.
    if (!v.is_array()) r.fail(field, "expected a list");
    // The cap applies to each list on its own, not to the file as a whole.
    if (v.size() > kMaxLayoutEntries) r.fail(field, "more than " + std::to_string(kMaxLayoutEntries) + " entries");
    return v;
}

// For sections whose entries are keyed by name. Unlike listField it has no fallback for an absent
// field.
const json& objectField(AssetReader& r, std::string_view field) {
    const json& v = r.raw(field);
    if (!v.is_object()) r.fail(field, "expected an object");
    if (v.size() > kMaxLayoutEntries) r.fail(field, "more than " + std::to_string(kMaxLayoutEntries) + " entries");
    return v;
}

// Callers pass a tighter limit for places inside a building (100) or a town (1000); otherwise kFar
// applies.
glm::vec2 point(const std::string& where, const json& v, float limit = kFar) { return scenePoint(where, v, limit); }

glm::vec2 pointField(AssetReader& r, std::string_view field, float limit = kFar) {
    return point(r.fileName() + " " + std::string(field), r.raw(field), limit);
}

glm::vec3 sizeField(AssetReader& r, std::string_view field, glm::vec3 fallback) {
    const glm::vec3 v = r.vec3(field, fallback);
    // The finiteness test is needed: NaN compares false with both bounds and would pass. The
    // fallback goes through the same check.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(v[i]) || v[i] <= 0.0f || v[i] > 500.0f) r.fail(field, "each size must be above 0 and at most 500");
    return v;
}

// Gives -1 for a character that is no hex digit, which the caller must test before using the
// value.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two hex digits per channel: "#ff8000" gives 255, 128 and 0, so about 1.0, 0.502 and 0.0.
// Alpha keeps the 1.0 the colour starts with.
engine::Color colourField(AssetReader& r, std::string_view field) {
    const std::string text = r.text(field);
    // The exact length also keeps the indices below, up to text[6], inside the string.
    if (text.size() != 7 || text[0] != '#') r.fail(field, "expected a colour \"#rrggbb\"");
    engine::Color c(1.0f);
    for (int i = 0; i < 3; ++i) {
        const int hi = hexDigit(text[1 + 2 * i]), lo = hexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) r.fail(field, "expected a colour \"#rrggbb\"");
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return c;
}

// The surface tags the hit effects know.
constexpr std::string_view kTags[] = {"Wood", "Tree", "Ground", "Stone", "Metal", "WaterContainer"};

// Reads one file into out_. Good for a single read, since the finished layout is moved out at the
// end. flatCount_ is the number of flats a town may refer to.
class Reader {
public:
    Reader(std::string fileName, int flatCount) : file_(std::move(fileName)), flatCount_(flatCount) {}

    IslandLayout read(const json& root) {
        AssetReader r(file_, root);
        // This order is fixed by the name lookups: props name surfaces, buildings name both, and
        // towns name building kinds and props.
        readSurfaces(objectField(r, "surfaces"));
        readProps(objectField(r, "props"));
        readBuildings(objectField(r, "buildings"));
        const json& towns = listField(r, "towns");
        for (std::size_t i = 0; i < towns.size(); ++i) readTown(at(file_ + " towns", i), towns[i]);
        const json& paths = listField(r, "paths");
        for (std::size_t i = 0; i < paths.size(); ++i) readPath(at(file_ + " paths", i), paths[i]);
        // Roads and nature are read as required objects, while towns and paths may be absent and
        // then stay empty.
        readRoads(file_ + " roads", r.raw("roads"));
        readNature(file_ + " nature", r.raw("nature"));
        r.finish();
        // A member is not moved on return by itself; without std::move the whole layout would be
        // copied.
        return std::move(out_);
    }

private:
    // Returns the name only if that surface has already been read, so the layout never holds a
    // surface name without an entry.
    std::string surface(AssetReader& r, std::string_view field) {
        std::string name = r.text(field);
        if (!out_.surfaces.contains(name)) r.fail(field, "no surface \"" + name + "\"");
        return name;
    }

    void readSurfaces(const json& surfaces) {
        // Keys of a parsed JSON object are unique, so the emplace below never finds its name
        // taken.
        for (const auto& [name, value] : surfaces.items()) {
            AssetReader r(file_ + " surfaces." + name, value);
            Surface s;
            s.tag = r.text("tag");
            bool known = false;
            // The comparison is exact, so "wood" is refused where "Wood" passes.
            for (std::string_view tag : kTags) known = known || tag == s.tag;
            if (!known) r.fail("tag", "not a surface tag");
            s.colour = colourField(r, "colour");
            r.finish();
            out_.surfaces.emplace(name, std::move(s));
        }
    }

    PartShape shape(AssetReader& r) {
        // The position of a name becomes the enum value, so this list must keep the order of
        // PartShape. The same goes for the other name lists below.
        static constexpr std::string_view kShapes[] = {"box", "cylinder", "sphere", "cone"};
        return r.enumeration<PartShape>("shape", kShapes, PartShape::Box);
    }

    // `single` changes nothing but the default centre; the checks are the same for both forms of a
    // prop.
    PropPart readPart(const std::string& where, const json& value, bool single) {
        AssetReader r(where, value);
        PropPart part;
        part.shape = shape(r);
        // Read before the centre, whose default depends on it: a single part 2 m high gets its
        // centre at y = 1, so its base is at 0.
        part.size = sizeField(r, "size", part.size);
        // A prop of one part stands on the ground unless told otherwise.
        part.center = r.vec3("center", single ? glm::vec3(0.0f, part.size.y * 0.5f, 0.0f) : glm::vec3(0.0f));
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(part.center[i]) || std::fabs(part.center[i]) > 100.0f) r.fail("center", "out of range");
        part.surface = surface(r, "surface");
        part.solid = r.flag("solid", true);
        r.finish();
        return part;
    }

    // Accepts two forms: an object with a "parts" list, or an object that is itself the one part.
    void readProps(const json& props) {
        for (const auto& [name, value] : props.items()) {
            const std::string where = file_ + " props." + name;
            AssetReader r(where, value);
            PropKind kind;
            if (r.has("parts")) {
                const json& parts = listField(r, "parts");
                // With this check every prop that gets into the layout has at least one part.
                if (parts.empty()) r.fail("parts", "a prop needs a part");
                for (std::size_t i = 0; i < parts.size(); ++i) kind.parts.push_back(readPart(at(where + ".parts", i), parts[i], false));
                r.finish();
            } else {
                // readPart opens its own reader on the same object and finishes that one; the
                // outer reader has only looked for "parts".
                kind.parts.push_back(readPart(where, value, true));
            }
            out_.props.emplace(name, std::move(kind));
        }
    }

    // Shared by placed props and nature's scatter kinds; both depend on readProps having run.
    std::string propName(AssetReader& r) {
        std::string name = r.text("prop");
        if (!out_.props.contains(name)) r.fail("prop", "no prop \"" + name + "\"");
        return name;
    }

    PlacedProp readPlacedProp(const std::string& where, const json& value, float limit) {
        AssetReader r(where, value);
        PlacedProp p;
        p.prop = propName(r);
        p.at = pointField(r, "at", limit);
        p.yaw = numberIn(r, "yaw", 0.0f, -360.0f, 360.0f);
        r.finish();
        return p;
    }

    // Reads an opening in a wall of the given length and height, with `at` measured from the
    // wall's middle. It leaves finish to the caller, because an exterior opening has its "side" in
    // the same object.
    Opening readOpening(AssetReader& r, float length, float height) {
        Opening o;
        o.door = r.flag("door", false);
        o.width = requiredIn(r, "width", 0.3f, length);
        o.at = numberIn(r, "at", 0.0f, -length * 0.5f, length * 0.5f);
        // A window defaults to 0.9 up to 2.0 m. A door starts at the floor and is 2.5 m high or as
        // high as the wall: 2.4 in the lowest wall allowed.
        o.bottom = numberIn(r, "bottom", o.door ? 0.0f : 0.9f, 0.0f, height);
        o.top = numberIn(r, "top", o.door ? std::min(2.5f, height) : 2.0f, o.bottom, height);
        if (o.door && o.bottom != 0.0f) r.fail("bottom", "a door reaches the floor");
        // The range of top still admits a value equal to bottom, so an opening without height is
        // refused here.
        if (o.top <= o.bottom) r.fail("top", "must be above the bottom");
        // In a wall 8 m long, an opening 2 m wide fits at 3 (3 + 1 = 4) but not at 3.5, where it
        // would end at 4.5.
        if (std::fabs(o.at) + o.width * 0.5f > length * 0.5f) r.fail("at", "the opening leaves the wall");
        return o;
    }

    void readBuildings(const json& buildings) {
        for (const auto& [name, value] : buildings.items()) {
            const std::string where = file_ + " buildings." + name;
            AssetReader r(where, value);
            BuildingKind b;
            b.size = pointField(r, "size", 200.0f);
            // size.y is the depth along z. pointField limits the distance from zero only, so this
            // check also turns away negative sizes.
            if (b.size.x < 2.0f || b.size.y < 2.0f) r.fail("size", "at least 2 m each way");
            b.height = requiredIn(r, "height", 2.4f, 30.0f);
            b.wall = numberIn(r, "wall", b.wall, 0.05f, 1.0f);
            b.walls = surface(r, "walls");
            b.floor = surface(r, "floor");
            b.roof = surface(r, "roof");
            static constexpr std::string_view kRoofs[] = {"flat", "gable"};
            b.roofShape = r.enumeration<RoofShape>("roofShape", kRoofs, RoofShape::Flat);
            // The default follows the shape, so roofShape is read first. A gable given a rise of 0
            // is built as a flat roof by buildingSolids.
            b.roofRise = numberIn(r, "roofRise", b.roofShape == RoofShape::Gable ? 1.5f : 0.0f, 0.0f, 20.0f);
            b.overhang = numberIn(r, "overhang", b.overhang, 0.0f, 3.0f);

            const json& openings = listField(r, "openings");
            for (std::size_t i = 0; i < openings.size(); ++i) {
                AssetReader o(at(where + ".openings", i), openings[i]);
                static constexpr std::string_view kSides[] = {"front", "back", "left", "right"};
                ExteriorOpening e;
                e.side = o.enumeration<WallSide>("side", kSides);
                const bool across = e.side == WallSide::Front || e.side == WallSide::Back;
                // Measured between the inner faces, which keeps openings out of the corners: a
                // front 10 m wide with walls of 0.2 allows 9.6 m. Front and back run along x, the
                // sides along z.
                const float length = (across ? b.size.x : b.size.y) - 2.0f * b.wall;
                e.opening = readOpening(o, length, b.height);
                o.finish();
                b.openings.push_back(e);
            }
            const json& partitions = listField(r, "partitions");
            for (std::size_t i = 0; i < partitions.size(); ++i) {
                AssetReader p(at(where + ".partitions", i), partitions[i]);
                Partition part;
                const glm::vec2 half = b.size * 0.5f;
                // Relative to the building's middle. 100 is half the largest size of 200, so it
                // reaches every point of a footprint; the exact bounds are checked next.
                part.from = pointField(p, "from", 100.0f);
                part.to = pointField(p, "to", 100.0f);
                for (glm::vec2 q : {part.from, part.to})
                    if (std::fabs(q.x) > half.x || std::fabs(q.y) > half.y) p.fail("to", "outside the footprint");
                // Exactly one coordinate may differ. The two tests are equal when both differ (a
                // diagonal) or neither does (no length), and both cases fail.
                if ((part.from.x != part.to.x) == (part.from.y != part.to.y))
                    p.fail("to", "a partition runs along x or along z");
                // One of the two terms is zero, so the sum is the plain length: from (0, -3) to
                // (0, 3) gives 6.
                const float length = std::fabs(part.to.x - part.from.x) + std::fabs(part.to.y - part.from.y);
                const json& gaps = listField(p, "openings");
                for (std::size_t k = 0; k < gaps.size(); ++k) {
                    AssetReader g(at(where + ".partitions[" + std::to_string(i) + "].openings", k), gaps[k]);
                    // Takes the whole length of the partition, with no wall thickness deducted.
                    part.openings.push_back(readOpening(g, length, b.height));
                    g.finish();
                }
                p.finish();
                b.partitions.push_back(std::move(part));
            }
            const json& rooms = listField(r, "rooms");
            for (std::size_t i = 0; i < rooms.size(); ++i) {
                AssetReader room(at(where + ".rooms", i), rooms[i]);
                Room made;
                made.name = room.text("name");
                made.at = pointField(room, "at", 100.0f);
                // Stricter than for partitions: a room's point may not lie on the edge itself.
                if (std::fabs(made.at.x) >= b.size.x * 0.5f || std::fabs(made.at.y) >= b.size.y * 0.5f)
                    room.fail("at", "outside the footprint");
                room.finish();
                b.rooms.push_back(std::move(made));
            }
            const json& props = listField(r, "props");
            for (std::size_t i = 0; i < props.size(); ++i) b.props.push_back(readPlacedProp(at(where + ".props", i), props[i], 100.0f));
            r.finish();
            out_.buildings.emplace(name, std::move(b));
        }
    }

    void readTown(const std::string& where, const json& value) {
        AssetReader r(where, value);
        Town t;
        t.name = r.text("name");
        if (t.name.empty()) r.fail("name", "must not be empty");
        t.character = r.text("character", "");
        t.flat = r.integer("flat");
        // An index from 0 to flatCount_ - 1. With no flats on the island, any town is refused.
        if (t.flat < 0 || t.flat >= flatCount_) r.fail("flat", "no such flat on the island");
        const json& buildings = listField(r, "buildings");
        for (std::size_t i = 0; i < buildings.size(); ++i) {
            AssetReader b(at(where + ".buildings", i), buildings[i]);
            PlacedBuilding placed;
            placed.kind = b.text("kind");
            // Checked here so that a placed building always refers to a kind in the layout.
            if (!out_.buildings.contains(placed.kind)) b.fail("kind", "no building kind \"" + placed.kind + "\"");
            placed.at = pointField(b, "at", 1000.0f);
            placed.yaw = numberIn(b, "yaw", 0.0f, -360.0f, 360.0f);
            b.finish();
            t.buildings.push_back(std::move(placed));
        }
        const json& props = listField(r, "props");
        for (std::size_t i = 0; i < props.size(); ++i) t.props.push_back(readPlacedProp(at(where + ".props", i), props[i], 1000.0f));
        const json& fences = listField(r, "fences");
        for (std::size_t i = 0; i < fences.size(); ++i) {
            AssetReader f(at(where + ".fences", i), fences[i]);
            Fence fence{pointField(f, "from", 1000.0f), pointField(f, "to", 1000.0f)};
            f.finish();
            t.fences.push_back(fence);
        }
        const json& anchors = listField(r, "anchors");
        for (std::size_t i = 0; i < anchors.size(); ++i) {
            AssetReader a(at(where + ".anchors", i), anchors[i]);
            static constexpr std::string_view kKinds[] = {"spawn", "loot", "zombies"};
            AnchorSpec anchor;
            anchor.name = a.text("name");
            if (anchor.name.empty()) a.fail("name", "must not be empty");
            // No fallback is passed, so unlike a part's shape an anchor's kind has no default.
            anchor.kind = a.enumeration<AnchorKind>("kind", kKinds);
            anchor.at = pointField(a, "at", 1000.0f);
            a.finish();
            t.anchors.push_back(std::move(anchor));
        }
        r.finish();
        out_.towns.push_back(std::move(t));
    }

    void readPath(const std::string& where, const json& value) {
        AssetReader r(where, value);
        Path p;
        p.width = numberIn(r, "width", 0.0f, 0.0f, 50.0f);
        const json& points = listField(r, "points");
        // An absent list arrives here as an empty one and fails the same way.
        if (points.size() < 2) r.fail("points", "expected a list of at least two [x, z]");
        for (std::size_t k = 0; k < points.size(); ++k) p.points.push_back(point(at(where + " points", k), points[k]));
        r.finish();
        out_.paths.push_back(std::move(p));
    }

    RoadStyle readStyle(const std::string& where, const json& value) {
        AssetReader r(where, value);
        RoadStyle s;
        s.width = requiredIn(r, "width", 0.5f, 50.0f);
        s.surface = surface(r, "surface");
        r.finish();
        return s;
    }

    void readRoads(const std::string& where, const json& value) {
        AssetReader r(where, value);
        // A reference into the layout: each setting's current value serves as the fallback for its
        // own field, so an absent field keeps the struct's default.
        RoadSettings& s = out_.roads;
        s.road = readStyle(where + ".road", r.raw("road"));
        s.path = readStyle(where + ".path", r.raw("path"));
        s.groundOffset = numberIn(r, "groundOffset", s.groundOffset, 0.0f, 2.0f);
        s.skirtDepth = numberIn(r, "skirtDepth", s.skirtDepth, 0.0f, 10.0f);
        s.skirtOut = numberIn(r, "skirtOut", s.skirtOut, 0.0f, 10.0f);
        s.step = numberIn(r, "step", s.step, 0.5f, 50.0f);
        s.cornerRadius = numberIn(r, "cornerRadius", s.cornerRadius, 0.0f, 200.0f);
        r.finish();
    }

    void readNature(const std::string& where, const json& value) {
        AssetReader r(where, value);
        NatureSettings& n = out_.nature;
        // A negative seed is accepted and wraps: -1 becomes 4294967295.
        n.seed = static_cast<std::uint32_t>(r.integer("seed"));
        n.cell = numberIn(r, "cell", n.cell, 2.0f, 200.0f);
        n.coverScale = numberIn(r, "coverScale", n.coverScale, 1.0f, 1.0e5f);
        n.townMargin = numberIn(r, "townMargin", n.townMargin, 0.0f, 500.0f);
        n.roadMargin = numberIn(r, "roadMargin", n.roadMargin, 0.0f, 100.0f);
        const json& kinds = listField(r, "kinds");
        // Running sum of the densities, checked after every kind so that the message names the one
        // that goes past 1.
        float total = 0.0f;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            AssetReader k(at(where + ".kinds", i), kinds[i]);
            ScatterKind s;
            s.prop = propName(k);
            s.density = requiredIn(k, "density", 0.0f, 1.0f);
            s.minHeight = numberIn(k, "minHeight", s.minHeight, -100.0f, 2000.0f);
            // minHeight is the lower bound here, so it has to be read first; a minimum of 5 makes
            // the range 5 to 2000. The scales below work the same way.
            s.maxHeight = numberIn(k, "maxHeight", s.maxHeight, s.minHeight, 2000.0f);
            s.maxSlope = numberIn(k, "maxSlope", s.maxSlope, 0.0f, 89.0f);
            s.minScale = numberIn(k, "minScale", s.minScale, 0.05f, 20.0f);
            s.maxScale = numberIn(k, "maxScale", s.maxScale, s.minScale, 20.0f);
            s.sink = numberIn(k, "sink", s.sink, 0.0f, 10.0f);
            s.woods = k.flag("woods", false);
            k.finish();
            total += s.density;
            // The small allowance absorbs float rounding: ten kinds of 0.1 add up to slightly more
            // than 1.
            if (total > 1.0f + 1e-5f) k.fail("density", "the kinds' densities add up to more than 1");
            n.kinds.push_back(std::move(s));
        }
        r.finish();
    }

    std::string file_;
    int flatCount_;
    IslandLayout out_;
};

}  // namespace

// Names the places file next to the scene file: "maps/a.json" gives "maps/a.places.json". Only the
// last extension is dropped, so "a.b.json" gives "a.b.places.json".
std::filesystem::path layoutFileFor(const std::filesystem::path& sceneFile) {
    std::filesystem::path file = sceneFile;
    file.replace_filename(sceneFile.stem().string() + ".places.json");
    return file;
}

// Turns exceptions into a Status. `out` is assigned only once the whole file has been read, so a
// file that fails a check leaves it as it was.
Status parseLayout(const json& file, const std::string& fileName, int flatCount, IslandLayout& out) {
    try {
        if (!file.is_object()) return Status::failure(fileName + ": not a JSON object");
        out = Reader(fileName, flatCount).read(file);
        return Status::success();
    } catch (const AssetError& e) {
        return Status::failure(e.what());
    } catch (const json::exception& e) {
        // The JSON library's messages do not know the file, so its name is put in front.
        return Status::failure(fileName + ": " + e.what());
    }
}

Status readLayout(const std::filesystem::path& file, int flatCount, IslandLayout& out) {
    std::error_code ec;
    // The error_code form reports a missing or unreadable file through ec instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return Status::failure("Failed to load file " + file.string() + ": " + ec.message());
    // Tested before the content is read, so an oversized file is never loaded into memory.
    if (size > kMaxLayoutFileBytes) return Status::failure(file.filename().string() + ": larger than 4 MiB");
    std::string text;
    if (Status read = engine::files::readAll(file, text); !read)
        return Status::failure("Failed to load file " + file.string() + ": " + read.error());
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // line tests.
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return Status::failure(file.filename().string() + ": not valid JSON");
    // Passes only the file's name, so messages about its content leave out the directory.
    return parseLayout(parsed, file.filename().string(), flatCount, out);
}

}  // namespace content
