// Every message survives encoding; the one decoder enforces each field's range and names it.
#include "net/protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace net {
namespace {

using engine::ObjectArray;
using engine::Value;

// Encodes messages built in code, decodes the bytes again and compares fields on success or the
// exact error text on refusal. roundTrip takes service-to-client messages through
// decodeServerMessage and hands back the decoded copy, while clientError feeds client-to-service
// bytes that must fail and returns the decoder's text. Range and text rules are kept as tables of
// cases, where each row's label is printed when its expectation fails. The encoder lets values
// outside the limits through, which is how the refusal table gets its bad bytes to the decoder.
template <class M>
M roundTrip(const M& message) {
    ServerMessage decoded;
    std::string error;
    EXPECT_TRUE(decodeServerMessage(encode(message), decoded, error)) << error;
    EXPECT_TRUE(std::holds_alternative<M>(decoded));
    return std::holds_alternative<M>(decoded) ? std::get<M>(decoded) : M{};
}

// Expects a refusal: bytes that decode after all are recorded as a failure here, in addition to
// the text comparison made by the caller.
std::string clientError(const Bytes& bytes) {
    ClientMessage decoded;
    std::string error;
    EXPECT_FALSE(decodeClientMessage(bytes, decoded, error));
    return error;
}

TEST(Protocol, MessagesKeepTheirFields) {
    toClient::JoinedRoom joined;
    joined.name = "my new server 0042";
    joined.maxPlayers = 5;
    joined.visible = false;
    // The number is spelled as std::int32_t because the kind of a value travels with it; the test
    // asks for that same type again after decoding.
    joined.customProperties = {{"v", Value("0.1.0")}, {"t", Value(std::int32_t{13})}};
    joined.lobbyKeys = {"v", "t"};
    joined.localActor = 2;
    joined.masterActor = 1;
    joined.players = {{1, "host"}, {2, "guest"}};
    const toClient::JoinedRoom back = roundTrip(joined);
    EXPECT_EQ(back.name, joined.name);
    EXPECT_EQ(back.maxPlayers, 5);
    EXPECT_FALSE(back.visible);
    EXPECT_EQ(back.customProperties, joined.customProperties);
    EXPECT_TRUE(back.customProperties.at("t").is<std::int32_t>());
    EXPECT_EQ(back.lobbyKeys, joined.lobbyKeys);
    ASSERT_EQ(back.players.size(), 2u);
    EXPECT_EQ(back.players[1].nickName, "guest");

    toClient::Rpc call;
    call.sender = 3;
    // The body's fields in order: view id, method, target, actor (read for RpcTarget::Player,
    // otherwise 0), whether to replace a buffered call, arguments.
    call.body = {20001, "receivePlayerData", RpcTarget::All, 0, false,
                 ObjectArray{Value("bob"), Value(std::uint8_t{1}), Value(engine::IntArray{1, 2})}};
    const toClient::Rpc callBack = roundTrip(call);
    EXPECT_EQ(callBack.sender, 3);
    EXPECT_EQ(callBack.body.method, "receivePlayerData");
    EXPECT_EQ(callBack.body.args, call.body.args);

    toClient::Replicated rep;
    rep.sender = 1;
    rep.body.views = {{10001, Pose{{1, 2, 3}, glm::quat(1, 0, 0, 0)}, {{"Speed", Value(2.5f)}, {"Crouch", Value(true)}}}};
    const toClient::Replicated repBack = roundTrip(rep);
    ASSERT_EQ(repBack.body.views.size(), 1u);
    EXPECT_EQ(repBack.body.views[0].pose.position, glm::vec3(1, 2, 3));
    // Index 1 is the second parameter put in, so this checks that parameters keep their order as
    // well as their values.
    EXPECT_EQ(repBack.body.views[0].params[1].value, Value(true));
}

TEST(Protocol, TheServiceChecksCallsWithoutBuildingThem) {
    toServer::Rpc call;
    call.body = {5, "Sync", RpcTarget::OthersBuffered, 0, true, ObjectArray{Value(engine::StringArray{"a", ""})}};
    const Bytes bytes = encode(call);
    ClientMessage decoded;
    std::string error;
    ASSERT_TRUE(decodeClientMessage(bytes, decoded, error)) << error;
    // The service's decoder yields an RpcView, not an Rpc: the arguments stay a run of encoded
    // bytes instead of becoming values.
    const auto& view = std::get<toServer::RpcView>(decoded);
    EXPECT_EQ(view.body.method, "Sync");
    EXPECT_TRUE(view.body.replaceBuffered);
    Bytes args;
    // Encodes the arguments alone to get the expected bytes; equality shows that the view covers
    // exactly the argument part of the message.
    Writer(args).values(call.body.args);
    EXPECT_EQ(Bytes(view.body.args.bytes.begin(), view.body.args.bytes.end()), args);
}

TEST(Protocol, FieldsOutOfRangeAreRefusedByName) {
    // Starts from a valid room and applies one change, so the error reported can come only from
    // the field that the case spoils.
    auto createRoom = [](auto change) {
        toServer::CreateRoom m;
        m.name = "room";
        change(m);
        return encode(m);
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    // The parentheses ask for a count, not a list: 65 default values, one over the limit of 64.
    Bytes tooManyArgs = encode(toServer::Rpc{{1, "m", RpcTarget::All, 0, false, ObjectArray(kMaxRpcArgs + 1)}});
    Bytes nanPose = encode(toServer::Instantiate{{10001, "Player", Pose{{0, NAN, 0}, {}}, false}});
    Bytes badTarget = encode(toServer::Rpc{{1, "m", RpcTarget::All, 0, false, {}}});
    // The target is patched in the encoded bytes. Byte 0 is the op, 1 to 4 the view id, 5 the
    // method length, 6 the letter m, so the target is byte 7.
    badTarget[1 + 4 + 1 + 1] = 9;  // op, viewId, method length, "m", then the target byte
    Bytes trailing = encode(toServer::JoinRoom{"r"});
    trailing.push_back(0);
    // An error names a property by its key, but by its position when the key itself is bad. The
    // two numeric ranges fit together: with 10000 view ids per actor, actor 214747 ends at
    // 2147479999, still within a 32-bit signed integer.
    const Case cases[] = {
        {"empty room name", encode(toServer::JoinRoom{""}), "JoinRoom.name: empty"},
        {"room name too long", encode(toServer::JoinRoom{std::string(65, 'r')}),
         "JoinRoom.name: text of 65 bytes over the limit 64"},
        {"float property", createRoom([](auto& m) { m.customProperties["v"] = Value(1.0f); }),
         "CreateRoom.customProperties[\"v\"]: a value of kind float is not allowed here (text or int)"},
        {"empty lobby key", createRoom([](auto& m) { m.lobbyKeys = {"v", ""}; }), "CreateRoom.lobbyKeys[1]: empty"},
        {"view id 0", encode(toServer::Destroy{0}), "Destroy.viewId: 0 outside [10000, 2147479999]"},
        {"kick actor 0", encode(toServer::CloseConnection{0}), "CloseConnection.actor: 0 outside [1, 214747]"},
        {"too many arguments", tooManyArgs, "Rpc.args: count 65 over the limit 64"},
        {"unknown target", badTarget, "Rpc.target: 9 outside [0, 5]"},
        {"NaN position", nanPose, "Instantiate.pose: not a finite number"},
        {"trailing byte", trailing, "JoinRoom: 1 bytes after the last field"},
        {"newline in a room name", encode(toServer::JoinRoom{"a\nb"}), "JoinRoom.name: control character at byte 1"},
        {"invalid UTF-8 in a lobby key", createRoom([](auto& m) { m.lobbyKeys = {"v", "\xc3("}; }),
         "CreateRoom.lobbyKeys[1]: not valid UTF-8 (byte 0)"},
        {"invalid UTF-8 in a property key", createRoom([](auto& m) { m.customProperties["\xff"] = Value(1); }),
         "CreateRoom.customProperties[0]: key not valid UTF-8 (byte 0)"},
        {"control character in a property text", createRoom([](auto& m) { m.customProperties["v"] = Value("1\t0"); }),
         "CreateRoom.customProperties[\"v\"]: control character at byte 1"},
        {"unknown op", Bytes{200}, "unknown message 200"},
        {"empty", Bytes{}, "empty message"},
    };
    for (const Case& c : cases) EXPECT_EQ(clientError(c.bytes), c.error) << c.what;
}

TEST(Protocol, CleanTextKeepsWholePrintableCharactersWithinTheLimit) {
    struct Case {
        const char* what;
        std::string in;
        std::size_t max;
        std::string out;
    };
    // The limit counts bytes. With a limit of 4, two letters and a three-byte character need 5, so
    // the character goes whole instead of being split. Literals are broken after some hex escapes
    // because a following letter such as c would otherwise be read as another hex digit.
    const Case cases[] = {
        {"clean", "Zo\xc3\xab", 64, "Zo\xc3\xab"},
        {"controls dropped", "a\nb\x1b[0m\x7f\xc2\x85" "c", 64, "ab[0mc"},
        {"invalid bytes dropped", "\xff" "a\xc0\xaf" "b\xed\xa0\x80", 64, "ab"},
        {"cut before a character that does not fit", "ab\xe2\x98\xa0", 4, "ab"},
        {"cut at the limit", "abcdef", 3, "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cleanText(c.in, c.max), c.out) << c.what;
        // Cleaned text must also pass textProblem, so the cleaner and the checker cannot drift
        // apart on what is allowed.
        EXPECT_EQ(textProblem(cleanText(c.in, c.max)), "") << c.what;
    }
}

TEST(Protocol, NamesComeFromTheMessageLists) {
    EXPECT_STREQ(opName(ClientOp::CloseConnection), "CloseConnection");
    EXPECT_STREQ(opName(ServerOp::MasterChanged), "MasterChanged");
}

}  // namespace
}  // namespace net
