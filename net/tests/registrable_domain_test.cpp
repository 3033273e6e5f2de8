#include "net/registrable_domain.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrion::net {
namespace {

struct DomainCase {
    const char* host;
    const char* registrable;  // empty: none
};

TEST(RegistrableDomain, FollowsThePublicSuffixList) {
    const std::vector<DomainCase> cases = {
        {"www.google.com", "google.com"},
        {"play.google.com", "google.com"},
        {"google.com", "google.com"},
        // Multi-label public suffixes, ICANN's and private ones.
        {"www.amazon.co.uk", "amazon.co.uk"},
        {"user.github.io", "user.github.io"},
        {"a.b.blogspot.com", "b.blogspot.com"},
        // Letter case and a trailing dot do not change the site.
        {"WWW.Example.COM.", "example.com"},
        // Punycode labels are names like any other.
        {"www.xn--bcher-kva.de", "xn--bcher-kva.de"},
        // The default rule: an unknown last label is the suffix.
        {"wiki.intranet.corp", "intranet.corp"},
        // A public suffix alone, an address and broken names have none.
        {"co.uk", ""},
        {"github.io", ""},
        {"com", ""},
        {"127.0.0.1", ""},
        {"[::1]", ""},
        {"", ""},
        {"a..example.com", ""},
        {".example.com", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(registrable_domain(c.host), c.registrable);
    }
}

// The registry's own view: a hosting company's customer names belong to the
// company's domain.
TEST(RegistrableDomain, RegisteredDomainByTheIcannSectionAlone) {
    const std::vector<DomainCase> cases = {
        {"www.google.com", "google.com"},
        {"www.amazon.co.uk", "amazon.co.uk"},
        {"fonts.googleapis.com", "googleapis.com"},
        {"bucket.s3.amazonaws.com", "amazonaws.com"},
        {"user.github.io", "github.io"},
        {"WWW.Example.COM.", "example.com"},
        {"wiki.intranet.corp", "intranet.corp"},
        {"co.uk", ""},
        {"com", ""},
        {"127.0.0.1", ""},
        {"", ""},
        {"a..example.com", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(registered_domain(c.host), c.registrable);
    }
}

TEST(RegistrableDomain, SameSiteNeedsARegistrableDomain) {
    EXPECT_TRUE(same_registrable_domain("www.poste.it", "poste.it"));
    EXPECT_FALSE(same_registrable_domain("www.poste.it", "poste.it.evil.example"));
    EXPECT_FALSE(same_registrable_domain("a.github.io", "b.github.io"));
    // Two public suffixes are not one site.
    EXPECT_FALSE(same_registrable_domain("co.uk", "co.uk"));
}

// Only a top-level domain the list names makes a dotted word a host name.
TEST(RegistrableDomain, ListedTopLevelDomains) {
    for (const char* host :
         {"www.poste.it", "Intesasanpaolo.COM", "example.co.uk.", "xn--e1afmkfd.xn--p1ai"}) {
        EXPECT_TRUE(has_listed_top_level_domain(host)) << host;
    }
    for (const char* host : {"fattura.pdf", "intranet.corp", "", ".", "localhost"}) {
        EXPECT_FALSE(has_listed_top_level_domain(host)) << host;
    }
}

}  // namespace
}  // namespace tavrion::net
