#include "engine/scoring_engine.h"

#include <algorithm>
#include <string_view>

namespace tavrion::engine {
namespace {

constexpr int kRiskyTldPoints = 20;
constexpr int kTyposquattingPoints = 40;
constexpr int kPrivateAddressPoints = 100;
constexpr int kObfuscationPoints = 30;
constexpr int kBadReputationPoints = 50;
constexpr long long kBadReputationAbove = 50;

constexpr std::string_view kRiskyTldText = "TLD identificato come ad alto rischio (Spam/Malware).";
constexpr std::string_view kTyposquattingText = "Typosquatting rilevato: ";
constexpr std::string_view kPrivateAddressText =
    "Il dominio redireziona a IP privati (SSRF Attack).";
constexpr std::string_view kObfuscationText =
    "Trovato JavaScript offuscato (Possibile Drive-by Download).";
constexpr std::string_view kRiskyFileText =
    "Il link punta direttamente ad un file eseguibile o compresso a rischio.";
constexpr std::string_view kBadReputationText =
    "Pessima reputazione rilevata nei Threat Feeds globali.";

constexpr int kLowestScore = 0;
constexpr int kHighestScore = 100;
constexpr int kHighestSafeScore = 30;
constexpr int kLowestMaliciousScore = 70;

bool is_true(const FeatureRecord& record, const char* key) {
    const auto value = record.find(key);
    return value != record.end() && value->is_boolean() && value->get<bool>();
}

std::string text_or_empty(const FeatureRecord& record, const char* key) {
    const auto value = record.find(key);
    return value != record.end() && value->is_string() ? value->get<std::string>() : std::string();
}

long long integer_or_zero(const FeatureRecord& record, const char* key) {
    const auto value = record.find(key);
    return value != record.end() && value->is_number_integer() ? value->get<long long>() : 0;
}

std::string classification_of(int score) {
    if (score <= kHighestSafeScore) {
        return "SAFE";
    }
    return score < kLowestMaliciousScore ? "SUSPICIOUS" : "MALICIOUS";
}

}  // namespace

ScoreVerdict ScoringEngine::compute_final_score(const FeatureRecord& url,
                                                const FeatureRecord& domain,
                                                const FeatureRecord& /*redirect*/,
                                                const FeatureRecord& content,
                                                const FeatureRecord& file,
                                                const FeatureRecord& reputation) const {
    long long sum = 0;
    ScoreVerdict verdict;
    const auto fire = [&](long long points, std::string explanation) {
        sum += points;
        verdict.explanations.push_back(std::move(explanation));
    };

    if (is_true(url, "is_risky_tld")) {
        fire(kRiskyTldPoints, std::string(kRiskyTldText));
    }
    if (const auto imitation = text_or_empty(url, "typosquatting"); !imitation.empty()) {
        fire(kTyposquattingPoints, std::string(kTyposquattingText) + imitation + ".");
    }
    if (is_true(domain, "is_loopback")) {
        fire(kPrivateAddressPoints, std::string(kPrivateAddressText));
    }
    if (is_true(content, "js_obfuscation")) {
        fire(kObfuscationPoints, std::string(kObfuscationText));
    }
    if (is_true(file, "is_executable")) {
        fire(integer_or_zero(file, "file_risk_score"), std::string(kRiskyFileText));
    }
    if (integer_or_zero(reputation, "reputation_score") > kBadReputationAbove) {
        fire(kBadReputationPoints, std::string(kBadReputationText));
    }

    verdict.final_score = static_cast<int>(std::clamp<long long>(sum, kLowestScore, kHighestScore));
    verdict.classification = classification_of(verdict.final_score);
    return verdict;
}

}  // namespace tavrion::engine
