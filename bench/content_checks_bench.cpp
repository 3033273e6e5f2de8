// The page-content section must cost at most twice one lower-casing pass over
// the same page: compare "PageContentChecks" with "LowerCase" for each page.
#include <benchmark/benchmark.h>
#include <string>
#include <string_view>

#include "scanner/content_checks.h"
#include "text/unicode_text.h"

namespace {

constexpr std::size_t kPageSize = 10u * 1024u * 1024u;

// One block of a news portal: markup, script, links and prose, with a few of
// the legal keywords a real page carries.
std::string block(std::size_t n, bool italian) {
    const std::string number = std::to_string(n);
    std::string prose =
        italian ? "<p>La città è più viva che mai: perché l'università apre le sue aule "
                  "anche il sabato? Così ha deciso il rettore, però la facoltà protesta.</p>"
                : "<p>The city is livelier than ever: why does the university open its "
                  "lecture halls on Saturday? The dean decided so, but the faculty objects.</p>";
    return "<div class=\"article\" id=\"a" + number + "\"><h2>Notizie " + number + "</h2>" + prose +
           "<a href=\"/articoli/" + number +
           "\" style=\"display:block\">Leggi tutto</a>"
           "<script>window.dataLayer=window.dataLayer||[];dataLayer.push({'event':'view','id':" +
           number +
           "});</script><footer><a href=\"/privacy\">Privacy</a> | <a "
           "href=\"/terms\">Terms</a></footer></div>\n";
}

std::string news_page(bool italian) {
    std::string page = "<!DOCTYPE html><html><head><title>Il Quotidiano</title></head><body>\n";
    for (std::size_t n = 0; page.size() < kPageSize; ++n) {
        page += block(n, italian);
    }
    page.resize(kPageSize);
    return page + "</body></html>";
}

const std::string& page_of(benchmark::State& state) {
    static const std::string english = news_page(false);
    static const std::string italian = news_page(true);
    return state.range(0) == 0 ? english : italian;
}

void label(benchmark::State& state, const std::string& page) {
    state.SetLabel(state.range(0) == 0 ? "ASCII page" : "Italian page (accented letters)");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.size()));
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

BENCHMARK(LowerCase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PageContentChecks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
