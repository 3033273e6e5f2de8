#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/allowlist/allowlist_entry.h"

namespace tavrion::scanner {

// One detection of a scan. The pipeline and the report writer recognise
// Findings by their exact names.
// Penalty points. Whole numbers with the built-in weights; a weight from the
// settings may have a fractional part, which is kept.
using Points = double;

struct Finding {
    std::string name;
    std::string impact;  // "-" and the points, or "-MAX" for decisive detections
    // What the check saw, for the user who asks why: the keywords found, the
    // header missing, the open ports, the final host... one short text each,
    // such as "Porta aperta: 22".
    std::vector<std::string> evidence{};
    // What it cost the score, also where the impact reads "-MAX"; set by
    // ScanTally::add.
    Points points = 0;
    // Raised by threat intelligence (a feed, a reputation service, a redirect
    // refused into the internal network): trusted sites get compromised too,
    // so no allowlist entry silences it.
    bool threat_intelligence = false;
    // The allowlist entry that allows it: it is still shown, and costs nothing.
    std::optional<AllowlistEntry> allowed_by{};

    // The same detection: name and impact agree. The evidence explains a
    // Finding and is no part of what it is.
    bool operator==(const Finding& other) const {
        return name == other.name && impact == other.impact;
    }
};

using Findings = std::vector<Finding>;

// Points as the texts of the scan show them: "10", "-30", "12.5".
std::string format_points(Points points);

// The impact text of a Finding worth `points`: "-10", "-0", "-12.5".
std::string impact_of(Points points);

inline constexpr const char* kMaxImpact = "-MAX";

// The weight of an impact text, for ordering: "-MAX" above every number,
// "-40" as 40, "0" as 0; a text that is neither weighs nothing.
Points impact_weight(std::string_view impact);

// The Findings with the heaviest impact first; equal impacts keep their
// detection order.
std::vector<Finding> heaviest_first(std::vector<Finding> findings);

// The end of a log line that reports points: " (Penalità: -10)".
std::string penalty_note(Points points);

// Keywords as the log lines name them: "torrent, crack".
std::string keyword_list(const std::vector<std::string>& keywords);

// Keywords as a Finding's evidence: "Parola chiave: torrent", one each.
std::vector<std::string> keyword_evidence(const std::vector<std::string>& keywords);

// The Finding, marked as raised by threat intelligence.
inline Finding threat_intelligence(Finding finding) {
    finding.threat_intelligence = true;
    return finding;
}

// The running total and the Findings of one scan, in detection order.
struct ScanTally {
    Points total_penalties = 0;
    Findings findings;

    void add(Points points, Finding finding) {
        total_penalties += points;
        finding.points = points;
        findings.push_back(std::move(finding));
    }
};

}  // namespace tavrion::scanner
