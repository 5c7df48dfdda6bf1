// Names, the shared field readers and the per-direction decoders of the room protocol.
#include "net/protocol.h"

#include "engine/utf8.h"

namespace net {

namespace {

// Finds the alternative of `Variant` whose op is `op` and decodes into it. The variants list every
// message of a direction, so this is the only table from op bytes to messages.
template <class Variant, std::size_t I = 0>
bool decodeAlternative(Reader& r, std::uint8_t op, Variant& out, std::string& error) {
    // The constexpr test ends the recursion: one step past the last alternative,
    // variant_alternative_t would not compile.
    if constexpr (I < std::variant_size_v<Variant>) {
        using M = std::variant_alternative_t<I, Variant>;
        // The alternative is emplaced before its fields are read, so after a failed decode `out`
        // may hold a partly filled message. An unknown op leaves `out` as it was.
        if (static_cast<std::uint8_t>(M::op) == op) return decodeFields(r, out.template emplace<M>(), error);
        return decodeAlternative<Variant, I + 1>(r, op, out, error);
    } else {
        error = "unknown message " + std::to_string(op);
        return false;
    }
}

template <class Variant, class Op, std::size_t I = 0>
const char* nameOf(Op op) {
    if constexpr (I < std::variant_size_v<Variant>) {
        using M = std::variant_alternative_t<I, Variant>;
        // Op is part of the template, so client and server ops with the same number cannot be
        // mixed up: each is looked up in its own variant.
        if (M::op == op) return M::kName;
        return nameOf<Variant, Op, I + 1>(op);
    } else {
        return "unknown";
    }
}

// A whole message: its op byte, then the fields of the message that op names.
template <class Variant>
bool decodeMessage(ByteView bytes, Variant& out, std::string& error) {
    // Has to come first, since both the subspan and bytes[0] below need at least one byte.
    if (bytes.empty()) {
        error = "empty message";
        return false;
    }
    Reader r(bytes.subspan(1));
    return decodeAlternative(r, bytes[0], out, error);
}

// Ops count up from 1 without gaps, so the last op equals the number of messages. An op added at
// the end of the enum, with kLastClientOp moved along, stops the build here until its message
// joins the variant.
static_assert(std::variant_size_v<ClientMessage> == kLastClientOp, "every client op has one message");
static_assert(std::variant_size_v<ServerMessage> == kLastServerOp, "every server op has one message");

}  // namespace

// Reports the first problem only, by byte offset and not by character: "ab" followed by a newline
// gives byte 2. Empty text has no problem; minimum lengths are checked elsewhere.
std::string textProblem(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const engine::utf8::Sequence c = engine::utf8::decode(text, at);
        if (!c.wellFormed) return "not valid UTF-8 (byte " + std::to_string(at) + ")";
        if (engine::utf8::isControl(c.codePoint)) return "control character at byte " + std::to_string(at);
        at += c.length;
    }
    return {};
}

std::string cleanText(std::string_view text, std::size_t maxBytes) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const engine::utf8::Sequence c = engine::utf8::decode(text, at);
        if (c.wellFormed && !engine::utf8::isControl(c.codePoint)) {
            // Stops at the first character that does not fit instead of trying shorter ones after
            // it, so the result is a prefix of the cleaned text. With maxBytes 4, "abc" followed
            // by a two-byte character and "d" gives "abc".
            if (out.size() + c.length > maxBytes) break;
            out.append(text.substr(at, c.length));
        }
        // Skipped bytes advance the position too but do not count towards maxBytes.
        at += c.length;
    }
    return out;
}

const char* opName(ClientOp op) { return nameOf<ClientMessage>(op); }
const char* opName(ServerOp op) { return nameOf<ServerMessage>(op); }

const char* causeName(DisconnectCause cause) {
    // There is no default label, so compilers that warn about unhandled enumerators can point out
    // a cause added without a text.
    switch (cause) {
        case DisconnectCause::None: return "none";
        case DisconnectCause::DisconnectByClientLogic: return "disconnected by the client";
        case DisconnectCause::ConnectFailed: return "could not connect";
        case DisconnectCause::Timeout: return "connection lost";
        case DisconnectCause::VersionMismatch: return "version mismatch";
        case DisconnectCause::Kicked: return "closed by the master client";
        case DisconnectCause::ProtocolViolation: return "protocol violation";
        case DisconnectCause::ServerFull: return "server full";
        case DisconnectCause::ServerShutdown: return "server shut down";
    }
    return "unknown";
}

// Only the minimum is checked here; callers have already applied the maximum while reading. The
// field lists use minimums of 0 or 1, which is why "empty" describes the failure.
bool FieldReader::checkText(std::string_view v, std::uint32_t minBytes) {
    if (v.size() < minBytes) return r_.fail("empty");
    if (std::string problem = textProblem(v); !problem.empty()) return r_.fail(problem);
    return true;
}

