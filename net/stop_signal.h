#pragma once

#include <atomic>
#include <chrono>
#include <string_view>

// A flag that another thread raises to end the network toolkit's waits
// early: a scan the user stopped, a program that closes. Every wait that can
// be long (a connection, a read, a TLS handshake, a name look-up, an HTTP
// transfer) looks at it at least once per slice and ends with its own
// "stopped" outcome.
namespace tavrion::net {

// The longest a wait goes without looking at its stop signal.
inline constexpr std::chrono::milliseconds kStopCheckInterval{50};

// The words of a wait that its stop signal ended.
inline constexpr std::string_view kStoppedError = "the wait was stopped";

// A view of the flag, owned by whoever raises it; by default never raised.
class StopSignal {
  public:
    constexpr StopSignal() = default;
    // Not explicit, so that a flag's address serves wherever a signal is asked.
    constexpr StopSignal(const std::atomic<bool>* flag) : flag_(flag) {}

    bool raised() const { return flag_ != nullptr && flag_->load(); }

  private:
    const std::atomic<bool>* flag_ = nullptr;
};

}  // namespace tavrion::net
