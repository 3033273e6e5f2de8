#pragma once

#include <string_view>

#include "engine/content_analyzer.h"
#include "engine/domain_analyzer.h"
#include "engine/feature_record.h"
#include "engine/file_analyzer.h"
#include "engine/redirect_analyzer.h"
#include "engine/reputation_service.h"
#include "engine/scoring_engine.h"
#include "engine/url_analyzer.h"

namespace tavrion::engine {

// Runs the six analyzers over one target, one after another, and scores their
// records. Scans are independent of each other.
class TavrionEnterpriseEngine {
  public:
    // The result record: the target, the final score, the class, the six
    // feature records and the explanations. Failures end up inside the records.
    FeatureRecord scan_target(std::string_view target) const;

  private:
    UrlAnalyzer url_analyzer_;
    DomainAnalyzer dom_analyzer_;
    RedirectAnalyzer redir_analyzer_;
    ContentAnalyzer cont_analyzer_;
    FileAnalyzer file_analyzer_;
    ReputationService rep_service_;
    ScoringEngine scoring_;
};

}  // namespace tavrion::engine
