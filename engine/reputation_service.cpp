#include "engine/reputation_service.h"

#include <algorithm>
#include <array>
#include <utility>

#include "text/unicode_text.h"

namespace tavrion::engine {
namespace {

constexpr std::array<std::string_view, 2> kBadReputationWords{"phish", "malware"};
constexpr int kBadReputationScore = 100;
constexpr double kConfidence = 0.8;

}  // namespace

ReputationService::ReputationService(std::vector<std::string> external_feeds)
    : feeds_(std::move(external_feeds)) {}

FeatureRecord ReputationService::analyze(std::string_view /*domain*/,
                                         std::string_view target) const {
    const auto lowered = text::to_lower(target);
    const bool bad = std::ranges::any_of(kBadReputationWords, [&lowered](std::string_view word) {
        return lowered.find(word) != std::string::npos;
    });
    FeatureRecord record;
    record["reputation_score"] = bad ? kBadReputationScore : 0;
    record["reputation_confidence"] = kConfidence;
    return record;
}

}  // namespace tavrion::engine
