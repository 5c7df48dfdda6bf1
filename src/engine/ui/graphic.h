// Graphic, Image and Text: the visible user-interface elements, and what the ray cast hits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/render/color.h"
#include "engine/ui/rich_text.h"

namespace engine {

class Canvas;
class RectTransform;

// A visible element: drawn, and hit by the user-interface ray cast when raycastTarget is set, while
// it is enabled, its object is active and its canvas is shown. The ray cast hits the element's
// rectangle whatever its colour, so a fully transparent image still blocks what lies under it.
class Graphic : public Component {
public:
    Color color = colors::white;
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest canvas above or on this object; null when the element is on no canvas.
    Canvas* canvas() const;
};

class Image final : public Graphic {
public:
    // The sprite's asset name; empty draws a plain rectangle in the colour.
    std::string sprite;
};

// Where a label's lines sit in its rectangle.
enum class TextAnchor : std::uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A label. With richText on, the text is markup (see rich_text.h): text from other players must go
// through escapeRichText before it is put into one.
class Text final : public Graphic {
public:
    bool richText = true;
    float fontSize = 36.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    // What the player reads (the markup's tags removed when richText is on).
    std::string plainText() const;
    std::vector<TextSpan> spans() const;

private:
    std::string text_;
};

}  // namespace engine
