/*
 * Applies the allowlist to one scan and words the result for the log and the report.
 * allowlist_subject prepares what AllowlistMatcher compares; the entries it finds go to
 * apply_allowlist, which marks findings in the tally and lowers the total. counted_findings and
 * allowed_finding_line read those marks, so they belong after it.
 */
#include "scanner/allowlist/allowlist_scan.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "net/ip_address.h"
#include "net/ipv4_lookup.h"
#include "scanner/allowlist/allowlist_match.h"

namespace tavrion::scanner {
namespace {

// A name that takes longer has no address for the network entries.
constexpr std::chrono::seconds kAddressLookupTimeout{5};

// Starts with a space and is empty without a note, so entry_summary can append it as it is.
std::string note_part(const AllowlistEntry& entry) {
    return entry.note.empty() ? std::string() : " (nota: \"" + entry.note + "\")";
}

std::string findings_part(const AllowlistEntry& entry) {
    if (entry.whole_site()) {
        return "tutto il sito";
    }
    std::string names;
    for (const std::string& name : entry.findings) {
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

}  // namespace

AllowlistSubject allowlist_subject(const ScannedAddress& address, bool needs_address,
                                   net::StopSignal stop) {
    AllowlistSubject subject{.url = normal_url(address.url),
                             .domain = address.domain,
                             .host = typed_host(address.domain),
                             .address = net::parse_ip_address(address.host)};
    // A host written as an address needs no look-up. For a name this can block for up to the
    // timeout, and it yields IPv4 only, so IPv6 ranges match only hosts written as IPv6 addresses.
    // When it fails, the other kinds of entry still apply.
    if (!subject.address && needs_address) {
        const net::Ipv4Lookup lookup = net::lookup_ipv4(address.host, kAddressLookupTimeout, stop);
        if (lookup.address) {
            subject.address = net::parse_ip_address(*lookup.address);
        }
    }
    return subject;
}

// Call it once per tally: a second run would subtract the same points again. With penalties of 30
// and 15 and an entry allowing the first, the total goes from 45 to 15.
std::optional<SiteAllowance> apply_allowlist(const std::vector<AllowlistEntry>& covering,
                                             ScanTally& tally) {
    const auto whole_site = std::ranges::find_if(covering, &AllowlistEntry::whole_site);
    if (covering.empty()) {
        return std::nullopt;
    }
    bool threat_raised = false;
    for (Finding& finding : tally.findings) {
        // Tested before any entry is consulted, so such a finding is neither marked nor refunded,
        // even under a whole-site entry.
        if (finding.threat_intelligence) {
            threat_raised = true;
            continue;
        }
        const auto allowing = std::ranges::find_if(
            covering, [&](const AllowlistEntry& entry) { return entry.allows(finding.name); });
        if (allowing != covering.end()) {
            finding.allowed_by = *allowing;
            tally.total_penalties -= finding.points;
        }
    }
    // Entries for some findings have done their work in the loop, but they do not make the site
    // itself allowed.
    if (whole_site == covering.end()) {
        return std::nullopt;
    }
    return SiteAllowance{*whole_site, threat_raised};
}

// Copies in the original order and leaves the tally's list whole, so allowed findings can still be
// shown.
Findings counted_findings(const Findings& findings) {
    Findings counted;
    std::ranges::copy_if(findings, std::back_inserter(counted),
                         [](const Finding& finding) { return !finding.allowed_by; });
    return counted;
}

// Gives, for example, dominio example.com [tutto il sito] (nota: "interno").
std::string entry_summary(const AllowlistEntry& entry) {
    return entry_description(entry) + " [" + findings_part(entry) + "]" + note_part(entry);
}

std::string covering_entry_line(const AllowlistEntry& entry) {
    return "[INFO] Allowlist: il sito rientra nella voce " + entry_summary(entry) + ".";
}

// Only for a finding that apply_allowlist has marked, since allowed_by is dereferenced unchecked.
std::string allowed_finding_line(const Finding& finding) {
    return "[INFO] Segnalazione consentita dall'allowlist, senza penalità: " + finding.name +
           " (voce " + entry_description(*finding.allowed_by) + ").";
}

std::string allowance_report_line(const SiteAllowance& allowance) {
    const AllowlistEntry& entry = allowance.entry;
    // Says outright that there is no note, where note_part would leave it out.
    const std::string note = entry.note.empty() ? "nessuna nota" : "nota: \"" + entry.note + "\"";
    // An overruled entry must not read as an approval, so this text says that the alarm still
    // stands.
    if (allowance.overruled) {
        return "\n\u26A0\uFE0F **ALLOWLIST**: Il sito è nell'allowlist (voce " +
               entry_description(entry) + ", " + note +
               "), ma la Threat Intelligence lo segnala: l'allarme resta valido.";
    }
    return "\n\u2705 **ALLOWLIST**: Sito CONSENTITO dall'amministratore (voce " +
           entry_description(entry) + ", " + note +
           "). Ogni controllo è stato eseguito; le segnalazioni restano visibili ma non tolgono "
           "punti.";
}

}  // namespace tavrion::scanner
