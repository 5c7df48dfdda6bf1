// The UI painter. See ui_painter.h.
#include "frontend/ui_painter.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>  // ImTextCharFromUtf8
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <numbers>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/animation/animator.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/render/renderers.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "frontend/ui_sprites.h"

namespace frontend {

namespace {

constexpr float kBakeSize = 32.0f;     // pixels the glyphs are rasterized at; other sizes scale
constexpr int kRebuildEvery = 30;      // frames between atlas rebuilds for new glyphs, at most
constexpr int kSpritePixels = 128;
constexpr float kWorldTextScale = 0.01f;  // metres per font unit of a text in the world
// Passed to RenderText, which drops glyphs outside its rectangle. Text is laid out before
// endElement moves it to the screen, so a screen rectangle would cut the wrong glyphs;
// PushClipRect does the real clipping.
const ImVec4 kNoClip(-1e9f, -1e9f, 1e9f, 1e9f);

// Scripts baked at start: Latin with its extensions, Greek, Cyrillic, punctuation, currency,
// arrows, and the symbols players put in names.
constexpr ImWchar kBaseRanges[] = {
    0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x2000, 0x206F,
    0x20A0, 0x20CF, 0x2190, 0x21FF, 0x2500, 0x25FF, 0x2600, 0x26FF, 0,
};

// The table is read as pairs with both ends included, up to the closing 0: U+024F is in, while
// U+0250 falls between the first two pairs and is not.
bool inBaseRanges(unsigned int c) {
    for (std::size_t i = 0; kBaseRanges[i] != 0; i += 2)
        if (c >= kBaseRanges[i] && c <= kBaseRanges[i + 1]) return true;
    return false;
}

ImU32 toImGui(engine::Color c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                                 std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)));
}

// The element's rectangle in the painting space: its own space with y pointing down.
struct Box {
    ImVec2 min, max;
};
// Negating y swaps the edges: a rectangle from y = 10 to y = 30 becomes -30 to -10, with its top
// as min.y. endElement negates once more before it applies the element's transform.
Box boxOf(const engine::Rect& r) { return {ImVec2(r.min.x, -r.max().y), ImVec2(r.max().x, -r.min.y)}; }

// The interface animations by state name: "ItemPop" pops an element in (from small, past its size,
// back), "Show" fades a notice in, holds it and fades it out.
float itemPopScale(float t) { return t >= 1.0f ? 1.0f : 0.6f + 0.4f * t + 0.25f * std::sin(std::numbers::pi_v<float> * t); }
// Rises over the first tenth and falls over the last fifth: t = 0.05 and t = 0.9 both give 0.5.
// Once finished it stays at 0, so paintElement skips the element from then on.
float showAlpha(float t) {
    if (t >= 1.0f) return 0.0f;
    if (t < 0.1f) return t / 0.1f;
    if (t > 0.8f) return (1.0f - t) / 0.2f;
    return 1.0f;
}

}  // namespace

