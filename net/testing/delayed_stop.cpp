#include "net/testing/delayed_stop.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace tavrion::net::testing {

DelayedStop::DelayedStop(std::chrono::milliseconds delay)
    : raiser_([this, delay](const std::stop_token& cancelled) {
          // A destructor that comes first ends the wait without raising.
          std::mutex mutex;
          std::condition_variable_any wake;
          std::unique_lock lock(mutex);
          wake.wait_for(lock, cancelled, delay, [] { return false; });
          if (!cancelled.stop_requested()) {
              raise();
          }
      }) {}

void DelayedStop::raise() {
    raised_at_ = Clock::now();
    raised_ = true;
}

DelayedStop::Clock::duration DelayedStop::since_raised() const {
    if (!raised_) {
        return Clock::duration::zero();
    }
    return Clock::now() - raised_at_.load();
}

}  // namespace tavrion::net::testing
