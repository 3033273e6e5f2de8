#include "scanner/allowlist/allowlist_matcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scanner/allowlist/allowlist_match.h"
#include "scanner/allowlist/allowlist_scan.h"
#include "scanner/scanned_address.h"

namespace tavrion::scanner {
namespace {

using storage::Json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

constexpr UtcTime kNow{std::chrono::sys_days{std::chrono::year{2027} / 1 / 3} + 12h};

std::vector<std::string> matches_of(const AllowlistMatcher& matcher, const std::string& url,
                                    UtcTime now = kNow) {
    std::vector<std::string> matches;
    for (const AllowlistEntry& entry : matcher.entries_for(
             allowlist_subject(scanned_address(url), matcher.has_networks()), now)) {
        matches.push_back(entry.match);
    }
    return matches;
}

Json entry(const char* kind, const char* match) {
    return Json{{"match", match}, {"kind", kind}};
}

TEST(AllowlistMatcher, EachKindCoversWhatItNames) {
    struct Case {
        const char* name;
        Json entries;
        const char* url;
        std::vector<std::string> covered;
    };
    const Case cases[] = {
        {"a domain covers itself",
         {entry("domain", "example.com")},
         "https://example.com/",
         {"example.com"}},
        {"and every name under it",
         {entry("domain", "example.com")},
         "https://a.b.example.com:8443/x",
         {"example.com"}},
        {"but not a name that only ends alike",
         {entry("domain", "example.com")},
         "https://badexample.com/",
         {}},
        {"a domain under co.uk",
         {entry("domain", "shop.co.uk")},
         "http://www.shop.co.uk/",
         {"shop.co.uk"}},
        {"nor a name that only ends with it",
         {entry("domain", "shop.co.uk")},
         "http://myshop.co.uk/",
         {}},
        {"one github.io site is not another",
         {entry("domain", "alice.github.io")},
         "https://bob.github.io/",
         {}},
        {"the github.io site itself",
         {entry("domain", "alice.github.io")},
         "https://docs.alice.github.io/",
         {"alice.github.io"}},
        {"nor a blogspot.com blog another",
         {entry("domain", "a.blogspot.com")},
         "https://b.blogspot.com/",
         {}},
        {"a sub-domain entry covers its own names only",
         {entry("domain", "shop.example.com")},
         "https://example.com/",
         {}},
        {"letters and IDNA are compared in one form",
         {entry("domain", "BÜCHER.example")},
         "https://www.bücher.example/",
         {"BÜCHER.example"}},
        {"a host, any port",
         {entry("host", "intranet.example")},
         "https://intranet.example:8443/login",
         {"intranet.example"}},
        {"a host is not its sub-domains",
         {entry("host", "example.com")},
         "https://www.example.com/",
         {}},
        {"a URL in normal form",
         {entry("url", "HTTPS://Shop.Example:443/Pay?x=1")},
         "https://shop.example/Pay?x=1",
         {"HTTPS://Shop.Example:443/Pay?x=1"}},
        {"a URL's path counts to the letter",
         {entry("url", "https://shop.example/pay")},
         "https://shop.example/Pay",
         {}},
        {"a pattern as the blacklist reads it",
         {entry("pattern", "shop.example")},
         "https://shopXexample.com/",
         {"shop.example"}},
        {"a regular expression",
         {entry("pattern", "^intra[0-9]+\\.")},
         "http://intra42.corp.example/",
         {"^intra[0-9]+\\."}},
        {"an IPv4 network",
         {entry("network", "10.0.0.0/8")},
         "http://10.20.30.40:8080/",
         {"10.0.0.0/8"}},
        {"outside it", {entry("network", "10.0.0.0/8")}, "http://11.0.0.1/", {}},
        {"a network written with its host bits",
         {entry("network", "192.168.1.77/24")},
         "http://192.168.1.3/",
         {"192.168.1.77/24"}},
        {"an IPv6 network", {entry("network", "fd00::/8")}, "http://[fd12:3456::1]/", {"fd00::/8"}},
        {"an IPv4 network never covers IPv6", {entry("network", "0.0.0.0/0")}, "http://[::1]/", {}},
        {"a name that resolves into a network",
         {entry("network", "127.0.0.0/8")},
         "http://localhost:8080/",
         {"127.0.0.0/8"}},
        {"every covering entry, in document order",
         {entry("pattern", "example"), entry("host", "www.example.com"),
          entry("domain", "example.com"), entry("host", "other.example")},
         "https://www.example.com/",
         {"example", "www.example.com", "example.com"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const AllowlistMatcher matcher(row.entries);
        EXPECT_THAT(matcher.warnings(), IsEmpty());
        EXPECT_THAT(matches_of(matcher, row.url), ElementsAreArray(row.covered));
    }
}

TEST(AllowlistMatcher, AnExpiredEntryCoversNothing) {
    const AllowlistMatcher matcher(Json::parse(R"([
        {"match": "old.example", "kind": "host", "expires": "2027-01-03T12:00:00Z"},
        {"match": "old.example", "kind": "domain", "expires": "2027-01-03T12:00:01Z"}])"));
    EXPECT_THAT(matches_of(matcher, "https://old.example/", kNow - 1s),
                ElementsAre("old.example", "old.example"));
    EXPECT_THAT(matches_of(matcher, "https://old.example/", kNow), ElementsAre("old.example"));
    EXPECT_THAT(matches_of(matcher, "https://old.example/", kNow + 1s), IsEmpty());
}

TEST(AllowlistMatcher, EachBadEntryIsSkippedWithOneWarning) {
    const AllowlistMatcher matcher(Json::parse(R"([
        "a.example",
        {"kind": "host"},
        {"match": "b.example", "kind": "site"},
        {"match": "(", "kind": "pattern"},
        {"match": "10.0.0.0/33", "kind": "network"},
        {"match": "co.uk", "kind": "domain"},
        {"match": "example.co.uk/x", "kind": "url"},
        {"match": "good.example", "kind": "host"}])"));
    EXPECT_THAT(
        matcher.warnings(),
        ElementsAre(
            "[WARN] Voce dell'allowlist ignorata ('\"a.example\"'): non è un oggetto JSON.",
            "[WARN] Voce dell'allowlist ignorata ('{\"kind\":\"host\"}'): manca il testo "
            "\"match\".",
            "[WARN] Voce dell'allowlist ignorata ('b.example'): tipo (\"kind\") sconosciuto.",
            "[WARN] Voce dell'allowlist ignorata ('('): non è un'espressione regolare valida.",
            "[WARN] Voce dell'allowlist ignorata ('10.0.0.0/33'): non è una rete valida (es. "
            "10.0.0.0/8 o fd00::/8).",
            "[WARN] Voce dell'allowlist ignorata ('co.uk'): non è un dominio registrabile (è un "
            "suffisso pubblico, come co.uk, o un indirizzo IP).",
            "[WARN] Voce dell'allowlist ignorata ('example.co.uk/x'): non è un URL completo "
            "(manca lo schema, es. https://)."));
    EXPECT_EQ(matcher.size(), 1u);
    EXPECT_THAT(matches_of(matcher, "https://good.example/"), ElementsAre("good.example"));
    EXPECT_THAT(AllowlistMatcher(Json::object()).warnings(), IsEmpty());
}

TEST(AllowlistMatch, WhatAnEditorStoresForWhatTheUserTyped) {
    struct Case {
        AllowlistKind kind;
        const char* typed;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {AllowlistKind::domain, "https://www.Shop.Example.co.uk:8443/x", "example.co.uk"},
        {AllowlistKind::domain, "docs.alice.github.io", "alice.github.io"},
        {AllowlistKind::domain, "github.io", std::nullopt},
        {AllowlistKind::domain, "192.168.1.10", std::nullopt},
        {AllowlistKind::host, " HTTP://User@Intranet.Example:8080/login ", "intranet.example"},
        {AllowlistKind::host, "bücher.example", "xn--bcher-kva.example"},
        {AllowlistKind::url, "HTTP://Shop.Example:80/Pay", "http://shop.example/Pay"},
        {AllowlistKind::url, "https://shop.example:8443/", "https://shop.example:8443/"},
        {AllowlistKind::url, "shop.example/pay", std::nullopt},
        {AllowlistKind::pattern, "^intra[0-9]+", "^intra[0-9]+"},
        {AllowlistKind::pattern, "[unclosed", std::nullopt},
        {AllowlistKind::network, "10.1.2.3/8", "10.1.2.3/8"},
        {AllowlistKind::network, "2001:db8::/32", "2001:db8::/32"},
        {AllowlistKind::network, "10.0.0.0/", std::nullopt},
        {AllowlistKind::network, "intranet", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(match_to_add(row.kind, row.typed).text, row.stored);
    }
}

}  // namespace
}  // namespace tavrion::scanner
