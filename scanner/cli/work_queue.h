#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace tavrion::scanner::cli {

// Work handed from one producer to several workers, first in first out. The
// producer bounds it (tavrion_scan waits for room in its ordered output before
// it adds); close() tells the workers that nothing more comes.
template <typename Item>
class WorkQueue {
  public:
    void push(Item item) {
        {
            const std::lock_guard guard(lock_);
            items_.push_back(std::move(item));
        }
        changed_.notify_one();
    }

    void close() {
        {
            const std::lock_guard guard(lock_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    // The next item, waiting for one; none once the queue is closed and empty.
    std::optional<Item> pop() {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [this] { return closed_ || !items_.empty(); });
        if (items_.empty()) {
            return std::nullopt;
        }
        Item item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    bool closed_ = false;
};

}  // namespace tavrion::scanner::cli
