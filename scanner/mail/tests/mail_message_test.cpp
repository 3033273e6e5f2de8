/*
 * Runs read_mail_message and read_message_bytes on stored .eml files and on messages built in
 * memory, and compares what they return with written expectations. The corpus test turns one base
 * name into an .eml input, a .links file and, where present, a .notes file. Links are flattened to
 * tab-separated lines first, so a mismatch shows part, URL and text together, and their order
 * counts. The expected notes spell the bounds out as text, so a changed constant in the header
 * needs new strings here.
 */
#include "scanner/mail/mail_message.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tavrion::scanner::mail {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Without the variable the path is relative, so the corpus is found when the tests run from the
// source root.
std::filesystem::path corpus_folder() {
    const char* source = std::getenv("TAVRION_SOURCE_DIR");
    return std::filesystem::path(source == nullptr ? "." : source) / "scanner/mail/tests/data";
}

// Binary mode keeps CRLF as stored on platforms that translate line ends. A file that can't be
// opened gives an empty string, which the corpus test checks before parsing.
std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A final newline adds no entry, but a blank line becomes an empty expected entry. Where the
// platform doesn't translate line ends, a \r would stay in the line.
std::vector<std::string> file_lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A link as the corpus writes it: part, URL and text, tab-separated.
std::string link_line(const MailLink& link) {
    return link.part + "\t" + link.url + "\t" + link.text;
}

std::vector<std::string> link_lines(const MailMessage& message) {
    std::vector<std::string> lines;
    for (const MailLink& link : message.links) {
        lines.push_back(link_line(link));
    }
    return lines;
}

// EXPECT, because ASSERT returns without a value and so needs a void function. After a refusal the
// caller goes on with a default MailMessage instead of reading an empty optional.
MailMessage read_or_fail(std::string_view bytes) {
    std::optional<MailMessage> message = read_mail_message(bytes);
    EXPECT_TRUE(message.has_value());
    return message.value_or(MailMessage{});
}

// Each message of the corpus gives exactly the links written beside it
// (and, where a .notes file is, exactly those notes).
class CorpusMessage : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusMessage, GivesItsExpectedLinksPartsAndTexts) {
    const std::filesystem::path base = corpus_folder() / GetParam();
    const std::string bytes = file_bytes(base.string() + ".eml");
    ASSERT_FALSE(bytes.empty()) << base;
    const MailMessage message = read_or_fail(bytes);
    EXPECT_THAT(link_lines(message), ElementsAreArray(file_lines(base.string() + ".links")));
    const std::filesystem::path notes = base.string() + ".notes";
    // Without a .notes file the message must give no notes at all, so a newly introduced note
    // fails here until it is written down.
    EXPECT_THAT(message.notes,
                ElementsAreArray(std::filesystem::exists(notes) ? file_lines(notes)
                                                                : std::vector<std::string>{}));
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusMessage,
                         ::testing::Values("quoted_printable_soft_breaks", "entity_encoded_targets",
                                           "link_only_in_plain_text", "base_href",
                                           "forwarded_message", "latin1_base64",
                                           "tracking_redirect", "plain_text_forms", "attachments"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             // The base name doubles as the test's suffix, which GoogleTest limits
                             // to letters, digits and underscores; new corpus names have to fit
                             // that.
                             return std::string(row.param);
                         });

TEST(MailMessage, HeadersAreDecodedToUtf8) {
    const MailMessage latin1 = read_or_fail(file_bytes(corpus_folder() / "latin1_base64.eml"));
    EXPECT_EQ(latin1.subject, "Casella quasi piena: azione richiesta entro lunedì");
    EXPECT_EQ(latin1.from, "Servizio Posta Elettronica <noreply@posta.example.it>");
    EXPECT_EQ(latin1.message_id, "latin1-1@posta.example.it");

    const MailMessage qp =
        read_or_fail(file_bytes(corpus_folder() / "quoted_printable_soft_breaks.eml"));
    EXPECT_EQ(qp.subject, "Verifica il tuo conto");
    EXPECT_EQ(qp.date, "Mon, 4 Jan 2027 09:00:00 +0100");
}

