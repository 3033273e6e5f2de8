/*
 * Checks how the text of a feed becomes entries, from the splitting into lines up to the three
 * readers built for different feed formats. The malware and phishing reader keeps letter case, the
 * blocklist reader lower-cases and drops leading addresses, and the CSV reader picks out one
 * column. Most tests are tables of one input and the entries it must give, compared in order.
 */
#include "scanner/feeds/feed_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrion::scanner {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Makes strings of the entries, so that the matchers compare and print plain texts.
std::vector<std::string> texts_of(const FeedEntries& entries) {
    return {entries.entries().begin(), entries.entries().end()};
}

// One input line with the entries it must give; an empty list means the line is skipped, which
// differs from a list holding one empty entry.
struct LineCase {
    const char* why;
    std::string line;
    std::vector<std::string> entries;
};

TEST(FeedLines, SplitsAtEveryKindOfLineBreak) {
    std::vector<std::string> lines;
    // A "\r\n" is one break and a lone "\r" or "\n" is one too. Two "\n" in a row give the empty
    // line between "d" and "e", while the break at the very end starts no further line.
    for_each_line("a\r\nb\rc\nd\n\ne\r\n",
                  [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_THAT(lines, ElementsAre("a", "b", "c", "d", "", "e"));

    lines.clear();
    // An empty text has no line at all, not one empty line.
    for_each_line("", [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_THAT(lines, IsEmpty());
}

TEST(FeedLines, MalwareAndPhishingListsTestTheLineBeforeTrimmingIt) {
    // The tests for an empty line and for "#" see the raw line. Three blanks are therefore not
    // empty and are trimmed to the entry "", and "  # not a comment here" does not begin with "#"
    // and stays.
    const std::vector<LineCase> cases{
        {"a URL", "http://evil.test/a.exe", {"http://evil.test/a.exe"}},
        {"blanks around a URL go", "  http://evil.test/x \t", {"http://evil.test/x"}},
        {"letter case stays", "HTTP://Evil.Test/X", {"HTTP://Evil.Test/X"}},
        {"a comment", "# URLhaus recent URLs", {}},
        {"an empty line", "", {}},
        {"a line of blanks adds the empty entry", "   ", {""}},
        {"an indented comment is an entry", "  # not a comment here", {"# not a comment here"}},
    };
    for (const LineCase& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_THAT(texts_of(listed_lines(row.line)), ElementsAreArray(row.entries));
    }
}

TEST(FeedLines, BlocklistsTrimLowerCaseAndDropTheirAddresses) {
    const std::vector<LineCase> cases{
        {"a hosts line in capitals", "0.0.0.0 TRACKER.Example.COM", {"tracker.example.com"}},
        {"the loopback form", "127.0.0.1 torrent.example", {"torrent.example"}},
        {"a plain domain", "  Plain.Example.IT  ", {"plain.example.it"}},
        {"only the address", "0.0.0.0", {"0.0.0.0"}},
        {"a tab after the address keeps the line whole",
         "0.0.0.0\tsite.example",
         {"0.0.0.0\tsite.example"}},
        {"an indented comment", "    # 0.0.0.0 commented.example", {}},
        {"a comment", "#0.0.0.0 commented.example", {}},
        {"a line of blanks", " \t ", {}},
        {"every occurrence goes", "0.0.0.0 a.example 0.0.0.0 b.example", {"a.example b.example"}},
        {"only the leading address's rule applies",
         "0.0.0.0 127.0.0.1 x.example",
         {"127.0.0.1 x.example"}},
        {"the loopback rule likewise", "127.0.0.1 0.0.0.0 x.example", {"0.0.0.0 x.example"}},
        {"a comment after the domain stays", "0.0.0.0 x.example # note", {"x.example # note"}},
        {"Unicode letters lower-cased", "0.0.0.0 ÀÉ.Example", {"àé.example"}},
        {"Unicode white space trimmed", "\u00A0pirate.example\u3000", {"pirate.example"}},
    };
    for (const LineCase& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_THAT(texts_of(blocklist_lines(row.line)), ElementsAreArray(row.entries));
    }
}

TEST(FeedLines, EntriesKeepFeedOrderAndDuplicates) {
    const FeedEntries entries =
        blocklist_lines("# list\n0.0.0.0 b.example\r\nB.example\na.example\n");
    EXPECT_THAT(texts_of(entries), ElementsAre("b.example", "b.example", "a.example"));
    // Three entries of nine characters each: the count includes the duplicate, since duplicates
    // are dropped only when a set is filled.
    EXPECT_EQ(entries.characters(), 27U);
}

TEST(FeedLines, UrlhausCsvGivesItsUrlColumn) {
    // The last comment line names the columns, and "url" is the third. Row 3002 has a comma and
    // doubled quotes inside its quoted field. Row 3003 has an empty URL and row 3004 has no third
    // field, so neither gives an entry.
    const std::string classic =
        "################################################################\n"
        "# abuse.ch URLhaus Database Dump (CSV - recent URLs only)        #\n"
        "# Terms Of Use: https://urlhaus.abuse.ch/api/                    #\n"
        "################################################################\n"
        "#\n"
        "# id,dateadded,url,url_status,last_online,threat,tags,urlhaus_link,reporter\n"
        "\"3001\",\"2026-12-20 10:00:00\",\"http://192.0.2.7/bins/x.mips\",\"online\","
        "\"2026-12-20 10:00:00\",\"malware_download\",\"elf,mirai\","
        "\"https://urlhaus.abuse.ch/url/3001/\",\"anonymous\"\r\n"
        "\"3002\",\"2026-12-20 10:01:00\",\"https://evil.test/a,b?q=\"\"x\"\"\",\"offline\","
        "\"\",\"malware_download\",\"\",\"https://urlhaus.abuse.ch/url/3002/\",\"anonymous\"\n"
        "\"3003\",\"2026-12-20 10:02:00\",\"\",\"online\"\n"
        "\"3004\"\n";
    EXPECT_THAT(texts_of(csv_url_column(classic)),
                ElementsAre("http://192.0.2.7/bins/x.mips", "https://evil.test/a,b?q=\"x\""));

    struct Case {
        const char* why;
        std::string text;
        std::vector<std::string> urls;
    };
    // The first row puts the column first and writes its name in capitals, so both the position
    // and the letter case of the header are covered. Without a header the third field is taken.
    const std::vector<Case> cases{
        {"the column as the header comment names it",
         "# URL,id\n\"http://a.test/\",\"1\"\n",
         {"http://a.test/"}},
        {"a header row", "id,dateadded,url\n1,2026-12-20,http://b.test/\n", {"http://b.test/"}},
        {"no header: the classic third column",
         "1,2026-12-20,http://c.test/,online\n",
         {"http://c.test/"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_THAT(texts_of(csv_url_column(row.text)), ElementsAreArray(row.urls));
    }
}

}  // namespace
}  // namespace tavrion::scanner
