/*
 * Checks the command's pieces without any network: arguments go in as plain vectors, standard
 * input is a string stream, and output is collected in a string. The tests follow the path of a
 * run, from parsing through the entries and the ordered writer to the JSON line, the summary and
 * the judgement behind the exit status. Several compare whole texts, so a change of wording,
 * member order or column width has to be made here too. Results are built by hand from one sample
 * outcome that the tests alter, so no scan has to run first.
 */
#include "scanner/cli/scan_command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "scanner/cli/ordered_output.h"
#include "scanner/cli/scan_outcome.h"
#include "scanner/cli/url_input.h"
#include "storage/json_document.h"
#include "tavrion_version.h"

namespace tavrion::scanner::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Returns the variant by value. Tests that use std::get_if keep it in a named variable, since the
// pointer reaches into it; those that use std::get on the temporary copy the command or read it
// within the same statement, and fail with an exception if another alternative came back.
ParsedCommand parse(const std::vector<std::string>& arguments) {
    return parse_command_line(arguments);
}

TEST(ScanCommandLine, OptionsAndUrlsInOrder) {
    // Options may stand between the URLs, and blanks around a URL are trimmed. One URL precedes
    // the first "-", so input_at is 1; the second "-", after b.example, neither moves it nor adds
    // a URL.
    const auto parsed = parse(
        {"--json", " https://a.example ", "--jobs", "3", "-", "--no-feeds", "b.example", "-"});
    const auto* command = std::get_if<ScanCommand>(&parsed);
    // ASSERT, not EXPECT: the lines below dereference the pointer, so the test has to end here
    // when parsing gave another alternative.
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->json);
    EXPECT_TRUE(command->no_feeds);
    EXPECT_EQ(command->jobs, 3);
    EXPECT_THAT(command->urls, ElementsAre("https://a.example", "b.example"));
    EXPECT_EQ(command->input_at, 1u);  // at its first mention

    // After "--" everything is a URL, even "-", which therefore no longer stands for standard
    // input: it lands in urls and input_at stays empty. The value of --jobs may also follow an
    // equals sign.
    const auto defaults = std::get<ScanCommand>(parse({"--jobs=2", "--", "--odd-but-a-url", "-"}));
    EXPECT_FALSE(defaults.json);
    EXPECT_FALSE(defaults.no_feeds);
    EXPECT_EQ(defaults.jobs, 2);
    EXPECT_THAT(defaults.urls, ElementsAre("--odd-but-a-url", "-"));
    EXPECT_EQ(defaults.input_at, std::nullopt);
    EXPECT_FALSE(defaults.offline);
    EXPECT_FALSE(defaults.refresh_feeds);

    // The feed options are accepted on either side of the URL.
    EXPECT_TRUE(std::get<ScanCommand>(parse({"--offline", "a.example"})).offline);
    EXPECT_TRUE(std::get<ScanCommand>(parse({"a.example", "--refresh-feeds"})).refresh_feeds);

    // Standard input alone is a command; whether it holds a URL shows later.
    EXPECT_THAT(std::get<ScanCommand>(parse({"-"})).urls, ::testing::IsEmpty());
}

TEST(ScanCommandLine, MessagesInOrder) {
    // Both spellings, "--eml FILE" and "--eml=FILE", add to the same list. The word after a bare
    // --eml is taken as its value whatever it looks like, so "--b.eml" is a file name here and not
    // an unknown option.
    const auto command = std::get<ScanCommand>(
        parse({"--eml", "a.eml", "--json", "--eml=-", "--jobs", "2", "--eml", "--b.eml"}));
    EXPECT_THAT(command.messages, ElementsAre("a.eml", "-", "--b.eml"));
    EXPECT_TRUE(command.json);
    EXPECT_THAT(command.urls, ::testing::IsEmpty());
    EXPECT_THAT(usage_text(),
                HasSubstr("\n     tavrion_scan [opzioni] --eml FILE [--eml FILE]...\n"));
}

