// Each online reputation service against a local server that speaks its API:
// what a look-up sends, and what it makes of every kind of answer.
#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "net/testing/hostile_case.h"
#include "scanner/finding_names.h"
#include "scanner/reputation/api_key.h"
#include "scanner/reputation/reputation_cache.h"
#include "scanner/reputation/safe_browsing_lookup.h"
#include "scanner/reputation/urlhaus_lookup.h"
#include "scanner/reputation/virus_total_lookup.h"
#include "scanner/testing/fake_reputation_services.h"

namespace tavrion::scanner {
namespace {

using namespace std::chrono_literals;
using testing::FakeAnswer;
using testing::FakeReputationServices;
using ::testing::HasSubstr;
using ::testing::Not;

// The "&", "=" and space in the query are there for the form encoding of URLhaus to escape. The
// Safe Browsing test also pastes this text unescaped into a JSON literal, so it must stay free of
// quotes and backslashes.
constexpr const char* kScannedUrl = "http://malware.example/payload.exe?a=1&b=c d";
// The "/", "+" and "&" would change under percent-encoding, so finding exactly this text in a
// request header shows that the key travels there unencoded.
constexpr const char* kKey = "k3y/with+reserved&chars";
// Long enough for a loaded machine to answer, far below the slow answer.
constexpr std::chrono::milliseconds kTimeout = 1500ms;

// Runs the look-up of one service against the given endpoints.
ReputationAnswer look_up(ReputationService service, const ReputationEndpoints& endpoints,
                         const net::HttpClient& client, const std::string& url = kScannedUrl) {
    // ApiKey empties the string it is given, so every call hands it a fresh copy of the constant.
    const ApiKey key{std::string(kKey)};
    // Each look-up object is a temporary that refers to `client` and does not own it; the answer
    // comes back by value, so nothing outlives the call. With no default label, a compiler that
    // checks enum switches can point out a service added later.
    switch (service) {
        case ReputationService::safe_browsing:
            return SafeBrowsingLookup(client, endpoints.safe_browsing).look_up(url, key, kTimeout);
        case ReputationService::virus_total:
            return VirusTotalLookup(client, endpoints.virus_total).look_up(url, key, kTimeout);
        case ReputationService::urlhaus:
            return UrlhausLookup(client, endpoints.urlhaus).look_up(url, key, kTimeout);
    }
    // Reached only with a value outside the three enumerators.
    return {};
}

// Takes the addresses from the running fake, so that no test using this overload reaches a real
// service.
ReputationAnswer look_up(ReputationService service, const FakeReputationServices& fake,
                         const net::HttpClient& client) {
    return look_up(service, fake.endpoints(), client);
}

// These names label the traces and printed parameters; no check compares them.
const char* name_of(ReputationService service) {
    switch (service) {
        case ReputationService::safe_browsing:
            return "Safe Browsing";
        case ReputationService::virus_total:
            return "VirusTotal";
        case ReputationService::urlhaus:
            return "URLhaus";
    }
    return "";
}

// Only constants are compared here and nothing is sent. The final slash of the VirusTotal address
// matters, because the look-up appends the URL identifier directly to it.
TEST(ReputationLookup, DefaultEndpointsAreTheRealApis) {
    EXPECT_EQ(SafeBrowsingLookup::kDefaultEndpoint,
              "https://safebrowsing.googleapis.com/v4/threatMatches:find");
    EXPECT_EQ(VirusTotalLookup::kDefaultEndpoint, "https://www.virustotal.com/api/v3/urls/");
    EXPECT_EQ(UrlhausLookup::kDefaultEndpoint, "https://urlhaus-api.abuse.ch/v1/url/");
}

TEST(ReputationLookup, SafeBrowsingSendsTheDocumentedRequest) {
    FakeReputationServices fake;
    const net::HttpClient client;
    look_up(ReputationService::safe_browsing, fake, client);
    const auto seen = fake.requests(ReputationService::safe_browsing);
    // ASSERT stops the test here when the count is wrong; going on with no request would index an
    // empty list at seen[0].
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, testing::kFakeSafeBrowsingPath);  // no key in the address
    EXPECT_EQ(seen[0].header("X-Goog-Api-Key"), kKey);
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    // The body is compared as parsed JSON, so spacing in the request does not matter.
    const storage::Json body = storage::Json::parse(seen[0].body);
    EXPECT_EQ(body["client"]["clientId"], "tavrion");
    const storage::Json& info = body["threatInfo"];
    // JSON arrays are equal only when their elements are in the same order, so reordering the
    // threat types in the request fails here too.
    EXPECT_EQ(info["threatTypes"],
              storage::Json::parse(R"(["MALWARE", "SOCIAL_ENGINEERING", "UNWANTED_SOFTWARE",
                                       "POTENTIALLY_HARMFUL_APPLICATION"])"));
    EXPECT_EQ(info["platformTypes"], storage::Json::parse(R"(["ANY_PLATFORM"])"));
    EXPECT_EQ(info["threatEntryTypes"], storage::Json::parse(R"(["URL"])"));
    EXPECT_EQ(info["threatEntries"],
              storage::Json::parse(R"([{"url": ")" + std::string(kScannedUrl) + R"("}])"));
}

TEST(ReputationLookup, VirusTotalAsksForTheReportByUrlIdentifier) {
    FakeReputationServices fake;
    const net::HttpClient client;
    look_up(ReputationService::virus_total, fake, client);
    const auto seen = fake.requests(ReputationService::virus_total);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // The expected identifier comes from the same function the look-up uses, so this checks only
    // that it is appended to the path. The encoding itself is checked against fixed vectors in
    // VirusTotalUrlIdentifierIsUnpaddedBase64Url.
    EXPECT_EQ(seen[0].target,
              std::string(testing::kFakeVirusTotalPath) + virus_total_url_id(kScannedUrl));
    EXPECT_EQ(seen[0].header("x-apikey"), kKey);
    EXPECT_TRUE(seen[0].body.empty());
}

TEST(ReputationLookup, UrlhausPostsTheUrlAsAForm) {
    FakeReputationServices fake;
    const net::HttpClient client;
    look_up(ReputationService::urlhaus, fake, client);
    const auto seen = fake.requests(ReputationService::urlhaus);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, testing::kFakeUrlhausPath);
    EXPECT_EQ(seen[0].header("Auth-Key"), kKey);
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // Reserved characters of the URL are encoded, so that "&b=" stays in it.
    EXPECT_EQ(seen[0].body, "url=http%3A%2F%2Fmalware.example%2Fpayload.exe%3Fa%3D1%26b%3Dc%20d");
    // The server's own decoding must give the URL back whole. Were "&" sent as it is, the form
    // would split there: "url" would end at "a=1" and "b" would become a second parameter.
    ASSERT_EQ(seen[0].params.count("url"), 1u);
    EXPECT_EQ(seen[0].params.find("url")->second, kScannedUrl);
}

