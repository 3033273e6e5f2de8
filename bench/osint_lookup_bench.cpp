// The threat-intelligence store at feed scale, each case beside the naive form
// of the same work:
// - "HostsFeed": parsing a 1,000,000-line hosts-style blocklist and adding it
//   to a set, against lines copied into an std::unordered_set<std::string>.
//   Goal: at most 250 ns per line.
// - "WarmCache": a start with the feed cache of real size (63,000 malware
//   URLs, 480,000 phishing domains, 20,000 piracy domains) until the store is
//   ready for scans, against reading plain copies line by line into
//   std::unordered_set<std::string>. Goals: at most 150 ms wall, and at most
//   64 bytes of heap per entry beyond its characters.
// - "PiracyMatch/N": the piracy match of one domain against N entries, against
//   the full pass over the set. Goals: at 1,000,000 entries at most three
//   times the cost at 10, and at least 10,000 times below the full pass.
// The counters report the heap each set takes beyond the entries' characters.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "scanner/feeds/compact_string_set.h"
#include "scanner/feeds/feed_cache.h"
#include "scanner/feeds/feed_lines.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/feeds/piracy_match.h"
#include "storage/testing/temporary_folder.h"
#include "text/unicode_text.h"

namespace {

using tavrion::scanner::CompactStringSet;

constexpr std::size_t kFeedLines = 1'000'000;
constexpr std::size_t kQueryDomains = 1024;

// Heap bytes in use, allocator overhead included.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks and mapped large ones
}

// Host names shaped like those of torrent blocklists: a few labels of mixed
// lengths, some in capitals as feeds often carry them.
std::vector<std::string> blocklist_domains(std::size_t count, unsigned seed) {
    static constexpr std::string_view words[] = {
        "torrent", "tracker", "Pirate", "bay",  "warez", "stream", "cdn",  "mirror",
        "proxy",   "files",   "Down",   "load", "fast",  "hd",     "seed", "magnet",
    };
    static constexpr std::string_view tlds[] = {"com", "net", "org", "to", "se", "ru", "xyz"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1);
    std::uniform_int_distribution<std::size_t> tld(0, std::size(tlds) - 1);
    std::uniform_int_distribution<int> labels(1, 3);
    std::vector<std::string> domains;
    domains.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string domain;
        for (int label = labels(random); label > 0; --label) {
            domain += std::string(words[word(random)]) + std::string(words[word(random)]) + ".";
        }
        domain += std::to_string(i) + std::string(words[word(random)]) + "." +
                  std::string(tlds[tld(random)]);
        domains.push_back(std::move(domain));
    }
    return domains;
}

const std::string& hosts_feed() {
    static const std::string feed = [] {
        std::string text = "# Title: torrent sites\n# Updated: 2026-12-20\n";
        for (const std::string& domain : blocklist_domains(kFeedLines, 1)) {
            text += "0.0.0.0 " + domain + "\n";
        }
        return text;
    }();
    return feed;
}

void HostsFeed_Compact(benchmark::State& state) {
    const std::string& feed = hosts_feed();
    std::size_t size = 0;
    std::size_t beyond_characters = 0;
    for (auto _ : state) {
        CompactStringSet set;
        const tavrion::scanner::FeedEntries entries = tavrion::scanner::blocklist_lines(feed);
        set.reserve(entries.entries().size(), entries.characters());
        set.insert_all(entries.entries());
        size = set.size();
        beyond_characters = set.memory_bytes() - set.characters();
    }
    state.counters["entries"] = static_cast<double>(size);
    state.counters["bytes_per_entry_beyond_characters"] =
        static_cast<double>(beyond_characters) / static_cast<double>(size);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFeedLines));
}
BENCHMARK(HostsFeed_Compact)->Unit(benchmark::kMillisecond);

void HostsFeed_Naive(benchmark::State& state) {
    const std::string& feed = hosts_feed();
    std::size_t size = 0;
    for (auto _ : state) {
        std::unordered_set<std::string> set;
        tavrion::scanner::for_each_line(feed, [&set](std::string_view raw) {
            std::string line = tavrion::text::to_lower(tavrion::text::trim_white_space(raw));
            if (line.empty() || line.front() == '#') {
                return;
            }
            if (line.starts_with("0.0.0.0 ")) {
                line = line.substr(8);
            }
            set.insert(std::move(line));
        });
        size = set.size();
    }
    state.counters["entries"] = static_cast<double>(size);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFeedLines));
}
BENCHMARK(HostsFeed_Naive)->Unit(benchmark::kMillisecond);

