/*
 * Bounds a blocking name look-up by running it on a detached thread while the caller waits on a
 * condition variable. Both public look-ups wrap their work in a closure and pass it to one waiting
 * function, which returns the answer, a stop or a time-out. The two threads meet only in a shared,
 * reference-counted record, so either may finish first.
 */
#include "net/host_lookup.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "net/platform/socket.h"

namespace tavrion::net {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::string_view kTimedOutError = "the name look-up timed out";
constexpr std::string_view kFailedError = "the name look-up failed";

// What the waiting caller and the look-up's thread share; whichever of them
// is last frees it.
struct PendingLookUp {
    // Guards `answer`, which stays empty until the look-up ends. The waiting loop tests it rather
    // than the wake-up itself, so a spurious wake-up does no harm.
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<HostLookup> answer;
};

HostLookup failed_look_up(std::string_view error) {
    return {{}, std::string(error)};
}

HostLookup stopped_look_up() {
    return {{}, std::string(kStoppedError), true};
}

// The body of the look-up's thread: it runs to its end whether anyone still
// waits or not, and touches only what it owns.
void answer_look_up(const std::shared_ptr<PendingLookUp>& pending, const LookUp& look_up) {
    // The look-up runs before the lock is taken; holding it meanwhile would keep the caller from
    // leaving at its time-out.
    HostLookup answer;
    try {
        answer = look_up();
    } catch (const std::exception&) {
        // An exception leaving a thread's function would end the process, so it becomes an
        // ordinary failed answer.
        answer = failed_look_up(kFailedError);
    }
    const std::lock_guard lock(pending->mutex);
    pending->answer = std::move(answer);
    pending->answered.notify_all();
}

}  // namespace

HostLookup wait_for_look_up(LookUp look_up, milliseconds timeout, StopSignal stop) {
    if (stop.raised()) {
        return stopped_look_up();
    }
    auto pending = std::make_shared<PendingLookUp>();
    try {
        // Detached: an abandoned look-up must not hold its caller up, and its
        // thread shares nothing with the caller but `pending`.
        std::thread(answer_look_up, pending, look_up).detach();
    } catch (const std::system_error&) {
        // The thread was given a copy of `look_up`, so it can still be called here.
        return look_up();
    }
    const auto deadline = Clock::now() + timeout;
    std::unique_lock lock(pending->mutex);
    // The answer is tested first, so one that has arrived wins over a stop or a passed deadline.
    while (!pending->answer) {
        if (stop.raised()) {
            return stopped_look_up();
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            return {{}, std::string(kTimedOutError), false, true};
        }
        // Raising the stop signal does not notify this variable, so each wait lasts at most one
        // check interval, or less when the deadline is nearer.
        pending->answered.wait_for(lock,
                                   std::min<Clock::duration>(deadline - now, kStopCheckInterval));
    }
    return std::move(*pending->answer);
}

HostLookup look_up_host(const std::string& ascii_host, AddressFamilies families,
                        milliseconds timeout, StopSignal stop) {
    if (!platform::could_name_a_host(ascii_host)) {
        return failed_look_up("not a host name: " + ascii_host);
    }
    // An IPv6 literal is returned here only when both families are wanted; otherwise it goes on to
    // the resolver.
    if (const auto literal = parse_ip_address(ascii_host);
        literal && (families == AddressFamilies::ipv4_and_ipv6 ||
                    literal->family == IpAddress::Family::ipv4)) {
        return {{*literal}, {}};
    }
    // Captures by value, because the closure may run after this function has returned.
    return wait_for_look_up(
        [ascii_host, families] {
            platform::Resolution resolution = platform::resolve_host(ascii_host, families);
            return HostLookup{std::move(resolution.addresses), std::move(resolution.error)};
        },
        timeout, stop);
}

HostLookup resolve_within(const HostResolver& resolve, const std::string& ascii_host,
                          milliseconds timeout, StopSignal stop) {
    return wait_for_look_up(
        [resolve, ascii_host] {
            std::vector<IpAddress> addresses = resolve(ascii_host);
            // The resolver gives no reason for an empty list, so a fixed error text stands in.
            return addresses.empty() ? failed_look_up(kNoAddressError)
                                     : HostLookup{std::move(addresses), {}};
        },
        timeout, stop);
}

}  // namespace tavrion::net
