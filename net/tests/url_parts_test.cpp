#include "net/url_parts.h"

#include <gtest/gtest.h>

namespace tavrion::net {
namespace {

struct GenericCase {
    const char* url;
    std::optional<GenericUrlParts> parts;  // nothing: the split fails
};

TEST(GenericUrlSplit, FollowsTheGenericSyntax) {
    const std::vector<GenericCase> cases = {
        {"https://Example.COM:8443/a/b?x=1&y=2#top",
         GenericUrlParts{"https", "Example.COM:8443", "/a/b", "x=1&y=2", "top"}},
        // The scheme is lower-cased; the rest keeps its case.
        {"HTTP://WWW.Example.com/Path",
         GenericUrlParts{"http", "WWW.Example.com", "/Path", "", ""}},
        // User information and port stay in the network location.
        {"http://user:pw@host.example:8080",
         GenericUrlParts{"http", "user:pw@host.example:8080", "", "", ""}},
        // The network location ends at "?" or "#" as well as at "/".
        {"http://host.example?q=1", GenericUrlParts{"http", "host.example", "", "q=1", ""}},
        {"http://host.example#frag?not-query",
         GenericUrlParts{"http", "host.example", "", "", "frag?not-query"}},
        // Parameters of the last path segment only.
        {"http://h/a;keep/b;type=a?x", GenericUrlParts{"http", "h", "/a;keep/b", "x", ""}},
        {"http://h/;only", GenericUrlParts{"http", "h", "/", "", ""}},
        // No "//": no network location.
        {"mailto:someone@example.com",
         GenericUrlParts{"mailto", "", "someone@example.com", "", ""}},
        {"example.com/path", GenericUrlParts{"", "", "example.com/path", "", ""}},
        {"//example.com/path", GenericUrlParts{"", "example.com", "/path", "", ""}},
        // A scheme starts with a letter and holds letters, digits, "+-." only.
        {"localhost:8080/x", GenericUrlParts{"localhost", "", "8080/x", "", ""}},
        {"1http://x", GenericUrlParts{"", "", "1http://x", "", ""}},
        {"ht_tp://x", GenericUrlParts{"", "", "ht_tp://x", "", ""}},
        {"svn+ssh://host/repo", GenericUrlParts{"svn+ssh", "host", "/repo", "", ""}},
        {"", GenericUrlParts{}},
        // Bracketed hosts must be balanced and hold an IPv6 address.
        {"http://[::1]:8080/x", GenericUrlParts{"http", "[::1]:8080", "/x", "", ""}},
        {"http://[2001:db8::ff00:42:8329]/",
         GenericUrlParts{"http", "[2001:db8::ff00:42:8329]", "/", "", ""}},
        {"http://[::ffff:192.0.2.1]/", GenericUrlParts{"http", "[::ffff:192.0.2.1]", "/", "", ""}},
        {"http://[fe80::1%25eth0]/", GenericUrlParts{"http", "[fe80::1%25eth0]", "/", "", ""}},
        {"http://[v1.fe]/", GenericUrlParts{"http", "[v1.fe]", "/", "", ""}},
        {"http://[::1", std::nullopt},
        {"http://::1]/", std::nullopt},
        {"http://[zz]/", std::nullopt},
        {"http://[192.0.2.1]/", std::nullopt},
        {"http://[1:2:3:4:5:6:7:8:9]/", std::nullopt},
        {"http://[1::2::3]/", std::nullopt},
        {"http://[1:2:3:4:5:6:7:8::]/", std::nullopt},
        {"http://[12345::]/", std::nullopt},
        {"http://[]/", std::nullopt},
        // Brackets outside the network location are no concern of the split.
        {"http://host/[x", GenericUrlParts{"http", "host", "/[x", "", ""}},
    };
    for (const GenericCase& row : cases) {
        SCOPED_TRACE(row.url);
        const std::optional<GenericUrlParts> parts = split_generic_url(row.url);
        ASSERT_EQ(parts.has_value(), row.parts.has_value());
        if (!parts) {
            continue;
        }
        EXPECT_EQ(parts->scheme, row.parts->scheme);
        EXPECT_EQ(parts->network_location, row.parts->network_location);
        EXPECT_EQ(parts->path, row.parts->path);
        EXPECT_EQ(parts->query, row.parts->query);
        EXPECT_EQ(parts->fragment, row.parts->fragment);
    }
}

TEST(ScannerUrlSplit, TakesTheNetworkLocationAsWrittenOrElseThePath) {
    struct Case {
        const char* url;
        const char* domain;
        const char* path;
    };
    for (const Case& row : std::vector<Case>{
             {"https://Example.com:8443/dl/file.exe;jsessionid=1?x#y", "Example.com:8443",
              "/dl/file.exe"},
             {"http://user@host.example/a/../b", "user@host.example", "/a/../b"},
             {"https://host.example", "host.example", ""},
             {"https://host.example//double", "host.example", "//double"},
             {"example.com/path", "example.com/path", "example.com/path"},
             // The scanner never fails, not even on an unbalanced bracket.
             {"http://[::1/x", "[::1", "/x"},
         }) {
        SCOPED_TRACE(row.url);
        const ScannerUrlParts parts = split_scanner_url(row.url);
        EXPECT_EQ(parts.domain, row.domain);
        EXPECT_EQ(parts.path, row.path);
    }
}

TEST(NetworkLocation, IsTheTextAfterTheDoubleSlash) {
    EXPECT_EQ(network_location("https://www.example.com:8443/x"), "www.example.com:8443");
    EXPECT_EQ(network_location("https://example.com?x"), "example.com");
    EXPECT_EQ(network_location("mailto:a@b"), "");
    EXPECT_EQ(network_location("http://[::1"), "[::1");
}

}  // namespace
}  // namespace tavrion::net