// The sets of the match, built once per size, and their heap beyond the
// characters, measured around their construction.
struct PiracySets {
    CompactStringSet compact;
    std::unordered_set<std::string> naive;
    double compact_bytes_per_entry = 0;
    double naive_bytes_per_entry = 0;
};

const PiracySets& piracy_sets(std::size_t count) {
    static std::vector<std::unique_ptr<PiracySets>> built;
    for (const auto& sets : built) {
        if (sets->compact.size() == count) {
            return *sets;
        }
    }
    auto sets = std::make_unique<PiracySets>();
    std::vector<std::string> domains = blocklist_domains(count, 2);
    std::size_t characters = 0;
    for (std::string& domain : domains) {
        domain = tavrion::text::to_lower(domain);
        characters += domain.size();
    }
    const std::size_t before_compact = heap_in_use();
    for (const std::string& domain : domains) {
        sets->compact.insert(domain);
    }
    const std::size_t before_naive = heap_in_use();
    for (const std::string& domain : domains) {
        sets->naive.insert(domain);
    }
    const std::size_t after = heap_in_use();
    const auto per_entry = [&](std::size_t bytes) {
        return (static_cast<double>(bytes) - static_cast<double>(characters)) /
               static_cast<double>(count);
    };
    sets->compact_bytes_per_entry = per_entry(before_naive - before_compact);
    sets->naive_bytes_per_entry = per_entry(after - before_naive);
    built.push_back(std::move(sets));
    return *built.back();
}

// A handful of entries says nothing about the heap per entry.
void report_heap(benchmark::State& state, std::size_t entries, double bytes_per_entry) {
    if (entries >= 10'000) {
        state.counters["bytes_per_entry_beyond_characters"] = bytes_per_entry;
    }
}

// Scanned domains: one in eight a subdomain of a listed entry, the others of
// the same shape but unlisted, so that most lookups miss as in real scans.
std::vector<std::string> query_domains(std::size_t entries) {
    const std::vector<std::string> listed = blocklist_domains(entries, 2);
    const std::vector<std::string> unlisted = blocklist_domains(kQueryDomains, 3);
    std::vector<std::string> queries;
    for (std::size_t i = 0; i < kQueryDomains; ++i) {
        queries.push_back(i % 8 == 0 ? "www." + tavrion::text::to_lower(listed[i % listed.size()])
                                     : "www.shop." + tavrion::text::to_lower(unlisted[i]));
    }
    return queries;
}

// Asks `is_listed` about the query domains one after another, and reports the
// heap each entry of the sets took.
template <typename IsListed>
void run_piracy_queries(benchmark::State& state, IsListed is_listed,
                        double PiracySets::*bytes_per_entry) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const PiracySets& sets = piracy_sets(count);
    const std::vector<std::string> queries = query_domains(count);
    std::size_t next = 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        listed += is_listed(sets, queries[next]) ? 1U : 0U;
        next = (next + 1) % queries.size();
    }
    benchmark::DoNotOptimize(listed);
    report_heap(state, count, sets.*bytes_per_entry);
}