// Needs a current OpenGL context, as the backend started here and the textures made later belong
// to it.
UiPainter::UiPainter() {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    io.LogFilename = nullptr;
    // Reads the atlas through ImGui::GetIO(), so the context must already be current, and fills it
    // before the backend turns it into a texture.
    buildFonts();
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

// The OpenGL context must still be current here, because textures are deleted. The backend goes
// before the ImGui context that holds its state.
UiPainter::~UiPainter() {
    ImGui::SetCurrentContext(context_);
    while (!sprites_.empty()) {
        // The cache holds bare texture names, so dropping an entry frees nothing on the GPU; each
        // name has to be deleted by hand.
        const GLuint id = sprites_.popLeastRecent().second;
        glDeleteTextures(1, &id);
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
}

// Rebuilds the atlas on the CPU from the base ranges plus the characters gathered by wantGlyphs.
// After a rebuild the caller must also replace the font texture, as paint does, or the glyph
// coordinates would refer to the old picture.
void UiPainter::buildFonts() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(kBaseRanges);
    for (unsigned int c : extraGlyphs_) builder.AddChar(static_cast<ImWchar>(c));
    ImVector<ImWchar> built;
    builder.BuildRanges(&built);
    // The atlas reads the ranges whenever it builds: they live as long as the painter.
    static_assert(sizeof(ImWchar) == sizeof(ranges_[0]));
    ranges_.assign(built.begin(), built.end());

    static constexpr const char* kFiles[FaceCount] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                                      "DejaVuSans-BoldOblique.ttf"};
    const std::filesystem::path folder(kFontFolder);
    std::error_code error;
    // The overload taking an error code returns false for a missing or unreadable folder where the
    // other would throw.
    dejaVu_ = std::all_of(std::begin(kFiles), std::end(kFiles), [&](const char* f) { return std::filesystem::is_regular_file(folder / f, error); });
    if (dejaVu_) {
        for (int face = 0; face < FaceCount; ++face) {
            ImFontConfig config;
            config.OversampleH = 2;
            config.OversampleV = 1;
            fonts_[face] = atlas.AddFontFromFileTTF((folder / kFiles[face]).c_str(), kBakeSize, &config, ranges_.data());
            // A single face that fails to load moves all of them to the built-in font, so a text
            // never mixes the two.
            if (!fonts_[face]) dejaVu_ = false;
        }
    }
    if (!dejaVu_) {
        // Drops any faces added before the failure, so they take no room in the atlas.
        atlas.Clear();
        engine::logWarning(std::string("The DejaVu fonts are not in ") + kFontFolder + ": texts use the built-in font");
        ImFontConfig config;
        config.SizePixels = kBakeSize;
        ImFont* fallback = atlas.AddFontDefault(&config);
        // Bold and italic point at the same font here, so those styles look like plain text.
        for (ImFont*& f : fonts_) f = fallback;
    }
    atlas.Build();
    widths_.clear();  // the glyphs just added measure differently from the fallback they replace
    // Cleared even if the font files lack some of the wanted characters. These stay in
    // extraGlyphs_, so wantGlyphs does not ask again and no endless run of rebuilds follows.
    glyphsWanted_ = false;
    framesSinceBuild_ = 0;
}

// Takes the view form of the key, so a lookup can hash the caller's characters without building a
// string.
std::size_t UiPainter::WidthKeyHash::operator()(const WidthKeyView& k) const {
    const std::size_t text = std::hash<std::string_view>{}(k.text);
    // The size's 32 bits are shifted up by 8, leaving the low bits to the face, so the same size
    // in two faces gives different numbers. The text's hash is then stirred in so that the parts
    // do not simply cancel.
    return text ^ (std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(k.sizeBits) << 8) | static_cast<std::uint64_t>(k.face)) +
                   0x9e3779b97f4a7c15ULL + (text << 6) + (text >> 2));
}

// Measures a run of text once per face and size and remembers both widths. It returns a copy, so a
// result stays good when a later call drops the entry from the cache.
UiPainter::Widths UiPainter::textWidths(int face, float size, const char* begin, const char* end) {
    // The size is compared by its exact bits, and the view points at the caller's characters, so
    // nothing is allocated when the width is already known.
    const WidthKeyView key{std::string_view(begin, static_cast<std::size_t>(end - begin)), std::bit_cast<std::uint32_t>(size), face};
    if (const Widths* kept = widths_.find(key)) return *kept;
    ++measurements_;
    const char* trimmed = end;
    while (trimmed > begin && trimmed[-1] == ' ') --trimmed;
    Widths widths;
    widths.whole = fonts_[face]->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x;
    // The width without the closing spaces decides whether a word still fits on its line. Without
    // such spaces the second measurement is saved.
    widths.trimmed = trimmed == end ? widths.whole : fonts_[face]->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, trimmed).x;
    // Long runs are measured afresh on each call, so that a few huge texts cannot fill the cache's
    // memory.
    if (key.text.size() > kMaxMeasuredBytes) return widths;
    // The key now gets its own string, because the caller's characters may be gone by the next
    // lookup.
    widths_.insert(WidthKey{std::string(key.text), key.sizeBits, face}, widths);
    while (widths_.size() > kMaxMeasuredTexts) widths_.popLeastRecent();
    return widths;
}

