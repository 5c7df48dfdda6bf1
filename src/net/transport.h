// The client's side of a transport: one connection to a room service, polled from the frame loop,
// and the connector that opens one for an address.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "net/protocol.h"
#include "net/server.h"
#include "net/wire.h"

namespace net {

// Receives what a connection reports while it is polled, in the order it happened.
class ConnectionEvents {
public:
    virtual ~ConnectionEvents() = default;
    virtual void onConnected() = 0;
    virtual void onMessage(ByteView message) = 0;
    // The connection is over: it reports nothing after this. `cause` is what the transport saw
    // (Timeout, ConnectFailed, or None when the service closed it on purpose).
    virtual void onDisconnected(DisconnectCause cause) = 0;
};

class ClientConnection {
public:
    virtual ~ClientConnection() = default;
    // Queues one message. False when the connection is not open (yet or any more). Queued messages
    // leave together at the next flush (or sooner, once enough have gathered).
    virtual bool send(ByteView message, Delivery delivery) = 0;
    virtual void flush() = 0;
    // Reports what arrived since the last poll. Never blocks.
    virtual void poll(ConnectionEvents& events) = 0;
    // Says goodbye to the service; the connection reports nothing more.
    virtual void close() = 0;
};

// Opens a connection to an address ("host:port" for ENet). Null, with the error, when the address
// cannot be used; a service that does not answer is reported later as ConnectFailed.
using Connector = std::function<std::unique_ptr<ClientConnection>(const std::string& address, std::string& error)>;

}  // namespace net
