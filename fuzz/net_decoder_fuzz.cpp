// Fuzz target for the room protocol: any bytes must decode to a message or fail cleanly, in either
// direction; a decoded message must encode and decode to the same bytes again; and the server core
// must take any stream of messages from two players of a room without breaking.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "engine/log.h"
#include "net/protocol.h"
#include "net/server.h"
#include "net/wire.h"

namespace {

template <class Message, class Decode>
void roundTrip(net::ByteView bytes, Decode decode) {
    Message message;
    std::string error;
    if (!decode(bytes, message, error)) return;
    net::Bytes written;
    std::visit([&](const auto& m) { net::encode(m, written); }, message);
    Message back;
    if (!decode(written, back, error)) std::abort();
    net::Bytes again;
    std::visit([&](const auto& m) { net::encode(m, again); }, back);
    if (again != written) std::abort();
}

class NullOutput final : public net::ServerOutput {
public:
    void send(net::ConnectionId, net::ByteView, net::Delivery) override {}
    std::size_t queuedBytes(net::ConnectionId) const override { return 0; }
    void close(net::ConnectionId, net::CloseMode) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const net::ByteView bytes(data, size);
    roundTrip<net::ServerMessage>(bytes, net::decodeServerMessage);
    roundTrip<net::ClientMessage>(bytes, net::decodeClientMessage);
    engine::Value value;
    std::string error;
    // A value has exactly one encoding (shortest lengths, bools as 0 or 1, float bits kept).
    if (net::decodeValue(bytes, value, error) && net::encodeValue(value) != net::Bytes(bytes.begin(), bytes.end()))
        std::abort();

    NullOutput output;
    engine::Log log(false);
    log.echoToStderr = false;
    net::ServerSettings settings;
    settings.roomBufferCalls = 64;
    net::RoomServer server(settings, output, log);
    for (net::ConnectionId id : {1u, 2u}) {
        server.connected(id, "fuzz");
        server.received(id, net::encode(net::toServer::Hello{net::kProtocolVersion, "1.0", "p"}));
        net::toServer::CreateRoom room;
        room.name = "r";
        server.received(id, net::encode(room));
        server.received(id, net::encode(net::toServer::JoinRoom{"r"}));
    }
    std::size_t index = 0;
    net::splitFrames(
        bytes, [&](net::ByteView message) { server.received(index++ % 2 == 0 ? 1 : 2, message); }, error);
    server.received(1, bytes);
    return 0;
}
