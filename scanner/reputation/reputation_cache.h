#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "scanner/reputation/reputation_answer.h"

// The run-wide memory of the online reputation services: their answers per
// URL and the services whose quota ran out.

namespace tavrion::scanner {

enum class ReputationService { safe_browsing, virus_total, urlhaus };
inline constexpr std::size_t kReputationServiceCount = 3;

// What the online reputation services said during one program run, shared by
// its scans: answers per service and URL, so that a batch never asks twice
// about one URL while the answer is fresh, and the services whose quota ran
// out, which are not asked again in this run. Safe to use from several scans
// at once. Only in memory; nothing is written anywhere.
class ReputationCache {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Enough for a long batch; beyond it, the oldest answers go first.
    static constexpr std::size_t kDefaultCapacity = 10'000;

    explicit ReputationCache(Clock now = std::chrono::steady_clock::now,
                             std::size_t capacity = kDefaultCapacity);

    // The answer remembered for `url`, when it is younger than `max_age`.
    std::optional<ReputationAnswer> recall(ReputationService service, const std::string& url,
                                           std::chrono::milliseconds max_age) const;
    // Keeps an answer that says something about the URL; failures are not kept.
    void remember(ReputationService service, const std::string& url,
                  const ReputationAnswer& answer);

    bool quota_exhausted(ReputationService service) const;
    // True for the first call per service only, so that the run says it once.
    bool note_quota_exhausted(ReputationService service);

  private:
    using Key = std::pair<ReputationService, std::string>;
    struct Entry {
        ReputationAnswer answer;
        std::chrono::steady_clock::time_point stored;
        std::uint64_t generation = 0;  // matches its place in `order_`
    };

    Clock now_;
    std::size_t capacity_;
    mutable std::mutex lock_;
    std::map<Key, Entry> entries_;
    std::deque<std::pair<Key, std::uint64_t>> order_;  // oldest first
    std::uint64_t next_generation_ = 0;
    std::array<bool, kReputationServiceCount> quota_exhausted_{};
};

}  // namespace tavrion::scanner
