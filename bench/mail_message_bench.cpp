// A 10 MiB message with 1,000 links, read whole (links, attachments, notes);
// the goal is 100 ms. Two forms of
// it: "Newsletter", whose 10 MiB are one quoted-printable HTML part with the
// links spread over its text, and a plain-text alternative with every link
// again; and "WithAttachment", an HTML part with the links and a base64
// attachment making up the rest.
#include <benchmark/benchmark.h>
#include <string>

#include "scanner/mail/mail_message.h"

namespace {

// Builds two messages of about 10 MiB in memory and times read_mail_message() on them. Each
// benchmark keeps its message in a static, so it is put together once even when the library calls
// the function again with more iterations, and hands it to read_message(), which holds the timed
// loop and the counters. The "links" and "MiB" counters show what was really found and how large
// the message really is.
constexpr std::size_t kMessageSize = 10u * 1024u * 1024u;
constexpr std::size_t kLinks = 1000;

const std::string kHeaders =
    "From: Newsletter <news@negozio.example.com>\r\n"
    "To: mario.rossi@ufficio.example.it\r\n"
    "Subject: =?UTF-8?Q?Le_offerte_della_settimana?=\r\n"
    "Message-ID: <bench@negozio.example.com>\r\n"
    "MIME-Version: 1.0\r\n";

std::string link(std::size_t n) {
    // The ampersand is written as an HTML entity because the link stands inside an href attribute.
    return "https://negozio.example.com/prodotti/" + std::to_string(n) +
           "?utm_source=newsletter&amp;utm_medium=email";
}

// Prose of a newsletter in quoted-printable lines of 76 characters at most.
std::string prose_line(std::size_t n) {
    return "<p>Offerta numero " + std::to_string(n) +
           ": scopri i prezzi della settimana, la spedizione =C3=A8 gratuita.</p>=\r\n";
}

std::string newsletter() {
    std::string html;
    std::string text;
    // Sets 120 bytes per link aside, as an anchor line with a three-digit number takes 115, and
    // shares out the rest: (10,485,760 - 120,000) / 1,000 = 10,365 bytes of prose before each
    // link. A block ends with the line that crosses this mark, and the plain-text part comes on
    // top, so the size is approximate.
    const std::size_t block_size = (kMessageSize - kLinks * 120) / kLinks;
    for (std::size_t index = 0, line = 0; index < kLinks; ++index) {
        for (const std::size_t end = html.size() + block_size; html.size() < end; ++line) {
            html += prose_line(line);
        }
        // In quoted-printable "=3D" stands for an equals sign, and the "=" at the end of the line
        // is a soft break that vanishes on decoding.
        html += "<a href=3D\"" + link(index) + "\">Prodotto " + std::to_string(index) + "</a>=\r\n";
        text += "Prodotto " + std::to_string(index) + ": " + link(index) + "\r\n";
    }
    return kHeaders +
           "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
           "--alt\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
           text +
           "--alt\r\nContent-Type: text/html; charset=utf-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
           html + "\r\n--alt--\r\n";
}

std::string with_attachment() {
    std::string html = "<html><body>";
    for (std::size_t n = 0; n < kLinks; ++n) {
        html += "<p><a href=\"" + link(n) + "\">Prodotto " + std::to_string(n) + "</a></p>\n";
    }
    html += "</body></html>";
    std::string message = kHeaders +
                          "Content-Type: multipart/mixed; boundary=\"mix\"\r\n\r\n"
                          "--mix\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" +
                          html +
                          "\r\n--mix\r\nContent-Type: application/pdf; name=\"catalogo.pdf\"\r\n"
                          "Content-Disposition: attachment; filename=\"catalogo.pdf\"\r\n"
                          "Content-Transfer-Encoding: base64\r\n\r\n";
    // 76 is a multiple of 4, so each line is whole base64 groups, 57 decoded bytes, and the
    // attachment needs no padding wherever the loop stops.
    const std::string line = std::string(76, 'Q') + "\r\n";
    // The 16 bytes kept free hold the 9 of the closing boundary, so the finished message stays
    // just under 10 MiB.
    while (message.size() + line.size() < kMessageSize - 16) {
        message += line;
    }
    return message + "--mix--\r\n";
}

void read_message(benchmark::State& state, const std::string& message) {
    std::size_t links = 0;
    for (auto _ : state) {
        const auto read = tavrion::scanner::mail::read_mail_message(message);
        // A message that could not be read counts as 0 links, so a failure shows in the counter
        // instead of passing as a fast run.
        links = read ? read->links.size() : 0;
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = static_cast<double>(links);
    state.counters["MiB"] = static_cast<double>(message.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(message.size()));
}

void Newsletter(benchmark::State& state) {
    static const std::string message = newsletter();
    read_message(state, message);
}
BENCHMARK(Newsletter)->Unit(benchmark::kMillisecond);

void WithAttachment(benchmark::State& state) {
    static const std::string message = with_attachment();
    read_message(state, message);
}
BENCHMARK(WithAttachment)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
