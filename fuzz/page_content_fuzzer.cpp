// The page content analysis on arbitrary bytes, the impersonation checks
// included. The input's first line is the response's Content-Type header,
// the rest its body.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "scanner/checks/content_checks.h"
#include "scanner/checks/lookalike_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    const auto [header, body] = fuzz::split_first(fuzz::as_text(data, size), '\n');
    const std::string content_type =
        scanner::media_type_of({{"Content-Type", std::string(header)}});
    fuzz::require(content_type.find('/') != std::string::npos, "a media type is type/subtype");

    static const scanner::LookalikeIndex protected_domains(scanner::all_protected_brands({}));
    const scanner::PageOrigin origin{.url = "https://www.esempio.it/login",
                                     .protected_domains = &protected_domains};
    scanner::ScanTally tally;
    std::size_t lines = 0;
    scanner::check_page_content(
        content_type, body, tally,
        [&lines](const std::string& message) {
            fuzz::require(message.starts_with('['), "log lines open a tag");
            ++lines;
        },
        &origin);
    fuzz::require(lines >= 1, "the analysis always logs");
    fuzz::require(tally.total_penalties >= 0, "the analysis only adds points");
    for (const scanner::Finding& finding : tally.findings) {
        fuzz::require(!finding.name.empty() && finding.impact.starts_with('-'),
                      "a Finding has a name and an impact");
    }
    return 0;
}