// Joins name, type and decoded size into one line, so a single matcher checks the fields and the
// order. Names keep their letter case and spaces.
TEST(MailMessage, AttachmentsAreListedNeverRead) {
    const MailMessage message = read_or_fail(file_bytes(corpus_folder() / "attachments.eml"));
    std::vector<std::string> listed;
    for (const MailAttachment& attachment : message.attachments) {
        listed.push_back(attachment.name + " " + attachment.type + " " +
                         std::to_string(attachment.size));
    }
    EXPECT_THAT(
        listed,
        ElementsAre("estratto.pdf application/pdf 2009", "Fattura.EXE application/octet-stream 512",
                    "documenti conto.zip application/zip 22", "modulo.html text/html 70"));
}

// Text that no mail program would take for a message.
TEST(MailMessage, TextThatIsNoMessageIsRefused) {
    // A message needs a named field before the first blank line: the third text has its Subject
    // after one, and the fifth has a colon but no name. The last view states its length, since one
    // made from the bare literal would stop at the leading NUL and repeat the empty case.
    for (const std::string_view bytes :
         {std::string_view(""), std::string_view("solo testo, nessuna intestazione\n"),
          std::string_view("\nSubject: dopo una riga vuota\n"),
          std::string_view("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"), std::string_view(": senza nome\n"),
          std::string_view("\x00\x01\x02", 3)}) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(read_mail_message(bytes).has_value());
    }
    // The mbox envelope line is no header field, yet it must not make the reader refuse the fields
    // after it.
    EXPECT_TRUE(read_mail_message("From mario@example.it Mon Jan  4 09:00:00 2027\n"
                                  "Subject: mbox\n\nhttps://a.example.com/\n")
                    .has_value());
}

// `headers` is empty or whole lines ending in CRLF, because the CRLF added after it has to form
// the blank line that separates the body.
std::string with_body(const std::string& headers, const std::string& body) {
    return "From: a@b.example\r\nMessage-ID: <m@b.example>\r\n" + headers + "\r\n" + body;
}

