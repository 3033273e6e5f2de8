#include "net/url_parts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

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

TEST(LocationAndPathSplit, TakesTheNetworkLocationAsWrittenOrElseThePath) {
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
        const LocationAndPath parts = split_location_and_path(row.url);
        EXPECT_EQ(parts.location, row.domain);
        EXPECT_EQ(parts.path, row.path);
    }
}

TEST(NetworkLocation, IsTheTextAfterTheDoubleSlash) {
    EXPECT_EQ(network_location("https://www.example.com:8443/x"), "www.example.com:8443");
    EXPECT_EQ(network_location("https://example.com?x"), "example.com");
    EXPECT_EQ(network_location("mailto:a@b"), "");
    EXPECT_EQ(network_location("http://[::1"), "[::1");
}

// A scheme counts only at the start of the address, in any letter case.
TEST(LeadingScheme, OnlyASchemeAndDoubleSlashAtTheStart) {
    struct Case {
        const char* url;
        std::optional<std::string> scheme;
    };
    for (const Case& row : std::vector<Case>{
             {"https://example.org/", "https"},
             {"HTTPS://example.org/", "https"},
             {"hTtP://example.org/", "http"},
             {"svn+ssh://host/repo", "svn+ssh"},
             {"example.org/login?next=https://x", std::nullopt},
             {"localhost:8080", std::nullopt},
             {"localhost:8080/a?b=http://c", std::nullopt},
             {"1http://example.org/", std::nullopt},
             {"://example.org/", std::nullopt},
             {"mailto:a@b", std::nullopt},
         }) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(leading_scheme(row.url), row.scheme);
    }
    EXPECT_TRUE(has_scheme("HTTPS://a/", "https"));
    EXPECT_FALSE(has_scheme("HTTPS://a/", "http"));
    EXPECT_FALSE(has_scheme("https:/a/", "https"));
}

TEST(Authority, UserPartHostAndPortAsWritten) {
    struct Case {
        const char* location;
        const char* user;
        const char* host;
        const char* port;
    };
    for (const Case& row : std::vector<Case>{
             {"example.org", "", "example.org", ""},
             {"example.org:8443", "", "example.org", "8443"},
             {"user:secret@example.org:08443", "user:secret", "example.org", "08443"},
             {"a@b@example.org", "a@b", "example.org", ""},
             {"example.org:", "", "example.org", ""},
             {"[::1]:8080", "", "[::1]", "8080"},
             {"[::1]", "", "[::1]", ""},
             {"host:port", "", "host:port", ""},
         }) {
        SCOPED_TRACE(row.location);
        const Authority authority = split_authority(row.location);
        EXPECT_EQ(authority.user_information, row.user);
        EXPECT_EQ(authority.host, row.host);
        EXPECT_EQ(authority.port, row.port);
    }
}

TEST(Authority, PortNumbersAreDecimal) {
    EXPECT_EQ(port_number("443"), 443);
    EXPECT_EQ(port_number("0443"), 443);  // not octal
    EXPECT_EQ(port_number("65535"), 65535);
    EXPECT_EQ(port_number("65536"), std::nullopt);
    EXPECT_EQ(port_number("000000000000000080"), 80);
    EXPECT_EQ(port_number(""), std::nullopt);
    EXPECT_EQ(port_number("8a"), std::nullopt);
}

TEST(HostName, TheNameThatLookUpsAndConnectionsUse) {
    struct Case {
        const char* location;
        const char* host;
    };
    for (const Case& row : std::vector<Case>{
             {"intranet.example.it:8443", "intranet.example.it"},
             {"admin:pw@evil.xyz:80", "evil.xyz"},
             {"b\u00fccher.localhost:41234", "xn--bcher-kva.localhost"},
             {"evil.%78yz", "evil.xyz"},
             {"%62%C3%BCcher.de", "xn--bcher-kva.de"},
             {"[::1]:8080", "::1"},
             {"bad%zz.example", "bad%zz.example"},  // no valid escape: as written
             {"%FF.example", "%FF.example"},        // not UTF-8 once decoded
             {"%00.example", "%00.example"},        // a NUL cuts no name short
         }) {
        SCOPED_TRACE(row.location);
        EXPECT_EQ(host_name(row.location), row.host);
    }
}

