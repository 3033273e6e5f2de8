#include "scanner/checks/url_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "scanner/scan_settings.h"
#include "scanner/testing/recording_log.h"

namespace tavrion::scanner {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::RecordingLog;

struct Checked {
    ScanTally tally;
    RecordingLog log;
    std::vector<std::string> url_threats;
};

Checked static_checks(const std::string& url, const PenaltySettings& penalties = {}) {
    Checked checked;
    checked.url_threats =
        check_static_url(scanned_address(url), penalties, checked.tally, checked.log.sink());
    return checked;
}

std::string url_of_length(std::size_t length) {
    std::string url = "https://example.org/";
    url.append(length - url.size(), 'a');
    return url;
}

TEST(ScannedAddress, KeepsPortAndUserAndConvertsInternationalNames) {
    const ScannedAddress plain = scanned_address("https://User@Shop.Example:8443/a/b.exe;v=1?q#f");
    EXPECT_EQ(plain.url, "https://User@Shop.Example:8443/a/b.exe;v=1?q#f");
    EXPECT_EQ(plain.domain, "User@Shop.Example:8443");
    EXPECT_EQ(plain.host, "Shop.Example");
    EXPECT_EQ(plain.path, "/a/b.exe");

    EXPECT_EQ(scanned_address("http://bücher.de/").domain, "xn--bcher-kva.de");
    // The host judged is the host a browser opens (ß is no "ss").
    EXPECT_EQ(scanned_address("http://faß.example/").host, "xn--fa-hia.example");
    // A label IDNA cannot convert leaves the domain as it was.
    EXPECT_EQ(scanned_address("http://a..bü/").domain, "a..bü");
}

// The domain is the text that is shown and matched; the host is the name
// that the look-ups and connections use.
TEST(ScannedAddress, HostIsTheNameWithoutUserPartAndPort) {
    struct Case {
        const char* url;
        const char* domain;
        const char* host;
    };
    for (const Case& row : std::vector<Case>{
             {"https://intranet.example.it:8443/", "intranet.example.it:8443",
              "intranet.example.it"},
             {"http://evil.xyz:80/", "evil.xyz:80", "evil.xyz"},
             {"http://admin:secret@evil.xyz/", "admin:secret@evil.xyz", "evil.xyz"},
             {"http://a@b@evil.xyz/", "a@b@evil.xyz", "evil.xyz"},
             {"http://localhost:08080/", "localhost:08080", "localhost"},
             {"http://localhost:/", "localhost:", "localhost"},
             // Only the host is converted: a port never merges into an ACE label.
             {"http://b\u00fccher.localhost:41234/", "xn--bcher-kva.localhost:41234",
              "xn--bcher-kva.localhost"},
             {"http://negozio.b\u00fccher:8443/", "negozio.xn--bcher-kva:8443",
              "negozio.xn--bcher-kva"},
             {"http://m\u00e4x@b\u00fccher.de/", "m\u00e4x@xn--bcher-kva.de", "xn--bcher-kva.de"},
             // The HTTP client decodes a percent-encoded host; so do the name checks.
             {"http://evil.%78yz/", "evil.%78yz", "evil.xyz"},
             {"http://b%C3%BCcher.de/", "b%C3%BCcher.de", "xn--bcher-kva.de"},
             {"http://bad%zz.example/", "bad%zz.example", "bad%zz.example"},
             {"http://%00.example/", "%00.example", "%00.example"},
             {"http://127.1:8080/", "127.1:8080", "127.1"},
             {"http://[::1]:8080/", "[::1]:8080", "::1"},
             {"http://[::1]/", "[::1]", "::1"},
         }) {
        SCOPED_TRACE(row.url);
        const ScannedAddress address = scanned_address(row.url);
        EXPECT_EQ(address.domain, row.domain);
        EXPECT_EQ(address.host, row.host);
    }
}

TEST(ScannedAddress, TlsProbesUseTheOwnPortOfAnHttpsUrl) {
    struct Case {
        const char* url;
        unsigned short port;
    };
    for (const Case& row : std::vector<Case>{
             {"https://intranet.example.it:8443/", 8443},
             {"HTTPS://intranet.example.it:08443/", 8443},
             {"https://intranet.example.it/", 443},
             {"https://intranet.example.it:/", 443},
             {"https://user:pass@intranet.example.it/", 443},
             {"https://intranet.example.it:99999/", 443},
             // A plain HTTP port says nothing about where TLS is offered.
             {"http://intranet.example.it:8080/", 443},
         }) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(tls_port_of(row.url, 443), row.port);
    }
}

