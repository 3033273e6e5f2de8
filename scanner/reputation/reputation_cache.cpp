#include "scanner/reputation/reputation_cache.h"

namespace tavrion::scanner {
namespace {

std::size_t index_of(ReputationService service) {
    return static_cast<std::size_t>(service);
}

}  // namespace

ReputationCache::ReputationCache(Clock now, std::size_t capacity)
    : now_(std::move(now)), capacity_(capacity) {}

std::optional<ReputationAnswer> ReputationCache::recall(ReputationService service,
                                                        const std::string& url,
                                                        std::chrono::milliseconds max_age) const {
    if (max_age.count() <= 0) {
        return std::nullopt;
    }
    const auto now = now_();
    const std::lock_guard guard(lock_);
    const auto found = entries_.find({service, url});
    if (found == entries_.end() || now - found->second.stored >= max_age) {
        return std::nullopt;
    }
    return found->second.answer;
}

void ReputationCache::remember(ReputationService service, const std::string& url,
                               const ReputationAnswer& answer) {
    if (capacity_ == 0 || (answer.verdict != ReputationVerdict::listed &&
                           answer.verdict != ReputationVerdict::not_listed)) {
        return;
    }
    const auto now = now_();
    const std::lock_guard guard(lock_);
    Key key{service, url};
    const std::uint64_t generation = next_generation_++;
    entries_.insert_or_assign(key, Entry{answer, now, generation});
    order_.emplace_back(std::move(key), generation);
    // Every entry has one place in the order, which also holds the places of
    // answers since replaced: bounding the order bounds both.
    while (order_.size() > capacity_) {
        auto [oldest, oldest_generation] = std::move(order_.front());
        order_.pop_front();
        // A key remembered again since has a later place in the order.
        const auto entry = entries_.find(oldest);
        if (entry != entries_.end() && entry->second.generation == oldest_generation) {
            entries_.erase(entry);
        }
    }
}

bool ReputationCache::quota_exhausted(ReputationService service) const {
    const std::lock_guard guard(lock_);
    return quota_exhausted_[index_of(service)];
}

bool ReputationCache::note_quota_exhausted(ReputationService service) {
    const std::lock_guard guard(lock_);
    const bool first = !quota_exhausted_[index_of(service)];
    quota_exhausted_[index_of(service)] = true;
    return first;
}

}  // namespace tavrion::scanner