// Notes characters the atlas lacks; it does not add them at once, since the frame being recorded
// uses the present atlas. Until paint rebuilds it they show as the fallback glyph.
void UiPainter::wantGlyphs(const std::string& utf8) {
    const char* at = utf8.data();
    const char* end = at + utf8.size();
    while (at < end) {
        unsigned int c = 0;
        const int length = ImTextCharFromUtf8(&c, at, end);
        // Without progress the loop would never end, so it gives up on the rest of the string.
        if (length <= 0) break;
        at += length;
        // ImGui here keeps 16-bit glyph codes: characters beyond show as the fallback glyph.
        if (c < 0x80 || c > 0xFFFF || inBaseRanges(c) || extraGlyphs_.contains(c)) continue;
        // Bounds the atlas: once the set is full, further new characters keep the fallback glyph.
        if (extraGlyphs_.size() >= kMaxExtraGlyphs) return;
        extraGlyphs_.insert(c);
        glyphsWanted_ = true;
    }
}

// Gives the texture of a named sprite, generating and uploading it on first use. It may be called
// while a frame is being recorded, so it removes nothing from the cache, which can exceed
// kMaxSprites until the next paint.
unsigned int UiPainter::spriteTexture(const std::string& name) {
    if (const unsigned int* kept = sprites_.find(name)) return *kept;
    const SpritePixels pixels = generateSprite(name, kSpritePixels);
    // The binding in place is remembered and put back below, so that an upload in the middle of a
    // frame does not disturb other drawing code.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // There is just one mipmap level. OpenGL's default minifying filter expects a full chain and
    // would treat the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering at a border from blending in pixels of the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // This setting is global to the context: a row length left over from another upload would make
    // OpenGL read the rows at the wrong places.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    sprites_.insert(name, texture);
    return texture;
}

// Paints a whole frame: upkeep of atlas and sprites first, then input, recording and drawing. The
// upkeep has to come before NewFrame, since from there on the draw list refers to the font texture
// and the sprites' names.
void UiPainter::paint(engine::World& world, glm::ivec2 drawable) {
    ImGui::SetCurrentContext(context_);
    if (drawable.x < 1 || drawable.y < 1) return;
    // The counter moves only while glyphs are wanted. A character first met in frame 10 is counted
    // from frame 11 and baked in frame 40, along with others met meanwhile, so a burst of new
    // names costs one rebuild.
    if (glyphsWanted_ && ++framesSinceBuild_ >= kRebuildEvery) {
        buildFonts();
        // The glyphs have moved within the atlas, so the texture must be replaced before anything
        // is drawn with the new coordinates.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    // The sprites drawn least recently go once there are too many; none is in use between frames.
    while (sprites_.size() > kMaxSprites) {
        const GLuint id = sprites_.popLeastRecent().second;
        glDeleteTextures(1, &id);
    }

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(drawable.x), static_cast<float>(drawable.y));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    // ImGui asserts that time moves forward between frames, so a step of 0 is raised to a tiny
    // one.
    io.DeltaTime = std::max(1e-4f, engine::unscaledDeltaTime());
    engine::Input& input = engine::input();
    const glm::vec2 pointer = input.mousePosition();
    // The engine counts y from the bottom and ImGui from the top: in a drawable 720 high, 700
    // becomes 20.
    io.MousePos = ImVec2(pointer.x, static_cast<float>(drawable.y) - pointer.y);
    for (int b = 0; b < engine::Input::kMouseButtons; ++b) io.MouseDown[b] = input.getMouseButton(b);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    list_ = ImGui::GetBackgroundDrawList();
    // The draw list keeps its order, so labels in the world lie beneath the interface.
    for (engine::Text* text : engine::worldSpaceTexts(world)) paintWorldText(*text, drawable);
    for (const engine::UiElement& element : engine::uiDrawList(world)) paintElement(element, drawable);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The list belongs to ImGui and is good for this frame only; the helpers that use it must run
    // between NewFrame and here.
    list_ = nullptr;
}

