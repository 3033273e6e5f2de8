// The look-alike check against the shipped list: names of every kind that
// imitate a protected domain, and the brands' own and ordinary names that
// must raise nothing.

#include "scanner/checks/lookalike_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/idna.h"
#include "net/registrable_domain.h"
#include "scanner/checks/url_checks.h"
#include "scanner/finding_names.h"
#include "scanner/testing/recording_log.h"

namespace tavrion::scanner {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::RecordingLog;

const LookalikeIndex& shipped_index() {
    static const LookalikeIndex index(all_protected_brands({"tavrion-intranet.it"}));
    return index;
}

std::string ascii(std::string_view host) {
    return net::idna_to_ascii(host).value_or(std::string(host));
}

struct ImitationCase {
    const char* host;
    const char* imitated;
    const char* kind;  // a part of the kind's text
};

TEST(LookalikeCheck, EveryKindNamesTheImitatedDomain) {
    const std::vector<ImitationCase> cases = {
        // Homographs, Unicode and capitals.
        {"аррӏе.com", "apple.com", "omografo: caratteri cirillici"},
        {"pаypal.com", "paypal.com", "omografo: caratteri cirillici"},
        {"paypaI.com", "paypal.com", "omografo"},
        {"pοste.it", "poste.it", "caratteri greci"},
        // Typo families.
        {"intesasanpaol.com", "intesasanpaolo.com", "lettera omessa"},
        {"intesasanpaoloo.com", "intesasanpaolo.com", "lettera ripetuta"},
        {"intesaxsanpaolo.com", "intesasanpaolo.com", "lettera aggiunta"},
        {"unicrebit.it", "unicredit.it", "lettera sostituita"},
        {"unicerdit.it", "unicredit.it", "lettere invertite"},
        {"satis-pay.com", "satispay.com", "trattino aggiunto"},
        {"finecobonk.com", "finecobank.com", "vocale scambiata"},
        {"nex1.it", "nexi.it", "cifra"},
        {"coinbasd.com", "coinbase.com", "bit alterato"},
        {"1nps.it", "inps.it", "cifra"},
        {"netfl1x.com", "netflix.com", "cifra"},
        {"rnicrosoftonline.com", "microsoftonline.com", "\"rn\""},
        {"vvhatsapp.com", "whatsapp.com", "\"vv\""},
        {"satispay.net", "satispay.com", "altro suffisso (.net)"},
        {"inps.com", "inps.it", "altro suffisso (.com)"},
        // Embedded domains.
        {"paypal.com.account-check.xyz", "", ""},
        {"www.poste.it-verifica.info", "poste.it", "incorporato"},
        {"login.intesasanpaolo.com.sicuro.top", "intesasanpaolo.com", "incorporato"},
        // A brand and an action word.
        {"bancoposta-sicurezza.it", "bancoposta.it", "sicurezza"},
        {"posteitaliane-verifica.com", "posteitaliane.it", "verifica"},
        {"nexi-rimborso.info", "nexi.it", "rimborso"},
        {"inps-bonus.net", "inps.it", "bonus"},
        {"dhl-tracking.net", "dhl.com", "tracking"},
        {"supportonetflixaccount.com", "netflix.com", "account"},
        // The organisation's own domains are protected too.
        {"tavrion-intranet-login.it", "tavrion-intranet.it", "login"},
    };
    for (const ImitationCase& c : cases) {
        SCOPED_TRACE(c.host);
        const std::vector<Lookalike> found = find_lookalikes(ascii(c.host), shipped_index());
        if (std::string_view(c.imitated).empty()) {
            // PayPal's name raised "Typosquatting Sospetto" already.
            EXPECT_FALSE(find_lookalikes(ascii(c.host), shipped_index()).empty());
            EXPECT_TRUE(find_lookalikes(ascii(c.host), shipped_index(), {"paypal.com"}).empty());
            continue;
        }
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front().imitated, c.imitated);
        EXPECT_THAT(found.front().kind, HasSubstr(c.kind));
    }
}

