#include "scanner/cli/ordered_output.h"

#include <algorithm>
#include <utility>

namespace tavrion::scanner::cli {

OrderedOutput::OrderedOutput(std::size_t window, std::function<void(std::string_view)> write)
    : window_(std::max<std::size_t>(window, 1)), write_(std::move(write)) {}

void OrderedOutput::wait_for_room(std::size_t index) {
    std::unique_lock lock(lock_);
    written_.wait(lock, [&] { return index < next_ + window_; });
}

void OrderedOutput::deliver(std::size_t index, std::string text) {
    const std::lock_guard guard(lock_);
    const std::size_t slot = index - next_;
    if (waiting_.size() <= slot) {
        waiting_.resize(slot + 1);
    }
    waiting_[slot] = std::move(text);
    bool wrote = false;
    while (!waiting_.empty() && waiting_.front()) {
        write_(*waiting_.front());
        waiting_.pop_front();
        ++next_;
        wrote = true;
    }
    if (wrote) {
        written_.notify_all();
    }
}

}  // namespace tavrion::scanner::cli
