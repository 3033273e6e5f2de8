// The verdict report on arbitrary inputs. The input is: one byte of flags,
// eight bytes of score, the domain up to the first NUL, then Finding names
// separated by NUL.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "scanner/local_ai_expert_system.h"

namespace {

constexpr std::size_t kHeaderSize = 1 + sizeof(double);
constexpr std::string_view kIsolate = "Conclusione SOC Direzionale: ISOLARE";
constexpr std::string_view kMonitor = "Conclusione SOC Direzionale: MONITORARE";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    if (size < kHeaderSize) {
        return 0;
    }
    const bool is_in_osint = (data[0] & 1u) != 0;
    const bool is_in_piracy = (data[0] & 2u) != 0;
    double score = 0;
    std::memcpy(&score, data + 1, sizeof score);

    auto [domain_text, names] =
        fuzz::split_first(fuzz::as_text(data + kHeaderSize, size - kHeaderSize), '\0');
    const std::string domain(domain_text);
    scanner::Findings findings;
    while (!names.empty()) {
        const auto [name, later] = fuzz::split_first(names, '\0');
        findings.push_back({std::string(name), "-MAX"});
        names = later;
    }

    const scanner::LocalAIExpertSystem expert(score, findings, domain, is_in_osint, is_in_piracy);
    const std::string report = expert.generate_report();
    fuzz::require(report.find(domain) != std::string::npos, "the report names the domain");
    const bool clean = score == 100 && !is_in_osint && !is_in_piracy;
    fuzz::require(clean || report.ends_with(kIsolate) || report.ends_with(kMonitor),
                  "a report that is not clean ends in its conclusion");
    if (is_in_osint || is_in_piracy) {
        fuzz::require(report.ends_with(kIsolate), "a listed domain is isolated");
    }
    return 0;
}
