#pragma once

#include <string_view>

#include "engine/feature_record.h"

namespace tavrion::engine {

// Whether the target links straight to a program or an archive, judged by the
// text after its last ".". Needs no network.
class FileAnalyzer {
  public:
    FeatureRecord analyze(std::string_view target) const;
};

}  // namespace tavrion::engine
