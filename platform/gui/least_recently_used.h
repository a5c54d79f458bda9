// A bounded store of values by key for any thread: the least recently
// found or kept goes first to make room.
#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/os/mutex.h"

namespace platform {

// Mixes a hash into a seed, for keys of several fields.
inline std::size_t CombinedHash(std::size_t seed, std::size_t hash) {
    return seed ^ (hash + 0x9E3779B97F4A7C15u + (seed << 6) + (seed >> 2));
}

// Values by key, at most `bound` in cost all together.
template <typename Key, typename Value, typename Hash>
class LeastRecentlyUsed {
public:
    explicit LeastRecentlyUsed(std::size_t bound) : bound(bound) {}

    std::optional<Value> find(const Key& key) {
        std::lock_guard<Mutex> lock(mutex);
        auto found = index.find(key);
        if (found == index.end()) {
            return std::nullopt;
        }
        order.splice(order.begin(), order, found->second);
        return found->second->value;
    }

    void keep(const Key& key, Value value, std::size_t cost) {
        std::lock_guard<Mutex> lock(mutex);
        auto found = index.find(key);
        if (found != index.end()) {
            forget(found->second);
        }
        order.push_front(Entry{key, std::move(value), cost});
        index.emplace(key, order.begin());
        used += cost;
        while (used > bound) {
            forget(std::prev(order.end()));
        }
    }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t cost;
    };
    using Position = typename std::list<Entry>::iterator;

    void forget(Position entry) {
        used -= entry->cost;
        index.erase(entry->key);
        order.erase(entry);
    }

    Mutex mutex;
    const std::size_t bound;
    std::size_t used = 0;
    std::list<Entry> order;  // most recently used first
    std::unordered_map<Key, Position, Hash> index;
};

}  // namespace platform
