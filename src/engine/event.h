// Event<Args...>: the engine's ordered multicast delegate.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace engine {

// Handlers run in the order they were added. A handler added while the event is being raised runs
// from the next raise on; a handler removed while it is being raised is not called afterwards. A
// handler added with an owner is dropped once the owner is destroyed, so a destroyed component is
// never called back.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Subscription = std::uint64_t;

    Subscription add(Handler handler) { return addEntry(std::move(handler), {}, false); }
    Subscription add(const Object& owner, Handler handler) {
        return addEntry(std::move(handler), owner.cell(), true);
    }
    // Removes one subscription; unknown ids are ignored (removing twice is harmless).
    void remove(Subscription id) {
        for (auto& e : entries_)
            if (e.id == id) e.removed = true;
        if (raising_ == 0) compact();
    }
    void clear() {
        for (auto& e : entries_) e.removed = true;
        if (raising_ == 0) compact();
    }

    bool hasSubscribers() const {
        for (const auto& e : entries_)
            if (live(e)) return true;
        return false;
    }

    void raise(Args... args) {
        ++raising_;
        // Handlers added during this raise sit beyond `count` and wait for the next one.
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!live(entries_[i])) continue;
            Handler handler = entries_[i].handler;  // the entry may move if a handler adds more
            handler(args...);
        }
        --raising_;
        if (raising_ == 0) compact();
    }
    void operator()(Args... args) { raise(std::forward<Args>(args)...); }

private:
    struct Entry {
        Subscription id;
        Handler handler;
        std::shared_ptr<Object*> owner;
        bool owned;
        bool removed = false;
    };

    static bool live(const Entry& e) { return !e.removed && (!e.owned || (e.owner && *e.owner)); }

    Subscription addEntry(Handler handler, std::shared_ptr<Object*> owner, bool owned) {
        entries_.push_back(Entry{++lastId_, std::move(handler), std::move(owner), owned});
        return lastId_;
    }
    void compact() { std::erase_if(entries_, [](const Entry& e) { return !live(e); }); }

    std::vector<Entry> entries_;
    Subscription lastId_ = 0;
    int raising_ = 0;
};

}  // namespace engine