// RFC 4648 section 10's vectors, in the URL alphabet and without padding, and
// the bytes that differ between the two alphabets.
TEST(ReputationLookup, VirusTotalUrlIdentifierIsUnpaddedBase64Url) {
    // Lengths one to six cover each remainder of division by three, which decides how many bits
    // are left for the last digit. For FB FF the sixteen bits split into 111110, 111111 and 1111;
    // the last group is filled up to 111100, giving 62, 63 and 60, which are "-", "_" and "8".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg"},
        {"fo", "Zm8"},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg"},
        {"fooba", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF", "-_8"},
        {"http://example.com/", "aHR0cDovL2V4YW1wbGUuY29tLw"},
    };
    for (const auto& [url, id] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(virus_total_url_id(url), id);
    }
}

// One row of the answer tables below. The verdict decides how the last member is read: compared
// whole with the finding when listed, and looked for inside the detail otherwise, which includes
// the not_listed and quota_exhausted rows.
struct AnswerCase {
    ReputationService service;
    FakeAnswer answer;
    ReputationVerdict verdict;
    std::string finding_or_reason;  // the Finding when listed; a word of the reason when failed
};

// GoogleTest finds this by argument-dependent look-up when it prints a parameter, and would
// otherwise dump the bytes of the struct. The answer appears as the number of its enumerator.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << name_of(c.service) << " answer " << static_cast<int>(c.answer);
}

