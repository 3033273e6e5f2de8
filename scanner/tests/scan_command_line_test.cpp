#include "scanner/cli/scan_command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

#include "scanner/cli/scan_outcome.h"
#include "scanner/cli/terminal_text.h"
#include "storage/json_document.h"

namespace tavrion::scanner::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

ParsedCommand parse(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::istringstream stream(input);
    return parse_command_line(arguments, stream);
}

TEST(ScanCommandLine, OptionsAndUrlsInOrder) {
    const auto parsed =
        parse({"--json", " https://a.example ", "--jobs", "3", "-", "--no-feeds", "b.example"},
              "c.example\r\n\n   \nd.example");
    const auto* command = std::get_if<ScanCommand>(&parsed);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->json);
    EXPECT_TRUE(command->no_feeds);
    EXPECT_EQ(command->jobs, 3);
    EXPECT_THAT(command->urls,
                ElementsAre("https://a.example", "c.example", "d.example", "b.example"));

    const auto defaults = std::get<ScanCommand>(parse({"--jobs=2", "--", "--odd-but-a-url"}));
    EXPECT_FALSE(defaults.json);
    EXPECT_FALSE(defaults.no_feeds);
    EXPECT_EQ(defaults.jobs, 2);
    EXPECT_THAT(defaults.urls, ElementsAre("--odd-but-a-url"));
    EXPECT_FALSE(defaults.offline);
    EXPECT_FALSE(defaults.refresh_feeds);

    EXPECT_TRUE(std::get<ScanCommand>(parse({"--offline", "a.example"})).offline);
    EXPECT_TRUE(std::get<ScanCommand>(parse({"a.example", "--refresh-feeds"})).refresh_feeds);
}

TEST(ScanCommandLine, HelpWinsOverEverythingElse) {
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"x.example", "--help"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"-h"})));
    EXPECT_THAT(usage_text(), StartsWith("Uso: tavrion_scan [--json] [--no-feeds | --offline | "
                                         "--refresh-feeds] [--jobs N] URL..."));
    EXPECT_THAT(usage_text(), HasSubstr("  --offline   usa solo le copie dei feed nella cache"));
    EXPECT_THAT(usage_text(), HasSubstr("  --refresh-feeds\n"));
}

TEST(ScanCommandLine, UsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        const char* message;
    };
    const Case cases[] = {
        {{}, "", "Nessun URL indicato."},
        {{"-"}, "\n  \n", "Nessun URL sullo standard input."},
        {{"a.example", "   "}, "", "L'URL non può essere vuoto."},
        {{""}, "", "L'URL non può essere vuoto."},
        {{"--jobs"}, "", "--jobs richiede un numero."},
        {{"--jobs", "0", "a.example"}, "", "--jobs richiede un numero da 1 a 64, non '0'."},
        {{"--jobs", "65", "a.example"}, "", "non '65'"},
        {{"--jobs=2x", "a.example"}, "", "non '2x'"},
        {{"--verbose", "a.example"}, "", "Opzione sconosciuta: --verbose"},
        {{"--offline", "--refresh-feeds", "a.example"},
         "",
         "--no-feeds, --offline e --refresh-feeds si escludono a vicenda."},
        {{"--no-feeds", "--offline", "a.example"}, "", "si escludono a vicenda"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto parsed = parse(c.arguments, c.input);
        const auto* error = std::get_if<UsageError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_THAT(error->message, HasSubstr(c.message));
    }
    // The empty URL gets the window's message and nothing else.
    EXPECT_EQ(std::get<UsageError>(parse({""})).message, "L'URL non può essere vuoto.");
}

ScanOutcome completed_outcome() {
    ScanOutcome outcome;
    outcome.url = "shop.example";
    outcome.ending = Ending::completed;
    outcome.score = 60;
    outcome.findings = {{"Protocollo non sicuro (HTTP)", "-40"}};
    outcome.report = "riga 1\nriga è 2";
    return outcome;
}

TEST(ScanOutcomeText, JsonLineForEachEnding) {
    EXPECT_EQ(
        json_line(completed_outcome()),
        R"json({"url": "shop.example","ending": "completed","score": 60,"verdict": "SOSPETTO",)json"
        R"json("findings": [{"name": "Protocollo non sicuro (HTTP)","impact": "-40"}],)json"
        R"json("report": "riga 1\nriga \u00e8 2"})json");

    ScanOutcome fractional = completed_outcome();
    fractional.score = 87.5;
    EXPECT_THAT(json_line(fractional), HasSubstr(R"("score": 87.5,"verdict": "AFFIDABILE")"));

    ScanOutcome unreachable;
    unreachable.url = "gone.example";
    unreachable.ending = Ending::unreachable;
    unreachable.report = "r";
    EXPECT_EQ(json_line(unreachable),
              R"({"url": "gone.example","ending": "unreachable","score": null,)"
              R"("verdict": "IRRAGGIUNGIBILE","findings": [],"report": "r"})");
}

TEST(ScanOutcomeText, SummaryShowsScoreVerdictTableAndReport) {
    EXPECT_EQ(summary_text(completed_outcome()),
              "URL: shop.example\n"
              "Risk Score: 60/100\n"
              "Stato: SOSPETTO\n"
              "\n"
              "Metrica                        Impatto\n"
              "Protocollo non sicuro (HTTP)   -40\n"
              "\n"
              "riga 1\n"
              "riga è 2\n");

    ScanOutcome clean = completed_outcome();
    clean.score = 100;
    clean.findings.clear();
    EXPECT_THAT(summary_text(clean), HasSubstr("Stato: AFFIDABILE\n\nMetrica                    "
                                               "Impatto\nNessuna anomalia termica   0\n"));
}

TEST(ScanOutcomeText, OnlyACompletedScanOfEightyOrMoreIsTrusted) {
    ScanOutcome outcome = completed_outcome();
    outcome.score = 80;
    EXPECT_TRUE(is_trusted(outcome));
    outcome.score = 79.5;
    EXPECT_FALSE(is_trusted(outcome));
    outcome.score = 100;
    outcome.ending = Ending::blacklisted;
    EXPECT_FALSE(is_trusted(outcome));
    outcome.ending = Ending::unreachable;
    outcome.score.reset();
    EXPECT_FALSE(is_trusted(outcome));
}

TEST(TerminalText, ControlCharactersBecomeVisibleEscapes) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"riga 1\n\triga è 2", "riga 1\n\triga è 2"},
        {"evil\x1b[2J.example", "evil\\x1b[2J.example"},
        {"a\rb\x07"
         "c\x7f",
         "a\\x0db\\x07c\\x7f"},
        {"csi\xc2\x9b"
         "31m",
         "csi\\u009b31m"},
        {"\xc2\xa0nbsp stays", "\xc2\xa0nbsp stays"},
        {"lone lead \xc2", "lone lead \xc2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(terminal_safe(c.text), c.shown);
    }
}

}  // namespace
}  // namespace tavrion::scanner::cli