// Opens an element, to be closed by endElement before the next one starts, as there is one
// firstVertex_. The clip rectangle is in screen pixels with y down, although the vertices that
// follow are not yet: it is applied when the list is drawn, by which time they have been moved.
void UiPainter::beginElement(const glm::vec2 clipMin, const glm::vec2 clipMax) {
    list_->PushClipRect(ImVec2(clipMin.x, clipMin.y), ImVec2(clipMax.x, clipMax.y), false);
    firstVertex_ = list_->VtxBuffer.Size;
}

// Moves whatever was recorded since beginElement from the element's space to the screen and fades
// it. Drawing code can thus work in plain upright rectangles, and rotation, scale and animation
// reach shapes and glyphs alike.
void UiPainter::endElement(const Frame& frame, glm::ivec2 drawable) {
    const float height = static_cast<float>(drawable.y);
    const float alpha = std::clamp(frame.alpha, 0.0f, 1.0f);
    for (int i = firstVertex_; i < list_->VtxBuffer.Size; ++i) {
        ImDrawVert& v = list_->VtxBuffer[i];
        // Negating y undoes the flip made by boxOf; the result has y up from the bottom, until the
        // height turns it over below.
        glm::vec2 screen = frame.toScreen.apply(glm::vec2(v.pos.x, -v.pos.y));
        if (frame.scale != 1.0f) screen = frame.animPivot + (screen - frame.animPivot) * frame.scale;
        v.pos = ImVec2(screen.x, height - screen.y);
        if (alpha < 1.0f) {
            // Scales just the alpha byte and leaves the colour's others alone: 200 at half alpha
            // becomes 100.
            const auto a = static_cast<ImU32>(std::lround(static_cast<float>((v.col >> IM_COL32_A_SHIFT) & 0xFF) * alpha));
            v.col = (v.col & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
        }
    }
    list_->PopClipRect();
}

void UiPainter::paintElement(const engine::UiElement& element, glm::ivec2 drawable) {
    engine::Graphic& graphic = *element.graphic;
    const engine::RectTransform::Placement placement = graphic.rectTransform()->placement();
    if (placement.flat) return;
    Frame frame{placement.toScreen, placement.rect};

    // Animations on the element or above it, up to its canvas.
    bool popped = false;
    // Fades multiply on the way up, so two parents at 0.5 leave 0.25, while for the pop the
    // nearest one wins. The canvas's own object is included, as the loop ends after looking at it.
    for (engine::GameObject* o = &graphic.gameObject(); o; o = o->parentObject()) {
        if (const auto* animator = o->getComponent<engine::Animator>(); animator && animator->isActiveAndEnabled() && animator->layerCount() > 0) {
            const engine::AnimatorStateInfo state = animator->currentState(0);
            // A state without length counts as finished, which avoids relying on a normalized time
            // that has no meaning for it.
            float t = state.length > 0.0f ? state.normalizedTime : 1.0f;
            // Keeps the fraction of the current round: 2.3 becomes 0.3.
            if (state.loop) t = t - std::floor(t);
            if (state.name == "ItemPop" && !popped) {
                popped = true;
                frame.scale = itemPopScale(t);
                // The pivot is the animated object's position, not the drawn child's, so the parts
                // of one item grow together and do not drift apart.
                if (const auto* rect = o->getComponent<engine::RectTransform>()) frame.animPivot = rect->position();
            } else if (state.name == "Show") {
                frame.alpha *= showAlpha(t);
            }
        }
        if (o == &element.canvas->gameObject()) break;
    }
    // This return and the one for an empty clip come before beginElement, so no clip rectangle is
    // left on the stack.
    if (frame.alpha <= 0.0f) return;

    glm::vec2 clipMin(0.0f), clipMax(static_cast<float>(drawable.x), static_cast<float>(drawable.y));
    // Intersects the drawable with each clipping rectangle, turning y over on the way: with a
    // height of 600, a rectangle from 100 to 200 becomes 400 to 500.
    for (const engine::RectTransform* clip : element.clips) {
        const engine::Rect r = clip->screenRect();
        clipMin = glm::max(clipMin, glm::vec2(r.min.x, static_cast<float>(drawable.y) - r.max().y));
        clipMax = glm::min(clipMax, glm::vec2(r.max().x, static_cast<float>(drawable.y) - r.min.y));
    }
    if (clipMax.x <= clipMin.x || clipMax.y <= clipMin.y) return;

    beginElement(clipMin, clipMax);
    const Box box = boxOf(frame.rect);
    if (auto* image = dynamic_cast<engine::Image*>(&graphic)) {
        engine::Color color = image->color;
        if (const auto* control = graphic.gameObject().getComponent<engine::Selectable>()) {
            // Pressed controls darken; controls that cannot be used now are dimmed.
            if (!control->isInteractable() && !dynamic_cast<const engine::Slider*>(control)) {
                color.a *= 0.5f;  // a slider that only shows a value (a stat bar) is not greyed out
            } else if (engine::input().getMouseButton(0) && control->rectTransform() &&
                       control->rectTransform()->containsScreenPoint(engine::input().mousePosition())) {
                color = engine::Color(color.r * 0.75f, color.g * 0.75f, color.b * 0.75f, color.a);
            }
        }
        const auto* slider = graphic.gameObject().getComponent<engine::Slider>();
        // ImGui carries the texture's name inside a pointer-sized value. Null marks an image
        // without a sprite, which is filled with plain colour.
        const ImTextureID texture = image->sprite.empty()
                                        ? nullptr
                                        : reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(spriteTexture(image->sprite)));
        auto fill = [&](const ImVec2& min, const ImVec2& max, float uvRight, engine::Color c) {
            if (texture) {
                list_->AddImage(texture, min, max, ImVec2(0.0f, 0.0f), ImVec2(uvRight, 1.0f), toImGui(c));
            } else {
                list_->AddRectFilled(min, max, toImGui(c));
            }
        };
        if (slider && !slider->fillRect) {
            // A slider without a fill part shows its value on its own image: dim across the whole
            // track, full up to the value.
            const float t = slider->normalizedValue();
            fill(box.min, box.max, 1.0f, engine::Color(color.r * 0.3f, color.g * 0.3f, color.b * 0.3f, color.a));
            // The picture is cut off, not squeezed: at t = 0.4 a track 200 wide is covered for 80,
            // using the left 0.4 of the sprite.
            fill(box.min, ImVec2(box.min.x + (box.max.x - box.min.x) * t, box.max.y), t, color);
        } else {
            fill(box.min, box.max, 1.0f, color);
        }
        // Recorded before endElement, so handles and check marks are clipped, scaled and faded
        // with their image, and lie on top of it.
        drawControl(graphic, frame);
    } else if (auto* text = dynamic_cast<engine::Text*>(&graphic)) {
        drawText(*text, frame, frame.rect.size.x);
    }
    endElement(frame, drawable);
}

