// The UI painter: draws the engine's user-interface model with Dear ImGui's draw lists and its
// OpenGL 3 renderer — every canvas in order, texts placed in the world, images, controls, masks
// and the interface animations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/lru_cache.h"
#include "engine/ui/rect_transform.h"

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace engine {
class Graphic;
class Text;
class World;
struct UiElement;
}  // namespace engine

namespace frontend {

// Only the model is drawn: presses and typing reach controls through the engine's input and event
// system (the input feed), so the window behaves as the headless driver does. ImGui gets the
// pointer from the engine's input each frame, not from SDL, because its SDL backend reads the mouse
// only while the window has keyboard focus.
//
// Fonts are the DejaVu family (regular, bold, oblique, bold oblique) from the system's font folder;
// without them ImGui's built-in font is used and one line logged. Glyphs beyond the scripts baked at
// start (Latin, Greek, Cyrillic, common symbols) are added when a text first shows them, so players'
// names and chat in other scripts render; at most kMaxExtraGlyphs are ever added.
//
// The widths of the texts' pieces (a word with the spaces after it, in one face and size) are
// measured once and kept for the frames after, at most kMaxMeasuredTexts of them, the least recently
// drawn given up first; a piece longer than kMaxMeasuredBytes is measured each time. Sprite textures
// are kept the same way, at most kMaxSprites between frames.
class UiPainter {
public:
    static constexpr std::size_t kMaxExtraGlyphs = 4096;
    static constexpr std::size_t kMaxSprites = 256;
    static constexpr std::size_t kMaxMeasuredTexts = 4096;
    static constexpr std::size_t kMaxMeasuredBytes = 256;
    static constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";

    // Needs the GL 3.3 context it will draw with current.
    UiPainter();
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Draws the current device's world into the bound framebuffer of `drawable` pixels: texts in
    // the world (seen by the main camera), then the canvases by sorting order.
    void paint(engine::World& world, glm::ivec2 drawable);

    bool hasDejaVu() const { return dejaVu_; }
    std::size_t spriteCount() const { return sprites_.size(); }
    bool holdsSprite(const std::string& name) const { return sprites_.contains(name); }
    std::size_t extraGlyphCount() const { return extraGlyphs_.size(); }
    std::size_t measuredTextCount() const { return widths_.size(); }
    // Texts measured since the painter was made (widths kept are not measured again).
    std::size_t measurements() const { return measurements_; }

private:
    enum Face { Regular, Bold, Italic, BoldItalic, FaceCount };
    // A piece of text in one face and size; the size is kept by its bits, so every size, even one
    // that is not a number, finds its own entry.
    struct WidthKey {
        std::string text;
        std::uint32_t sizeBits = 0;
        int face = 0;
    };
    struct WidthKeyView {
        std::string_view text;
        std::uint32_t sizeBits = 0;
        int face = 0;
    };
    struct WidthKeyHash {
        using is_transparent = void;
        std::size_t operator()(const WidthKeyView& k) const;
        std::size_t operator()(const WidthKey& k) const { return (*this)(WidthKeyView{k.text, k.sizeBits, k.face}); }
    };
    struct WidthKeyEqual {
        using is_transparent = void;
        static WidthKeyView view(const WidthKey& k) { return {k.text, k.sizeBits, k.face}; }
        static const WidthKeyView& view(const WidthKeyView& k) { return k; }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            const WidthKeyView& x = view(a);
            const WidthKeyView& y = view(b);
            return x.sizeBits == y.sizeBits && x.face == y.face && x.text == y.text;
        }
    };
    // How an element is placed and looks this frame.
    struct Frame {
        engine::RectTransform::Affine toScreen;  // the element's own space (y up) to screen pixels
        engine::Rect rect;
        float alpha = 1.0f;  // from "Show"
        float scale = 1.0f;  // from "ItemPop", about animPivot
        glm::vec2 animPivot{0.0f};
    };

    void buildFonts();
    static int faceOf(bool bold, bool italic) { return (bold ? Bold : Regular) + (italic ? Italic : Regular); }
    // The widths of [begin, end) in the face at `size` font pixels, as ImGui measures them: of the
    // whole, and of the whole without its trailing spaces (a word laid out without them).
    struct Widths {
        float whole = 0.0f;
        float trimmed = 0.0f;
    };
    Widths textWidths(int face, float size, const char* begin, const char* end);
    // Notes glyphs a text needs that the atlas lacks; the atlas is rebuilt at the next frame.
    void wantGlyphs(const std::string& utf8);
    unsigned int spriteTexture(const std::string& name);

    void paintElement(const engine::UiElement& element, glm::ivec2 drawable);
    void paintWorldText(engine::Text& text, glm::ivec2 drawable);
    // Draws in the element's own space with y down; the vertices made are then carried to the
    // screen by `frame`.
    void beginElement(const glm::vec2 clipMin, const glm::vec2 clipMax);
    void endElement(const Frame& frame, glm::ivec2 drawable);
    void drawText(const engine::Text& text, const Frame& frame, float wrapWidth);
    void drawControl(const engine::Graphic& graphic, const Frame& frame);

    ImGuiContext* context_ = nullptr;
    ImDrawList* list_ = nullptr;  // this frame's draw list
    int firstVertex_ = 0;
    ImFont* fonts_[FaceCount] = {};
    bool dejaVu_ = false;
    std::vector<std::uint16_t> ranges_;  // the glyph ranges the atlas was built with
    std::set<unsigned int> extraGlyphs_;
    bool glyphsWanted_ = false;
    int framesSinceBuild_ = 0;
    engine::LruCache<std::string, unsigned int> sprites_;  // GL textures by sprite name
    engine::LruCache<WidthKey, Widths, WidthKeyHash, WidthKeyEqual> widths_;
    std::size_t measurements_ = 0;
};

}  // namespace frontend