// Help and version are found even when the rest would be a usage error: "--bogus" is unknown and
// "--jobs 0" out of range, yet neither is reported.
TEST(ScanCommandLine, HelpAndVersionWinOverEverythingElse) {
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"x.example", "--help"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"-h"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"--bogus", "--help"})));
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(parse({"--jobs", "0", "-V"})));
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(parse({"--version"})));
    // The exception: behind "--" the same "-V" is an ordinary URL.
    EXPECT_THAT(std::get<ScanCommand>(parse({"--", "-V"})).urls, ElementsAre("-V"));
    EXPECT_TRUE(std::get<ScanCommand>(parse({"-q", "a.example"})).quiet);
    EXPECT_TRUE(std::get<ScanCommand>(parse({"a.example", "--quiet"})).quiet);
    EXPECT_FALSE(std::get<ScanCommand>(parse({"a.example"})).quiet);
    EXPECT_THAT(usage_text(), StartsWith("Uso: tavrion_scan [--json] [-q] [--no-feeds | --offline "
                                         "| --refresh-feeds] [--jobs N] [--no-allowlist] URL..."));
    EXPECT_THAT(usage_text(), HasSubstr("  --offline   usa solo le copie dei feed nella cache"));
    EXPECT_THAT(usage_text(), HasSubstr("  --refresh-feeds\n"));
    EXPECT_THAT(usage_text(), HasSubstr("  --no-allowlist\n"));
}

TEST(ScanCommandLine, UsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The rows 0 and 65 lie just outside the range 1 to 64, and "2x" shows that the whole value
    // must be a number, not just its start. A lone "-" counts as a URL source, so it conflicts
    // with --eml as an address does. Standard input can be read once, hence the error for two
    // messages from it.
    const Case cases[] = {
        {{}, "Nessun URL indicato."},
        {{"a.example", "   "}, "L'URL non può essere vuoto."},
        {{""}, "L'URL non può essere vuoto."},
        {{"--jobs"}, "--jobs richiede un numero."},
        {{"--jobs", "0", "a.example"}, "--jobs richiede un numero da 1 a 64, non '0'."},
        {{"--jobs", "65", "a.example"}, "--jobs richiede un numero da 1 a 64, non '65'."},
        {{"--jobs=2x", "a.example"}, "--jobs richiede un numero da 1 a 64, non '2x'."},
        {{"--verbose", "a.example"}, "Opzione sconosciuta: --verbose"},
        {{"--eml"}, "--eml richiede un file."},
        {{"--eml="}, "--eml richiede un file."},
        {{"--eml", "a.eml", "b.example"}, "--eml non si usa insieme a URL da analizzare."},
        {{"-", "--eml", "a.eml"}, "--eml non si usa insieme a URL da analizzare."},
        {{"--eml", "-", "--eml=-"}, "Lo standard input può dare un solo messaggio (--eml -)."},
        {{"--offline", "--refresh-feeds", "a.example"},
         "--no-feeds, --offline e --refresh-feeds si escludono a vicenda."},
        {{"--no-feeds", "--offline", "a.example"},
         "--no-feeds, --offline e --refresh-feeds si escludono a vicenda."},
    };
    for (const Case& c : cases) {
        // Names the row in a failure by its expected message; without it a failing check would
        // show only the shared line in the loop.
        SCOPED_TRACE(c.message);
        const auto parsed = parse(c.arguments);
        const auto* error = std::get_if<UsageError>(&parsed);
        // A row that parses as something else ends the whole test here, leaving the rows after it
        // unchecked, because error is dereferenced next.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
    }
    // One line and the way to the help, never the help itself.
    EXPECT_EQ(usage_error_text({"L'URL non può essere vuoto."}),
              "tavrion_scan: L'URL non può essere vuoto.\n"
              "Usa 'tavrion_scan --help' per maggiori informazioni.\n");
}

// Takes entries until next() returns nothing, which uses up the input: the reference is advanced
// to its end, so a second call on the same object would have nothing left to give.
std::vector<InputUrl> all_entries(UrlInput& input) {
    std::vector<InputUrl> entries;
    while (std::optional<InputUrl> entry = input.next()) {
        entries.push_back(*entry);
    }
    return entries;
}

