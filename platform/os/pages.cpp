#include "platform/os/pages.h"

#include <array>
#include <atomic>
#include <mutex>

#include "platform/os/mutex.h"

namespace platform {
namespace {

// The blocks given back and not yet taken again. Made when the library
// loads; when it goes, it unmaps what it keeps, and a block given back after
// that is unmapped at once.
class PageKeeper {
public:
    PageKeeper() = default;
    ~PageKeeper() {
        closed.store(true);
        for (std::size_t i = 0; i < count; ++i) {
            UnmapPages(kept[i].pages, kept[i].bytes);
        }
    }
    PageKeeper(const PageKeeper&) = delete;
    PageKeeper& operator=(const PageKeeper&) = delete;

    void* take(std::size_t bytes) {
        if (!closed.load()) {
            std::lock_guard<Mutex> hold(lock);
            for (std::size_t i = count; i-- > 0;) {
                if (kept[i].bytes == bytes) {
                    void* pages = kept[i].pages;
                    kept[i] = kept[--count];
                    return pages;
                }
            }
        }
        return MapZeroedPages(bytes);
    }

    void giveBack(void* pages, std::size_t bytes) {
        if (!pages) {
            return;
        }
        if (!closed.load()) {
            std::lock_guard<Mutex> hold(lock);
            if (count < kept.size()) {
                kept[count++] = {pages, bytes};
                return;
            }
        }
        UnmapPages(pages, bytes);
    }

private:
    struct Block {
        void* pages;
        std::size_t bytes;
    };

    Mutex lock;
    std::array<Block, 16> kept{};
    std::size_t count = 0;
    std::atomic<bool> closed{false};
};

PageKeeper keeper;

}  // namespace

void* TakeKeptPages(std::size_t bytes) {
    return keeper.take(bytes);
}

void GiveBackKeptPages(void* pages, std::size_t bytes) {
    keeper.giveBack(pages, bytes);
}

}  // namespace platform
