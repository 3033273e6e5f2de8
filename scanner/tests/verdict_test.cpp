#include "scanner/verdict.h"

#include <gtest/gtest.h>

namespace tavrion::scanner {
namespace {

TEST(Verdict, BandsMeetAtEightyAndFifty) {
    struct Case {
        Points score;
        std::string_view label;
        std::string_view colour;
    };
    const Case cases[] = {
        {100, "Stato: AFFIDABILE", "#A6E3A1"},
        {80, "Stato: AFFIDABILE", "#A6E3A1"},
        {79.5, "Stato: SOSPETTO", "#F9E2AF"},
        {79, "Stato: SOSPETTO", "#F9E2AF"},
        {50, "Stato: SOSPETTO", "#F9E2AF"},
        {49, "Stato: INAFFIDABILE / ISOLARE", "#F38BA8"},
        {0, "Stato: INAFFIDABILE / ISOLARE", "#F38BA8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        const Verdict verdict = verdict_for(c.score);
        EXPECT_EQ(verdict.label, c.label);
        EXPECT_EQ(verdict.colour, c.colour);
        EXPECT_EQ("Stato: " + std::string(verdict.name), verdict.label);
    }
}

TEST(Verdict, EachBandHasItsResultLine) {
    EXPECT_EQ(verdict_for(90).log_line,
              "[RESULT] Profilo di rischio trascurabile. Accesso consentito dall'IA.");
    EXPECT_EQ(verdict_for(60).log_line,
              "[RESULT] Profilo di rischio medio. L'IA ha rilevato costrutti ambigui.");
    EXPECT_EQ(verdict_for(10).log_line,
              "[RESULT] Intervento consigliato. Sito classificato maligno dall'IA Locale/OSINT.");
}

}  // namespace
}  // namespace tavrion::scanner

namespace tavrion::scanner {
namespace {

// The findings table shows the heaviest impact first: "-MAX" above any
// number, numbers by value (not as text: "-100" above "-40"), equal impacts
// in detection order.
TEST(FindingOrder, HeaviestImpactFirstAndDetectionOrderAmongEquals) {
    const Findings detected{{"A", "-10"},   {"B", "-MAX"}, {"C", "-100"}, {"D", "-40"},
                            {"E", "-12.5"}, {"F", "-MAX"}, {"G", "0"},    {"H", "-10"}};
    std::vector<std::string> names;
    for (const Finding& finding : heaviest_first(detected)) {
        names.push_back(finding.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"B", "F", "C", "D", "E", "A", "H", "G"}));
    EXPECT_EQ(impact_weight("rubbish"), 0);
    EXPECT_EQ(impact_weight("-0"), 0);
}

}  // namespace
}  // namespace tavrion::scanner