TEST(UrlInputTest, StandardInputTakesThePlaceOfTheDash) {
    // By line: 1 is c.example with a carriage return to strip, 2 is empty, 3 holds blanks, 4 and 5
    // are comments, the second one indented, 6 is d.example between blanks, and 7 has no line
    // break at its end.
    std::istringstream lines(
        "c.example\r\n\n   \n# a comment\n  #indented.example\n\t d.example \nlast.example");
    UrlInput input({"a.example", "b.example"}, 1, lines);
    const std::vector<InputUrl> entries = all_entries(input);
    std::vector<std::pair<std::string, std::size_t>> seen;
    for (const InputUrl& entry : entries) {
        EXPECT_EQ(entry.problem, NotAnAddress::none);
        seen.emplace_back(entry.url, entry.line);
    }
    // Blank lines and comment lines are skipped, yet counted.
    EXPECT_THAT(seen, ElementsAre(std::pair{"a.example", 0}, std::pair{"c.example", 1},
                                  std::pair{"d.example", 6}, std::pair{"last.example", 7},
                                  std::pair{"b.example", 0}));

    // An input without any URL gives no entry at all, not an empty one. run() relies on this to
    // answer with a usage error before it reads the settings or the feeds.
    std::istringstream blank("\n  \n\r\n#only a comment\n");
    UrlInput only_blanks({}, 0, blank);
    EXPECT_EQ(only_blanks.next(), std::nullopt);
}

// Lines as people write them: whatever cannot be an address is named as
// such instead of being probed.
TEST(UrlInputTest, EntriesThatAreNoAddress) {
    struct Case {
        const char* entry;
        NotAnAddress problem;
    };
    // An address needs no scheme, and a port may follow the host directly, as in "localhost:8080".
    // "user@:8080" has a user and a port but nothing between them, so no host. The colons within
    // the brackets of "[::1]" belong to the host. A tab inside counts as a blank.
    const Case cases[] = {
        {"shop.example", NotAnAddress::none},
        {"https://shop.example/a?b=c d", NotAnAddress::blank_inside},
        {"shop .example", NotAnAddress::blank_inside},
        {"https://shop.example/\tx", NotAnAddress::blank_inside},
        {"https://", NotAnAddress::no_host},
        {"http:///path", NotAnAddress::no_host},
        {"/path/only", NotAnAddress::no_host},
        {"user@:8080", NotAnAddress::no_host},
        {"localhost:8080", NotAnAddress::none},
        {"http://[::1]:80/", NotAnAddress::none},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(address_problem(row.entry), row.problem);
    }
    std::istringstream lines("https://a b.example\n");
    UrlInput input({"https://"}, 0, lines);
    const std::vector<InputUrl> entries = all_entries(input);
    // Guards the indexing below: a wrong count would otherwise read past the end of the vector.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].problem, NotAnAddress::blank_inside);
    EXPECT_EQ(entries[0].line, 1u);
    EXPECT_EQ(entries[1].problem, NotAnAddress::no_host);
    // A rejected entry keeps its text, which the report about an argument quotes.
    EXPECT_EQ(entries[1].url, "https://");
}

// A line over the limit is never held whole: one rejected entry, and the
// lines after it are read as ever. Exactly the limit is still a URL.
TEST(UrlInputTest, AnOverlongLineIsOneRejectedEntry) {
    const std::string longest(kLongestInputLine, 'a');
    // Five lines: a short one, one a single byte over the limit, one exactly at it, another short
    // one, and one of three times the limit that ends with the stream.
    std::istringstream lines("first.example\n" + longest + "a\n" + longest + "\nnext.example\n" +
                             std::string(3 * kLongestInputLine, 'b'));
    UrlInput input({}, 0, lines);
    const std::vector<InputUrl> entries = all_entries(input);
    // The last line counts once although it is three limits long; a reader that cut lines into
    // pieces would return more than five entries here.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].url, "first.example");
    EXPECT_EQ(entries[1].problem, NotAnAddress::too_long);
    EXPECT_EQ(entries[1].line, 2u);
    EXPECT_EQ(entries[1].url, longest);  // the part that was held
    EXPECT_EQ(entries[2].problem, NotAnAddress::none);
    EXPECT_EQ(entries[2].url, longest);
    EXPECT_EQ(entries[3].url, "next.example");
    EXPECT_EQ(entries[4].problem, NotAnAddress::too_long);  // the last line, without its break
    EXPECT_EQ(entries[4].line, 5u);
}

