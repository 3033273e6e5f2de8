#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "net/stop_signal.h"

// A stop flag that another thread raises after a delay, as a user's "Annulla"
// does in the middle of a wait; it remembers when, so that a test can tell
// how long the stopped wait went on after it.
//
//     DelayedStop stop(200ms);
//     probe_tcp({..., .stop = stop.signal()});
//     EXPECT_LT(stop.since_raised(), 2s);
namespace tavrion::net::testing {

class DelayedStop {
  public:
    using Clock = std::chrono::steady_clock;

    // Raises the flag after `delay`, unless it goes first.
    explicit DelayedStop(std::chrono::milliseconds delay);
    DelayedStop(const DelayedStop&) = delete;
    DelayedStop& operator=(const DelayedStop&) = delete;

    // Raises it now, from the calling thread.
    void raise();

    const std::atomic<bool>* flag() const { return &raised_; }
    StopSignal signal() const { return &raised_; }
    // The time since the flag went up; zero while it is down.
    Clock::duration since_raised() const;

  private:
    std::atomic<bool> raised_{false};
    std::atomic<Clock::time_point> raised_at_{};
    std::jthread raiser_;  // last: it goes first, before what it raises
};

}  // namespace tavrion::net::testing
