/*
 * Decides whether a host belongs to a brand by reducing it to its registrable domain and comparing
 * that with constant tables. The brand's main domain is compared first and needs no table; then
 * the brand's row is looked up and its two lists are tried, the label joined to a listed suffix
 * and the complete service domains. The rows hold spans over the arrays above them, and callers
 * receive views or pointers into this static data, which stay valid for the whole run and are not
 * theirs to free.
 */
#include "net/brand_domains.h"

#include <algorithm>
#include <array>
#include <string>

#include "net/registrable_domain.h"

namespace tavrion::net {
namespace {

// Google's search runs under its name in nearly every country.
// clang-format off
constexpr std::array<std::string_view, 190> kGoogleSuffixes{
    "com", "ad", "ae", "al", "am", "as", "at", "az", "ba", "be", "bf", "bg", "bi", "bj", "bs",
    "bt", "by", "ca", "cat", "cd", "cf", "cg", "ch", "ci", "cl", "cm", "cn", "cv", "cz", "de",
    "dj", "dk", "dm", "dz", "ee", "es", "fi", "fm", "fr", "ga", "ge", "gg", "gl", "gm", "gr",
    "gy", "hn", "hr", "ht", "hu", "ie", "im", "iq", "is", "it", "je", "jo", "kg", "ki", "kz",
    "la", "li", "lk", "lu", "lv", "md", "me", "mg", "mk", "ml", "mn", "ms", "mu", "mv", "mw",
    "ne", "nl", "no", "nr", "nu", "pl", "pn", "ps", "pt", "ro", "rs", "ru", "rw", "sc", "se",
    "sh", "si", "sk", "sm", "sn", "so", "sr", "st", "td", "tg", "tk", "tl", "tm", "tn", "to",
    "tt", "vg", "vu", "ws", "co.ao", "co.bw", "co.ck", "co.cr", "co.id", "co.il", "co.in",
    "co.jp", "co.ke", "co.kr", "co.ls", "co.ma", "co.mz", "co.nz", "co.th", "co.tz", "co.ug",
    "co.uk", "co.uz", "co.ve", "co.vi", "co.za", "co.zm", "co.zw", "com.af", "com.ag",
    "com.ai", "com.ar", "com.au", "com.bd", "com.bh", "com.bn", "com.bo", "com.br", "com.bz",
    "com.co", "com.cu", "com.cy", "com.do", "com.ec", "com.eg", "com.et", "com.fj", "com.gh",
    "com.gi", "com.gt", "com.hk", "com.jm", "com.kh", "com.kw", "com.lb", "com.ly", "com.mm",
    "com.mt", "com.mx", "com.my", "com.na", "com.ng", "com.ni", "com.np", "com.om", "com.pa",
    "com.pe", "com.pg", "com.ph", "com.pk", "com.pr", "com.py", "com.qa", "com.sa", "com.sb",
    "com.sg", "com.sl", "com.sv", "com.tj", "com.tr", "com.tw", "com.ua", "com.uy", "com.vc",
    "com.vn"};
// Complete registrable domains, compared whole. An entry with a further label in front would never
// match, because hosts are reduced before they are compared.
constexpr std::array<std::string_view, 21> kGoogleServices{
    "googleapis.com", "googleusercontent.com", "googlevideo.com", "googletagmanager.com",
    "googlesyndication.com", "googleadservices.com", "google-analytics.com", "googlemail.com",
    "googledrive.com", "googlesource.com", "googleblog.com", "googlegroups.com",
    "googlecode.com", "googlehosted.com", "googletagservices.com", "googleoptimize.com",
    "googleplex.com", "googleworkspace.com", "googlezip.net", "googleapis.cn",
    "googlecnapps.cn"};

// Suffixes are written without a leading dot and follow the label directly: "de" stands for
// microsoft.de. The array sizes are explicit, so adding an entry means raising the count, or the
// code does not compile.
constexpr std::array<std::string_view, 4> kMicrosoftSuffixes{"com", "net", "de", "it"};
constexpr std::array<std::string_view, 8> kMicrosoftServices{
    "microsoftonline.com", "microsoftonline-p.com", "microsoftstore.com", "microsoft365.com",
    "microsoftazuread-sso.com", "microsoftpersonalcontent.com", "microsoftedge.com",
    "microsoftcasualgames.com"};

constexpr std::array<std::string_view, 16> kPaypalSuffixes{
    "com", "me", "de", "it", "fr", "es", "nl", "be", "at", "ch", "pl", "co.uk", "com.au", "ca",
    "cn", "jp"};
constexpr std::array<std::string_view, 3> kPaypalServices{
    "paypalobjects.com", "paypal-community.com", "paypal-mktg.com"};

// Suffixes are compared whole, so "cn" does not cover "com.cn": apple.cn and apple.com.cn each
// need their own entry.
constexpr std::array<std::string_view, 5> kAppleSuffixes{"com", "co", "news", "com.cn", "cn"};
constexpr std::array<std::string_view, 4> kAppleServices{"apple-cloudkit.com", "apple-dns.net",
                                                         "applemusic.com", "apple-mapkit.com"};

constexpr std::array<std::string_view, 24> kAmazonSuffixes{
    "com", "ca", "com.mx", "com.br", "co.uk", "de", "fr", "it", "es", "nl", "se", "pl",
    "com.tr", "com.be", "ae", "sa", "eg", "in", "co.jp", "cn", "com.au", "sg", "co.za", "jobs"};
constexpr std::array<std::string_view, 7> kAmazonServices{
    "amazonaws.com", "amazonaws.com.cn", "amazon-adsystem.com", "amazontrust.com",
    "amazonvideo.com", "amazonpay.in", "amazon.dev"};

constexpr std::array<std::string_view, 2> kFacebookSuffixes{"com", "net"};
// An empty list is valid: the search ends at once and only the suffixes decide.
constexpr std::array<std::string_view, 0> kFacebookServices{};
// clang-format on

constexpr std::array<Brand, 6> kBrands{{
    {"google.com", "Google", kGoogleSuffixes, kGoogleServices},
    {"microsoft.com", "Microsoft", kMicrosoftSuffixes, kMicrosoftServices},
    {"paypal.com", "PayPal", kPaypalSuffixes, kPaypalServices},
    {"apple.com", "Apple", kAppleSuffixes, kAppleServices},
    {"amazon.com", "Amazon", kAmazonSuffixes, kAmazonServices},
    {"facebook.com", "Facebook", kFacebookSuffixes, kFacebookServices},
}};

bool is_own_domain(const Brand& brand, std::string_view registrable) {
    // The text before the first dot, so "google.com" gives "google".
    const std::string_view label = brand.domain.substr(0, brand.domain.find('.'));
    // For "google.co.uk" the label has 6 characters, character 6 is the dot and the rest, "co.uk",
    // is in the list. "googleapis.com" has an "a" there and goes on to the service domains. The
    // size test comes first because it keeps the index and the substring in range and ensures that
    // the suffix is not empty.
    if (registrable.size() > label.size() + 1 && registrable.starts_with(label) &&
        registrable[label.size()] == '.' &&
        std::ranges::find(brand.country_suffixes, registrable.substr(label.size() + 1)) !=
            brand.country_suffixes.end()) {
        return true;
    }
    return std::ranges::find(brand.service_domains, registrable) != brand.service_domains.end();
}

}  // namespace

std::span<const Brand> well_known_brands() {
    return kBrands;
}

const Brand* find_brand(std::string_view brand_domain) {
    const auto found = std::ranges::find(kBrands, brand_domain, &Brand::domain);
    return found == kBrands.end() ? nullptr : &*found;
}

bool is_own_domain_of(std::string_view brand_domain, std::string_view ascii_host) {
    const std::string registrable = registered_domain(ascii_host);
    // Without this, a host and a brand text that both lack a registrable domain would compare
    // equal as empty strings and pass for the same owner.
    if (registrable.empty()) {
        return false;
    }
    // Both sides are reduced, so any host under the main domain ends here. For a domain outside
    // the table this is the only way to a true result.
    if (registrable == registered_domain(brand_domain)) {
        return true;
    }
    // The table is searched with the text as given, not reduced, so the suffixes and service
    // domains count only when the caller passes a main domain as listed.
    const Brand* brand = find_brand(brand_domain);
    return brand != nullptr && is_own_domain(*brand, registrable);
}

}  // namespace tavrion::net