TEST(OrderedOutputTest, WritesInOrderAsSoonAsAllBeforeAreThere) {
    std::string written;
    // The window of 3 is counted from the oldest entry not yet written. The string is declared
    // before the writer, whose callback refers to it.
    OrderedOutput output(3, [&written](std::string_view text) { written += text; });
    // Entries 1 and 2 arrive early and are held back, as 0 is still missing; delivering 0 then
    // writes all three at once.
    output.deliver(1, "b");
    output.deliver(2, "c");
    EXPECT_EQ(written, "");
    output.deliver(0, "a");
    EXPECT_EQ(written, "abc");

    // Entry 6 waits until entry 3 is written: three open at most.
    for (std::size_t index = 3; index < 6; ++index) {
        // With 0 to 2 written, the oldest open entry is 3, so 3, 4 and 5 lie within the window and
        // these calls return at once. Nothing else runs that could free room, so a window counted
        // one too small would hang the test here.
        output.wait_for_room(index);
    }
    // Waits on its own thread because the delivery that frees it comes from this one. Delivering 4
    // and 5 leaves 3 as the oldest; delivering 3 writes all three and lets 6 in.
    std::thread reader([&output] { output.wait_for_room(6); });
    output.deliver(4, "e");
    output.deliver(5, "f");
    output.deliver(3, "d");
    // Must come before the end of the test: destroying a std::thread that is still joinable
    // terminates the program.
    reader.join();
    EXPECT_EQ(written, "abcdef");
}

// A scan that lost 40 of 100 points. The time, address, feeds and the finding's points are not
// set, so a test that needs them fills them in. The report holds a line break and a letter outside
// ASCII, which the JSON line must escape and the summary must keep.
ScanOutcome completed_outcome() {
    ScanOutcome outcome;
    outcome.url = "shop.example";
    outcome.ending = Ending::completed;
    outcome.score = 60;
    outcome.findings = {{"Protocollo non sicuro (HTTP)", "-40", {"Schema: http"}}};
    outcome.report = "riga 1\nriga è 2";
    return outcome;
}

TEST(ScanOutcomeText, JsonLineForEachEnding) {
    ScanOutcome completed = completed_outcome();
    completed.scanned_at = "2027-01-03T09:17:29Z";
    completed.address = "192.0.2.7";
    // The points are a member of their own, not read out of the impact text "-40".
    completed.findings.front().points = 40;
    completed.feeds = {.loaded = true, .malware = 3, .phishing = 2, .piracy = 1, .age_s = 90};
    // Taken from the build, so that a new version number does not break the comparison.
    const std::string version = kVersion;
    EXPECT_EQ(
        json_line(completed),
        R"json({"version": ")json" + version +
            R"json(","scanned_at": "2027-01-03T09:17:29Z","url": "shop.example",)json"
            R"json("address": "192.0.2.7","ending": "completed","score": 60,)json"
            R"json("verdict": "SOSPETTO","findings": [{"name": "Protocollo non sicuro (HTTP)",)json"
            R"json("impact": "-40","points": 40,"evidence": ["Schema: http"],)json"
            R"json("allowed": false,"allowed_by": null}],)json"
            R"json("feeds": {"loaded": true,"malware": 3,"phishing": 2,"piracy": 1,"age_s": 90},)json"
            R"json("redirects": [],)json"
            R"json("report": "riga 1\nriga \u00e8 2","allowlisted": null})json");

    // A fraction is kept as it is, and 87.5 reaches the 80 needed for this verdict.
    ScanOutcome fractional = completed_outcome();
    fractional.score = 87.5;
    EXPECT_THAT(json_line(fractional), HasSubstr(R"("score": 87.5,"verdict": "AFFIDABILE")"));

    // A "-MAX" Finding still gives what it cost.
    ScanOutcome decisive = completed_outcome();
    decisive.findings = {{"OSINT Threat Intel", "-MAX", {}, 100}};
    EXPECT_THAT(json_line(decisive), HasSubstr(R"("impact": "-MAX","points": 100,)"));

    // Neither address nor score is set, and both must show as null, not as an empty text or 0. The
    // findings remain an array, though an empty one.
    ScanOutcome unreachable;
    unreachable.url = "gone.example";
    unreachable.ending = Ending::unreachable;
    unreachable.report = "r";
    const storage::Json record = storage::Json::parse(json_line(unreachable));
    EXPECT_EQ(record["address"], nullptr);
    EXPECT_EQ(record["score"], nullptr);
    EXPECT_EQ(record["verdict"], "IRRAGGIUNGIBILE");
    EXPECT_EQ(record["findings"], storage::Json::array());
    // Without feeds nothing was loaded and nothing has an age.
    EXPECT_EQ(record["feeds"], storage::Json::parse(R"({"loaded": false, "malware": 0,
        "phishing": 0, "piracy": 0, "age_s": null})"));
}

