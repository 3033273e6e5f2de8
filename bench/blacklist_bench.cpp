// The blacklist gate with 500,000 plain domain names: at most 5 ms per scan
// ("Gate") and 40 bytes per entry for the compiled gate ("Compile",
// bytes_per_entry, the document itself not counted). "OneByOne" is the same
// gate trying every entry as its own regular expression, for comparison.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

#include "scanner/blacklist/blacklist_matcher.h"

namespace {

using tavrion::scanner::BlacklistMatcher;
using tavrion::storage::Json;

constexpr std::size_t kEntries = 500'000;

// Names like a phishing list's: a label or two of letters, digits and
// hyphens under a common top-level domain.
std::string domain_name(std::mt19937& random) {
    static const std::vector<std::string> kTopLevel = {"com", "net", "org", "it",  "info",
                                                       "xyz", "ru",  "de",  "top", "online"};
    static const std::vector<std::string> kPrefixes = {"",       "",        "",  "www.",
                                                       "login.", "secure-", "m."};
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789-";
    std::uniform_int_distribution<std::size_t> length(4, 14);
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 2);  // no hyphen first
    std::string name = kPrefixes[random() % kPrefixes.size()];
    for (std::size_t n = length(random); n > 0; --n) {
        name += kLetters[n == 1 ? letter(random) : letter(random) + (random() % 2)];
    }
    return name + "." + kTopLevel[random() % kTopLevel.size()];
}

const Json& blacklist() {
    static const Json document = [] {
        std::mt19937 random(500);
        Json entries = Json::array();
        for (std::size_t n = 0; n < kEntries; ++n) {
            entries.push_back(domain_name(random));
        }
        return entries;
    }();
    return document;
}

std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A scanned domain that is not listed, and the last entry, which is.
const std::vector<std::string> kDomains = {"www.esempio-negozio.it", ""};

std::string scanned_domain(const benchmark::State& state) {
    return state.range(0) == 0 ? kDomains[0] : "www." + blacklist().back().get<std::string>();
}

void Compile(benchmark::State& state) {
    const auto document = std::make_shared<const Json>(blacklist());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::size_t before = heap_in_use();
        const BlacklistMatcher matcher(document);
        bytes = heap_in_use() - before;
        benchmark::DoNotOptimize(matcher);
    }
    state.counters["bytes_per_entry"] = static_cast<double>(bytes) / static_cast<double>(kEntries);
}

void Gate(benchmark::State& state) {
    const BlacklistMatcher matcher(std::make_shared<const Json>(blacklist()));
    const std::string domain = scanned_domain(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(matcher.search(domain));
    }
    state.SetLabel(state.range(0) == 0 ? "not listed" : "listed last");
}

void OneByOne(benchmark::State& state) {
    const std::vector<std::string> patterns = tavrion::scanner::blacklist_patterns(blacklist());
    const std::string domain = scanned_domain(state);
    for (auto _ : state) {
        for (const std::string& pattern : patterns) {
            if (tavrion::scanner::search_pattern(pattern, domain) ==
                tavrion::scanner::PatternSearch::found) {
                break;
            }
        }
    }
    state.SetLabel(state.range(0) == 0 ? "not listed" : "listed last");
}

BENCHMARK(Compile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Gate)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneByOne)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
