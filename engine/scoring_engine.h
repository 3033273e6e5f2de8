#pragma once

#include <string>
#include <vector>

#include "engine/feature_record.h"

// The engine's verdict: a risk score from the six feature records, its class
// and one explanation per rule that fired.

namespace tavrion::engine {

struct ScoreVerdict {
    int final_score = 0;                    // risk from 0 (nothing found) to 100
    std::string classification;             // "SAFE", "SUSPICIOUS" or "MALICIOUS"
    std::vector<std::string> explanations;  // one per rule that fired, in rule order
};

// The rule-based risk model over the six feature records. A key missing from
// a record counts as false, null or 0.
class ScoringEngine {
  public:
    // No rule reads the redirect record.
    ScoreVerdict compute_final_score(const FeatureRecord& url, const FeatureRecord& domain,
                                     const FeatureRecord& redirect, const FeatureRecord& content,
                                     const FeatureRecord& file,
                                     const FeatureRecord& reputation) const;
};

}  // namespace tavrion::engine
