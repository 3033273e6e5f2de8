#pragma once

#include <string>
#include <utility>

// What an online reputation service can answer about one URL, the same for
// every service, so that the scan reads them all one way.

namespace tavrion::scanner {

enum class ReputationVerdict {
    listed,           // the service knows the URL as a threat
    not_listed,       // the service answered and does not
    failed,           // no usable answer; nothing is concluded
    quota_exhausted,  // the service refuses further requests for now
};

// What one reputation service said about one URL.
struct ReputationAnswer {
    ReputationVerdict verdict = ReputationVerdict::failed;
    std::string finding;  // listed: the name of the Finding it raises
    // Listed and not listed: what the service said, for the log; failed and
    // quota exhausted: why, never holding a key.
    std::string detail;

    bool operator==(const ReputationAnswer&) const = default;
};

inline ReputationAnswer listed_answer(std::string finding, std::string detail) {
    return {ReputationVerdict::listed, std::move(finding), std::move(detail)};
}
inline ReputationAnswer clean_answer(std::string detail) {
    return {ReputationVerdict::not_listed, {}, std::move(detail)};
}
inline ReputationAnswer failed_answer(std::string reason) {
    return {ReputationVerdict::failed, {}, std::move(reason)};
}

}  // namespace tavrion::scanner
