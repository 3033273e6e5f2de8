#include "scanner/scan_settings.h"

namespace tavrion::scanner {
namespace {

constexpr const char* kPenaltiesMember = "AI_SCORE_PENALTIES";
constexpr const char* kNoHttps = "NO_HTTPS";
constexpr const char* kShortener = "SHORTENER";
constexpr const char* kLongUrl = "LONG_URL";

void take_number(const storage::Json& penalties, const char* name, Points& weight) {
    const auto member = penalties.find(name);
    if (member != penalties.end() && member->is_number()) {
        weight = member->get<Points>();
    }
}

}  // namespace

PenaltySettings read_penalty_settings(const storage::Json& settings) {
    PenaltySettings weights;
    if (!settings.is_object()) {
        return weights;
    }
    const auto penalties = settings.find(kPenaltiesMember);
    if (penalties == settings.end() || !penalties->is_object()) {
        return weights;
    }
    take_number(*penalties, kNoHttps, weights.no_https);
    take_number(*penalties, kShortener, weights.shortener);
    take_number(*penalties, kLongUrl, weights.long_url);
    return weights;
}

bool safe_browsing_key_in_settings(const storage::Json& settings) {
    if (!settings.is_object()) {
        return false;
    }
    const auto key = settings.find(storage::kGoogleSafeBrowseKey);
    if (key == settings.end()) {
        return false;
    }
    if (key->is_string()) {
        return !key->get_ref<const std::string&>().empty();
    }
    return key->is_number() && key->get<double>() != 0;
}

bool safe_browsing_key_stored(const storage::CredentialStore& credentials) {
    const storage::CredentialRead entry = credentials.read(storage::kGoogleSafeBrowseKey);
    return entry.status == storage::CredentialStatus::found && !entry.value.empty();
}

}  // namespace tavrion::scanner