// Only the host converts, so a port or a user part never merges into an ACE
// label, and the user part is never taken for a name.
TEST(HostName, AsciiHostKeepsUserPartAndPort) {
    EXPECT_EQ(with_ascii_host("negozio.b\u00fccher:8443"), "negozio.xn--bcher-kva:8443");
    EXPECT_EQ(with_ascii_host("m\u00e4x@b\u00fccher.de"), "m\u00e4x@xn--bcher-kva.de");
    EXPECT_EQ(with_ascii_host("a..b\u00fc"), "a..b\u00fc");  // does not convert
    EXPECT_EQ(converted_ascii_host("a..b\u00fc"), std::nullopt);
    EXPECT_EQ(converted_ascii_host("m\u00e4x@fa\u00df.de:80"), "m\u00e4x@xn--fa-hia.de:80");
    // The mapping turns the full-width colon into ":": no port comes of it.
    EXPECT_EQ(with_ascii_host("b\u00fccher.de\uFF1A80"), "b\u00fccher.de\uFF1A80");
    EXPECT_EQ(with_ascii_host_url("HTTPS://b\u00fccher.localhost:8443/p?q=\u00fc#f"),
              "HTTPS://xn--bcher-kva.localhost:8443/p?q=\u00fc#f");
    EXPECT_EQ(with_ascii_host_url("b\u00fccher.de/x"), "b\u00fccher.de/x");
}

TEST(ResolveReference, FollowsRfc3986AndKeepsWhatWasWritten) {
    struct Case {
        const char* base;
        const char* reference;
        const char* target;
    };
    // The normal and abnormal examples of RFC 3986, section 5.4, then hosts
    // and ports in the forms that other URL readers rewrite.
    const char* rfc_base = "http://a/b/c/d;p?q";
    for (const Case& row : std::vector<Case>{
             {rfc_base, "g:h", "g:h"},
             {rfc_base, "g", "http://a/b/c/g"},
             {rfc_base, "./g", "http://a/b/c/g"},
             {rfc_base, "g/", "http://a/b/c/g/"},
             {rfc_base, "/g", "http://a/g"},
             {rfc_base, "//g", "http://g"},
             {rfc_base, "?y", "http://a/b/c/d;p?y"},
             {rfc_base, "g?y", "http://a/b/c/g?y"},
             {rfc_base, "#s", "http://a/b/c/d;p?q#s"},
             {rfc_base, ";x", "http://a/b/c/;x"},
             {rfc_base, "", "http://a/b/c/d;p?q"},
             {rfc_base, ".", "http://a/b/c/"},
             {rfc_base, "..", "http://a/b/"},
             {rfc_base, "../g", "http://a/b/g"},
             {rfc_base, "../../g", "http://a/g"},
             {rfc_base, "../../../g", "http://a/g"},
             {rfc_base, "/./g", "http://a/g"},
             {rfc_base, "/../g", "http://a/g"},
             {rfc_base, "g.", "http://a/b/c/g."},
             {rfc_base, "..g", "http://a/b/c/..g"},
             {rfc_base, "./g/.", "http://a/b/c/g/"},
             {rfc_base, "g/../h", "http://a/b/c/h"},
             {rfc_base, "g;x=1/../y", "http://a/b/c/y"},
             {rfc_base, "g?y/./x", "http://a/b/c/g?y/./x"},
             {rfc_base, "g#s/../x", "http://a/b/c/g#s/../x"},
             {"http://example.org", "next", "http://example.org/next"},
             {"http://b\u00fccher.example:0080/a", "/b", "http://b\u00fccher.example:0080/b"},
             {"http://127.1/a", "b", "http://127.1/b"},
             {"https://x/", "//%65vil.example:08443/p", "https://%65vil.example:08443/p"},
             {"http://x/", "HTTP://2130706433/", "HTTP://2130706433/"},
             {"http://x/a", "file:///etc/passwd", "file:///etc/passwd"},
         }) {
        SCOPED_TRACE(std::string(row.base) + " + " + row.reference);
        EXPECT_EQ(resolve_reference(row.base, row.reference), row.target);
    }
}

}  // namespace
}  // namespace tavrion::net
