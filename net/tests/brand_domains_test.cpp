#include "net/brand_domains.h"

#include <gtest/gtest.h>
#include <vector>

namespace tavrion::net {
namespace {

struct OwnCase {
    const char* brand;
    const char* host;
    bool own;
};

TEST(BrandDomains, OwnDomainsByRegistrableDomain) {
    const std::vector<OwnCase> cases = {
        {"google.com", "google.com", true},
        {"google.com", "www.google.com", true},
        {"google.com", "WWW.Google.COM.", true},
        {"google.com", "google.de", true},
        {"google.com", "www.google.com.br", true},
        {"google.com", "fonts.googleapis.com", true},
        {"amazon.com", "amazon.co.uk", true},
        {"amazon.com", "s3.amazonaws.com", true},
        // The brand's name written as labels of another registrable domain.
        {"google.com", "google.com.evil.xyz", false},
        {"google.com", "google.evil", false},
        {"paypal.com", "paypal-login.com", false},
        {"amazon.com", "amazon-secure.top", false},
        // A country domain the table does not give stays foreign.
        {"facebook.com", "facebook.xyz", false},
        // A domain outside the table owns only itself.
        {"example.org", "www.example.org", true},
        {"example.org", "example.org.evil.test", false},
        // Without a registrable domain nothing is anyone's.
        {"google.com", "", false},
        {"google.com", "127.0.0.1", false},
    };
    for (const OwnCase& c : cases) {
        SCOPED_TRACE(std::string(c.brand) + " / " + c.host);
        EXPECT_EQ(is_own_domain_of(c.brand, c.host), c.own);
    }
}

TEST(BrandDomains, SixBrandsEachWithItsMainDomainFirst) {
    ASSERT_EQ(well_known_brands().size(), 6u);
    for (const Brand& brand : well_known_brands()) {
        SCOPED_TRACE(brand.domain);
        EXPECT_EQ(find_brand(brand.domain), &brand);
        EXPECT_TRUE(brand.domain.ends_with(".com"));
        EXPECT_TRUE(is_own_domain_of(brand.domain, brand.domain));
    }
    EXPECT_EQ(find_brand("www.google.com"), nullptr);
}

}  // namespace
}  // namespace tavrion::net
