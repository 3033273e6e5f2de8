#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <utility>

// Measures one hostile-server case of a GoogleTest test: the time from
// construction to finish() against the case's documented bound, and how far
// the process's peak resident memory grew meanwhile.
//
//     HostileCase measured("silent server", 7s);
//     const HttpResult result = client.perform(request);
//     measured.finish();
//
// finish() prints one row of the hostile-server table, records both figures as
// test properties, and expects the time within a generous margin of the bound
// (a loaded machine is slow, never a correct client) and the memory growth
// below the case's limit. A case that a deadline ends passes
// Limit::deadline: it must also not end before the bound, which tells that
// deadline from a shorter one. Header-only: it needs the test's GoogleTest.
namespace tavrion::net::testing {

// Unless a case says otherwise, memory may grow by this much: far below every
// announced or endless body, above what a capped body and libcurl's buffers take.
inline constexpr std::size_t kDefaultMemoryLimit = std::size_t{96} << 20;

// libcurl's clock and ours are read at slightly different moments.
inline constexpr std::chrono::milliseconds kClockSlack{250};

// AddressSanitizer keeps freed blocks in quarantine and adds shadow memory, so
// a program's peak grows by a few times what it holds at once.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kSanitizerMemoryFactor = 4;
#else
inline constexpr std::size_t kSanitizerMemoryFactor = 1;
#endif

// The process's peak resident memory so far, in bytes.
inline std::size_t peak_resident_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // Linux counts KiB
}

// The bound's meaning: the most a case may take, or the deadline that ends it.
enum class Limit { at_most, deadline };

class HostileCase {
  public:
    HostileCase(std::string name, std::chrono::milliseconds bound,
                std::size_t memory_limit = kDefaultMemoryLimit)
        : name_(std::move(name)),
          bound_(bound),
          memory_limit_(memory_limit * kSanitizerMemoryFactor),
          peak_before_(peak_resident_bytes()),
          start_(std::chrono::steady_clock::now()) {}

    void finish(Limit limit = Limit::at_most) const {
        using std::chrono::duration_cast;
        using std::chrono::milliseconds;
        const auto elapsed = duration_cast<milliseconds>(std::chrono::steady_clock::now() - start_);
        const std::size_t growth = peak_resident_bytes() - peak_before_;
        std::printf("[ HOSTILE  ] %s | ended after %.2f s | bound %.1f s | peak memory +%.1f MiB\n",
                    name_.c_str(), static_cast<double>(elapsed.count()) / 1000.0,
                    static_cast<double>(bound_.count()) / 1000.0,
                    static_cast<double>(growth) / (1024.0 * 1024.0));
        std::fflush(stdout);
        ::testing::Test::RecordProperty("elapsed_ms", std::to_string(elapsed.count()));
        ::testing::Test::RecordProperty("bound_ms", std::to_string(bound_.count()));
        ::testing::Test::RecordProperty("peak_memory_growth_bytes", std::to_string(growth));
        EXPECT_LE(elapsed, 2 * bound_ + std::chrono::seconds(5)) << name_;
        if (limit == Limit::deadline) {
            EXPECT_GE(elapsed, bound_ - kClockSlack) << name_ << " ended before its deadline";
        }
        EXPECT_LT(growth, memory_limit_) << name_;
    }

  private:
    std::string name_;
    std::chrono::milliseconds bound_;
    std::size_t memory_limit_;
    std::size_t peak_before_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace tavrion::net::testing
