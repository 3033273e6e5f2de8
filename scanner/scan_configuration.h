#pragma once

#include <memory>
#include <mutex>

#include "scanner/allowlist/allowlist_matcher.h"
#include "scanner/blacklist/blacklist_matcher.h"
#include "scanner/checks/lookalike_index.h"
#include "storage/json_document.h"

// The configuration a scan runs with: the settings and blacklist documents,
// and the blacklist compiled, replaced together on a reload.

namespace tavrion::scanner {

using Json = storage::Json;

// The settings, blacklist and allowlist documents the scanner holds. A reload
// replaces each document whole; a scan that reads one sees the old or the new
// document, never a mixture. The blacklist's patterns and the allowlist are
// compiled once per document, in the thread that hands it over.
class ScanConfiguration {
  public:
    ScanConfiguration(Json settings, Json blacklist, const Json& allowlist = Json::array());

    std::shared_ptr<const Json> settings() const;
    std::shared_ptr<const Json> blacklist() const;
    // The gate over blacklist(), for the same document.
    std::shared_ptr<const BlacklistMatcher> blacklist_matcher() const;
    // The protected domains of the look-alike check: the built-in and
    // shipped ones with the settings' PROTECTED_DOMAINS, built once per
    // settings document.
    std::shared_ptr<const LookalikeIndex> lookalike_index() const;
    std::shared_ptr<const AllowlistMatcher> allowlist_matcher() const;

    void replace(Json settings, Json blacklist, const Json& allowlist);

  private:
    mutable std::mutex lock_;
    std::shared_ptr<const Json> settings_;
    std::shared_ptr<const Json> blacklist_;
    std::shared_ptr<const BlacklistMatcher> blacklist_matcher_;
    std::shared_ptr<const LookalikeIndex> lookalike_index_;
    std::shared_ptr<const AllowlistMatcher> allowlist_matcher_;
};

}  // namespace tavrion::scanner
