// The allowlist with 100,000 entries of every kind: compiled once per load
// ("Compile") and looked up once per scan, at most 5 microseconds
// ("Lookup", for a site no entry covers and for one that several cover).
// The look-up starts from the scanned address and includes its forms
// (normal URL, host, registrable domain); a host name's DNS answer, which a
// network entry needs, is the network's time and not counted here.
#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

#include "scanner/allowlist/allowlist_editor.h"
#include "scanner/allowlist/allowlist_matcher.h"
#include "scanner/allowlist/allowlist_scan.h"
#include "scanner/scanned_address.h"

namespace {

using tavrion::scanner::AllowlistMatcher;
using tavrion::storage::Json;

constexpr std::size_t kEntries = 100'000;
// A few real regular expressions among the plain patterns, as an
// administrator writes them; each is searched on every look-up.
constexpr std::size_t kRegularExpressions = 5;

std::string label(std::mt19937& random) {
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> length(4, 12);
    std::string text;
    for (std::size_t n = length(random); n > 0; --n) {
        text += kLetters[random() % kLetters.size()];
    }
    return text;
}

std::string domain(std::mt19937& random) {
    static const std::vector<std::string> kSuffixes = {"com",       "it",  "co.uk", "de",
                                                       "github.io", "org", "net"};
    return label(random) + "." + kSuffixes[random() % kSuffixes.size()];
}

Json entry(const std::string& kind, const std::string& match) {
    return Json{
        {"match", match}, {"kind", kind}, {"note", "fornitore"}, {"added", "2027-01-03T09:00:00Z"}};
}

// 40% domains, 25% hosts, 10% URLs, 15% networks, 10% patterns.
const Json& allowlist() {
    static const Json document = [] {
        std::mt19937 random(25);
        Json entries = Json::array();
        for (std::size_t n = 0; n < kEntries; ++n) {
            const std::size_t share = n % 20;
            if (share < 8) {
                entries.push_back(entry("domain", domain(random)));
            } else if (share < 13) {
                entries.push_back(entry("host", "intranet." + domain(random)));
            } else if (share < 15) {
                entries.push_back(entry("url", "https://" + domain(random) + "/" + label(random)));
            } else if (share < 18) {
                entries.push_back(entry("network", "10." + std::to_string(random() % 256) + "." +
                                                       std::to_string(random() % 256) + ".0/" +
                                                       std::to_string(16 + random() % 9)));
            } else {
                entries.push_back(entry("pattern", label(random) + "." + label(random)));
            }
        }
        for (std::size_t n = 0; n < kRegularExpressions; ++n) {
            entries.push_back(entry("pattern", "^" + label(random) + "[0-9]+\\."));
        }
        // What the "covered" look-up finds.
        entries.push_back(entry("domain", "fornitore.co.uk"));
        entries.push_back(entry("host", "ordini.fornitore.co.uk"));
        entries.push_back(entry("network", "192.168.0.0/16"));
        return entries;
    }();
    return document;
}

void Compile(benchmark::State& state) {
    for (auto _ : state) {
        const AllowlistMatcher matcher(allowlist());
        benchmark::DoNotOptimize(matcher.size());
    }
    state.counters["entries"] = static_cast<double>(allowlist().size());
}
BENCHMARK(Compile)->Unit(benchmark::kMillisecond);

const std::vector<std::string> kUrls = {"https://www.esempio-negozio.it/carrello",
                                        "https://ordini.fornitore.co.uk:8443/login",
                                        "http://192.168.10.20:8080/wiki"};

void Lookup(benchmark::State& state) {
    static const AllowlistMatcher matcher(allowlist());
    const tavrion::scanner::ScannedAddress address =
        tavrion::scanner::scanned_address(kUrls[static_cast<std::size_t>(state.range(0))]);
    const auto now = tavrion::scanner::utc_now();
    std::size_t covering = 0;
    for (auto _ : state) {
        const auto entries = matcher.entries_for(
            tavrion::scanner::allowlist_subject(address, /*needs_address=*/false), now);
        covering = entries.size();
        benchmark::DoNotOptimize(covering);
    }
    state.counters["covering"] = static_cast<double>(covering);
}
BENCHMARK(Lookup)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
