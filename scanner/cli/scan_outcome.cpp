#include "scanner/cli/scan_outcome.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "scanner/cli/url_input.h"
#include "scanner/scan_pipeline.h"
#include "scanner/verdict.h"
#include "storage/json_document.h"
#include "tavrion_version.h"
#include "text/json_text_writer.h"
#include "text/terminal_text.h"
#include "text/unicode_text.h"

namespace tavrion::scanner::cli {
namespace {

using Json = storage::Json;

constexpr Points kTrustedFrom = 80;

// The window's table headings and its row for a scan without Findings.
constexpr std::string_view kNameHeading = "Metrica";
constexpr std::string_view kImpactHeading = "Impatto";
const Finding kNoFindingsRow{"Nessuna anomalia termica", "0"};
constexpr std::size_t kColumnGap = 3;
// After the impact of a Finding that the allowlist allowed.
constexpr std::string_view kAllowedMark = " (consentito dall'allowlist)";

Json entry_or_null(const std::optional<AllowlistEntry>& entry) {
    return entry ? allowlist_entry_json(*entry) : Json(nullptr);
}

Json score_value(Points score) {
    if (score == std::trunc(score)) {
        return static_cast<std::int64_t>(score);
    }
    return score;
}

std::string verdict_name(const ScanOutcome& outcome) {
    if (outcome.ending == Ending::unreachable) {
        return std::string(kUnreachableVerdict.name);
    }
    return outcome.score ? std::string(scan_verdict(*outcome.score, outcome.allowance).name)
                         : std::string();
}

std::string padded(std::string_view text, std::size_t width) {
    std::string cell(text);
    const std::size_t length = text::code_point_count(text);
    cell.append(width > length ? width - length : 0, ' ');
    return cell;
}

std::string findings_table(const Findings& findings) {
    const Findings rows = findings.empty() ? Findings{kNoFindingsRow} : findings;
    std::size_t width = text::code_point_count(kNameHeading);
    for (const Finding& row : rows) {
        width = std::max(width, text::code_point_count(row.name));
    }
    width += kColumnGap;
    std::string table = padded(kNameHeading, width) + std::string(kImpactHeading) + "\n";
    for (const Finding& row : rows) {
        table += padded(row.name, width) + row.impact +
                 (row.allowed_by ? std::string(kAllowedMark) : std::string()) + "\n";
    }
    return table;
}

Json optional_text(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

Json findings_json(const Findings& findings) {
    Json list = Json::array();
    for (const Finding& finding : findings) {
        list.push_back({{"name", finding.name},
                        {"impact", finding.impact},
                        {"points", score_value(finding.points)},
                        {"evidence", finding.evidence},
                        {"allowed", finding.allowed_by.has_value()},
                        {"allowed_by", entry_or_null(finding.allowed_by)}});
    }
    return list;
}

Json feeds_json(const FeedsState& feeds) {
    return {{"loaded", feeds.loaded},
            {"malware", feeds.malware},
            {"phishing", feeds.phishing},
            {"piracy", feeds.piracy},
            {"age_s", feeds.age_s ? Json(*feeds.age_s) : Json(nullptr)}};
}

// Why an entry was not scanned, in the words of its report.
std::string rejection_reason(NotAnAddress problem) {
    switch (problem) {
        case NotAnAddress::too_long:
            return "supera " + std::to_string(kLongestInputLine) + " byte";
        case NotAnAddress::blank_inside:
            return "non è un indirizzo (contiene spazi)";
        case NotAnAddress::no_host:
        case NotAnAddress::none:
            break;
    }
    return "non è un indirizzo (nessun host)";
}

// `text` with every `part` in it replaced by `replacement`.
std::string replaced(std::string_view text, std::string_view part, std::string_view replacement) {
    std::string result;
    for (std::size_t at = text.find(part); !part.empty() && at != std::string_view::npos;
         at = text.find(part)) {
        result.append(text.substr(0, at)).append(replacement);
        text.remove_prefix(at + part.size());
    }
    return result.append(text);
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
        case Ending::failed:
            break;
    }
    return "failed";
}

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
        state.age_s = std::max<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(now - *oldest).count(), 0);
    }
    return state;
}

ScanOutcome rejected_entry(const InputUrl& entry) {
    ScanOutcome outcome;
    outcome.url = entry.url;
    outcome.ending = Ending::rejected;
    const std::string reason = rejection_reason(entry.problem);
    outcome.report =
        entry.line > 0 ? "La riga " + std::to_string(entry.line) + " dello standard input " +
                             reason + ": non è stata analizzata."
                       : "L'argomento '" + entry.url + "' " + reason + ": non è stato analizzato.";
    return outcome;
}

Judgement judgement_of(const ScanOutcome& outcome) {
    switch (outcome.ending) {
        case Ending::completed:
            return outcome.score && *outcome.score >= kTrustedFrom ? Judgement::trusted
                                                                   : Judgement::unsafe;
        case Ending::blacklisted:
            return Judgement::unsafe;
        case Ending::unreachable:
        case Ending::failed:
        case Ending::rejected:
            break;
    }
    return Judgement::not_judged;
}

std::string json_line(const ScanOutcome& outcome) {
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
    record["report"] = outcome.report;
    record["allowlisted"] =
        entry_or_null(outcome.allowance ? std::optional(outcome.allowance->entry) : std::nullopt);
    if (outcome.source) {
        record["source"] = {{"message", outcome.source->message},
                            {"part", outcome.source->part},
                            {"text", outcome.source->text}};
    }
    return text::write_json_text(record, text::kSingleLineStyle);
}

std::string summary_text(const ScanOutcome& outcome) {
    const std::string url = text::one_line(outcome.url);
    // The unreachable report quotes the URL as typed.
    const std::string report =
        url == outcome.url ? outcome.report : replaced(outcome.report, outcome.url, url);
    std::string text = "URL: " + url + "\n";
    switch (outcome.ending) {
        case Ending::rejected:
            return report + "\n";
        case Ending::unreachable:
            text += std::string(kUnreachableVerdict.label) + "\n\n" + report + "\n";
            return text;
        case Ending::failed:
            text += "Analisi interrotta da un errore interno: nessun risultato.\n";
            return text;
        case Ending::completed:
        case Ending::blacklisted:
            break;
    }
    const Points score = outcome.score.value_or(0);
    text += "Risk Score: " + format_points(score) + "/100\n";
    text += std::string(scan_verdict(score, outcome.allowance).label) + "\n\n";
    text += findings_table(outcome.findings) + "\n";
    text += report + "\n";
    return text;
}

}  // namespace tavrion::scanner::cli
