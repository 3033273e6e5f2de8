#include "scanner/scan_configuration.h"

#include <utility>

namespace tavrion::scanner {

ScanConfiguration::ScanConfiguration(Json settings, Json blacklist)
    : settings_(std::make_shared<const Json>(std::move(settings))),
      blacklist_(std::make_shared<const Json>(std::move(blacklist))),
      blacklist_matcher_(std::make_shared<const BlacklistMatcher>(blacklist_)) {}

std::shared_ptr<const Json> ScanConfiguration::settings() const {
    const std::lock_guard guard(lock_);
    return settings_;
}

std::shared_ptr<const Json> ScanConfiguration::blacklist() const {
    const std::lock_guard guard(lock_);
    return blacklist_;
}

std::shared_ptr<const BlacklistMatcher> ScanConfiguration::blacklist_matcher() const {
    const std::lock_guard guard(lock_);
    return blacklist_matcher_;
}

void ScanConfiguration::replace(Json settings, Json blacklist) {
    // Built outside the lock, so that a scan never waits on the copy.
    auto new_settings = std::make_shared<const Json>(std::move(settings));
    auto new_blacklist = std::make_shared<const Json>(std::move(blacklist));
    auto new_matcher = std::make_shared<const BlacklistMatcher>(new_blacklist);
    const std::lock_guard guard(lock_);
    settings_ = std::move(new_settings);
    blacklist_ = std::move(new_blacklist);
    blacklist_matcher_ = std::move(new_matcher);
}

}  // namespace tavrion::scanner
