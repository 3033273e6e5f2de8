#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/feature_record.h"

namespace tavrion::engine {

// The static structure of a target address: the archived address inside a web
// archive snapshot, scheme, domain in ASCII, path and query sizes, suspicious
// sequences, a risky top-level domain and the imitation of protected brands.
// Needs no network.
class UrlAnalyzer {
  public:
    // An empty list stands for the built-in one. Top-level domains carry their
    // leading ".".
    explicit UrlAnalyzer(std::vector<std::string> protected_domains = {},
                         std::vector<std::string> risky_tlds = {});

    // The URL record; the error record when the address cannot be split or its
    // domain cannot be converted to ASCII.
    FeatureRecord analyze(std::string_view target) const;

    const std::vector<std::string>& protected_domains() const { return protected_domains_; }
    const std::vector<std::string>& risky_tlds() const { return risky_tlds_; }

  private:
    bool is_risky_tld(std::string_view domain) const;
    FeatureRecord imitation_notice(std::string_view domain) const;

    std::vector<std::string> protected_domains_;
    std::vector<std::string> risky_tlds_;
};

}  // namespace tavrion::engine
