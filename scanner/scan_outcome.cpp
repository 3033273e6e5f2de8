/*
 * Gathers what a scan reports through its sink into one ScanOutcome and turns that into a JSON
 * object. started_scan() fills in the time and the state of the feeds, recording_sink() supplies
 * the callbacks that write the ending, score and findings while the scan runs, and outcome_json()
 * reads the result afterwards. An outcome whose scan never reports an ending keeps the default,
 * failed.
 */
#include "scanner/scan_outcome.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>

#include "scanner/scan_pipeline.h"
#include "scanner/verdict.h"
#include "tavrion_version.h"
#include "text/utc_time.h"

namespace tavrion::scanner {
namespace {

using Json = storage::Json;

Json entry_or_null(const std::optional<AllowlistEntry>& entry) {
    return entry ? allowlist_entry_json(*entry) : Json(nullptr);
}

// Writes a whole number of points as a JSON integer and leaves a fraction as it is: 85.0 becomes
// 85, while 12.5 stays 12.5.
Json score_value(Points score) {
    if (score == std::trunc(score)) {
        return static_cast<std::int64_t>(score);
    }
    return score;
}

// Unreachable is tested first because such an outcome has no score, yet has a verdict name of its
// own. Any other outcome without a score, such as a failed or rejected one, gets an empty string.
// A scored one is judged together with its allowance, as in the log line of recording_sink().
std::string verdict_name(const ScanOutcome& outcome) {
    if (outcome.ending == Ending::unreachable) {
        return std::string(kUnreachableVerdict.name);
    }
    return outcome.score ? std::string(scan_verdict(*outcome.score, outcome.allowance).name)
                         : std::string();
}

Json optional_text(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

Json findings_json(const Findings& findings) {
    Json list = Json::array();
    for (const Finding& finding : findings) {
        // "allowed" is derived from allowed_by, so the flag and the entry beside it cannot
        // disagree.
        list.push_back({{"name", finding.name},
                        {"impact", finding.impact},
                        {"points", score_value(finding.points)},
                        {"evidence", finding.evidence},
                        {"allowed", finding.allowed_by.has_value()},
                        {"allowed_by", entry_or_null(finding.allowed_by)}});
    }
    return list;
}

// An age of null means that there is no oldest fetch time to count from, which is different from
// 0, data fetched just now.
Json feeds_json(const FeedsState& feeds) {
    return {{"loaded", feeds.loaded},
            {"malware", feeds.malware},
            {"phishing", feeds.phishing},
            {"piracy", feeds.piracy},
            {"age_s", feeds.age_s ? Json(*feeds.age_s) : Json(nullptr)}};
}

}  // namespace

std::string_view ending_name(Ending ending) {
    switch (ending) {
        case Ending::completed:
            return "completed";
        case Ending::blacklisted:
            return "blacklisted";
        case Ending::unreachable:
            return "unreachable";
        case Ending::rejected:
            return "rejected";
        // Leaves the switch for the final return, which also answers for a value outside the
        // enumeration. There is no default label, so a compiler that checks switches can point out
        // a new enumerator.
        case Ending::failed:
            break;
    }
    return "failed";
}

// The callbacks hold `outcome` by reference but keep their own copy of `log`. A cancelled scan is
// recorded as failed, just like one that ended without a result.
ScanSink recording_sink(ScanOutcome& outcome, const LogSink& log) {
    ScanSink sink;
    sink.log = log;
    sink.set_status = [](const std::string&) {};
    sink.set_progress = [](int) {};
    sink.finish_scan = [&outcome, log](Points score, const Findings& findings,
                                       const std::string& report) {
        outcome.ending = is_blacklist_ending(findings) ? Ending::blacklisted : Ending::completed;
        outcome.score = score;
        outcome.findings = findings;
        outcome.report = report;
        // The verdict depends on outcome.allowance, so site_allowlisted must have been called
        // before finish_scan for this line to agree with the verdict in the JSON.
        log(std::string(scan_verdict(score, outcome.allowance).log_line));
    };
    sink.site_allowlisted = [&outcome](const SiteAllowance& allowance) {
        outcome.allowance = allowance;
    };
    sink.report_unreachable = [&outcome](const std::string& report) {
        outcome.ending = Ending::unreachable;
        outcome.report = report;
    };
    sink.end_without_result = [&outcome] { outcome.ending = Ending::failed; };
    sink.connected_to = [&outcome](const std::string& address) { outcome.address = address; };
    sink.end_cancelled = [&outcome] { outcome.ending = Ending::failed; };
    sink.redirect_chain = [&outcome](const RedirectChain& hops) { outcome.redirects = hops; };
    return sink;
}

FeedsState feeds_state_of(const OSINTIntelligenceDB& db, FeedClock::time_point now) {
    const OSINTIntelligenceDB::Sizes sizes = db.sizes();
    FeedsState state{.loaded = db.is_ready,
                     .malware = sizes.malicious_urls,
                     .phishing = sizes.malicious_domains,
                     .piracy = sizes.piracy_domains,
                     .age_s = std::nullopt};
    if (const std::optional<FeedClock::time_point> oldest = db.oldest_data()) {
        // Whole seconds, rounded down: 90.9 s gives 90. The floor of 0 covers a fetch time later
        // than `now`, as after the clock was set back, which would otherwise give a negative age.
        state.age_s = std::max<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(now - *oldest).count(), 0);
    }
    return state;
}

ScanOutcome started_scan(ScanOutcome outcome, const OSINTIntelligenceDB& db) {
    // Read once, so that scanned_at and the age of the feeds refer to the same moment.
    const auto now = std::chrono::system_clock::now();
    outcome.scanned_at = text::utc_timestamp(now);
    outcome.feeds = feeds_state_of(db, now);
    return outcome;
}

storage::Json outcome_json(const ScanOutcome& outcome) {
    Json record = Json::object();
    record["version"] = kVersion;
    record["scanned_at"] = optional_text(outcome.scanned_at);
    record["url"] = outcome.url;
    record["address"] = optional_text(outcome.address);
    record["ending"] = ending_name(outcome.ending);
    record["score"] = outcome.score ? score_value(*outcome.score) : Json(nullptr);
    record["verdict"] = verdict_name(outcome);
    record["findings"] = findings_json(outcome.findings);
    record["feeds"] = feeds_json(outcome.feeds);
    Json redirects = Json::array();
    for (const net::ResponseHop& hop : outcome.redirects) {
        redirects.push_back({{"url", hop.url},
                             {"status", hop.status},
                             {"location", hop.location ? Json(*hop.location) : Json(nullptr)},
                             {"address", hop.address}});
    }
    record["redirects"] = std::move(redirects);
    record["report"] = outcome.report;
    record["allowlisted"] =
        entry_or_null(outcome.allowance ? std::optional(outcome.allowance->entry) : std::nullopt);
    // The key is left out altogether when there is no source, unlike address or allowlisted, which
    // stay in the object as null.
    if (outcome.source) {
        record["source"] = {{"message", outcome.source->message},
                            {"part", outcome.source->part},
                            {"text", outcome.source->text}};
    }
    return record;
}

}  // namespace tavrion::scanner
