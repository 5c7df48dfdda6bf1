// A map whose owner keeps it within a bound by giving up the entries used least recently first.
#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace engine {

// Finding or inserting an entry counts as a use; `peek` does not. The cache never evicts on its
// own: the owner pops the least recently used entries when it is over its bound, at a moment when
// none of them is in use (a texture drawn this frame, say). With a transparent Hash and Equal, keys
// can be looked up by another type (a text cache searched by a view, without a copy).
template <typename Key, typename Value, typename Hash = std::hash<Key>, typename Equal = std::equal_to<Key>>
class LruCache {
public:
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // The entry's value, now the most recently used; null when the key is not cached.
    template <typename K>
    Value* find(const K& key) {
        auto found = entries_.find(key);
        if (found == entries_.end()) return nullptr;
        uses_.splice(uses_.begin(), uses_, found->second.use);
        return &found->second.value;
    }
    template <typename K>
    bool contains(const K& key) const {
        return entries_.find(key) != entries_.end();
    }

    // Adds the entry as the most recently used, or replaces the value a key already has.
    Value& insert(Key key, Value value) {
        auto [at, added] = entries_.try_emplace(std::move(key));
        at->second.value = std::move(value);
        if (added) {
            uses_.push_front(&at->first);
            at->second.use = uses_.begin();
        } else {
            uses_.splice(uses_.begin(), uses_, at->second.use);
        }
        return at->second.value;
    }

    // Takes out the entry used least recently. The cache must not be empty.
    std::pair<Key, Value> popLeastRecent() {
        assert(!empty());
        auto node = entries_.extract(*uses_.back());
        uses_.pop_back();
        return {std::move(node.key()), std::move(node.mapped().value)};
    }

    void clear() {
        entries_.clear();
        uses_.clear();
    }

private:
    using Uses = std::list<const Key*>;  // most recent first; keys live in their map nodes
    struct Entry {
        Value value{};
        typename Uses::iterator use;
    };
    std::unordered_map<Key, Entry, Hash, Equal> entries_;
    Uses uses_;
};

}  // namespace engine