// Projects the object's position to a pixel and draws the text there as a flat label, sized by
// distance. It borrows the interface's path through drawText by making up a Frame of its own.
void UiPainter::paintWorldText(engine::Text& text, glm::ivec2 drawable) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera || text.plainText().empty()) return;
    const glm::vec3 at = text.gameObject().transform().position();
    if (!camera->sees(text.gameObject().layer(), at)) return;
    const engine::PixelRect view = camera->pixelRect(drawable.x, drawable.y);
    if (view.width < 1 || view.height < 1) return;
    const glm::mat4 projection = camera->projectionMatrix(static_cast<float>(view.width) / static_cast<float>(view.height));
    const glm::vec4 clip = projection * camera->viewMatrix() * glm::vec4(at, 1.0f);
    // Has to come before the division by w, which would mirror points behind the camera onto the
    // screen and fail at 0.
    if (clip.w <= camera->nearClipPlane * 0.5f) return;  // behind the camera
    const glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    // Maps -1..1 onto the camera's own part of the drawable, so 0 lands in its middle. y still
    // counts up from the bottom, as endElement expects.
    const glm::vec2 screen(static_cast<float>(view.x) + (ndc.x + 1.0f) * 0.5f * static_cast<float>(view.width),
                           static_cast<float>(view.y) + (ndc.y + 1.0f) * 0.5f * static_cast<float>(view.height));
    // Pixels per font unit at this distance: the text is kWorldTextScale metres a unit, scaled with
    // its object.
    const float metresPerUnit = kWorldTextScale * std::fabs(text.gameObject().transform().lossyScale().y);
    // With a scale of 1, projection[1][1] = 2, a view 1000 high and w = 10 this is 0.01 * 2 * 0.5
    // * 1000 / 10 = 1 pixel a unit; twice the distance halves it.
    const float pixelsPerUnit = metresPerUnit * projection[1][1] * 0.5f * static_cast<float>(view.height) / clip.w;
    if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit * text.fontSize < 4.0f) return;  // too far to read

    // The label sits centred over its point, its bottom edge on it.
    float width = 0.0f;
    // The spans' widths are added up as if on one line, matching the call to drawText below, which
    // passes 0 to turn wrapping off.
    for (const engine::TextSpan& span : text.spans()) {
        const float size = span.style.size.value_or(text.fontSize);
        width += textWidths(faceOf(span.style.bold, span.style.italic), size, span.text.data(), span.text.data() + span.text.size()).whole;
    }
    Frame frame;
    // The same factor on both axes and no rotation: the label stays upright and faces the viewer
    // however its object is turned.
    frame.toScreen = engine::RectTransform::Affine{{pixelsPerUnit, 0.0f}, {0.0f, pixelsPerUnit}, screen};
    frame.rect = engine::Rect{{-width * 0.5f, 0.0f}, {width, text.fontSize}};
    beginElement(glm::vec2(0.0f), glm::vec2(drawable));
    drawText(text, frame, 0.0f);
    endElement(frame, drawable);
}

