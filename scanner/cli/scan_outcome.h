#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "scanner/cli/url_input.h"
#include "scanner/scan_outcome.h"

// What tavrion_scan reports for one URL, and its two written forms.
namespace tavrion::scanner::cli {

using scanner::Ending;
using scanner::ending_name;
using scanner::feeds_state_of;
using scanner::FeedsState;
using scanner::LinkSource;
using scanner::recording_sink;
using scanner::ScanOutcome;

// The result of an entry that is not an address, with the reason.
ScanOutcome rejected_entry(const InputUrl& entry);

// How a result counts for the exit status.
enum class Judgement {
    trusted,     // scored 80 or more
    unsafe,      // scored less, or blacklisted
    not_judged,  // unreachable, failed or rejected
};
Judgement judgement_of(const ScanOutcome& outcome);

// outcome_json on one line, without a line break.
std::string json_line(const ScanOutcome& outcome);

// The readable form: score, verdict, findings table and report, ending with a
// line break. The URL's control characters show escaped, line breaks
// included, wherever it appears.
std::string summary_text(const ScanOutcome& outcome);

}  // namespace tavrion::scanner::cli
