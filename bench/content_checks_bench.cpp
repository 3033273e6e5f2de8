// The page-content section runs at 300 MB/s or more on every page, the
// Italian one included ("PageContentChecks"), and was meant to cost at most
// twice one lower-casing pass over the same page: compare it with
// "LowerCase", or read the "ratio" of "SectionOverLowerCase".
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <string_view>

#include "scanner/checks/content_checks.h"
#include "scanner/checks/lookalike_index.h"
#include "text/unicode_text.h"

namespace {

constexpr std::size_t kPageSize = 10u * 1024u * 1024u;

enum class PageKind { english, italian, piracy_index };

// One block of a news portal (markup, script, links and prose, with a few of
// the legal keywords a real page carries), or of a piracy index whose every
// line holds keywords.
std::string block(std::size_t n, PageKind kind) {
    const std::string number = std::to_string(n);
    if (kind == PageKind::piracy_index) {
        return "<tr><td><a href=\"magnet:?xt=urn:btih:" + number +
               "\">Film.2023.1080p.WEBRip.x264-GROUP</a></td><td>seeders 12</td><td>leechers "
               "3</td><td>HEVC XviD h.265 web-dl ddl</td><td style=\"display:none\">" +
               number + "</td></tr>\n";
    }
    const std::string prose =
        kind == PageKind::italian
            ? "<p>La città è più viva che mai: perché l'università apre le sue aule anche il "
              "sabato? Così ha deciso il rettore, però la facoltà protesta.</p>"
            : "<p>The city is livelier than ever: why does the university open its lecture "
              "halls on Saturday? The dean decided so, but the faculty objects.</p>";
    return "<div class=\"article\" id=\"a" + number + "\"><h2>Notizie " + number + "</h2>" + prose +
           "<a href=\"/articoli/" + number +
           "\" style=\"display:block\">Leggi tutto</a>"
           "<script>window.dataLayer=window.dataLayer||[];dataLayer.push({'event':'view','id':" +
           number +
           "});</script><footer><a href=\"/privacy\">Privacy</a> | <a "
           "href=\"/terms\">Terms</a></footer></div>\n";
}

std::string page(PageKind kind) {
    std::string page = "<!DOCTYPE html><html><head><title>Il Quotidiano</title></head><body>\n";
    for (std::size_t n = 0; page.size() < kPageSize; ++n) {
        page += block(n, kind);
    }
    page.resize(kPageSize);
    return page + "</body></html>";
}

const std::string& page_of(benchmark::State& state) {
    static const std::array<std::string, 3> pages{page(PageKind::english), page(PageKind::italian),
                                                  page(PageKind::piracy_index)};
    return pages.at(static_cast<std::size_t>(state.range(0)));
}

void label(benchmark::State& state, const std::string& page) {
    static const std::array<const char*, 3> names{"ASCII page", "Italian page (accented letters)",
                                                  "piracy index (keywords on every line)"};
    state.SetLabel(names.at(static_cast<std::size_t>(state.range(0))));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.size()));
}

using Clock = std::chrono::steady_clock;

// A total measured over every iteration, per iteration, in milliseconds.
double per_iteration_ms(Clock::duration total, const benchmark::State& state) {
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(state.iterations());
}

void LowerCase(benchmark::State& state) {
    const std::string& page = page_of(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavrion::text::to_lower(page));
    }
    label(state, page);
}

void PageContentChecks(benchmark::State& state) {
    const std::string& page = page_of(state);
    std::size_t lines = 0;
    const tavrion::scanner::LogSink log = [&](const std::string&) { ++lines; };
    for (auto _ : state) {
        tavrion::scanner::ScanTally tally;
        tavrion::scanner::check_page_content("text/html", page, tally, log);
        benchmark::DoNotOptimize(tally);
    }
    benchmark::DoNotOptimize(lines);
    label(state, page);
}

// Both costs measured turn about in each iteration, so that a busy machine
// slows both alike; "ratio" is the goal's figure (at most 2).
void SectionOverLowerCase(benchmark::State& state) {
    const std::string& page = page_of(state);
    const tavrion::scanner::LogSink log = [](const std::string&) {};
    Clock::duration lower{};
    Clock::duration section{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(tavrion::text::to_lower(page));
        const auto lowered = Clock::now();
        tavrion::scanner::ScanTally tally;
        tavrion::scanner::check_page_content("text/html", page, tally, log);
        benchmark::DoNotOptimize(tally);
        section += Clock::now() - lowered;
        lower += lowered - start;
    }
    const auto milliseconds = [&](Clock::duration total) { return per_iteration_ms(total, state); };
    state.counters["lower_ms"] = milliseconds(lower);
    state.counters["section_ms"] = milliseconds(section);
    state.counters["ratio"] = milliseconds(section) / milliseconds(lower);
    label(state, page);
}

// The impersonation checks were meant to add at most 20% to the section:
// "ratio" is the section with them over the section without. The fourth page
// is the worst case, a 10 MiB page that holds a login form, which is read a
// second time by the HTML5 parser.
void PageChecksOverSection(benchmark::State& state) {
    static const std::string login_page =
        "<form action=\"https://elsewhere.example/\"><input type=\"password\"></form>" +
        page(PageKind::english);
    static const tavrion::scanner::LookalikeIndex index(tavrion::scanner::all_protected_brands({}));
    const std::string& page = state.range(0) == 3 ? login_page : page_of(state);
    const tavrion::scanner::LogSink log = [](const std::string&) {};
    const tavrion::scanner::PageOrigin origin{.url = "https://www.esempio.it/",
                                              .protected_domains = &index};
    Clock::duration without{};
    Clock::duration with{};
    for (auto _ : state) {
        const auto start = Clock::now();
        tavrion::scanner::ScanTally plain;
        tavrion::scanner::check_page_content("text/html", page, plain, log);
        const auto middle = Clock::now();
        tavrion::scanner::ScanTally read;
        tavrion::scanner::check_page_content("text/html", page, read, log, &origin);
        benchmark::DoNotOptimize(plain);
        benchmark::DoNotOptimize(read);
        with += Clock::now() - middle;
        without += middle - start;
    }
    const auto milliseconds = [&](Clock::duration total) { return per_iteration_ms(total, state); };
    state.counters["section_ms"] = milliseconds(without);
    state.counters["with_page_checks_ms"] = milliseconds(with);
    state.counters["ratio"] = milliseconds(with) / milliseconds(without);
    state.SetLabel(state.range(0) == 3 ? "ASCII page with a login form" : "");
}

BENCHMARK(LowerCase)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(PageContentChecks)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(SectionOverLowerCase)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(PageChecksOverSection)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
