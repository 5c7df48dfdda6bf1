// Rich text: the markup parser and the escape. See rich_text.h.
#include "engine/ui/rich_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Longer tags are not tags: the bound keeps a text full of '<' linear to parse.
constexpr std::size_t kMaxTagLength = 64;
constexpr std::string_view kNoParseEnd = "</noparse>";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter for bytes above 127, as in UTF-8 text: std::tolower is undefined
               // for a negative char.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::size_t findIgnoringCase(std::string_view text, std::string_view what, std::size_t from) {
    if (what.size() > text.size()) return std::string_view::npos;
    // Adding to i, rather than subtracting sizes, keeps the unsigned arithmetic from wrapping when
    // `from` is near or past the end.
    for (std::size_t i = from; i + what.size() <= text.size(); ++i)
        if (equalsIgnoringCase(text.substr(i, what.size()), what)) return i;
    return std::string_view::npos;
}

std::string_view unquote(std::string_view value) {
    // Asking for two characters keeps a lone quote from serving as both ends. A single matching
    // pair is removed; mismatched quotes stay in the value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<Color> parseColor(std::string_view value) {
    value = unquote(value);
    static constexpr std::pair<std::string_view, Color> kNamed[] = {
        {"black", {0.0f, 0.0f, 0.0f, 1.0f}},  {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
        {"green", {0.0f, 1.0f, 0.0f, 1.0f}},  {"orange", {1.0f, 0.5f, 0.0f, 1.0f}},
        {"purple", {0.63f, 0.13f, 0.94f, 1.0f}}, {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"white", {1.0f, 1.0f, 1.0f, 1.0f}},  {"yellow", {1.0f, 0.92f, 0.016f, 1.0f}},
    };
    for (const auto& [name, color] : kNamed)
        if (equalsIgnoringCase(value, name)) return color;
    if (value.empty() || value.front() != '#') return std::nullopt;
    const std::string_view hex = value.substr(1);
    std::vector<int> digits;
    for (char c : hex) {
        const int d = hexDigit(c);
        // One bad digit refuses the whole colour, and tag() then leaves the markup visible as
        // text.
        if (d < 0) return std::nullopt;
        digits.push_back(d);
    }
    float channel[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (digits.size() == 3 || digits.size() == 4) {
        // The short form repeats each digit: F is 15 * 17 = 255, and 7 is 119, the same as 77 in
        // the long form. With three digits the alpha keeps its preset 1.
        for (std::size_t i = 0; i < digits.size(); ++i) channel[i] = static_cast<float>(digits[i] * 17) / 255.0f;
    } else if (digits.size() == 6 || digits.size() == 8) {
        // Pairs are read high digit first: CC is 12 * 16 + 12 = 204, or 0.8.
        for (std::size_t i = 0; i < digits.size() / 2; ++i)
            channel[i] = static_cast<float>(digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
    } else {
        return std::nullopt;
    }
    return Color(channel[0], channel[1], channel[2], channel[3]);
}

std::optional<float> parseSize(std::string_view value) {
    value = unquote(value);
    float size = 0.0f;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
    // The number must use up the whole value, so 12px is refused. The finite test is needed
    // because from_chars also accepts inf and nan. Zero is allowed.
    if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(size) || size < 0.0f)
        return std::nullopt;
    return size;
}

// Reads the markup once, left to right. run() offers each '<' to tag(), which either changes the
// open styles or declines, and emit() stamps text with the styles open at that moment. Bold,
// italic and underline need only a depth; colour and size keep stacks, so that closing one brings
// back the value outside it. The markup is held as a view and must outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view markup) : markup_(markup) {}

    std::vector<TextSpan> run() {
        std::size_t i = 0;
        while (i < markup_.size()) {
            if (markup_[i] == '<') {
                const std::size_t consumed = tag(i);
                if (consumed > 0) {
                    i += consumed;
                    continue;
                }
            }
            // Going byte by byte does not break up UTF-8 characters: none of their bytes after the
            // first can be '<', and emit() joins bytes of equal style into one span.
            emit(markup_.substr(i, 1));
            ++i;
        }
        // Moves the member out, so a parser is good for one run.
        return std::move(spans_);
    }

private:
    // Applies the tag starting at `at` and returns its length, or 0 when it is not a tag.
    std::size_t tag(std::size_t at) {
        // The window is the '<' and the 64 characters after it. A '>' beyond that leaves the '<'
        // as plain text, and the search cost per '<' stays bounded.
        const std::size_t found = markup_.substr(at, kMaxTagLength + 1).find('>');
        if (found == std::string_view::npos) return 0;
        const std::size_t close = at + found;
        const std::string_view body = markup_.substr(at + 1, close - at - 1);
        const std::size_t length = close - at + 1;
        if (!body.empty() && body.front() == '/') return closing(body.substr(1)) ? length : 0;

        const std::size_t eq = body.find('=');
        // Without an '=', eq is npos and substr takes the whole body as the name.
        const std::string_view name = body.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : body.substr(eq + 1);
        const bool hasValue = eq != std::string_view::npos;
        // A value decides as well as the name: b with a value, or color without one, matches no
        // branch and is shown as text.
        if (!hasValue && equalsIgnoringCase(name, "noparse")) return noParse(close + 1);
        // The comma raises the depth and then yields the length. Counting lets nested bold tags
        // work: after two openings and one closing the text is still bold.
        if (!hasValue && equalsIgnoringCase(name, "b")) return ++bold_, length;
        if (!hasValue && equalsIgnoringCase(name, "i")) return ++italic_, length;
        if (!hasValue && equalsIgnoringCase(name, "u")) return ++underline_, length;
        if (hasValue && equalsIgnoringCase(name, "color")) {
            const auto color = parseColor(value);
            if (!color) return 0;
            colors_.push_back(*color);
            return length;
        }
        if (hasValue && equalsIgnoringCase(name, "size")) {
            const auto size = parseSize(value);
            if (!size) return 0;
            sizes_.push_back(*size);
            return length;
        }
        return 0;
    }

    bool closing(std::string_view name) {
        // Stopping at 0 matters: if a stray closing tag took the depth to -1, the next opening tag
        // would only bring it back to 0 and have no effect.
        auto drop = [](int& depth) { depth = std::max(0, depth - 1); };
        if (equalsIgnoringCase(name, "b")) return drop(bold_), true;
        if (equalsIgnoringCase(name, "i")) return drop(italic_), true;
        if (equalsIgnoringCase(name, "u")) return drop(underline_), true;
        if (equalsIgnoringCase(name, "color")) {
            // Each kind of tag is tracked alone, so colour and bold may close in either order.
            if (!colors_.empty()) colors_.pop_back();
            return true;
        }
        if (equalsIgnoringCase(name, "size")) {
            if (!sizes_.empty()) sizes_.pop_back();
            return true;
        }
        // A stray </noparse> outside a noparse section is dropped like any closing tag.
        return equalsIgnoringCase(name, "noparse");
    }

    // Everything up to </noparse> (or the end) is text. Returns the length from the opening '<'.
    std::size_t noParse(std::size_t from) {
        const std::size_t opening = std::string_view("<noparse>").size();
        const std::size_t end = findIgnoringCase(markup_, kNoParseEnd, from);
        // With no closing tag the rest of the markup is text, and the returned length takes run()
        // to the end.
        if (end == std::string_view::npos) {
            emit(markup_.substr(from));
            return markup_.size() - from + opening;
        }
        emit(markup_.substr(from, end - from));
        // `from` lies just past the opening tag, so that tag's 9 characters are added back. With 4
        // characters of text from 9, end is 13 and the result is 13 + 10 - 9 + 9 = 23, the length
        // of the section.
        return end + kNoParseEnd.size() - from + opening;
    }

    void emit(std::string_view text) {
        // Keeps an empty noparse section from making an empty span.
        if (text.empty()) return;
        TextStyle style;
        style.bold = bold_ > 0;
        style.italic = italic_ > 0;
        style.underline = underline_ > 0;
        if (!colors_.empty()) style.color = colors_.back();
        if (!sizes_.empty()) style.size = sizes_.back();
        // Joining onto a span of the same style is what keeps adjacent runs different, even where
        // tags opened and closed with no text between them.
        if (!spans_.empty() && spans_.back().style == style) {
            spans_.back().text += text;
        } else {
            spans_.push_back(TextSpan{std::string(text), style});
        }
    }

    std::string_view markup_;
    std::vector<TextSpan> spans_;
    int bold_ = 0;
    int italic_ = 0;
    int underline_ = 0;
    std::vector<Color> colors_;
    std::vector<float> sizes_;
};

}  // namespace

std::vector<TextSpan> parseRichText(std::string_view markup) { return Parser(markup).run(); }

std::string stripRichText(std::string_view markup) {
    std::string out;
    // Goes through the same parser as display, so a malformed tag that is shown as text is also
    // kept here.
    for (const TextSpan& span : parseRichText(markup)) out += span.text;
    return out;
}

std::string escapeRichText(std::string_view text) {
    // A lone '<' inside a noparse section is text; nothing else in the text can start a tag.
    std::string out;
    // A lower bound only: each '<' grows to 20 characters.
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') {
            // Each '<' gets a section of its own that closes straight after it. A typed noparse
            // closing tag therefore has its '<' wrapped too, and the rest of it is plain text.
            out += "<noparse><</noparse>";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace engine
