#pragma once

#include <string_view>

#include "engine/feature_record.h"

namespace tavrion::engine {

// Where the domain points: one IPv4 look-up with the system resolver and the
// private-address rule. Mail policy and registration age are not looked up.
class DomainAnalyzer {
  public:
    // The domain record; a failed look-up gives a null address.
    FeatureRecord analyze(std::string_view domain) const;
};

}  // namespace tavrion::engine
