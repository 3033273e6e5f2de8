#include "engine/content_analyzer.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "engine/tests/local_site.h"

namespace tavrion::engine {
namespace {

FeatureRecord content_record(int headers_score, std::vector<std::string> patterns = {},
                             bool obfuscated = false, bool hidden_frames = false) {
    FeatureRecord record;
    record["security_headers_score"] = headers_score;
    record["phishing_patterns"] = patterns;
    record["js_obfuscation"] = obfuscated;
    if (hidden_frames) {
        record["hidden_iframes"] = true;
    }
    return record;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// "function(" padded with two-byte characters to `characters` characters, so
// that a byte count would come out near twice as high.
std::string packed_page(std::size_t characters) {
    return "Function(" + repeated("\u00e9", characters - 9);
}

struct PageCase {
    const char* why;
    std::string body;
    FeatureRecord expected;
};

TEST(ContentAnalyzer, AnalysesTheLowerCasedPageText) {
    const std::vector<PageCase> cases{
        {"a plain page", "<p>Benvenuti</p>", content_record(0)},
        {"eval and atob in capitals", "<script>EVAL(ATOB('YWxlcnQoMSk='))</script>",
         content_record(0, {}, true)},
        {"eval(atob( counts in a short page", "eval(atob(", content_record(0, {}, true)},
        {"function( in exactly 100000 characters", packed_page(100'000), content_record(0)},
        {"function( in 100001 characters", packed_page(100'001), content_record(0, {}, true)},
        {"100001 characters without function(", repeated("a", 100'001), content_record(0)},
        {"invalid bytes are dropped before counting",
         "function(" + repeated("a", 99'991) + "\xff\xfe\xc3", content_record(0)},
        {"a hidden frame", "<IFRAME src=\"x\" style=\"visibility: hidden\"></iframe>",
         content_record(0, {}, false, true)},
        {"the frame and the style anywhere in the page",
         "<div style=\"visibility: hidden\">x</div>" + repeated(" ", 1000) + "<iframe src=y>",
         content_record(0, {}, false, true)},
        {"the style needs its blank", "<iframe style=\"visibility:hidden\">", content_record(0)},
        {"a hidden style without a frame", "<div style=\"visibility: hidden\">", content_record(0)},
        {"phishing words in list order, not page order",
         "Your LOGIN was Suspended. Verify Account now. Password:",
         content_record(0, {"password", "verify account", "login", "suspend"})},
    };
    std::map<std::string, std::string> pages;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        pages["/page/" + std::to_string(i)] = cases[i].body;
    }
    const LocalSite site([&pages](httplib::Server& server, int) {
        server.Get(
            R"(/page/\d+)", [&pages](const httplib::Request& request, httplib::Response& response) {
                // A declared character set other than UTF-8 changes nothing.
                response.set_content(pages.at(request.path), "text/html; charset=iso-8859-1");
            });
    });
    const ContentAnalyzer analyzer;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].why);
        const auto record = analyzer.analyze(site.url("/page/" + std::to_string(i)));
        EXPECT_EQ(record, cases[i].expected) << record.dump();
    }
}

TEST(ContentAnalyzer, SecurityHeadersCountByTheirExactNames) {
    struct HeaderCase {
        const char* why;
        std::vector<std::pair<std::string, std::string>> headers;
        int score;
    };
    const std::vector<HeaderCase> cases{
        {"none", {}, 0},
        {"both, canonical",
         {{"Strict-Transport-Security", "max-age=63072000"},
          {"Content-Security-Policy", "default-src 'self'"}},
         60},
        {"one", {{"Content-Security-Policy", ""}}, 30},
        {"both in lower case",
         {{"strict-transport-security", "max-age=1"}, {"content-security-policy", "x"}},
         0},
        {"a header sent twice counts once",
         {{"Strict-Transport-Security", "max-age=1"}, {"Strict-Transport-Security", "max-age=2"}},
         30},
    };
    const LocalSite site([&cases](httplib::Server& server, int) {
        server.Get(R"(/headers/(\d+))", [&cases](const httplib::Request& request,
                                                 httplib::Response& response) {
            for (const auto& [name, value] : cases.at(std::stoul(request.matches[1])).headers) {
                response.set_header(name, value);
            }
            response.set_content("", "text/html");
        });
    });
    const ContentAnalyzer analyzer;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].why);
        EXPECT_EQ(analyzer.analyze(site.url("/headers/" + std::to_string(i))),
                  content_record(cases[i].score));
    }
}

TEST(ContentAnalyzer, FailedFetchesGiveTheStartRecord) {
    const LocalSite site([](httplib::Server& server, int) {
        server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_header("Strict-Transport-Security", "max-age=1");
            response.set_content("eval(atob( password <iframe visibility: hidden", "text/html");
        });
        server.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/loop");
        });
    });
    const ContentAnalyzer analyzer;
    for (const auto& target : {site.url("/missing"), site.url("/loop"),
                               std::string("127.0.0.1:1/no-scheme"), std::string("http://[::1/")}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(analyzer.analyze(target), content_record(0));
    }
}

TEST(ContentAnalyzer, ReadsAtMostTheBodyLimit) {
    constexpr std::size_t kLimit = 4096;
    const LocalSite site([](httplib::Server& server, int) {
        server.Get("/early", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Security-Policy", "default-src 'self'");
            response.set_content("eval(atob(" + repeated("a", 4 * kLimit), "text/html");
        });
        server.Get("/late", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(repeated("a", 4 * kLimit) + "eval(atob( login", "text/html");
        });
    });
    const ContentAnalyzer analyzer({}, kLimit);
    EXPECT_EQ(analyzer.analyze(site.url("/early")), content_record(30, {}, true));
    EXPECT_EQ(analyzer.analyze(site.url("/late")), content_record(0));
}

}  // namespace
}  // namespace tavrion::engine