// Works in two passes, because alignment needs the width of each line and the height of the block:
// the first cuts the spans into words and assigns lines, the second places and draws them. A
// wrapWidth of 0 means no limit.
void UiPainter::drawText(const engine::Text& text, const Frame& frame, float wrapWidth) {
    struct Piece {
        const char* begin;
        const char* end;
        ImFont* font;
        float size;
        ImU32 color;
        bool underline;
        float x;
        float width;  // the word with its spaces
        int line;
    };
    // The pieces point into these strings, so this vector must stay alive and unchanged until the
    // last piece is drawn.
    const std::vector<engine::TextSpan> spans = text.spans();
    std::vector<Piece> pieces;
    // Starts with one line, so back() is valid from the first word on and an empty text still has
    // a line for the caret.
    std::vector<float> lineHeights{0.0f};
    const float limit = wrapWidth > 0.0f ? wrapWidth : FLT_MAX;
    float x = 0.0f;
    for (const engine::TextSpan& span : spans) {
        wantGlyphs(span.text);
        const int face = faceOf(span.style.bold, span.style.italic);
        const float size = std::clamp(span.style.size.value_or(text.fontSize), 1.0f, 1000.0f);
        engine::Color color = text.color;
        // A span's colour replaces the text's, but the alphas multiply, so fading the whole text
        // fades coloured spans too.
        if (span.style.color) color = engine::Color(span.style.color->r, span.style.color->g, span.style.color->b, span.style.color->a * text.color.a);
        const char* at = span.text.data();
        const char* end = at + span.text.size();
        while (at < end) {
            if (*at == '\n') {
                lineHeights.push_back(0.0f);
                x = 0.0f;
                ++at;
                continue;
            }
            // A word with the spaces after it; a line breaks before a word that does not fit.
            const char* wordEnd = at;
            while (wordEnd < end && *wordEnd != ' ' && *wordEnd != '\n') ++wordEnd;
            const char* spacesEnd = wordEnd;
            while (spacesEnd < end && *spacesEnd == ' ') ++spacesEnd;
            const Widths widths = textWidths(face, size, at, spacesEnd);
            // The spaces after a word may hang over the edge. With a limit of 100 and x = 70, a
            // word 28 wide, 34 with its space, still fits at 98; the next one then breaks. Testing
            // x > 0 leaves an overlong word at the start of its line, where a break would only add
            // an empty one.
            if (x > 0.0f && x + widths.trimmed > limit) {
                lineHeights.push_back(0.0f);
                x = 0.0f;
            }
            pieces.push_back(Piece{at, spacesEnd, fonts_[face], size, toImGui(color), span.style.underline, x, widths.whole,
                                   static_cast<int>(lineHeights.size()) - 1});
            lineHeights.back() = std::max(lineHeights.back(), size);
            x += widths.whole;
            // At least one character has been passed, as a run here begins with a letter or a
            // space, so the loop moves on.
            at = spacesEnd;
        }
    }
    // Lines stacked from the top, each as tall as its largest piece (at least the label's size);
    // pieces of one line share a baseline. The block and each line then move as the alignment says.
    const Box box = boxOf(frame.rect);
    std::vector<float> lineWidths(lineHeights.size(), 0.0f);
    // Pieces come in reading order, so the last one written for a line leaves that line's full
    // width, closing spaces included.
    for (const Piece& p : pieces)
        lineWidths[static_cast<std::size_t>(p.line)] = p.x + p.width;
    std::vector<float> lineTops(lineHeights.size(), 0.0f);
    float blockHeight = 0.0f;
    for (std::size_t i = 0; i < lineHeights.size(); ++i) {
        lineTops[i] = blockHeight;
        // An empty line still holds 0 here and gets the height of the text's own font size.
        blockHeight += std::max(lineHeights[i], text.fontSize);
    }
    // The number is read as a place in a 3 x 3 table, row by row: 5 gives column 2 and row 1, the
    // middle of the right side.
    const auto anchor = static_cast<int>(text.alignment);
    const float across = static_cast<float>(anchor % 3) * 0.5f;  // 0 left, 0.5 centre, 1 right
    const float down = static_cast<float>(anchor / 3) * 0.5f;    // 0 top, 0.5 middle, 1 bottom
    // Shares out the spare height: a block of 60 in a box of 100 starts 20 down when centred. The
    // difference is negative for a block too tall, which then spills over both edges.
    const float top = box.min.y + (box.max.y - box.min.y - blockHeight) * down;
    auto lineLeft = [&](std::size_t line) { return box.min.x + (box.max.x - box.min.x - lineWidths[line]) * across; };
    // Where the caret goes in an empty text, so it still follows the alignment; each piece drawn
    // moves it on.
    float endX = lineLeft(0);
    float endY = top;
    for (const Piece& p : pieces) {
        const auto line = static_cast<std::size_t>(p.line);
        // Lowers a smaller piece by 0.8 of the difference in size, so the baselines roughly agree:
        // one of 20 on a line of 30 moves down 8.
        const ImVec2 pos(lineLeft(line) + p.x, top + lineTops[line] + (lineHeights[line] - p.size) * 0.8f);
        p.font->RenderText(list_, p.size, pos, p.color, kNoClip, p.begin, p.end);
        if (p.underline) list_->AddLine(ImVec2(pos.x, pos.y + p.size * 0.95f), ImVec2(pos.x + p.width, pos.y + p.size * 0.95f), p.color, std::max(1.0f, p.size / 16.0f));
        endX = pos.x + p.width;
        endY = pos.y;
    }

    // The caret of a field being typed in, blinking twice a second, after the last character.
    const std::array<const engine::GameObject*, 2> owners{&text.gameObject(), text.gameObject().parentObject()};
    for (const engine::GameObject* o : owners) {
        const auto* field = o ? o->getComponent<engine::InputField>() : nullptr;
        // The field must show this very text, so another label under the same field, such as a
        // hint, gets no caret.
        if (!field || field->textComponent.get() != &text || !field->isFocused()) continue;
        // Shown while the doubled time has an even whole part: at 0.3 s it is on, at 0.7 s off.
        if (static_cast<int>(engine::realtimeSinceStartup() * 2.0f) % 2 == 0)
            list_->AddRectFilled(ImVec2(endX + 1.0f, endY), ImVec2(endX + std::max(2.0f, text.fontSize / 12.0f), endY + text.fontSize), toImGui(text.color));
        break;
    }
}