// Malformed messages end with the links found so far and, past a bound, one
// note saying what was left out.
TEST(MailMessage, MalformedMessagesKeepWhatCanBeRead) {
    struct Case {
        const char* why;
        std::string bytes;
        std::vector<std::string> links;
        std::vector<std::string> notes;
    };
    const std::string link = "https://a.example.com/";
    // An array, so that sizeof counts past the embedded NUL; one is later taken off for the
    // terminator. The NUL ends the first address at /n.
    static constexpr char kWithNul[] = "https://a.example.com/n\0ul https://b.example.com/\r\n";
    std::string deep = "Content-Type: text/plain\r\n\r\n" + link + "deep\r\n";
    // Builds from the inside out, each pass wrapping the text in one more message/rfc822 part.
    // Twenty levels are clearly past 16, whichever level the reader counts as the first.
    for (int level = 0; level < 20; ++level) {
        deep = "Content-Type: message/rfc822\r\n\r\nFrom: x@y.example\r\n" + deep;
    }
    std::string many;
    // The hosts l0 to l1004 differ because a link is listed once, at its first appearance; the
    // bound keeps l0 to l999.
    for (int index = 0; index < 1005; ++index) {
        many += "https://l" + std::to_string(index) + ".example.com/\n";
    }
    // In the quoted-printable case the soft break joins the two lines, =3D becomes =, and =ZZ
    // stays because it is no hex pair, which gives /q=x=ZZ. A part that is never closed runs to
    // the end of the message, whereas text before any declared boundary belongs to no part and
    // gives no link.
    const Case cases[] = {
        {"a boundary that never closes",
         with_body("Content-Type: multipart/mixed; boundary=x\r\n",
                   "--x\r\nContent-Type: text/plain\r\n\r\n" + link +
                       "\r\n--x\r\n"
                       "Content-Type: text/html\r\n\r\n<a href='" +
                       link + "h'>h</a>"),
         {"1\t" + link + "\t" + link, "2\t" + link + "h\th"},
         {}},
        {"a boundary the parts never use",
         with_body("Content-Type: multipart/mixed; boundary=nowhere\r\n",
                   "--x\r\nContent-Type: text/plain\r\n\r\n" + link + "\r\n"),
         {},
         {}},
        {"base64 with characters outside its alphabet",
         with_body("Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n",
                   "aHR0c*HM6Ly9h!LmV4YW1wbGUuY29tL2I=\r\n===\r\n"),
         {"1\thttps://a.example.com/b\thttps://a.example.com/b"},
         {}},
        {"quoted-printable with broken escapes",
         with_body("Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n",
                   "https://a.example.com/=\r\nq=3Dx=ZZ =\r\n"),
         {"1\thttps://a.example.com/q=x=ZZ\thttps://a.example.com/q=x=ZZ"},
         {}},
        {"NUL bytes in the body",
         with_body("Content-Type: text/plain\r\n", std::string(kWithNul, sizeof(kWithNul) - 1)),
         {"1\thttps://a.example.com/n\thttps://a.example.com/n",
          "1\thttps://b.example.com/\thttps://b.example.com/"},
         {}},
        {"a header longer than 1 MiB",
         with_body("Subject: " + std::string(kLongestHeader + 10, 'x') + "\r\n", link + "\r\n"),
         {"1\t" + link + "\t" + link},
         {"Intestazione 'Subject' del messaggio oltre 1 MiB: non è stata letta."}},
        {"nesting past 16 levels",
         "From: a@b.example\r\n" + deep,
         {},
         {"Parti annidate oltre 16 livelli: non sono state lette."}},
        {"more than 1000 links",
         with_body("", many),
         {},
         {"Oltre 1000 link nel messaggio: i successivi non sono stati letti né analizzati."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const MailMessage message = read_or_fail(c.bytes);
        // The case is picked by its text, so renaming it means changing this string too. Its count
        // is asserted first, so that back() has an element.
        if (std::string_view(c.why) == "more than 1000 links") {
            ASSERT_EQ(message.links.size(), kMostLinks);
            EXPECT_EQ(message.links.back().url, "https://l999.example.com/");
        } else {
            EXPECT_THAT(link_lines(message), ElementsAreArray(c.links));
        }
        EXPECT_THAT(message.notes, ElementsAreArray(c.notes));
    }
}

TEST(MailMessage, AMessagePast50MiBIsReadUpToTheBound) {
    std::string bytes = with_body("Content-Type: text/plain\r\n", "https://a.example.com/\r\n");
    const std::string tail = "https://after.example.com/\r\n";
    // Fills the message to exactly kLongestMessage, so that tail begins at the first byte past the
    // bound.
    bytes.append(kLongestMessage - bytes.size(), 'x');
    bytes += tail;
    const MailMessage message = read_or_fail(bytes);
    EXPECT_THAT(link_lines(message),
                ElementsAre("1\thttps://a.example.com/\thttps://a.example.com/"));
    EXPECT_THAT(message.notes, ElementsAre("Messaggio oltre 50 MiB: letti solo i primi 50 MiB."));
}

// A line of 50 MiB with no break, the bound's worst case for the parser.
TEST(MailMessage, AnEndlessLineEndsWithinTheBound) {
    std::string bytes = with_body("Content-Type: text/plain\r\n", "https://a.example.com/ ");
    // The space after the URL keeps the run of y out of the address. The total passes the bound by
    // 100 bytes, hence the note.
    bytes.append(kLongestMessage + 100 - bytes.size(), 'y');
    const MailMessage message = read_or_fail(bytes);
    EXPECT_EQ(message.links.size(), 1u);
    EXPECT_THAT(message.notes, ElementsAre(HasSubstr("50 MiB")));
}

TEST(MailMessage, ReadingStopsOneByteAfterTheBound) {
    std::istringstream input(std::string(kLongestMessage + 4096, 'z'));
    EXPECT_EQ(read_message_bytes(input).size(), kLongestMessage + 1);
    std::istringstream small("Subject: x\r\n\r\n");
    EXPECT_EQ(read_message_bytes(small), "Subject: x\r\n\r\n");
    // Header fields with an empty body are still a message, one without links.
    EXPECT_THAT(read_or_fail("Subject: vuoto\r\n\r\n").links, IsEmpty());
}

}  // namespace
}  // namespace tavrion::scanner::mail
