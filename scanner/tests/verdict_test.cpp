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