bool FieldReader::readCount(std::uint32_t& n, std::uint32_t maxCount) {
    if (!r_.varint(n)) return false;
    if (n > maxCount) return r_.fail("count " + std::to_string(n) + " over the limit " + std::to_string(maxCount));
    // Each entry takes at least one byte, so a count above the bytes left cannot be true. Checking
    // it here, before callers resize their vectors, keeps a short message from causing a large
    // allocation: a count of 200 with 50 bytes left fails at once.
    if (n > r_.remaining()) return r_.fail("count " + std::to_string(n) + " longer than the data");
    return true;
}

void FieldReader::properties(const char* name, Properties& v) {
    // After an earlier failure the field is left untouched and the error is not prefixed again, so
    // it keeps naming the field that failed first.
    if (!r_.ok()) return;
    v.clear();
    std::uint32_t n = 0;
    if (readCount(n, kMaxProperties)) {
        for (std::uint32_t i = 0; i < n && r_.ok(); ++i) {
            std::string key;
            if (!r_.text(key, kMaxPropertyKey)) break;
            if (key.empty()) {
                r_.fail("empty key");
                break;
            }
            // The key is checked before its value is read, because later errors quote it.
            if (std::string problem = textProblem(key); !problem.empty()) {
                r_.fail("key " + problem);
                r_.prefixError("[" + std::to_string(i) + "]");  // the key itself is not fit to show
                break;
            }
            engine::Value value;
            // These limits admit a flat value with text up to kMaxPropertyText bytes, but would
            // still let a bool or float through, hence the kind test that follows. A repeated key
            // is an error; the later value does not replace the first.
            if (r_.value(value, ValueLimits{1, kMaxPropertyText, 0})) {
                if (!value.is<std::string>() && !value.is<std::int32_t>())
                    r_.fail(std::string("a value of kind ") + engine::Value::kindName(value.kind()) +
                            " is not allowed here (text or int)");
                else if (const auto* text = value.getIf<std::string>(); text && !textProblem(*text).empty())
                    r_.fail(textProblem(*text));
                else if (!v.emplace(key, std::move(value)).second)
                    r_.fail("key given twice");
            }
            // Error paths are built from the inside out: the key goes in front here, then field()
            // adds the field name and decodeFields the message name. The key is still intact
            // because emplace copied it and moved only the value.
            if (!r_.ok()) r_.prefixError("[\"" + key + "\"]");
        }
    }
    field(name);
}

void FieldReader::texts(const char* name, std::vector<std::string>& v, std::uint32_t maxCount,
                        std::uint32_t minBytes, std::uint32_t maxBytes) {
    if (!r_.ok()) return;
    std::uint32_t n = 0;
    if (readCount(n, maxCount)) {
        // Clearing before the resize makes every entry start as an empty string, whatever the
        // vector held before.
        v.clear();
        v.resize(n);
        for (std::uint32_t i = 0; i < n && r_.ok(); ++i) {
            // r_.text applies the maximum length, checkText the minimum and the character rules;
            // the second runs only if the first succeeded.
            if (r_.text(v[i], maxBytes)) checkText(v[i], minBytes);
            if (!r_.ok()) r_.prefixError("[" + std::to_string(i) + "]");
        }
    }
    field(name);
}

bool decodeServerMessage(ByteView bytes, ServerMessage& out, std::string& error) { return decodeMessage(bytes, out, error); }

bool decodeClientMessage(ByteView bytes, ClientMessage& out, std::string& error) { return decodeMessage(bytes, out, error); }

// Applies the limits of FieldReader::properties to a map that is already built, so duplicate keys
// cannot occur and need no check. Sizes are in bytes and the limits inclusive: 32 properties pass,
// 33 do not.
std::string checkRoomProperties(const Properties& properties) {
    if (properties.size() > kMaxProperties) return "more than " + std::to_string(kMaxProperties) + " properties";
    for (const auto& [key, value] : properties) {
        if (key.empty()) return "a property has an empty key";
        // Runs before any message that quotes the key, so a key with control characters is never
        // put into the returned text.
        if (std::string problem = textProblem(key); !problem.empty()) return "a property key: " + problem;
        if (key.size() > kMaxPropertyKey) return "property key \"" + key + "\" is too long";
        if (const auto* text = value.getIf<std::string>()) {
            if (text->size() > kMaxPropertyText) return "property \"" + key + "\" is too long";
            if (std::string problem = textProblem(*text); !problem.empty()) return "property \"" + key + "\": " + problem;
        } else if (!value.is<std::int32_t>()) {
            return "property \"" + key + "\" is " + engine::Value::kindName(value.kind()) + ", not text or int";
        }
    }
    return {};
}

}  // namespace net