// Has no state of its own; the three instantiations below supply the rows, one table for each
// service.
class EveryAnswer : public ::testing::TestWithParam<AnswerCase> {};

// Each row starts its own fake and client, so no answer set for one row carries over to the next.
TEST_P(EveryAnswer, TurnsIntoOneVerdict) {
    const AnswerCase& c = GetParam();
    FakeReputationServices fake;
    // Must come before the look-up, which sends its request at once.
    fake.answer(c.service, c.answer);
    const net::HttpClient client;
    // Taken after the fake and the client exist, so that their start-up does not count towards the
    // time limit checked at the end.
    const auto started = std::chrono::steady_clock::now();
    const ReputationAnswer answer = look_up(c.service, fake, client);
    EXPECT_EQ(answer.verdict, c.verdict) << answer.detail;
    if (c.verdict == ReputationVerdict::listed) {
        EXPECT_EQ(answer.finding, c.finding_or_reason);
    } else {
        // A finding belongs to a listed answer alone; a failure or a clean answer that carried one
        // would break this rule.
        EXPECT_TRUE(answer.finding.empty());
        EXPECT_THAT(answer.detail, HasSubstr(c.finding_or_reason));
    }
    // Checked for every verdict. A failure's detail can include the HTTP client's own error text,
    // which call_service masks before it gets here.
    EXPECT_THAT(answer.detail, Not(HasSubstr(kKey)));
    // The time-out bounds the whole request: a slow service never holds a
    // scan for its full delay.
    EXPECT_LT(std::chrono::steady_clock::now() - started, FakeReputationServices::kSlowAnswer / 2);
}

using enum ReputationService;
using enum ReputationVerdict;

// All three tables run the same ten fake answers, so their differences are differences between the
// services. Here a bad key comes back as 400, which status_failure words as a bad request or key,
// and a spent quota is an ordinary failure.
INSTANTIATE_TEST_SUITE_P(
    SafeBrowsing, EveryAnswer,
    ::testing::Values(
        AnswerCase{safe_browsing, FakeAnswer::listed, listed,
                   std::string(kSafeBrowsingSocialEngineering)},
        AnswerCase{safe_browsing, FakeAnswer::not_listed, not_listed, "nessuna minaccia"},
        // A list the request did not ask for still lists the URL.
        AnswerCase{safe_browsing, FakeAnswer::unknown, listed,
                   std::string(kSafeBrowsingOtherThreat)},
        AnswerCase{safe_browsing, FakeAnswer::bad_key, failed, "HTTP 400"},
        AnswerCase{safe_browsing, FakeAnswer::forbidden, failed, "chiave rifiutata (HTTP 403)"},
        AnswerCase{safe_browsing, FakeAnswer::quota, failed, "HTTP 429"},
        AnswerCase{safe_browsing, FakeAnswer::server_error, failed, "HTTP 500"},
        AnswerCase{safe_browsing, FakeAnswer::malformed, failed, "risposta non valida"},
        AnswerCase{safe_browsing, FakeAnswer::slow, failed, "richiesta fallita"},
        AnswerCase{safe_browsing, FakeAnswer::endless, failed, "risposta troppo grande"}));

