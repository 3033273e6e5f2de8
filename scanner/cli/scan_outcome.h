#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "scanner/finding.h"
#include "scanner/scan_sink.h"

// What tavrion_scan reports for one URL, and its two written forms.
namespace tavrion::scanner::cli {

enum class Ending {
    completed,    // the whole pipeline ran
    blacklisted,  // the blacklist gate stopped the scan
    unreachable,  // no probe candidate answered
    failed,       // a failure escaped the checks; nothing was scored
    rejected,     // a line of standard input too long to be a URL; nothing was scanned
};

// Where a link of an e-mail came from: the message (its Message-ID, or the
// file when it has none), the MIME part and the text the reader saw.
struct LinkSource {
    std::string message;
    std::string part;
    std::string text;
};

struct ScanOutcome {
    std::string url;  // as typed; empty for a rejected line
    Ending ending = Ending::failed;
    std::optional<Points> score;  // none when unreachable or failed
    Findings findings;
    std::string report;
    std::optional<LinkSource> source;  // only for a link of an e-mail
};

// A sink that records the scan's ending into `outcome` (which must outlive
// it) and hands every log line to `log`. Status and progress are not shown.
ScanSink recording_sink(ScanOutcome& outcome, const LogSink& log);

// The entry for line `line` of standard input, longer than a URL may be.
ScanOutcome rejected_line(std::size_t line);

// Scored 80 or more.
bool is_trusted(const ScanOutcome& outcome);

// One JSON object on one line, without a line break: url, ending, score,
// verdict, findings (each with name, impact and its evidence, a list of
// texts), report; and source for a link of an e-mail.
std::string json_line(const ScanOutcome& outcome);

// The readable form: score, verdict, findings table and report, ending with a
// line break. The URL's control characters show escaped, line breaks
// included, wherever it appears.
std::string summary_text(const ScanOutcome& outcome);

std::string_view ending_name(Ending ending);

}  // namespace tavrion::scanner::cli
