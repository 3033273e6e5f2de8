// The three reputation services' answer readers on arbitrary replies: the
// first byte picks the service, the next two the status (100 to 599), the rest
// is the body. Every reply comes out as one verdict with its words, and a listing
// always names one of the services' Findings.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.h"
#include "scanner/finding_names.h"
#include "scanner/reputation/safe_browsing_lookup.h"
#include "scanner/reputation/urlhaus_lookup.h"
#include "scanner/reputation/virus_total_lookup.h"

namespace {

using namespace tavrion::scanner;

constexpr std::size_t kHeaderBytes = 3;

bool is_reputation_finding(std::string_view name) {
    return std::ranges::find(kSafeBrowsingFindings, name) != kSafeBrowsingFindings.end() ||
           name == kVirusTotalFinding || name == kUrlhausFinding;
}

ReputationAnswer read(std::uint8_t service, const ServiceReply& reply) {
    switch (service % 3) {
        case 0:
            return read_safe_browsing_reply(reply);
        case 1:
            return read_virus_total_reply(reply);
        default:
            return read_urlhaus_reply(reply);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes) {
        return 0;
    }
    const long status = 100 + (((data[1] << 8) | data[2]) % 500);
    const std::string_view body = tavrion::fuzz::as_text(data + kHeaderBytes, size - kHeaderBytes);
    const ReputationAnswer answer = read(data[0], parsed_reply(status, body));

    using tavrion::fuzz::require;
    require(!answer.detail.empty(), "every answer says what it means");
    if (answer.verdict == ReputationVerdict::listed) {
        require(status == 200, "only a 200 lists a URL");
        require(is_reputation_finding(answer.finding), "a listing names a known Finding");
    } else {
        require(answer.finding.empty(), "only a listing names a Finding");
    }
    return 0;
}
