// Graphic, Image and Text: see graphic.h.
#include "engine/ui/graphic.h"

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject().getComponentInParent<Canvas>(true); }

std::string Text::plainText() const { return richText ? stripRichText(text_) : text_; }

std::vector<TextSpan> Text::spans() const {
    if (!richText) return text_.empty() ? std::vector<TextSpan>{} : std::vector<TextSpan>{TextSpan{text_, {}}};
    return parseRichText(text_);
}

}  // namespace engine
