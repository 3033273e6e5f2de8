#pragma once

#include <string_view>

#include "engine/feature_record.h"
#include "net/http_client.h"

namespace tavrion::engine {

// Where a request for the target ends up, and whether that is another host.
class RedirectAnalyzer {
  public:
    // `http` carries the trusted roots; the system's by default.
    explicit RedirectAnalyzer(net::HttpClientOptions http = {});

    // The redirect record; a failed fetch adds its description under "error".
    FeatureRecord analyze(std::string_view target) const;

  private:
    net::HttpClient client_;
};

}  // namespace tavrion::engine
