#include "engine/url_analyzer.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tavrion::engine {
namespace {

struct UrlRecord {
    std::string protocol;
    std::string domain;
    int path_length = 0;
    int query_length = 0;
    std::optional<std::string> archived = std::nullopt;
    std::vector<std::string> suspicious = {};
    bool risky_tld = false;
    std::optional<std::string> imitated = std::nullopt;
};

FeatureRecord to_record(const UrlRecord& fields) {
    FeatureRecord record;
    record["protocol"] = fields.protocol;
    record["domain"] = fields.domain;
    record["path_length"] = fields.path_length;
    record["query_length"] = fields.query_length;
    record["original_archive_target"] =
        fields.archived ? FeatureRecord(*fields.archived) : FeatureRecord();
    record["suspicious_chars_found"] = fields.suspicious;
    record["is_risky_tld"] = fields.risky_tld;
    record["typosquatting"] = fields.imitated
                                  ? FeatureRecord("Potenziale imitazione di " + *fields.imitated)
                                  : FeatureRecord();
    return record;
}

FeatureRecord error_record() {
    FeatureRecord record;
    record["error"] = "Invalid URL format or Punycode";
    return record;
}

struct UrlCase {
    const char* why;
    std::string target;
    std::optional<UrlRecord> expected;  // nothing: the error record
};

void expect_records(const UrlAnalyzer& analyzer, const std::vector<UrlCase>& cases) {
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.why) + ": " + row.target);
        const auto expected = row.expected ? to_record(*row.expected) : error_record();
        const auto record = analyzer.analyze(row.target);
        // ordered_json compares members in order, so this checks the key order too.
        EXPECT_EQ(record, expected) << record.dump() << "\n" << expected.dump();
    }
}

TEST(UrlAnalyzer, UnwrapsArchiveSnapshots) {
    expect_records(
        UrlAnalyzer(),
        {
            {"the archived address is analysed",
             "https://web.archive.org/web/20230101/http://paypa1-login.xyz/a/b?x=1",
             UrlRecord{
                 "http", "paypa1-login.xyz", 4, 3, "http://paypa1-login.xyz/a/b?x=1", {}, true}},
            {"a time stamp with letters is no time stamp",
             "https://web.archive.org/web/2023abc/http://example.com/",
             UrlRecord{"https", "web.archive.org", 32, 0, std::nullopt, {"//"}}},
            {"the marker counts in a query too",
             "http://proxy.example/go?u=web.archive.org/web/1999/https://shop.example.ru/p",
             UrlRecord{"https", "shop.example.ru", 2, 0, "https://shop.example.ru/p", {}, true}},
            {"a second marker ends the archived address",
             "https://web.archive.org/web/1/http://a.example/web.archive.org/web/2/http://"
             "b.example/",
             UrlRecord{"http", "a.example", 1, 0, "http://a.example/"}},
            {"white space around the archived address is trimmed",
             "https://web.archive.org/web/20230101/ \thttp://spaced.example/\u00a0",
             UrlRecord{"http", "spaced.example", 1, 0, "http://spaced.example/"}},
            {"the archived scheme in any letter case",
             "https://web.archive.org/web/20230101/HTTPS://Shop.example.ru/",
             UrlRecord{"https", "Shop.example.ru", 1, 0, "HTTPS://Shop.example.ru/", {}, true}},
            {"an archived address must begin with http",
             "web.archive.org/web/20200202/ftp://files.example/",
             UrlRecord{"",
                       "web.archive.org/web/20200202/ftp://files.example/",
                       49,
                       0,
                       std::nullopt,
                       {"//"}}},
            {"the marker is matched with its letter case",
             "https://WEB.ARCHIVE.ORG/web/2020/http://x.example/",
             UrlRecord{"https", "WEB.ARCHIVE.ORG", 27, 0, std::nullopt, {"//"}}},
        });
}

