#include "scanner/cli/scan_outcome.h"

#include <algorithm>
#include <utility>

#include "scanner/cli/url_input.h"
#include "scanner/verdict.h"
#include "text/json_text_writer.h"
#include "text/terminal_text.h"
#include "text/unicode_text.h"

namespace tavrion::scanner::cli {
namespace {

constexpr Points kTrustedFrom = 80;

// The window's table headings and its row for a scan without Findings.
constexpr std::string_view kNameHeading = "Metrica";
constexpr std::string_view kImpactHeading = "Impatto";
const Finding kNoFindingsRow{"Nessuna anomalia termica", "0"};
constexpr std::size_t kColumnGap = 3;
// After the impact of a Finding that the allowlist allowed.
constexpr std::string_view kAllowedMark = " (consentito dall'allowlist)";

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
    return text::write_json_text(outcome_json(outcome), text::kSingleLineStyle);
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