TEST(HttpRequestUrl, KeepsAnHttpSchemeInAnyLetterCase) {
    for (const char* url :
         {"http://a.example/", "HTTP://a.example/", "HTTPS://a.example/", "hTtPs://a.example/"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(http_request_url(url), url);
    }
    EXPECT_EQ(http_request_url("a.example/x?next=https://b"), "http://a.example/x?next=https://b");
}

TEST(StaticUrlChecks, HttpsTestIgnoresLetterCase) {
    for (const char* url :
         {"https://example.org/", "HTTPS://example.org/", "HttpS://example.org/"}) {
        SCOPED_TRACE(url);
        const Checked https = static_checks(url);
        EXPECT_THAT(https.tally.findings, IsEmpty());
        EXPECT_THAT(https.log.lines, ElementsAre("[OK] Protocollo HTTPS."));
    }

    for (const char* url : {"http://example.org/", "HTTP://example.org/", "https:/example.org/"}) {
        SCOPED_TRACE(url);
        const Checked plain = static_checks(url);
        EXPECT_EQ(plain.tally.total_penalties, 40);
        EXPECT_THAT(plain.tally.findings,
                    ElementsAre(Finding{"Protocollo non sicuro (HTTP)", "-40"}));
        EXPECT_THAT(plain.log.lines,
                    ElementsAre("[WARN] Protocollo in chiaro. Possibile MITM / furto credenziali. "
                                "(Penalità: -40)"));
    }
}

TEST(StaticUrlChecks, ShortenerNeedsTheExactHost) {
    const Checked shortened = static_checks("https://bit.ly/3xYz");
    EXPECT_THAT(shortened.tally.findings, ElementsAre(Finding{"Shortener URL", "-15"}));
    EXPECT_EQ(shortened.log.lines.at(1),
              "[WARN] Uso di shortener. L'URL nasconde la vera destinazione. (Penalità: -15)");

    EXPECT_THAT(static_checks("https://www.bit.ly/x").tally.findings, IsEmpty());
    EXPECT_THAT(static_checks("https://BIT.LY/x").tally.findings, IsEmpty());
}

TEST(StaticUrlChecks, LengthPenaltyGrowsPastEightyCharactersUpToTheCap) {
    struct Case {
        std::size_t length;
        PenaltySettings penalties;
        Points expected;  // negative: no Finding
    };
    const Case cases[] = {
        {80, {}, -1},
        {81, {}, 10},
        {200, {}, 30},
        {500, {}, 80},
        {81, {.long_url = 0}, 1},
        {200, {.long_url = 250}, 80},
        {120, {.long_url = 12.5}, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const Checked checked = static_checks(url_of_length(c.length), c.penalties);
        if (c.expected < 0) {
            EXPECT_THAT(checked.tally.findings, IsEmpty());
            continue;
        }
        EXPECT_EQ(checked.tally.total_penalties, c.expected);
        ASSERT_EQ(checked.tally.findings.size(), 1u);
        EXPECT_EQ(checked.tally.findings[0],
                  (Finding{"URL Eccessivo/Esaustivo", impact_of(c.expected)}));
        EXPECT_EQ(checked.log.lines.at(1),
                  "[WARN] URL molto lungo/densa (" + std::to_string(c.length) +
                      " caratteri). Potenziale offuscamento Payload o XSS/SQLi. Penalità "
                      "progressiva applicata. (Penalità: " +
                      impact_of(c.expected) + ")");
    }
}

TEST(StaticUrlChecks, LengthCountsCharactersNotBytes) {
    std::string url = "https://example.org/";
    while (url.size() < 140) {
        url += "è";  // two bytes, one character
    }
    EXPECT_THAT(static_checks(url).tally.findings, IsEmpty());  // 80 characters
}

TEST(StaticUrlChecks, EachSuspiciousSequenceCountsOnce) {
    const Checked checked = static_checks("https://example.org/a/..//b/../c@d");
    EXPECT_EQ(checked.tally.total_penalties, 60);
    EXPECT_THAT(checked.log.lines,
                ElementsAre("[OK] Protocollo HTTPS.",
                            "[WARN] Rilevato carattere/sequenza sospetta (..) nell'URL. Rischio "
                            "Directory Traversal o Bypass Authentication.",
                            "[WARN] Rilevato carattere/sequenza sospetta (@) nell'URL. Rischio "
                            "Directory Traversal o Bypass Authentication.",
                            "[WARN] Rilevato carattere/sequenza sospetta (//) nell'URL. Rischio "
                            "Directory Traversal o Bypass Authentication."));
    // The query is not part of the path.
    EXPECT_THAT(static_checks("https://example.org/a?next=//x/..").tally.findings, IsEmpty());
}

TEST(StaticUrlChecks, UrlThreatKeywordsInDomainOrPathInListOrder) {
    const Checked checked = static_checks("https://KeyGen-Torrent.example/Crack/yts");
    EXPECT_THAT(checked.url_threats, ElementsAre("torrent", "crack", "keygen", "yts"));
    EXPECT_EQ(checked.tally.total_penalties, 80);
    EXPECT_THAT(checked.tally.findings,
                ElementsAre(Finding{"URL Pirateria/Malware Esplicita", "-MAX"}));
    EXPECT_EQ(checked.log.lines.back(),
              "[FATAL] Il nome del dominio o il perscorso URL presentano termini inequivocabili "
              "legati a pirateria o warez (torrent, crack, keygen, yts). La pagina è stata "
              "sviluppata fin dall'origine con fini illeciti.");

    // Together with plain HTTP the score is already gone.
    EXPECT_EQ(static_checks("http://warez.example/").tally.total_penalties, 120);
    // The query is not searched.
    EXPECT_THAT(static_checks("https://example.org/?q=torrent").url_threats, IsEmpty());
}

TEST(StaticUrlChecks, PenaltyWeightOfZeroStillRaisesItsFinding) {
    const Checked checked = static_checks("http://bit.ly/x", {.no_https = 0, .shortener = 0});
    EXPECT_EQ(checked.tally.total_penalties, 0);
    EXPECT_THAT(checked.tally.findings, ElementsAre(Finding{"Protocollo non sicuro (HTTP)", "-0"},
                                                    Finding{"Shortener URL", "-0"}));
    EXPECT_EQ(checked.log.lines[0],
              "[WARN] Protocollo in chiaro. Possibile MITM / furto credenziali. (Penalità: -0)");
}

struct DomainCase {
    const char* domain;
    std::vector<Finding> findings;
};

TEST(DomainNameChecks, EntropyTopLevelDomainAndBrands) {
    const Finding dga{"Sospetto DGA (Entropia)", "-35"};
    const Finding tld{"TLD Rischioso", "-25"};
    const Finding brand{"Typosquatting Sospetto", "-40"};
    const DomainCase cases[] = {
        {"example.org", {}},
        {"evil.xyz", {tld}},
        {"evil.XYZ", {}},        // the TLD test is case-sensitive
        {"localhost", {}},       // no dot, no TLD
        {"www.paypal.com", {}},  // the brand's own site, a label in front
        {"paypal.com", {}},      // the brand itself
        {"apple.co", {}},        // one of the brand's own registrable domains
        {"apple.cx", {brand}},   // long enough: 8 > 9 - 2, and not Apple's
        {"apple", {}},           // too short: 5 > 9 - 2 fails
        {"PayPal.com", {}},      // case-sensitive
        {"google-paypal.com", {brand, brand}},
        // The brands' own sites, by their registrable domains: service
        // sub-domains, country domains and service domains.
        {"www.google.com", {}},
        {"play.google.com", {}},
        {"docs.google.com", {}},
        {"google.de", {}},
        {"www.google.co.uk", {}},
        {"amazon.co.uk", {}},
        {"s3.eu-west-1.amazonaws.com", {}},
        {"login.microsoftonline.com", {}},
        // The brand's label anywhere else still raises.
        {"google.com.evil.xyz", {tld, brand}},
        {"paypal-login.com", {brand}},
        {"amazon-secure.top", {tld, brand}},
        {"www.paypal.com.evil.example", {brand}},
        {"google.evil", {brand}},          // not one of Google's country domains
        {"abbccdefghijklmnopqrs", {dga}},  // 4.2018 bits: shown as 4.20, still above
        {"abbbcccdefghijklmnopqrst", {}},  // 4.1887 bits
    };
    for (const DomainCase& c : cases) {
        SCOPED_TRACE(c.domain);
        ScanTally tally;
        RecordingLog log;
        check_domain_name(c.domain, tally, log.sink());
        EXPECT_EQ(tally.findings, c.findings);
    }
}

// The name checks get the host that the scan derives: a port or a user
// part neither hides a risky TLD or a brand nor makes one up.
TEST(DomainNameChecks, SeeTheHostWithoutPortAndUserPart) {
    const Finding tld{"TLD Rischioso", "-25"};
    const Finding brand{"Typosquatting Sospetto", "-40"};
    struct Case {
        const char* url;
        std::vector<Finding> findings;
    };
    for (const Case& row : std::vector<Case>{
             {"http://shop.ru:8080/", {tld}},
             {"http://evil.xyz:80/", {tld}},
             {"http://user@evil.xyz/", {tld}},
             {"http://evil.%78yz/", {tld}},
             {"https://google.com:443/", {}},
             {"https://x@paypal.com/", {}},
             {"https://www.paypal.com:8443/", {}},
             {"https://www.paypal.com.example:8443/", {brand}},
             // The digits of the port push the text to 4.28 bits; the name is 3.88.
             {"http://b\u00fccher.localhost:41234/", {}},
         }) {
        SCOPED_TRACE(row.url);
        ScanTally tally;
        RecordingLog log;
        check_domain_name(scanned_address(row.url).host, tally, log.sink());
        EXPECT_EQ(tally.findings, row.findings);
    }
}

TEST(DomainNameChecks, LogLines) {
    ScanTally tally;
    RecordingLog log;
    check_domain_name("abbccdefghijklmnopqrs.tk", tally, log.sink());
    EXPECT_EQ(check_domain_name("login-microsoft.com-amazon.com", tally, log.sink()),
              (std::vector<std::string>{"microsoft.com", "amazon.com"}));
    check_domain_name("", tally, log.sink());
    EXPECT_THAT(
        log.lines,
        ElementsAre(
            "[INFO] Valore di Entropia del Dominio (DGA): 4.33",
            "[ALERT] Entropia molto elevata. Possibile algoritmo di generazione dominio malware "
            "(DGA). (Penalità: -35)",
            "[WARN] TLD 'tk' ad altissimo tasso di abuso criminale/phishing. (Penalità: -25)",
            "[INFO] Valore di Entropia del Dominio (DGA): 3.63",
            "[CRITICAL] Dominio strutturato per imitare o contenere il brand 'microsoft.com' "
            "(Typosquatting/Phishing). (Penalità: -40)",
            "[CRITICAL] Dominio strutturato per imitare o contenere il brand 'amazon.com' "
            "(Typosquatting/Phishing). (Penalità: -40)",
            "[INFO] Valore di Entropia del Dominio (DGA): 0.00"));
    EXPECT_EQ(tally.total_penalties, 140);
}

TEST(FileExtensionCheck, LastSegmentDecides) {
    struct Case {
        const char* path;
        std::vector<Finding> findings;
        const char* line;
    };
    const Finding malware{"Sospetto Malware File", "-60"};
    const Finding archive{"Archivio Cifrato / Payload", "-30"};
    const char* none = "[OK] Nessuna estensione binaria o di scripting isolata nell'URL.";
    const Case cases[] = {
        {"/download/Setup.EXE",
         {malware},
         "[CRITICAL] Target richiede il download di un file eseguibile/scriptato (.exe). Rischio "
         "Malware Elevato. (Penalità: -60)"},
        {"/a/report.final.docm",
         {malware},
         "[CRITICAL] Target richiede il download di un file eseguibile/scriptato (.docm). "
         "Rischio Malware Elevato. (Penalità: -60)"},
        {"/backup.7z",
         {archive},
         "[WARN] Target di download è un archivio (.7z). Gli O-Day spesso viaggiano zippati. "
         "(Penalità: -30)"},
        {"/app.exe/readme", {}, none},
        {"/archive.tar.gz", {}, none},
        {"/", {}, none},
        {"", {}, none},
        {"setup.exe",
         {malware},
         "[CRITICAL] Target richiede il download di un file eseguibile/scriptato (.exe). Rischio "
         "Malware Elevato. (Penalità: -60)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScanTally tally;
        RecordingLog log;
        check_file_extension(c.path, tally, log.sink());
        EXPECT_EQ(tally.findings, c.findings);
        EXPECT_THAT(log.lines, ElementsAre(c.line));
    }
}

// Each Finding says what its check saw.
TEST(UrlFindingEvidence, WhatEachCheckSaw) {
    using Evidence = std::vector<std::string>;
    const auto evidence_of = [](const ScanTally& tally) {
        std::vector<std::pair<std::string, Evidence>> seen;
        for (const Finding& finding : tally.findings) {
            seen.emplace_back(finding.name, finding.evidence);
        }
        return seen;
    };
    const Checked address =
        static_checks("ftp://bit.ly/torrent/crack/..%00/" + std::string(60, 'a'));
    EXPECT_THAT(
        evidence_of(address.tally),
        ElementsAre(std::pair{"Protocollo non sicuro (HTTP)", Evidence{"Schema: ftp"}},
                    std::pair{"Shortener URL", Evidence{"Shortener: bit.ly"}},
                    std::pair{"URL Eccessivo/Esaustivo", Evidence{"Lunghezza: 93 caratteri"}},
                    std::pair{"Caratteri sospetti in path", Evidence{"Sequenza: %00"}},
                    std::pair{"Caratteri sospetti in path", Evidence{"Sequenza: .."}},
                    std::pair{"URL Pirateria/Malware Esplicita",
                              Evidence{"Parola chiave: torrent", "Parola chiave: crack"}}));

    ScanTally domain;
    RecordingLog log;
    check_domain_name("xq7kz9wpv2jfh4bm.paypal-login.xyz", domain, log.sink());
    EXPECT_THAT(
        evidence_of(domain),
        ElementsAre(std::pair{"Sospetto DGA (Entropia)", Evidence{"Entropia: 4.54"}},
                    std::pair{"TLD Rischioso", Evidence{"TLD: xyz"}},
                    std::pair{"Typosquatting Sospetto", Evidence{"Brand imitato: paypal.com"}}));

    ScanTally file;
    check_file_extension("/download/setup.EXE", file, log.sink());
    check_file_extension("/pack.zip", file, log.sink());
    EXPECT_THAT(evidence_of(file),
                ElementsAre(std::pair{"Sospetto Malware File", Evidence{"Estensione: .exe"}},
                            std::pair{"Archivio Cifrato / Payload", Evidence{"Estensione: .zip"}}));
}

TEST(PenaltySettings, NumbersAreUsedUnchangedAnythingElseKeepsTheDefault) {
    struct Case {
        const char* why;
        const char* settings;
        PenaltySettings expected;
    };
    const Case cases[] = {
        {"no document", "{}", {40, 15, 10, 100}},
        {"a document that is not an object", "[1, 2]", {40, 15, 10, 100}},
        {"penalties that are not an object", R"({"AI_SCORE_PENALTIES": "40"})", {40, 15, 10, 100}},
        {"members absent", R"({"AI_SCORE_PENALTIES": {}})", {40, 15, 10, 100}},
        {"strings, as typed with a sign or a blank",
         R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": " 40", "SHORTENER": "-5", "LONG_URL": "",
             "MALICIOUS_DB": "50", "DECEPTIVE_LINK": "20"}})",
         {40, 15, 10, 100}},
        {"zero and large numbers",
         R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 0, "SHORTENER": 250, "LONG_URL": 7,
             "MALICIOUS_DB": 0, "DECEPTIVE_LINK": 0}})",
         {0, 250, 7, 0, 0}},
        {"fractions are kept",
         R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 12.5, "MALICIOUS_DB": 35.5,
             "DECEPTIVE_LINK": 7.5}})",
         {12.5, 15, 10, 35.5, 7.5}},
        {"the look-alike and impersonation weights by the same rule",
         R"({"AI_SCORE_PENALTIES": {"LOOKALIKE": 0, "CREDENTIAL_FORM": 70.5,
             "BRAND_MISMATCH": "20"}})",
         {40, 15, 10, 100, 50, 0, 70.5, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PenaltySettings read = read_penalty_settings(storage::Json::parse(c.settings));
        EXPECT_EQ(read.no_https, c.expected.no_https);
        EXPECT_EQ(read.shortener, c.expected.shortener);
        EXPECT_EQ(read.long_url, c.expected.long_url);
        EXPECT_EQ(read.malicious_db, c.expected.malicious_db);
        EXPECT_EQ(read.deceptive_link, c.expected.deceptive_link);
        EXPECT_EQ(read.lookalike, c.expected.lookalike);
        EXPECT_EQ(read.credential_form, c.expected.credential_form);
        EXPECT_EQ(read.brand_mismatch, c.expected.brand_mismatch);
    }
}

