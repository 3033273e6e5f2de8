#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/feature_record.h"

namespace tavrion::engine {

// A reputation verdict from the words of the target itself. The external feed
// descriptions are kept for a future look-up; nothing reads them yet.
class ReputationService {
  public:
    explicit ReputationService(std::vector<std::string> external_feeds = {});

    // The verdict depends on the target alone; the domain is not consulted.
    FeatureRecord analyze(std::string_view domain, std::string_view target) const;

    const std::vector<std::string>& feeds() const { return feeds_; }

  private:
    std::vector<std::string> feeds_;
};

}  // namespace tavrion::engine
