#include "scanner/scan_configuration.h"

#include <utility>

#include "scanner/scan_settings.h"

namespace tavrion::scanner {
namespace {

std::shared_ptr<const LookalikeIndex> index_for(const Json& settings) {
    return std::make_shared<const LookalikeIndex>(
        all_protected_brands(read_protected_domains(settings)));
}

}  // namespace

ScanConfiguration::ScanConfiguration(Json settings, Json blacklist, const Json& allowlist)
    : settings_(std::make_shared<const Json>(std::move(settings))),
      blacklist_(std::make_shared<const Json>(std::move(blacklist))),
      blacklist_matcher_(std::make_shared<const BlacklistMatcher>(blacklist_)),
      lookalike_index_(index_for(*settings_)),
      allowlist_matcher_(std::make_shared<const AllowlistMatcher>(allowlist)) {}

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

std::shared_ptr<const LookalikeIndex> ScanConfiguration::lookalike_index() const {
    const std::lock_guard guard(lock_);
    return lookalike_index_;
}

std::shared_ptr<const AllowlistMatcher> ScanConfiguration::allowlist_matcher() const {
    const std::lock_guard guard(lock_);
    return allowlist_matcher_;
}

void ScanConfiguration::replace(Json settings, Json blacklist, const Json& allowlist) {
    // Built outside the lock, so that a scan never waits on the copy.
    auto new_settings = std::make_shared<const Json>(std::move(settings));
    auto new_blacklist = std::make_shared<const Json>(std::move(blacklist));
    auto new_matcher = std::make_shared<const BlacklistMatcher>(new_blacklist);
    auto new_index = index_for(*new_settings);
    auto new_allowlist = std::make_shared<const AllowlistMatcher>(allowlist);
    const std::lock_guard guard(lock_);
    settings_ = std::move(new_settings);
    blacklist_ = std::move(new_blacklist);
    blacklist_matcher_ = std::move(new_matcher);
    lookalike_index_ = std::move(new_index);
    allowlist_matcher_ = std::move(new_allowlist);
}

}  // namespace tavrion::scanner
