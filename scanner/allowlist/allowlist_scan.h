#pragma once

#include <optional>
#include <string>
#include <vector>

#include "net/stop_signal.h"
#include "scanner/allowlist/allowlist_matcher.h"
#include "scanner/allowlist/site_allowance.h"
#include "scanner/finding.h"
#include "scanner/scanned_address.h"

// What the allowlist does to one scan. The checks all run as always; at the
// end the Findings that an entry covering the site allows are marked and
// cost nothing, threat intelligence apart.
namespace tavrion::scanner {

// The scanned address in the forms the entries are compared with. The host's
// address is looked up (IPv4, the system resolver) only when the allowlist
// holds networks and the host is a name; a raised `stop` ends that wait,
// and the subject then has no address.
AllowlistSubject allowlist_subject(const ScannedAddress& address, bool needs_address,
                                   net::StopSignal stop = {});

// Marks every Finding that one of `covering` allows (the first such entry
// in document order), except threat intelligence, and takes its points out
// of the total. Gives the first whole-site entry among them, if any.
std::optional<SiteAllowance> apply_allowlist(const std::vector<AllowlistEntry>& covering,
                                             ScanTally& tally);

// The Findings that counted: those no entry allowed.
Findings counted_findings(const Findings& findings);

// The scan log's line for an entry that covers the site.
std::string covering_entry_line(const AllowlistEntry& entry);

// The scan log's line for a Finding that an entry allowed.
std::string allowed_finding_line(const Finding& finding);

// The report's line naming the whole-site entry and its note.
std::string allowance_report_line(const SiteAllowance& allowance);

// The entry for the user: its description, its Findings and its note.
std::string entry_summary(const AllowlistEntry& entry);

}  // namespace tavrion::scanner