// Adds the parts that a control's object does not supply itself. It uses the same y-down space as
// the image, and sizes follow the control's height, so they keep their proportions at any scale.
void UiPainter::drawControl(const engine::Graphic& graphic, const Frame& frame) {
    const engine::GameObject& object = graphic.gameObject();
    const Box box = boxOf(frame.rect);
    const float height = box.max.y - box.min.y;
    // Fixed colours that do not follow the image's tint; the element's fade still reaches them
    // through endElement.
    const ImU32 light = IM_COL32(235, 235, 235, 255);
    const ImU32 accent = IM_COL32(90, 160, 230, 255);
    // The handle marks a slider that can be moved, so one that just shows a value has none.
    if (const auto* slider = object.getComponent<engine::Slider>(); slider && slider->isInteractable() && !slider->fillRect) {
        const float at = box.min.x + (box.max.x - box.min.x) * slider->normalizedValue();
        list_->AddCircleFilled(ImVec2(at, (box.min.y + box.max.y) * 0.5f), height * 0.45f, light);
    }
    if (const auto* toggle = object.getComponent<engine::Toggle>(); toggle && !toggle->graphic) {
        // A toggle without its own check mark gets a box at its left end.
        const ImVec2 boxMin(box.min.x + height * 0.15f, box.min.y + height * 0.15f);
        // Makes a square: a control 40 high has its box from 6 to 34 both ways, and the mark,
        // inset by 6 more, is 16 across.
        const ImVec2 boxMax(boxMin.x + height * 0.7f, box.max.y - height * 0.15f);
        list_->AddRect(boxMin, boxMax, IM_COL32(140, 140, 140, 255), 0.0f, 0, std::max(1.0f, height * 0.06f));
        if (toggle->isOn()) list_->AddRectFilled(ImVec2(boxMin.x + height * 0.15f, boxMin.y + height * 0.15f), ImVec2(boxMax.x - height * 0.15f, boxMax.y - height * 0.15f), accent);
    }
    if (object.getComponent<engine::Dropdown>()) {
        const float s = height * 0.18f;
        // The arrow sits half a height in from the right edge. As y points down here, its flat
        // side is on top and the tip below: at height 40, s is 7.2.
        const ImVec2 c(box.max.x - height * 0.5f, (box.min.y + box.max.y) * 0.5f);
        list_->AddTriangleFilled(ImVec2(c.x - s, c.y - s * 0.5f), ImVec2(c.x + s, c.y - s * 0.5f), ImVec2(c.x, c.y + s * 0.7f), light);
    }
}

}  // namespace frontend
