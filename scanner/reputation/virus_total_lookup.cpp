#include "scanner/reputation/virus_total_lookup.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "scanner/finding_names.h"

namespace tavrion::scanner {
namespace {

using storage::Json;

// A URL report carries every engine's verdict and the page's metadata.
constexpr std::size_t kBodyCap = std::size_t{4} << 20;

constexpr std::string_view kBase64UrlDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

struct AnalysisStats {
    std::int64_t malicious = 0;
    std::int64_t engines = 0;  // every verdict counted, malicious included
};

// data.attributes.last_analysis_stats: counts per verdict.
std::optional<AnalysisStats> analysis_stats(const Json& report) {
    if (!report.is_object()) {
        return std::nullopt;
    }
    const Json* node = &report;
    for (const char* member : {"data", "attributes", "last_analysis_stats"}) {
        const auto next = node->find(member);
        if (next == node->end() || !next->is_object()) {
            return std::nullopt;
        }
        node = &*next;
    }
    const auto malicious = node->find("malicious");
    if (malicious == node->end() || !malicious->is_number_unsigned()) {
        return std::nullopt;
    }
    AnalysisStats stats;
    stats.malicious = malicious->get<std::int64_t>();
    for (const Json& count : *node) {
        if (count.is_number_unsigned()) {
            stats.engines += count.get<std::int64_t>();
        }
    }
    return stats;
}

ReputationAnswer answer_for(const AnalysisStats& stats) {
    const std::string votes =
        std::to_string(stats.malicious) + " motori antivirus su " + std::to_string(stats.engines);
    if (stats.malicious >= VirusTotalLookup::kMaliciousVotesNeeded) {
        return listed_answer(std::string(kVirusTotalFinding),
                             "URL classificato come malevolo da " + votes);
    }
    return clean_answer("URL non classificato come malevolo (" + votes + " lo segnalano)");
}

}  // namespace

std::string virus_total_url_id(std::string_view url) {
    std::string id;
    id.reserve((url.size() * 4 + 2) / 3);
    std::uint32_t bits = 0;
    int pending = 0;
    for (const char c : url) {
        bits = (bits << 8) | static_cast<unsigned char>(c);
        pending += 8;
        while (pending >= 6) {
            pending -= 6;
            id += kBase64UrlDigits[(bits >> pending) & 0x3F];
        }
    }
    if (pending > 0) {
        id += kBase64UrlDigits[(bits << (6 - pending)) & 0x3F];
    }
    return id;
}

VirusTotalLookup::VirusTotalLookup(const net::HttpClient& client, std::string endpoint)
    : service_{client, std::move(endpoint)} {}

ReputationAnswer VirusTotalLookup::look_up(const std::string& url, const ApiKey& key,
                                           std::chrono::milliseconds timeout) const {
    net::HttpRequest request{.url = service_.endpoint + virus_total_url_id(url),
                             .headers = {{"Accept", "application/json"}}};
    return read_virus_total_reply(
        call_service(service_.client, std::move(request), timeout, kBodyCap, key, "x-apikey"));
}

ReputationAnswer read_virus_total_reply(const ServiceReply& reply) {
    if (reply.failure.empty() && reply.status == 404) {
        return clean_answer("URL sconosciuto all'archivio, nessun rapporto disponibile");
    }
    if (reply.failure.empty() && reply.status == 429) {
        return {ReputationVerdict::quota_exhausted, {}, status_failure(reply.status)};
    }
    if (std::optional<ReputationAnswer> failure = unusable_reply(reply)) {
        return std::move(*failure);
    }
    const std::optional<AnalysisStats> stats = analysis_stats(*reply.json);
    if (!stats) {
        return failed_answer(std::string(kMalformedAnswer));
    }
    return answer_for(*stats);
}

}  // namespace tavrion::scanner
