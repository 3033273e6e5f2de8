// The look-alike check with 10,000 protected domains was meant to cost at
// most 20 µs per scanned name ("LookalikeCheck"), to build its index once
// per start in at most 50 ms ("IndexBuild") and to hold at most 200 bytes
// per protected domain (the "bytes_per_domain" counter).
#include <array>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "scanner/checks/lookalike_check.h"

namespace {

using tavrion::scanner::LookalikeIndex;
using tavrion::scanner::ProtectedBrand;
using tavrion::scanner::ProtectedBrands;

constexpr std::size_t kProtectedDomains = 10'000;

constexpr std::array<std::string_view, 12> kSyllables{"ban", "ca",  "po",  "ste", "fin", "eco",
                                                      "mar", "tel", "nex", "sa",  "lu",  "ri"};
constexpr std::array<std::string_view, 6> kSuffixes{"it", "com", "eu", "de", "co.uk", "fr"};

// Brand names of three to five syllables, as real brands are, each with its
// own registrable domain and display name; deterministic.
ProtectedBrands synthetic_brands() {
    ProtectedBrands brands;
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    while (brands.size() < kProtectedDomains) {
        std::string label;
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

BENCHMARK(IndexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(LookalikeCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