TEST(PenaltySettings, ProtectedDomainsAreAListOfTexts) {
    struct Case {
        const char* settings;
        std::vector<std::string> domains;
    };
    const Case cases[] = {
        {"{}", {}},
        {R"({"PROTECTED_DOMAINS": ["azienda.it", "", "azienda.com"]})",
         {"azienda.it", "azienda.com"}},
        // Typed by hand into the document as one text.
        {R"({"PROTECTED_DOMAINS": "azienda.it, azienda.com;intranet.azienda.it"})",
         {"azienda.it", "azienda.com", "intranet.azienda.it"}},
        {R"({"PROTECTED_DOMAINS": [1, true, "b.eu"]})", {"b.eu"}},
        {R"({"PROTECTED_DOMAINS": {"a": "b.eu"}})", {}},
        {R"(["PROTECTED_DOMAINS"])", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        EXPECT_EQ(read_protected_domains(storage::Json::parse(c.settings)), c.domains);
    }
}

TEST(PenaltySettings, ApiKeyInTheDocument) {
    struct Case {
        const char* settings;
        std::string key;
    };
    const Case cases[] = {
        {"{}", ""},
        {R"({"GOOGLE_SAFE_BROWSE_API": ""})", ""},
        {R"({"GOOGLE_SAFE_BROWSE_API": "AIza-key"})", "AIza-key"},
        {R"({"GOOGLE_SAFE_BROWSE_API": 0})", ""},
        {R"({"GOOGLE_SAFE_BROWSE_API": 123})", "123"},  // a key of digits, typed by the panel
        {R"({"GOOGLE_SAFE_BROWSE_API": true})", ""},
        {R"(["GOOGLE_SAFE_BROWSE_API"])", ""},
        {R"({"VIRUSTOTAL_API": "vt-key"})", ""},  // another key's member
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        EXPECT_EQ(api_key_in_settings(storage::Json::parse(c.settings), "GOOGLE_SAFE_BROWSE_API"),
                  c.key);
    }
}

// REQUEST_TIMEOUT and CACHE_DURATION, as the panel's combo boxes store them
// or as typed by hand.
TEST(PenaltySettings, RequestTimeoutAndCacheDuration) {
    using std::chrono::milliseconds;
    struct Case {
        const char* why;
        const char* value;
        milliseconds timeout;
        milliseconds cache;
    };
    const Case cases[] = {
        {"absent", nullptr, milliseconds{5'000}, milliseconds{3'600'000}},
        {"a choice of the panel", "2000", milliseconds{2'000}, milliseconds{2'000}},
        {"0 means the default for both", "0", milliseconds{5'000}, milliseconds{3'600'000}},
        {"typed with a blank, stored as a string", "\" 2000\"", milliseconds{5'000},
         milliseconds{3'600'000}},
        {"negative", "-5", milliseconds{5'000}, milliseconds{3'600'000}},
        {"a fraction rounds up", "1.2", milliseconds{2}, milliseconds{2}},
        {"beyond any sense is capped", "1e300", milliseconds{600'000},
         milliseconds{30LL * 24 * 3'600'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string value = c.value == nullptr ? "" : c.value;
        const storage::Json timeout = storage::Json::parse(
            c.value == nullptr ? "{}" : R"({"REQUEST_TIMEOUT": )" + value + "}");
        const storage::Json cache = storage::Json::parse(
            c.value == nullptr ? "{}" : R"({"CACHE_DURATION": )" + value + "}");
        EXPECT_EQ(read_request_timeout(timeout), c.timeout);
        EXPECT_EQ(read_cache_duration(cache), c.cache);
    }
}

TEST(PenaltySettings, UrlhausEndpointIsANonEmptyText) {
    EXPECT_EQ(read_urlhaus_endpoint(storage::Json::parse("{}")), std::nullopt);
    EXPECT_EQ(read_urlhaus_endpoint(storage::Json::parse(R"({"URLHAUS_API": ""})")), std::nullopt);
    EXPECT_EQ(read_urlhaus_endpoint(storage::Json::parse(R"({"URLHAUS_API": 42})")), std::nullopt);
    EXPECT_EQ(read_urlhaus_endpoint(
                  storage::Json::parse(R"({"URLHAUS_API": "https://mirror.example/v1/url/"})")),
              "https://mirror.example/v1/url/");
}

}  // namespace
}  // namespace tavrion::scanner