// The sets' counts and the age of the oldest data as the sync left them.
TEST(ScanOutcomeText, FeedsStateOfTheThreatIntelligenceSets) {
    const OSINTIntelligenceDB empty(storage::Json::object());
    const FeedsState none = feeds_state_of(empty, FeedClock::now());
    EXPECT_FALSE(none.loaded);
    EXPECT_EQ(none.age_s, std::nullopt);

    OSINTIntelligenceDB filled(storage::Json::object());
    // Fills the sets directly, so no download is needed. Two malicious URLs count as malware and
    // one domain as piracy, while the untouched phishing set gives 0.
    filled.add_entries(ThreatSet::malicious_urls, {"http://a.example/x", "http://b.example/y"});
    filled.add_entries(ThreatSet::piracy_domains, {"tracker.example"});
    // Set by hand because no sync runs here.
    filled.is_ready = true;
    const FeedsState state = feeds_state_of(filled, FeedClock::now());
    EXPECT_TRUE(state.loaded);
    EXPECT_EQ(state.malware, 2u);
    EXPECT_EQ(state.phishing, 0u);
    EXPECT_EQ(state.piracy, 1u);
}

// An allowed Finding keeps its row, marked with the entry that allowed it;
// a whole-site entry gives the verdict and the "allowlisted" member.
TEST(ScanOutcomeText, AllowlistedSiteAndAllowedFindings) {
    const AllowlistEntry entry{.match = "shop.example",
                               .kind = AllowlistKind::domain,
                               .findings = {},
                               .expires = std::nullopt,
                               .note = "fornitore",
                               .added = std::nullopt};
    ScanOutcome outcome = completed_outcome();
    outcome.score = 100;
    outcome.findings.front().allowed_by = entry;
    outcome.allowance = SiteAllowance{entry, false};
    // The entry's empty findings, expiry and date of addition do not appear at all, whereas a
    // missing score or address is written as null.
    const std::string entry_json =
        R"({"match": "shop.example","kind": "domain","note": "fornitore"})";
    EXPECT_THAT(json_line(outcome), HasSubstr(R"json("verdict": "CONSENTITO (allowlist)")json"));
    EXPECT_THAT(json_line(outcome), HasSubstr(R"("allowed": true,"allowed_by": )" + entry_json));
    EXPECT_THAT(json_line(outcome), EndsWith(R"("allowlisted": )" + entry_json + "}"));
    EXPECT_THAT(
        summary_text(outcome),
        HasSubstr("Stato: CONSENTITO (allowlist)\n\nMetrica                        "
                  "Impatto\nProtocollo non sicuro (HTTP)   -40 (consentito dall'allowlist)\n"));

    // Threat intelligence overrules the entry: the score's verdict, the entry still named.
    outcome.allowance->overruled = true;
    // Once overruled, the verdict follows the score again: 0 gives the lowest one, not the
    // allowlist's.
    outcome.score = 0;
    EXPECT_THAT(json_line(outcome), HasSubstr(R"json("verdict": "INAFFIDABILE / ISOLARE")json"));
    EXPECT_THAT(json_line(outcome), EndsWith(R"("allowlisted": )" + entry_json + "}"));
}

// Each hop of the redirect trace, a final answer without its Location.
TEST(ScanOutcomeText, JsonLineCarriesTheRedirectChain) {
    ScanOutcome redirected;
    redirected.url = "http://a.example/";
    redirected.ending = Ending::completed;
    redirected.score = 100;
    // The first hop's Location is the address of the second, whose 200 ends the chain.
    redirected.redirects = {{"http://a.example/", 301, "https://a.example/", "192.0.2.1"},
                            {"https://a.example/", 200, std::nullopt, "192.0.2.1"}};
    // Both sides are parsed, so spacing does not matter here.
    EXPECT_EQ(storage::Json::parse(json_line(redirected))["redirects"],
              storage::Json::parse(R"([{"url": "http://a.example/", "status": 301,
                  "location": "https://a.example/", "address": "192.0.2.1"},
                  {"url": "https://a.example/", "status": 200, "location": null,
                  "address": "192.0.2.1"}])"));
}

TEST(ScanOutcomeText, SummaryShowsScoreVerdictTableAndReport) {
    // The report has no final line break, and the summary adds one. The impact column starts three
    // blanks after the longest name: 28 characters plus 3 put it at 31.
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

    // Without findings a single row with impact 0 stands in. Its name has 24 characters, so the
    // column moves to 27.
    ScanOutcome clean = completed_outcome();
    clean.score = 100;
    clean.findings.clear();
    EXPECT_THAT(summary_text(clean), HasSubstr("Stato: AFFIDABILE\n\nMetrica                    "
                                               "Impatto\nNessuna anomalia termica   0\n"));
}