// One vote out of 82 is still not_listed, so a single engine must stay below
// kMaliciousVotesNeeded. An unknown URL is a clean answer, from the 404 branch of
// read_virus_total_reply. Only this service turns 429 into quota_exhausted, because its reader
// tests that status before the shared failure check.
INSTANTIATE_TEST_SUITE_P(
    VirusTotal, EveryAnswer,
    ::testing::Values(
        AnswerCase{virus_total, FakeAnswer::listed, listed, std::string(kVirusTotalFinding)},
        AnswerCase{virus_total, FakeAnswer::not_listed, not_listed, "1 motori antivirus su 82"},
        AnswerCase{virus_total, FakeAnswer::unknown, not_listed, "nessun rapporto"},
        AnswerCase{virus_total, FakeAnswer::bad_key, failed, "chiave rifiutata (HTTP 401)"},
        AnswerCase{virus_total, FakeAnswer::forbidden, failed, "chiave rifiutata (HTTP 403)"},
        AnswerCase{virus_total, FakeAnswer::quota, quota_exhausted, "HTTP 429"},
        AnswerCase{virus_total, FakeAnswer::server_error, failed, "HTTP 500"},
        AnswerCase{virus_total, FakeAnswer::malformed, failed, "risposta non valida"},
        AnswerCase{virus_total, FakeAnswer::slow, failed, "richiesta fallita"},
        AnswerCase{virus_total, FakeAnswer::endless, failed, "risposta troppo grande"}));

// The unknown row is a refusal of the URL by the service, not a statement about it, so it must be
// failed and not not_listed. A 429 goes through the shared status words and stays a plain failure.
INSTANTIATE_TEST_SUITE_P(
    Urlhaus, EveryAnswer,
    ::testing::Values(
        AnswerCase{urlhaus, FakeAnswer::listed, listed, std::string(kUrlhausFinding)},
        AnswerCase{urlhaus, FakeAnswer::not_listed, not_listed, "URL non censito"},
        AnswerCase{urlhaus, FakeAnswer::unknown, failed, "invalid_url"},
        AnswerCase{urlhaus, FakeAnswer::bad_key, failed, "chiave rifiutata (HTTP 401)"},
        AnswerCase{urlhaus, FakeAnswer::forbidden, failed, "chiave rifiutata (HTTP 403)"},
        AnswerCase{urlhaus, FakeAnswer::quota, failed, "HTTP 429"},
        AnswerCase{urlhaus, FakeAnswer::server_error, failed, "HTTP 500"},
        AnswerCase{urlhaus, FakeAnswer::malformed, failed, "risposta non valida"},
        AnswerCase{urlhaus, FakeAnswer::slow, failed, "richiesta fallita"},
        AnswerCase{urlhaus, FakeAnswer::endless, failed, "risposta troppo grande"}));