TEST(UrlAnalyzer, DomainAndTopLevelDomain) {
    expect_records(
        UrlAnalyzer(),
        {
            {"no scheme and no //: the path is the domain, the TLD holds path characters",
             "shop.example.top/cart?id=7", UrlRecord{"", "shop.example.top/cart", 21, 4}},
            {"a port stays in the domain; the TLD is the host's", "http://evil.example.xyz:8080/",
             UrlRecord{"http", "evil.example.xyz:8080", 1, 0, std::nullopt, {}, true}},
            {"neither does a user part hide the TLD", "http://evil.xyz@login.example.top/",
             UrlRecord{"http", "evil.xyz@login.example.top", 1, 0, std::nullopt, {}, true}},
            {"a trailing dot gives the TLD \".\"", "http://evil.example.xyz./",
             UrlRecord{"http", "evil.example.xyz.", 1, 0}},
            {"the TLD is compared in lower case", "http://EVIL.EXAMPLE.XYZ/",
             UrlRecord{"http", "EVIL.EXAMPLE.XYZ", 1, 0, std::nullopt, {}, true}},
            {"the scheme is lower-cased, the domain kept", "HTTPS://Example.COM/",
             UrlRecord{"https", "Example.COM", 1, 0}},
            {"user information stays in the domain", "http://user@bank.example/",
             UrlRecord{"http", "user@bank.example", 1, 0}},
            {"international names are converted", "http://b\u00fccher.example/",
             UrlRecord{"http", "xn--bcher-kva.example", 1, 0}},
            {"as browsers convert them: \u00df stays", "http://fa\u00df.example/",
             UrlRecord{"http", "xn--fa-hia.example", 1, 0}},
            {"only the host converts, the user part stays as written",
             "http://m\u00e4x@b\u00fccher.example:8080/",
             UrlRecord{"http", "m\u00e4x@xn--bcher-kva.example:8080", 1, 0}},
            {"a joiner out of its context is no host name", "http://a\u200Db.example/",
             std::nullopt},
            {"a private IPv4 literal is a domain like any other", "http://192.168.1.10/admin",
             UrlRecord{"http", "192.168.1.10", 6, 0}},
            {"the empty target", "", UrlRecord{"", "", 0, 0}},
            {"an empty inner label", "http://a..b/", std::nullopt},
            {"a label longer than 63 characters", "http://" + std::string(64, 'a') + ".example/",
             std::nullopt},
            {"an unbalanced IPv6 bracket", "http://[::1/", std::nullopt},
        });
}

TEST(UrlAnalyzer, SuspiciousSequencesInPathAndQuery) {
    expect_records(
        UrlAnalyzer(),
        {
            {"an encoded slash", "http://a.example/x%2Fy",
             UrlRecord{"http", "a.example", 6, 0, std::nullopt, {"%2F"}}},
            {"the lower-case form does not count", "http://a.example/x%2fy",
             UrlRecord{"http", "a.example", 6, 0}},
            {"all five, in table order and once each", "http://a.example//..%2F@//?q=%00%00",
             UrlRecord{"http", "a.example", 10, 8, std::nullopt, {"%00", "%2F", "@", "..", "//"}}},
            {"in the query alone", "http://a.example/?next=//evil@x",
             UrlRecord{"http", "a.example", 1, 13, std::nullopt, {"@", "//"}}},
            {"the fragment is cut off", "http://a.example/p#x//y",
             UrlRecord{"http", "a.example", 2, 0}},
            {"the last segment loses its parameters", "http://a.example/a;x/b;y?q",
             UrlRecord{"http", "a.example", 6, 1}},
        });
}

TEST(UrlAnalyzer, ImitationOfProtectedDomains) {
    const auto imitating = [](std::string domain, std::string imitated) {
        return UrlRecord{"https", std::move(domain),  1, 0, std::nullopt, {},
                         false,   std::move(imitated)};
    };
    expect_records(
        UrlAnalyzer(),
        {
            {"the protected domain itself", "https://google.com/",
             UrlRecord{"https", "google.com", 1, 0}},
            {"behind a prefix", "https://accounts-google.com/",
             imitating("accounts-google.com", "google.com")},
            {"its own sub-domains are the brand's", "https://mail.google.com/",
             UrlRecord{"https", "mail.google.com", 1, 0}},
            {"and so are its country domains", "https://www.google.de/",
             UrlRecord{"https", "www.google.de", 1, 0}},
            {"the brand's domain as labels of another one", "https://google.com.evil.example/",
             imitating("google.com.evil.example", "google.com")},
            {"capitals prevent the match", "https://GOOGLE.COM.evil.example/",
             UrlRecord{"https", "GOOGLE.COM.evil.example", 1, 0}},
            {"of two, the later in the list wins wherever it stands",
             "https://amazon.com.google.com.example/",
             imitating("amazon.com.google.com.example", "amazon.com")},
        });
}

TEST(UrlAnalyzer, ConstructorListsReplaceTheBuiltInOnes) {
    const UrlAnalyzer analyzer({"ab"}, {".com"});
    expect_records(
        analyzer,
        {
            {"a risky TLD of the given list", "http://shop.com/",
             UrlRecord{"http", "shop.com", 1, 0, std::nullopt, {}, true}},
            {"three characters are too short for an imitation", "xab", UrlRecord{"", "xab", 3, 0}},
            {"four are enough", "xxab", UrlRecord{"", "xxab", 4, 0, std::nullopt, {}, false, "ab"}},
        });
}

TEST(UrlAnalyzer, EmptyListsGiveTheBuiltInOnes) {
    const UrlAnalyzer analyzer({}, {});
    EXPECT_EQ(analyzer.risky_tlds(),
              (std::vector<std::string>{".xyz", ".top", ".click", ".ru", ".cn", ".tk"}));
    ASSERT_EQ(analyzer.protected_domains().size(), 4u);
    for (const auto& domain : analyzer.protected_domains()) {
        SCOPED_TRACE(domain);
        EXPECT_TRUE(domain.ends_with(".com"));
        EXPECT_EQ(domain.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
    }
}

}  // namespace
}  // namespace tavrion::engine
