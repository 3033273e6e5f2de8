#include "engine/content_analyzer.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "net/testing/test_http_server.h"

namespace tavrion::engine {
namespace {

using net::testing::TestHttpServer;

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

// A page the test site serves: the body as bytes, headers as given.
struct Page {
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers = {};
    int status = 200;
};

class ContentAnalyzerTest : public testing::Test {
  protected:
    void SetUp() override {
        site_.routes().Get(R"(/page/(\d+))",
                           [this](const httplib::Request& request, httplib::Response& response) {
                               const auto page = page_at(std::stoul(request.matches[1]));
                               response.status = page.status;
                               for (const auto& [name, value] : page.headers) {
                                   response.set_header(name, value);
                               }
                               // A declared character set other than UTF-8 changes nothing.
                               response.set_content(page.body, "text/html; charset=iso-8859-1");
                           });
        site_.routes().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/loop");
        });
        site_.start();
    }

    // The address of `page` on the test site.
    std::string serve(Page page) {
        std::lock_guard lock(mutex_);
        pages_.push_back(std::move(page));
        return site_.url("/page/" + std::to_string(pages_.size() - 1));
    }

    Page page_at(std::size_t index) {
        std::lock_guard lock(mutex_);
        return pages_.at(index);
    }

    const ContentAnalyzer analyzer_;
    std::mutex mutex_;
    std::vector<Page> pages_;
    TestHttpServer site_;  // last, so that it stops before the pages go
};

TEST_F(ContentAnalyzerTest, AnalysesTheLowerCasedPageText) {
    struct PageCase {
        const char* why;
        std::string body;
        FeatureRecord expected;
    };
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
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        const auto record = analyzer_.analyze(serve({row.body}));
        EXPECT_EQ(record, row.expected) << record.dump();
    }
}

TEST_F(ContentAnalyzerTest, SecurityHeadersCountByTheirExactNames) {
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
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(analyzer_.analyze(serve({"", row.headers})), content_record(row.score));
    }
}

TEST_F(ContentAnalyzerTest, FailedFetchesGiveTheStartRecord) {
    const auto error_page = serve({"eval(atob( password <iframe visibility: hidden",
                                   {{"Strict-Transport-Security", "max-age=1"}},
                                   404});
    // The fetch must not request the page that stands before the NUL.
    const auto cut_by_nul = serve({"eval(atob("}) + std::string("\0/next", 6);
    for (const auto& target : {error_page, site_.url("/loop"), std::string("127.0.0.1:1/no-scheme"),
                               std::string("http://[::1/"), cut_by_nul}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(analyzer_.analyze(target), content_record(0));
    }
}

TEST_F(ContentAnalyzerTest, ReadsAtMostTheBodyLimit) {
    constexpr std::size_t kLimit = 4096;
    const ContentAnalyzer limited({}, kLimit);
    EXPECT_EQ(limited.analyze(serve({"eval(atob(" + repeated("a", 4 * kLimit),
                                     {{"Content-Security-Policy", "default-src 'self'"}}})),
              content_record(30, {}, true));
    EXPECT_EQ(limited.analyze(serve({repeated("a", 4 * kLimit) + "eval(atob( login"})),
              content_record(0));
}

}  // namespace
}  // namespace tavrion::engine
