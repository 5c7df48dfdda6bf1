// Event: ordered multicast, removal, and changes made while an event is being raised.
#include "engine/event.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

// Raises events whose handlers append to a list or count calls, then compares the result to show
// order, removal, changes made during a raise and the link between a handler and its owner.
TEST(Event, HandlersRunInOrderAndCanBeRemoved) {
    Event<int> e;
    std::vector<std::string> calls;
    EXPECT_FALSE(e.hasSubscribers());
    const auto a = e.add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    const auto b = e.add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    e.add([&](int v) { calls.push_back("c" + std::to_string(v)); });
    e.raise(1);
    e.remove(b);
    e.remove(b);  // twice is harmless
    e.raise(2);
    e.remove(a);
    e.raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2", "c3"}));
    EXPECT_TRUE(e.hasSubscribers());
    e.clear();
    EXPECT_FALSE(e.hasSubscribers());
}

TEST(Event, ChangesDuringARaise) {
    Event<> e;
    std::vector<std::string> calls;
    // Declared before the first handler, which captures it by reference, because its real value is
    // known only once the second handler is added.
    Event<>::Subscription second = 0;
    e.add([&] {
        calls.push_back("first");
        e.remove(second);                           // not called in this raise
        e.add([&] { calls.push_back("added"); });  // called from the next raise on
    });
    second = e.add([&] { calls.push_back("second"); });
    e.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    e.raise();
    // The first handler runs again and adds another "added", which waits for a third raise, so the
    // word appears once.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Event, AnOwnedHandlerDropsWithItsOwner) {
    Event<> e;
    int calls = 0;
    auto owner = std::make_unique<Object>();
    e.add(*owner, [&] { ++calls; });
    e.raise();
    owner.reset();
    // Checked before the next raise: destroying the owner is enough to drop the handler.
    EXPECT_FALSE(e.hasSubscribers());
    e.raise();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine
