#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/finding.h"
#include "scanner/scan_sink.h"
#include "storage/json_document.h"

// What one scan ended with, as the headless scanner prints it and the window
// exports it: both build its JSON object here, so that the two never differ.
namespace tavrion::scanner {

enum class Ending {
    completed,    // the whole pipeline ran
    blacklisted,  // the blacklist gate stopped the scan
    unreachable,  // no probe candidate answered
    failed,       // a failure escaped the checks; nothing was scored
    rejected,     // an entry that is not an address; nothing was scanned
};

// Where a link of an e-mail came from: the message (its Message-ID, or the
// file when it has none), the MIME part and the text the reader saw.
struct LinkSource {
    std::string message;
    std::string part;
    std::string text;
};

// What the threat-intelligence sets held when a scan started.
struct FeedsState {
    bool loaded = false;  // the sync went through the feeds
    std::size_t malware = 0;
    std::size_t phishing = 0;
    std::size_t piracy = 0;
    std::optional<long long> age_s;  // seconds since the oldest data was fetched
};

FeedsState feeds_state_of(const OSINTIntelligenceDB& db, FeedClock::time_point now);

struct ScanOutcome {
    std::string url;         // as typed
    std::string scanned_at;  // UTC, ISO 8601, when the scan started
    std::string address;     // the IP address the probe connected to; empty when none
    Ending ending = Ending::failed;
    std::optional<Points> score;  // none when unreachable or failed
    Findings findings;
    FeedsState feeds;
    RedirectChain redirects;  // the redirect trace's responses, when it got any
    std::string report;
    std::optional<LinkSource> source;  // only for a link of an e-mail
    // The whole-site allowlist entry that covered the site, if one did.
    std::optional<SiteAllowance> allowance;
};

// `outcome` with what is known as its scan starts: the time, in UTC to the
// second, and what the threat-intelligence sets hold.
ScanOutcome started_scan(ScanOutcome outcome, const OSINTIntelligenceDB& db);

// A sink that records the scan's ending into `outcome` (which must outlive
// it) and hands every log line to `log`. Status and progress are not shown.
ScanSink recording_sink(ScanOutcome& outcome, const LogSink& log);

std::string_view ending_name(Ending ending);

// The outcome as one JSON object: version, scanned_at, url, address, ending,
// score, verdict, findings (each with name, impact, points, its evidence, a
// list of texts, and whether an allowlist entry allowed it, with that entry),
// feeds, redirects (each hop with url, status, location or null, and
// address), report, the whole-site allowlist entry (null when none covered
// the site); and source for a link of an e-mail.
storage::Json outcome_json(const ScanOutcome& outcome);

}  // namespace tavrion::scanner