TEST(LookalikeCheck, BrandsOwnAndOrdinaryNamesRaiseNothing) {
    const std::vector<const char*> hosts = {
        // Protected domains, their sub-domains and their brands' own domains.
        "poste.it", "www.poste.it", "bancoposta.poste.it", "posteitaliane.it",
        "www.intesasanpaolo.com", "intesasanpaolo.it", "www.google.de", "accounts.google.com",
        "s3.amazonaws.com", "login.microsoftonline.com", "tavrion-intranet.it",
        "mail.tavrion-intranet.it",
        // Ordinary international names in one script.
        "bücher.de", "café.fr", "北京大学.cn", "ελληνικά.gr", "пример.рф", "яндекс.ru",
        "münchen.de", "españa.es",
        // Ordinary sites.
        "example.org", "wikipedia.org", "repubblica.it", "corriere.it", "github.io", "localhost",
        "127.0.0.1"};
    for (const char* host : hosts) {
        SCOPED_TRACE(host);
        const std::vector<Lookalike> found = find_lookalikes(ascii(host), shipped_index());
        EXPECT_TRUE(found.empty()) << found.front().imitated << " / " << found.front().kind;
    }
}

// The shipped list's own domains, and their www. forms, are the brands'
// sites: neither the brand check nor the look-alike check may raise on them.
TEST(LookalikeCheck, NoDomainOfTheShippedListRaisesAnything) {
    std::size_t domains = 0;
    for (const ProtectedBrand& brand : shipped_protected_brands()) {
        for (const std::string& domain : brand.domains) {
            ++domains;
            EXPECT_EQ(net::registrable_domain(domain), domain) << "not a registrable domain";
            for (const std::string& host : {domain, "www." + domain}) {
                SCOPED_TRACE(host);
                ScanTally tally;
                RecordingLog log;
                const std::vector<std::string> typosquatted =
                    check_domain_name(host, tally, log.sink());
                check_lookalike(host, shipped_index(), 40, typosquatted, tally, log.sink());
                for (const Finding& finding : tally.findings) {
                    EXPECT_NE(finding.name, kFindingTyposquatting) << finding.evidence.front();
                    EXPECT_NE(finding.name, kFindingLookalike) << finding.evidence.front();
                }
            }
        }
    }
    EXPECT_GE(domains, 300u) << "the shipped list is missing or cut short";
}

TEST(LookalikeCheck, RefusedLabelsWithoutAnImitatedDomain) {
    const std::vector<ImitationCase> cases = {
        {"сосо.com", "", "imitano lettere latine"},
        {"gооdsitе-ехаmрlе.org", "", "scritture miste"},
        {"exa\u0301\u0301mple.com", "", "segni combinanti"},
    };
    for (const ImitationCase& c : cases) {
        SCOPED_TRACE(c.host);
        const std::vector<Lookalike> found = find_lookalikes(ascii(c.host), shipped_index());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front().imitated, "");
        EXPECT_THAT(found.front().kind, HasSubstr(c.kind));
    }
}

TEST(LookalikeCheck, OneFindingPerImitatedDomainWithBothForms) {
    ScanTally tally;
    RecordingLog log;
    check_lookalike(ascii("pοste.it"), shipped_index(), 40, {}, tally, log.sink());
    ASSERT_EQ(tally.findings.size(), 1u);
    EXPECT_EQ(tally.findings.front(), (Finding{"Dominio Sosia", "-40"}));
    EXPECT_THAT(tally.findings.front().evidence,
                ElementsAre("imita poste.it (omografo: caratteri greci)",
                            "Dominio: pοste.it (xn--pste-0nd.it)"));
    EXPECT_EQ(tally.total_penalties, 40);
    EXPECT_THAT(log.lines,
                ElementsAre("[CRITICAL] Dominio sosia di 'poste.it' (omografo: caratteri greci): "
                            "il nome è costruito per sembrare quello di un dominio protetto. "
                            "(Penalità: -40)"));
}

}  // namespace
}  // namespace tavrion::scanner