// Answers of the right status but the wrong shape are failures, never a
// verdict: "no finding" must come from the service, not from a guess.
TEST(ReputationLookup, WrongShapesAreNotAnswers) {
    struct Case {
        ReputationService service;
        const char* body;
    };
    // Each body is valid JSON that breaks at a different depth. "[]" is stopped by unusable_reply
    // because it is no object. The counts "9" and -2 are both refused because only an unsigned
    // number is taken. In the last row "ok" stands under the wrong member, so query_status reads
    // as empty and matches no known word.
    const Case cases[] = {
        {safe_browsing, R"([])"},
        {safe_browsing, R"({"matches": {}})"},
        {safe_browsing, R"({"matches": [{"platformType": "ANY_PLATFORM"}]})"},
        {virus_total, R"({"data": {"attributes": {}}})"},
        {virus_total, R"({"data": {"attributes": {"last_analysis_stats": {"malicious": "9"}}}})"},
        {virus_total, R"({"data": {"attributes": {"last_analysis_stats": {"malicious": -2}}}})"},
        {urlhaus, R"({"query_status": "maybe"})"},
        {urlhaus, R"({"status": "ok"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A new server for each body; its routes are in place before start(), so the first request
        // already finds them.
        net::testing::TestHttpServer server;
        const std::string body = c.body;
        const auto answer_with_body = [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/json");
        };
        // VirusTotal is asked with GET and the other two with POST. The pattern matches any path,
        // including the identifier that VirusTotalLookup appends.
        server.routes().Post(".*", answer_with_body);
        server.routes().Get(".*", answer_with_body);
        server.start();
        const net::HttpClient client;
        const std::string anywhere = server.url("/");
        // One address fills all three endpoints, so whichever service the case names reaches this
        // server.
        const ReputationAnswer answer = look_up(c.service, {anywhere, anywhere, anywhere}, client);
        EXPECT_EQ(answer.verdict, failed);
        // Compared whole, to show that the body was refused for its shape; a bad status or a
        // failed connection would give other words.
        EXPECT_EQ(answer.detail, "risposta non valida");
    }
}

// A service that redirects is not the API: the key never follows the redirect.
TEST(ReputationLookup, RedirectsAreNotFollowed) {
    // Declared before the redirecting server, whose handler refers to it, and so destroyed after
    // it.
    FakeReputationServices fake;
    net::testing::TestHttpServer redirecting;
    // The target is a working fake, and 307 keeps the method and the body. A client that followed
    // it would therefore deliver the same POST there, and request_count() would show it.
    redirecting.routes().Post(".*", [&fake](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(fake.endpoints().urlhaus, 307);
    });
    redirecting.start();
    const net::HttpClient client;
    const ApiKey key{std::string(kKey)};
    const ReputationAnswer answer =
        UrlhausLookup(client, redirecting.url("/")).look_up(kScannedUrl, key, kTimeout);
    EXPECT_EQ(answer.verdict, failed);
    // Only the code is checked, since both the redirect words of reply_of and the general words of
    // status_failure end with it.
    EXPECT_THAT(answer.detail, HasSubstr("HTTP 307"));
    EXPECT_EQ(fake.request_count(), 0u);
}

// An endless answer is cut at the cap: memory stays bounded.
TEST(ReputationLookup, EndlessAnswerIsReadOnlyUpToTheCap) {
    FakeReputationServices fake;
    fake.answer_all(FakeAnswer::endless);
    const net::HttpClient client;
    for (const ReputationService service : {safe_browsing, virus_total, urlhaus}) {
        SCOPED_TRACE(name_of(service));
        // Created before the look-up and finished after it, so that the whole call lies in
        // between. 64 << 20 is 64 MiB, sixteen times the 4 MiB body cap of VirusTotal and far
        // above the 1 MiB of URLhaus.
        const net::testing::HostileCase measured(
            std::string("endless ") + name_of(service) + " answer", kTimeout,
            std::size_t{64} << 20);
        EXPECT_EQ(look_up(service, fake, client).verdict, failed);
        measured.finish();
    }
}

// Reading `typed` after the move is deliberate: a plain move leaves a string unspecified, while
// ApiKey is expected to leave it empty.
TEST(ApiKey, DropsSurroundingWhiteSpaceAndWipesWhatItWasGiven) {
    std::string typed = "  0123abcd-KEY\n";
    const ApiKey key(std::move(typed));
    EXPECT_EQ(key.text(), "0123abcd-KEY");
    EXPECT_TRUE(typed.empty());
    // White space alone counts as no key.
    EXPECT_TRUE(ApiKey(std::string(" \t")).empty());
}

// Runs the cache on a clock that moves only when a test changes now_, so expiry is exact to the
// millisecond and needs no sleeping.
class ReputationCacheTest : public ::testing::Test {
  protected:
    // Declared before cache_, whose clock reads it, so that it is initialised first.
    std::chrono::steady_clock::time_point now_{};
    // Room for three answers, so a fourth distinct URL is enough to push one out.
    ReputationCache cache_{[this] { return now_; }, 3};
    const ReputationAnswer listed_ = listed_answer("Finding", "listed");
};

// An answer is fresh while its age is strictly below the duration: 999 ms passes and 1000 ms does
// not, and a duration of zero never matches, even at age zero. The recall at 999 ms does not renew
// the entry, or the last one would still find it.
TEST_F(ReputationCacheTest, AnswersStayFreshForTheCacheDuration) {
    cache_.remember(virus_total, "http://a/", listed_);
    EXPECT_EQ(cache_.recall(virus_total, "http://a/", 1000ms), listed_);
    EXPECT_EQ(cache_.recall(urlhaus, "http://a/", 1000ms), std::nullopt);   // per service
    EXPECT_EQ(cache_.recall(virus_total, "http://a/", 0ms), std::nullopt);  // no cache at all
    now_ += 999ms;
    EXPECT_EQ(cache_.recall(virus_total, "http://a/", 1000ms), listed_);
    now_ += 1ms;
    EXPECT_EQ(cache_.recall(virus_total, "http://a/", 1000ms), std::nullopt);
}

// Keeping a failure would repeat it for the whole cache duration although the service may have
// recovered; a recall must find nothing, so that the next look-up asks again.
TEST_F(ReputationCacheTest, FailuresAreNotKept) {
    cache_.remember(safe_browsing, "http://a/", failed_answer("HTTP 500"));
    cache_.remember(virus_total, "http://a/", {quota_exhausted, {}, "HTTP 429"});
    EXPECT_EQ(cache_.recall(safe_browsing, "http://a/", 1000ms), std::nullopt);
    EXPECT_EQ(cache_.recall(virus_total, "http://a/", 1000ms), std::nullopt);
}

TEST_F(ReputationCacheTest, TheOldestAnswersGoWhenFull) {
    // The clock stands still here, so the order of remembering decides which answer is oldest.
    // After the fourth call the cache holds 2, 1 and 3, oldest first; adding 4 exceeds the three
    // places and drops 2.
    for (const char* url : {"http://1/", "http://2/", "http://1/", "http://3/", "http://4/"}) {
        cache_.remember(urlhaus, url, listed_);
    }
    // "1" was remembered again after "2", so "2" went instead.
    EXPECT_EQ(cache_.recall(urlhaus, "http://2/", 1000ms), std::nullopt);
    EXPECT_EQ(cache_.recall(urlhaus, "http://1/", 1000ms), listed_);
    EXPECT_EQ(cache_.recall(urlhaus, "http://3/", 1000ms), listed_);
    EXPECT_EQ(cache_.recall(urlhaus, "http://4/", 1000ms), listed_);
}

// note_quota_exhausted returns true only to the first caller for a service, which lets that caller
// alone act on the news. The note for one service leaves the others untouched.
TEST_F(ReputationCacheTest, AnExhaustedQuotaIsNotedOnceForTheRun) {
    EXPECT_FALSE(cache_.quota_exhausted(virus_total));
    EXPECT_TRUE(cache_.note_quota_exhausted(virus_total));
    EXPECT_FALSE(cache_.note_quota_exhausted(virus_total));
    EXPECT_TRUE(cache_.quota_exhausted(virus_total));
    EXPECT_FALSE(cache_.quota_exhausted(safe_browsing));
}

// The parallel scans of tavrion_scan share one cache; the ThreadSanitizer
// build runs this too.
TEST(ReputationCache, ParallelScansShareItSafely) {
    // The loops below use 100 different addresses, so with 128 places nothing is pushed out and
    // the final recall can rely on its entry.
    ReputationCache cache(std::chrono::steady_clock::now, 128);  // room for every address
    std::atomic<int> first_notes{0};
    {
        // The jthreads join when the vector is destroyed at the end of this block, so the checks
        // after it run once every scan is done.
        std::vector<std::jthread> scans;
        for (int scan = 0; scan < 8; ++scan) {
            scans.emplace_back([&cache, &first_notes, scan] {
                for (int url = 0; url < 200; ++url) {
                    // Each scan starts one address further on and goes round the 100 addresses
                    // twice, so the threads keep meeting on the same entries.
                    const std::string address = "http://" + std::to_string((url + scan) % 100);
                    if (!cache.recall(urlhaus, address, 1000ms)) {
                        cache.remember(urlhaus, address, clean_answer("URL non censito"));
                    }
                    // Several threads may see the quota as not yet exhausted at the same moment;
                    // the result of note_quota_exhausted settles which one is first, so the count
                    // must end at exactly one.
                    if (!cache.quota_exhausted(virus_total) &&
                        cache.note_quota_exhausted(virus_total)) {
                        ++first_notes;
                    }
                }
            });
        }
    }
    EXPECT_EQ(first_notes, 1);
    EXPECT_TRUE(cache.recall(urlhaus, "http://99", 1000ms).has_value());
}

}  // namespace
}  // namespace tavrion::scanner
