// The look-alike check with 10,000 protected domains was meant to cost at
// most 20 µs per scanned name ("LookalikeCheck"), to build its index once
// per start in at most 50 ms ("IndexBuild") and to hold at most 200 bytes
// per protected domain (the "bytes_per_domain" counter). "MeasuredOnLists"
// gives detection and false positives of the two name checks on
// bench/data/: a list of legitimate popular domains and one of look-alikes
// that make_lookalikes.py generates from the shipped list.
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "net/idna.h"
#include "scanner/checks/lookalike_check.h"
#include "scanner/checks/url_checks.h"
#include "scanner/finding_names.h"

namespace {

using tavrion::scanner::LookalikeIndex;
using tavrion::scanner::ProtectedBrand;
using tavrion::scanner::ProtectedBrands;

// Times the look-alike index and measures how well the name checks judge real lists. Two separate
// indexes are in play: a synthetic one of 10,000 brands, built by index() on first use and shared
// by later calls, serves the timing of a single look-up, while IndexBuild makes a fresh one from
// the same brands in each iteration. MeasuredOnLists uses neither; it builds its index from the
// shipped brands, reads two tab-separated lists and passes each name through judge(), whose
// verdicts become percentages in the counters.
constexpr std::size_t kProtectedDomains = 10'000;

constexpr std::array<std::string_view, 12> kSyllables{"ban", "ca",  "po",  "ste", "fin", "eco",
                                                      "mar", "tel", "nex", "sa",  "lu",  "ri"};
constexpr std::array<std::string_view, 6> kSuffixes{"it", "com", "eu", "de", "co.uk", "fr"};

// Brand names of three to five syllables, as real brands are, each with its
// own registrable domain and display name; deterministic.
ProtectedBrands synthetic_brands() {
    ProtectedBrands brands;
    std::uint32_t state = 12345;
    // A linear congruential generator with a fixed seed, so each run gets the same brands.
    // Unsigned arithmetic wraps modulo 2^32 by definition, and bits 16 to 30 are returned because
    // the low bits of such a generator repeat after short periods.
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    while (brands.size() < kProtectedDomains) {
        std::string label;
        // Three to five syllables of two or three letters give labels of 6 to 15 characters, so
        // scanned_names() can drop the first letter and still have a name left.
        const std::size_t syllables = 3 + next() % 3;
        for (std::size_t i = 0; i < syllables; ++i) {
            label += kSyllables[next() % kSyllables.size()];
        }
        ProtectedBrand brand;
        brand.names = {label};
        brand.domains = {label + "." + std::string(kSuffixes[next() % kSuffixes.size()])};
        brands.push_back(std::move(brand));
    }
    return brands;
}

const ProtectedBrands& brands() {
    static const ProtectedBrands all = synthetic_brands();
    return all;
}

const LookalikeIndex& index() {
    static const LookalikeIndex built(brands());
    return built;
}

// Names a scanner meets: ordinary sites, look-alikes of every kind of the
// protected ones, and international names.
std::vector<std::string> scanned_names() {
    std::vector<std::string> names = {"www.example.org",    "mail.google.com",
                                      "repubblica.it",      "xn--bcher-kva.de",
                                      "xn--80ak6aa92e.com", "login.paypal.com.account-check.xyz"};
    for (std::size_t i = 0; i < 200; ++i) {
        const std::string& domain = brands()[i * 37 % brands().size()].domains.front();
        const std::string label = domain.substr(0, domain.find('.'));
        names.push_back("www." + domain);
        names.push_back(label.substr(1) + ".com");
        names.push_back(label + "-verifica.info");
        names.push_back(domain + ".secure-check.top");
        names.push_back("shop-" + std::to_string(i) + ".example.net");
    }
    return names;
}

void IndexBuild(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const LookalikeIndex built(brands());
        bytes = built.memory_bytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["domains"] = static_cast<double>(kProtectedDomains);
    state.counters["bytes_per_domain"] =
        static_cast<double>(bytes) / static_cast<double>(kProtectedDomains);
}

void LookalikeCheck(benchmark::State& state) {
    const std::vector<std::string> names = scanned_names();
    // Builds the shared index before the timed loop; otherwise the first look-up would carry the
    // cost of the whole build.
    index();
    std::size_t found = 0;
    std::size_t at = 0;
    for (auto _ : state) {
        found += tavrion::scanner::find_lookalikes(names[at], index()).size();
        at = (at + 1) % names.size();
    }
    benchmark::DoNotOptimize(found);
    state.counters["found_per_name"] =
        static_cast<double>(found) / static_cast<double>(state.iterations());
}

// Splits each line at its tabs, leaving out empty lines and those starting with '#'. A row has at
// least one field, and a trailing tab adds an empty one. A file that cannot be opened gives no
// rows rather than an error, so a counter such as "popular_hosts" at 0 points to a wrong data
// folder.
std::vector<std::vector<std::string>> rows_of(const std::string& file) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(std::string(TAVRION_BENCH_DATA) + "/" + file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            // For the last field tab is npos; the length is then far too large and substr cuts it
            // at the end of the line.
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

struct NameVerdict {
    bool raised = false;                // Typosquatting Sospetto or Dominio Sosia
    bool any_name_finding = false;      // those, DGA or a risky TLD
    std::vector<std::string> imitated;  // the domains Dominio Sosia names
};

NameVerdict judge(const std::string& typed, const LookalikeIndex& protected_domains) {
    // The lists may hold international names as typed; they are checked in ASCII form, and a name
    // that cannot be converted is checked unchanged.
    const std::string host = tavrion::net::idna_to_ascii(typed).value_or(typed);
    tavrion::scanner::ScanTally tally;
    const tavrion::scanner::LogSink quiet = [](const std::string&) {};
    // Has to run before check_lookalike, which takes the brands returned here as an argument. Both
    // write to the same tally, so the findings below come from the two checks together.
    const std::vector<std::string> brands = tavrion::scanner::check_domain_name(host, tally, quiet);
    tavrion::scanner::check_lookalike(host, protected_domains, 40, brands, tally, quiet);
    NameVerdict verdict;
    verdict.any_name_finding = !tally.findings.empty();
    // Starts with the brands check_domain_name returned, so a right domain counts whichever of the
    // two checks named it.
    verdict.imitated = brands;
    for (const auto& finding : tally.findings) {
        if (finding.name == tavrion::scanner::kFindingTyposquatting ||
            finding.name == tavrion::scanner::kFindingLookalike) {
            verdict.raised = true;
        }
        if (finding.name == tavrion::scanner::kFindingLookalike &&
            finding.evidence.front().starts_with("imita ")) {
            const std::string& text = finding.evidence.front();
            // "imita " is six characters long, so the domain starts at 6 and ends before the next
            // space: in "imita banca.it (x)" that space is at 14, and 8 characters are taken.
            // Without a further space the rest of the text is taken. A change in the wording of
            // this evidence must be repeated here, or "right_domain_pct" drops.
            verdict.imitated.push_back(text.substr(6, text.find(' ', 6) - 6));
        }
    }
    return verdict;
}

void MeasuredOnLists(benchmark::State& state) {
    static const LookalikeIndex shipped(tavrion::scanner::all_protected_brands({}));
    const auto popular = rows_of("popular_domains.txt");
    const auto lookalikes = rows_of("generated_lookalikes.txt");
    std::size_t hosts = 0;
    std::size_t false_positives = 0;
    std::size_t any_name = 0;
    std::size_t detected = 0;
    std::size_t right_domain = 0;
    std::map<std::string, std::pair<std::size_t, std::size_t>> by_family;
    for (auto _ : state) {
        for (const auto& row : popular) {
            for (const std::string& host : {row[0], "www." + row[0]}) {
                const NameVerdict verdict = judge(host, shipped);
                ++hosts;
                false_positives += verdict.raised ? 1 : 0;
                any_name += verdict.any_name_finding ? 1 : 0;
                if (verdict.raised && host == row[0]) {
                    std::fprintf(stderr, "false positive: %s (%s)\n", host.c_str(),
                                 verdict.imitated.empty() ? "" : verdict.imitated[0].c_str());
                }
            }
        }
        for (const auto& row : lookalikes) {
            const NameVerdict verdict = judge(row[0], shipped);
            // Columns of this list are the look-alike, the domain it imitates and its family; a
            // row with fewer than three would be read out of bounds. Detection and right domain
            // are counted independently of each other.
            const bool right =
                std::ranges::find(verdict.imitated, row[1]) != verdict.imitated.end();
            detected += verdict.raised ? 1 : 0;
            right_domain += right ? 1 : 0;
            // A family seen for the first time starts at zero for both counts. Four rows with
            // three raised give 75 in its "detected_pct_" counter.
            auto& [count, found] = by_family[row[2]];
            ++count;
            found += verdict.raised ? 1 : 0;
        }
    }
    const auto percent = [](std::size_t part, std::size_t whole) {
        // An empty list gives 0 instead of a division of zero by zero.
        return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    };
    state.counters["popular_hosts"] = static_cast<double>(hosts);
    state.counters["false_positive_pct"] = percent(false_positives, hosts);
    state.counters["any_name_finding_pct"] = percent(any_name, hosts);
    state.counters["lookalikes"] = static_cast<double>(lookalikes.size());
    state.counters["detected_pct"] = percent(detected, lookalikes.size());
    state.counters["right_domain_pct"] = percent(right_domain, lookalikes.size());
    for (const auto& [family, counts] : by_family) {
        state.counters["detected_pct_" + family] = percent(counts.second, counts.first);
    }
}

BENCHMARK(IndexBuild)->Unit(benchmark::kMillisecond);
// One iteration is required: the counts add up over iterations while lookalikes.size() does not,
// so a second pass would double "detected_pct".
BENCHMARK(MeasuredOnLists)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LookalikeCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