void PiracyMatch_Compact(benchmark::State& state) {
    run_piracy_queries(
        state,
        [](const PiracySets& sets, const std::string& domain) {
            return tavrion::scanner::is_piracy_listed_in(sets.compact, domain);
        },
        &PiracySets::compact_bytes_per_entry);
}
BENCHMARK(PiracyMatch_Compact)->Arg(10)->Arg(10'000)->Arg(1'000'000);

// The full pass: the rule for one entry, tried on every entry.
void PiracyMatch_Naive(benchmark::State& state) {
    run_piracy_queries(
        state,
        [](const PiracySets& sets, const std::string& domain) {
            return std::ranges::any_of(sets.naive, [&domain](const std::string& entry) {
                return tavrion::scanner::piracy_entry_matches(entry, domain);
            });
        },
        &PiracySets::naive_bytes_per_entry);
}
BENCHMARK(PiracyMatch_Naive)->Arg(10)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// The feed cache at real sizes, written once: the store's copies, and the same
// entries as plain text files for the naive form.
constexpr std::size_t kCachedUrls = 63'000;
constexpr std::size_t kCachedPhishing = 480'000;
constexpr std::size_t kCachedPiracy = 20'000;

struct WarmCache {
    tavrion::storage::testing::TemporaryFolder folder;
    tavrion::scanner::FeedTable feeds;
    std::vector<std::filesystem::path> plain_files;
    std::size_t entries = 0;
    std::size_t characters = 0;
};

std::vector<std::string> malware_urls(std::size_t count) {
    std::vector<std::string> urls;
    urls.reserve(count);
    for (const std::string& host : blocklist_domains(count, 4)) {
        urls.push_back("http://" + tavrion::text::to_lower(host) + "/bins/" +
                       std::to_string(urls.size() * 7919 % 100'000) + ".exe");
    }
    return urls;
}

std::vector<std::string> lower_domains(std::size_t count, unsigned seed) {
    std::vector<std::string> domains = blocklist_domains(count, seed);
    for (std::string& domain : domains) {
        domain = tavrion::text::to_lower(domain);
    }
    return domains;
}

const WarmCache& warm_cache() {
    static const auto cache = [] {
        auto built = std::make_unique<WarmCache>();
        const tavrion::scanner::FeedCache copies(built->folder.path() / "feed_cache");
        const auto now = tavrion::scanner::FeedClock::now();
        const std::vector<std::tuple<const char*, std::string, std::vector<std::string>>> feeds{
            {"urlhaus_malware_urls", built->feeds.malware_urls.location, malware_urls(kCachedUrls)},
            {"phishing_domains", built->feeds.phishing_domains.location,
             lower_domains(kCachedPhishing, 5)},
            {"piracy_1", built->feeds.first_piracy.location, lower_domains(kCachedPiracy, 6)},
        };
        for (const auto& [name, address, entries] : feeds) {
            std::string text;
            for (const std::string& entry : entries) {
                text += entry + "\n";
                built->characters += entry.size();
            }
            built->entries += entries.size();
            copies.write(name, {address, {}, now, text});
            const auto plain = built->folder.path() / (std::string(name) + ".txt");
            std::ofstream(plain, std::ios::binary) << text;
            built->plain_files.push_back(plain);
        }
        return built;
    }();
    return *cache;
}

// Times `load`, which builds sets from the warm cache, and counts the heap
// bytes per entry they take beyond the entries' characters; the sets are
// freed outside the timing.
template <typename Load>
void measure_warm_load(benchmark::State& state, const WarmCache& cache, Load load) {
    double beyond_characters = 0;
    for (auto _ : state) {
        const std::size_t before = heap_in_use();
        auto loaded = load();
        beyond_characters =
            static_cast<double>(heap_in_use() - before) - static_cast<double>(cache.characters);
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(cache.entries);
    state.counters["bytes_per_entry_beyond_characters"] =
        beyond_characters / static_cast<double>(cache.entries);
}

void WarmCache_Store(benchmark::State& state) {
    const WarmCache& cache = warm_cache();
    tavrion::scanner::OsintFeedOptions options;
    options.feeds = cache.feeds;
    options.cache_folder = cache.folder.path() / "feed_cache";
    options.refresh = tavrion::scanner::FeedRefresh::never;
    measure_warm_load(state, cache, [&options, &state] {
        auto db = std::make_unique<tavrion::scanner::OSINTIntelligenceDB>(
            tavrion::storage::Json::object(), options);
        db->sync_databases([](const std::string&) {});
        if (!db->is_ready) {
            state.SkipWithError("the store is not ready");
        }
        return db;
    });
}
BENCHMARK(WarmCache_Store)->Unit(benchmark::kMillisecond)->UseRealTime();

void WarmCache_Naive(benchmark::State& state) {
    const WarmCache& cache = warm_cache();
    measure_warm_load(state, cache, [&cache] {
        auto sets = std::make_unique<std::vector<std::unordered_set<std::string>>>();
        for (const std::filesystem::path& file : cache.plain_files) {
            std::unordered_set<std::string>& set = sets->emplace_back();
            std::ifstream stream(file);
            for (std::string line; std::getline(stream, line);) {
                set.insert(line);
            }
        }
        return sets;
    });
}
BENCHMARK(WarmCache_Naive)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
