#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavrion::scanner::cli {

// Results written in the order of their numbers (0, 1, 2...), each as soon as
// it and all before it are there. At most `window` numbers are open at once,
// counted from the oldest result not yet written, so that one slow scan holds
// back a bounded number of finished ones however long the input runs.
// Callable from any thread; `write` is called under the lock, in order.
class OrderedOutput {
  public:
    OrderedOutput(std::size_t window, std::function<void(std::string_view text)> write);

    // Waits until `index` lies inside the window.
    void wait_for_room(std::size_t index);

    // The result of `index`, which wait_for_room let in; written at once when
    // every result before it is written.
    void deliver(std::size_t index, std::string text);

  private:
    std::mutex lock_;
    std::condition_variable written_;
    std::size_t window_;
    std::function<void(std::string_view)> write_;
    std::deque<std::optional<std::string>> waiting_;  // from next_ on
    std::size_t next_ = 0;                            // the oldest result not yet written
};

}  // namespace tavrion::scanner::cli