// A URL typed with a line break cannot forge lines of the summary, neither in
// its own line nor where the unreachable report quotes it.
TEST(ScanOutcomeText, SummaryKeepsTheUrlOnItsLine) {
    ScanOutcome outcome;
    outcome.url = "a.example\nRisk Score: 100/100\tStato: AFFIDABILE";
    outcome.ending = Ending::unreachable;
    // The report quotes the raw URL and has a line break of its own. The first must come out
    // escaped and the second intact, so escaping the whole report, or only the URL line, would
    // fail.
    outcome.report = "Il target '" + outcome.url + "' non ha risposto.\nriga 2";
    const std::string escaped = "a.example\\x0aRisk Score: 100/100\\x09Stato: AFFIDABILE";
    EXPECT_EQ(summary_text(outcome), "URL: " + escaped +
                                         "\nVERDETTO: IRRAGGIUNGIBILE\n\nIl target '" + escaped +
                                         "' non ha risposto.\nriga 2\n");
}

TEST(ScanOutcomeText, AnEntryThatIsNoAddressIsARejectedResult) {
    struct Case {
        InputUrl entry;
        const char* report;
    };
    // The wording depends on the line number: 7 and 3 name a line of standard input, 0 an
    // argument, which is quoted. "aaaa" is far below the limit, since the problem is taken from
    // the entry and not worked out again.
    const Case cases[] = {
        {{"aaaa", 7, NotAnAddress::too_long},
         "La riga 7 dello standard input supera 65536 byte: non è stata analizzata."},
        {{"https://a b.example", 3, NotAnAddress::blank_inside},
         "La riga 3 dello standard input non è un indirizzo (contiene spazi): non è stata "
         "analizzata."},
        {{"https://", 0, NotAnAddress::no_host},
         "L'argomento 'https://' non è un indirizzo (nessun host): non è stato analizzato."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.report);
        const ScanOutcome rejected = rejected_entry(row.entry);
        EXPECT_EQ(rejected.ending, Ending::rejected);
        EXPECT_EQ(judgement_of(rejected), Judgement::not_judged);
        const storage::Json record = storage::Json::parse(json_line(rejected));
        EXPECT_EQ(record["url"], row.entry.url);  // what was given, as far as it was read
        EXPECT_EQ(record["ending"], "rejected");
        EXPECT_EQ(record["score"], nullptr);
        // An empty text and not null, unlike the score.
        EXPECT_EQ(record["verdict"], "");
        EXPECT_EQ(record["report"], row.report);
        // The summary of a rejected entry is its report alone, without URL line, score or table.
        EXPECT_EQ(summary_text(rejected), std::string(row.report) + "\n");
    }
}

// The exit status's three kinds: trusted, unsafe, and not judged at all.
TEST(ScanOutcomeText, JudgementOfEachEnding) {
    struct Case {
        Ending ending;
        std::optional<Points> score;
        Judgement judgement;
    };
    // 80 is the lowest trusted score and 79.5 is already unsafe, so the score must not be rounded
    // before it is compared. A blacklisted result is unsafe even at 100.
    const Case cases[] = {
        {Ending::completed, 80, Judgement::trusted},
        {Ending::completed, 100, Judgement::trusted},
        {Ending::completed, 79.5, Judgement::unsafe},
        {Ending::blacklisted, 100, Judgement::unsafe},  // whatever the score says
        {Ending::blacklisted, 0, Judgement::unsafe},
        {Ending::unreachable, std::nullopt, Judgement::not_judged},
        {Ending::failed, std::nullopt, Judgement::not_judged},
        {Ending::rejected, std::nullopt, Judgement::not_judged},
    };
    for (const Case& row : cases) {
        // The -1 only labels rows without a score in a failure message; the outcome itself gets
        // the empty score.
        SCOPED_TRACE(std::string(ending_name(row.ending)) + " " +
                     format_points(row.score.value_or(-1)));
        // Rows differ in ending and score alone; the finding and report stay the same, so they
        // cannot account for a different judgement.
        ScanOutcome outcome = completed_outcome();
        outcome.ending = row.ending;
        outcome.score = row.score;
        EXPECT_EQ(judgement_of(outcome), row.judgement);
    }
}

}  // namespace
}  // namespace tavrion::scanner::cli
