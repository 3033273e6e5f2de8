/*
 * Checks look-ups that are bounded by a time limit and a stop flag, first with a resolver the test
 * controls, then with the system's own. The controlled resolver holds its answer back until
 * release(), so a test decides whether the answer or the end of the wait comes first. How a wait
 * ended is read from the result: stopped or timed_out for one given up, answered() for one that
 * finished, and error for the words.
 */
#include "net/host_lookup.h"

#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "net/testing/delayed_stop.h"
#include "net/testing/hanging_resolver.h"

namespace tavrion::net {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using testing::DelayedStop;
using testing::HangingResolver;

// The caller gives up a look-up that hangs, at its time-out or at a stop,
// long before the resolver answers; the abandoned look-up then answers into
// nothing, and its thread lets go of what it shared (the sanitizer builds
// would tell a late write into the caller's memory).
TEST(HostLookup, AHangingLookUpIsAbandonedAtTheStopOrTheTimeOut) {
    // Each row sets one limit short and the other far away, 200 ms against 30 s and 300 ms against
    // 60 s, so the result shows which of the two ended the wait.
    struct Case {
        const char* name;
        std::chrono::milliseconds stop_after;
        std::chrono::milliseconds timeout;
        bool stopped;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"stopped", 200ms, 30s, true, std::string(kStoppedError)},
        {"timed out", 60s, 300ms, false, "the name look-up timed out"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const HangingResolver hanging({*parse_ip_address("192.0.2.7")});
        const auto started = std::chrono::steady_clock::now();
        HostLookup lookup;
        {
            // The stop lives only in this block, so it is gone while the abandoned look-up still
            // hangs. The time check below also covers its destruction: in the second row that must
            // not wait out the 60 s.
            const DelayedStop stop(row.stop_after);
            lookup =
                resolve_within(hanging.resolver(), "hanging.example", row.timeout, stop.signal());
        }
        // Two seconds is well above the limits meant to fire and well below the 30 s and 60 s ones
        // that are not.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
        EXPECT_EQ(lookup.stopped, row.stopped);
        EXPECT_EQ(lookup.timed_out, !row.stopped);
        EXPECT_EQ(lookup.error, row.error);
        EXPECT_TRUE(lookup.addresses.empty());
        EXPECT_FALSE(hanging.answered());

        hanging.release();
        // The abandoned look-up ends on its own thread, so its end is polled for: 500 turns of 10
        // ms, about five seconds at most.
        for (int waited = 0; waited < 500 && hanging.holds_state(); ++waited) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(hanging.answered());
        EXPECT_FALSE(hanging.holds_state()) << "the abandoned look-up still holds its state";
        // The late answer held an address; it must not turn up in the result the caller already
        // has.
        EXPECT_TRUE(lookup.addresses.empty());
    }
}

TEST(HostLookup, AnAnswerInTimeIsTheAnswer) {
    const HangingResolver released({*parse_ip_address("192.0.2.7")});
    released.release();
    const HostLookup lookup = resolve_within(released.resolver(), "quick.example", 5s, {});
    EXPECT_TRUE(lookup.answered());
    EXPECT_EQ(lookup.error, "");
    EXPECT_EQ(lookup.addresses, std::vector<IpAddress>{*parse_ip_address("192.0.2.7")});
    // A resolver that answers with no address has still answered: the error names the lack of an
    // address, and it is not a time-out.
    const HangingResolver empty;
    empty.release();
    const HostLookup none = resolve_within(empty.resolver(), "nowhere.example", 5s, {});
    EXPECT_TRUE(none.answered());
    EXPECT_EQ(none.error, kNoAddressError);
}

TEST(HostLookup, TheSystemResolverAnswersAndLiteralsNeedNoQuery) {
    struct Case {
        std::string host;
        AddressFamilies families;
        std::string address;  // one of the answers; empty: none
        std::string error;
    };
    // The last row holds a port, which makes it no host name, so it expects an error and no
    // address.
    const std::vector<Case> cases = {
        {"localhost", AddressFamilies::ipv4_only, "127.0.0.1", ""},
        {"127.0.0.9", AddressFamilies::ipv4_only, "127.0.0.9", ""},
        {"::1", AddressFamilies::ipv4_and_ipv6, "::1", ""},
        {"localhost:80", AddressFamilies::ipv4_and_ipv6, "", "not a host name: localhost:80"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.host);
        const HostLookup lookup = look_up_host(row.host, row.families, 5s, {});
        EXPECT_EQ(lookup.error, row.error);
        if (!row.address.empty()) {
            // One match is enough, since a name may have more addresses than the expected one.
            EXPECT_THAT(lookup.addresses, Contains(*parse_ip_address(row.address)));
        }
    }
    // A stop raised before the look-up asks nobody.
    std::atomic<bool> raised{true};
    EXPECT_TRUE(look_up_host("localhost", AddressFamilies::ipv4_only, 5s, &raised).stopped);
}

}  // namespace
}  // namespace tavrion::net
