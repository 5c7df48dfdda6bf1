// A client that speaks the room protocol by hand, for tests of the service's rules (including
// clients that break them).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "net/protocol.h"
#include "net/transport.h"

namespace net::testing_net {

class RawClient final : public ConnectionEvents {
public:
    explicit RawClient(std::unique_ptr<ClientConnection> connection) : connection_(std::move(connection)) {}

    template <class M>
    bool send(const M& message, Delivery delivery = Delivery::Reliable) {
        return connection_->send(encode(message), delivery);
    }
    bool sendRaw(const Bytes& bytes) { return connection_->send(bytes, Delivery::Reliable); }
    // Takes what arrived, unless the test has it stop reading.
    void poll() {
        if (reading) connection_->poll(*this);
    }
    void close() { connection_->close(); }
    void flush() { connection_->flush(); }

    // Takes the received messages of one kind, in arrival order.
    template <class M>
    std::vector<M> take() {
        std::vector<M> out;
        std::vector<ServerMessage> rest;
        for (ServerMessage& m : inbox)
            if (auto* wanted = std::get_if<M>(&m)) out.push_back(std::move(*wanted));
            else rest.push_back(std::move(m));
        inbox = std::move(rest);
        return out;
    }
    template <class M>
    M takeOne() {
        std::vector<M> all = take<M>();
        EXPECT_EQ(all.size(), 1u) << "expected one " << M::kName;
        return all.empty() ? M{} : std::move(all.front());
    }

    void onConnected() override { connected = true; }
    void onMessage(ByteView bytes) override {
        ServerMessage m;
        std::string error;
        EXPECT_TRUE(decodeServerMessage(bytes, m, error)) << error;
        inbox.push_back(std::move(m));
    }
    void onDisconnected(DisconnectCause why) override {
        disconnected = true;
        cause = why;
    }

    std::vector<ServerMessage> inbox;
    bool connected = false;
    bool disconnected = false;
    DisconnectCause cause = DisconnectCause::None;
    bool reading = true;

private:
    std::unique_ptr<ClientConnection> connection_;
};

}  // namespace net::testing_net
