#pragma once

#include <cstddef>
#include <string_view>

#include "engine/feature_record.h"
#include "engine/target_fetch.h"
#include "net/http_client.h"

namespace tavrion::engine {

// The target's security headers and what its page text gives away: phishing
// words, obfuscated script and hidden frames.
class ContentAnalyzer {
  public:
    // `http` carries the trusted roots; the system's by default. Bodies longer
    // than `body_limit` bytes are analysed by their first `body_limit` bytes.
    explicit ContentAnalyzer(net::HttpClientOptions http = {},
                             std::size_t body_limit = kDefaultBodyLimit);

    // The content record; a failed fetch gives the record's start values.
    FeatureRecord analyze(std::string_view target) const;

  private:
    net::HttpClient client_;
    std::size_t body_limit_;
};

}  // namespace tavrion::engine
