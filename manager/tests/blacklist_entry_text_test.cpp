#include "manager/blacklist_entry_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrion::manager {
namespace {

using storage::Json;

TEST(SiteToAdd, TrimsLowerCasesAndCutsWebAddressesToTheirHost) {
    struct Case {
        const char* why;
        std::string typed;
        std::string site;
    };
    const std::vector<Case> cases{
        {"blanks only", " \t\n ", ""},
        {"blanks around a domain", "  example.com \t", "example.com"},
        {"Unicode blanks count as blanks", "\u00a0\u3000example.com\u2003", "example.com"},
        {"capital scheme and host, path and query", "  HTTPS://WWW.Example.COM/Login?next=/home ",
         "www.example.com"},
        {"plain http, trailing slash", "Http://Shop.Example.com/", "shop.example.com"},
        {"no slash after the host", "http://example.com", "example.com"},
        {"user information and port stay", "https://User:Pw@Example.com:8443/path",
         "user:pw@example.com:8443"},
        {"query and fragment before any slash stay", "https://example.com?q=1#top",
         "example.com?q=1#top"},
        {"another scheme keeps the whole text", "FTP://Files.Example.com/Pub/",
         "ftp://files.example.com/pub/"},
        {"no scheme keeps the path", "Example.com/Path?X=1", "example.com/path?x=1"},
        {"a scheme later in the text is no scheme", "see https://a.com/x", "see https://a.com/x"},
        {"http:// alone leaves nothing", "http://", ""},
        {"https:// followed by a path leaves nothing", "https:///path", ""},
        {"full Unicode lower-casing", "BÜCHER.DE", "bücher.de"},
        {"one capital may become two characters", "İSTANBUL.COM", "i\u0307stanbul.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(site_to_add(c.typed), c.site);
    }
}

TEST(EntryCaption, ShowsTextsAsStoredAndMarksEverythingElse) {
    struct Case {
        const char* why;
        Json entry;
        std::string caption;
    };
    const std::vector<Case> cases{
        {"a text as stored", "Example.com", "Example.com"},
        {"a pattern object", Json::parse(R"({"pattern": "^evil\\.", "note": 1})"),
         "[pattern] ^evil\\."},
        {"a pattern with non-ASCII text", Json::parse(R"({"pattern": "b\u00fccher"})"),
         "[pattern] bücher"},
        {"a pattern that is not a text", Json::parse(R"({"pattern": 5})"),
         R"([JSON] {"pattern": 5})"},
        {"a number", 7, "[JSON] 7"},
        {"null", nullptr, "[JSON] null"},
        {"an array", Json::parse(R"(["a", true])"), R"([JSON] ["a",true])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(entry_caption(c.entry), c.caption);
    }
}

}  // namespace
}  // namespace tavrion::manager
