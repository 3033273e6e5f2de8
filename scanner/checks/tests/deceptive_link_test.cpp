#include "scanner/checks/deceptive_link.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "scanner/finding_names.h"

namespace tavrion::scanner {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The link's visible text, its target, and what it shows when it deceives
// (nothing when it must not raise).
struct DeceptiveCase {
    const char* why;
    const char* text;
    const char* target;
    const char* shown;  // nullptr: not deceptive
};

const DeceptiveCase kCases[] = {
    // Deceptive.
    {"a bare host name", "www.poste.it", "http://poste-giacenze.example.net/p", "www.poste.it"},
    {"a full address", "https://www.intesasanpaolo.com/login",
     "https://intesa-verifica.example.com/login", "www.intesasanpaolo.com"},
    {"a name in capitals with a path", "Poste.IT/accedi", "https://evil.example.com/", "poste.it"},
    {"blanks and brackets around it", "  <www.poste.it>  ", "https://evil.example.com/",
     "www.poste.it"},
    {"the shown name inside the target's host", "www.paypal.com",
     "https://www.paypal.com.conto-sicuro.example.net/", "www.paypal.com"},
    {"a Unicode look-alike of the shown site", "www.pòste.it", "https://www.poste.it/",
     "www.xn--pste-lqa.it"},
    {"an IP address as the target", "www.poste.it", "http://203.0.113.7/login", "www.poste.it"},
    {"a redirector leading elsewhere", "www.poste.it",
     "https://eur01.safelinks.protection.outlook.com/?url=https%3A%2F%2Fevil.example.com%2F",
     "www.poste.it"},
    // Not deceptive.
    {"the text is the target", "https://evil.example.com/x", "https://evil.example.com/x", nullptr},
    {"the text is the target but for case and a final slash", "HTTPS://Evil.example.com",
     "https://evil.example.com/", nullptr},
    {"prose", "Clicca qui", "https://evil.example.com/", nullptr},
    {"prose that mentions a site", "Accedi a www.poste.it subito", "https://evil.example.com/",
     nullptr},
    {"no text", "", "https://evil.example.com/", nullptr},
    {"a file name", "fattura.pdf", "https://evil.example.com/f.pdf", nullptr},
    {"an e-mail address", "info@poste.it", "https://evil.example.com/", nullptr},
    {"an IP address as the text", "192.0.2.1", "https://evil.example.com/", nullptr},
    {"another scheme shown", "ftp://files.poste.it", "https://evil.example.com/", nullptr},
    {"the same registrable domain", "www.poste.it", "https://accesso.poste.it/login?x=1", nullptr},
    {"the same registrable domain under a two-label suffix", "www.bbc.co.uk",
     "https://news.bbc.co.uk/", nullptr},
    {"Outlook's Safe Links to the site shown", "www.poste.it",
     "https://eur01.safelinks.protection.outlook.com/?url=https%3A%2F%2Fwww.poste.it%2Fpacchi"
     "&data=05%7C01",
     nullptr},
    {"Google's redirect to the site shown", "https://www.intesasanpaolo.com/",
     "https://www.google.com/url?sa=t&q=https://www.intesasanpaolo.com/&usg=x", nullptr},
};

TEST(DeceptiveLink, Table) {
    for (const DeceptiveCase& c : kCases) {
        SCOPED_TRACE(c.why);
        const std::optional<DeceptiveLink> found = deceptive_link(c.text, c.target);
        if (c.shown == nullptr) {
            EXPECT_FALSE(found.has_value()) << found->shown_host;
        } else {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->shown_host, c.shown);
        }
    }
}

TEST(DeceptiveLink, RaisesItsFindingWithTextAndTargetAsEvidence) {
    ScanTally tally;
    std::vector<std::string> lines;
    const LogSink log = [&lines](const std::string& line) { lines.push_back(line); };
    check_deceptive_link("www.poste.it", "http://poste-giacenze.example.net/p", 50, tally, log);
    ASSERT_EQ(tally.findings.size(), 1u);
    EXPECT_EQ(tally.total_penalties, 50);
    EXPECT_EQ(tally.findings[0].name, kFindingDeceptiveLink);
    EXPECT_EQ(tally.findings[0].impact, "-50");
    EXPECT_THAT(tally.findings[0].evidence,
                ElementsAre("Testo del link: www.poste.it",
                            "Destinazione: http://poste-giacenze.example.net/p"));
    EXPECT_THAT(lines, ElementsAre("[CRITICAL] Link ingannevole: il testo mostra 'www.poste.it', "
                                   "ma il link porta a 'poste-giacenze.example.net'. Tecnica "
                                   "tipica del phishing via e-mail. (Penalità: -50)"));

    ScanTally honest;
    lines.clear();
    check_deceptive_link("www.poste.it", "https://www.poste.it/", 50, honest, log);
    check_deceptive_link("Clicca qui", "https://evil.example.com/", 50, honest, log);
    EXPECT_THAT(honest.findings, IsEmpty());
    EXPECT_THAT(lines, ElementsAre("[OK] Il testo del link corrisponde al sito di destinazione."));
}

}  // namespace
}  // namespace tavrion::scanner
