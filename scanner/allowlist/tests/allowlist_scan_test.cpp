#include "scanner/allowlist/allowlist_scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scanner/finding_names.h"

namespace tavrion::scanner {
namespace {

using ::testing::HasSubstr;

AllowlistEntry entry(std::string match, std::vector<std::string> findings = {},
                     std::string note = {}) {
    return {.match = std::move(match),
            .kind = AllowlistKind::host,
            .findings = std::move(findings),
            .note = std::move(note)};
}

ScanTally tally_of_a_scan() {
    ScanTally tally;
    tally.add(40, {std::string(kFindingInsecureProtocol), "-40"});
    tally.add(25, {std::string(kFindingRiskyTld), "-25"});
    tally.add(100, threat_intelligence({std::string(kFindingOsintThreat), kMaxImpact}));
    return tally;
}

TEST(ApplyAllowlist, AllowedFindingsCostNothingAndThreatIntelligenceStays) {
    struct Case {
        const char* name;
        std::vector<AllowlistEntry> covering;
        Points total;
        std::vector<std::optional<std::string>> allowed_by;  // per Finding, the entry's match
        bool whole_site;
    };
    const Case cases[] = {
        {"no entry", {}, 165, {std::nullopt, std::nullopt, std::nullopt}, false},
        {"one Finding",
         {entry("a", {std::string(kFindingRiskyTld)})},
         140,
         {std::nullopt, "a", std::nullopt},
         false},
        {"the whole site, feeds apart", {entry("a")}, 100, {"a", "a", std::nullopt}, true},
        {"an entry naming threat intelligence silences nothing",
         {entry("a", {std::string(kFindingOsintThreat)})},
         165,
         {std::nullopt, std::nullopt, std::nullopt},
         false},
        {"the first entry that allows a Finding names it",
         {entry("a", {std::string(kFindingRiskyTld)}), entry("b")},
         100,
         {"b", "a", std::nullopt},
         true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ScanTally tally = tally_of_a_scan();
        const std::optional<SiteAllowance> allowance = apply_allowlist(row.covering, tally);
        EXPECT_EQ(tally.total_penalties, row.total);
        ASSERT_EQ(tally.findings.size(), row.allowed_by.size());
        for (std::size_t index = 0; index < row.allowed_by.size(); ++index) {
            const auto& allowed = tally.findings[index].allowed_by;
            EXPECT_EQ(allowed ? std::optional(allowed->match) : std::nullopt, row.allowed_by[index])
                << tally.findings[index].name;
        }
        EXPECT_EQ(allowance.has_value(), row.whole_site);
        if (allowance) {
            // The feed's Finding overrules the verdict.
            EXPECT_TRUE(allowance->overruled);
        }
    }
    EXPECT_EQ(counted_findings(tally_of_a_scan().findings).size(), 3u);
}

TEST(ApplyAllowlist, AWholeSiteEntryWithoutThreatsGivesTheVerdictAndTheReportLine) {
    ScanTally tally;
    tally.add(40, {std::string(kFindingInsecureProtocol), "-40"});
    const std::optional<SiteAllowance> allowance =
        apply_allowlist({entry("intranet.example", {}, "server interno")}, tally);
    ASSERT_TRUE(allowance);
    EXPECT_FALSE(allowance->overruled);
    EXPECT_EQ(tally.total_penalties, 0);
    EXPECT_TRUE(counted_findings(tally.findings).empty());
    EXPECT_EQ(allowance_report_line(*allowance),
              "\n\u2705 **ALLOWLIST**: Sito CONSENTITO dall'amministratore (voce host "
              "intranet.example, nota: \"server interno\"). Ogni controllo è stato eseguito; le "
              "segnalazioni restano visibili ma non tolgono punti.");
    EXPECT_THAT(allowance_report_line({entry("x.example"), true}),
                HasSubstr("ma la Threat Intelligence lo segnala: l'allarme resta valido."));
}

}  // namespace
}  // namespace tavrion::scanner
