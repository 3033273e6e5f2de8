/*
 * Builds the text for one message from two parallel lists, message.links and the outcomes, which
 * are joined by position alone. worst_first sorts positions instead of the outcomes themselves, so
 * one index finds both a link and its result. message_summary computes that order once and uses it
 * for the table and for the detailed summaries, which therefore follow each other in the same
 * sequence.
 */
#include "scanner/cli/message_summary.h"

#include <algorithm>
#include <numeric>

#include "scanner/verdict.h"
#include "text/terminal_text.h"

namespace tavrion::scanner::cli {

using text::one_line;
using text::terminal_safe;
namespace {

constexpr std::string_view kNoLinks = "Nessun link nel messaggio.";

// The rank of a result from the worst: scores count as they are, a link
// that could not be judged just after 0.
double rank_of(const ScanOutcome& outcome) {
    // Results of 40, no score and 0 rank as 40, 0.5 and 0, so they are listed as 0, no score, 40.
    constexpr double kUnjudged = 0.5;
    return outcome.score ? *outcome.score : kUnjudged;
}

std::string verdict_of(const ScanOutcome& outcome) {
    if (!outcome.score) {
        return outcome.ending == Ending::unreachable ? std::string(kUnreachableVerdict.name)
                                                     : std::string(ending_name(outcome.ending));
    }
    return std::string(verdict_for(*outcome.score).name) + " " + format_points(*outcome.score) +
           "/100";
}

std::string line_if(std::string_view label, const std::string& value) {
    // An empty value drops the whole line, so a header the message lacks leaves no bare label.
    return value.empty() ? std::string() : std::string(label) + one_line(value) + "\n";
}

std::string size_text(std::size_t bytes) {
    return std::to_string(bytes) + " byte";
}

}  // namespace

LinkSource link_source(const std::string& name, const mail::MailMessage& message,
                       const mail::MailLink& link) {
    return {message.message_id.empty() ? name : message.message_id, link.part, link.text};
}

std::vector<std::size_t> worst_first(const std::vector<ScanOutcome>& outcomes) {
    std::vector<std::size_t> order(outcomes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The sort must be stable: equal ranks then keep the ascending positions that iota wrote,
    // which is the message order.
    std::ranges::stable_sort(order, [&outcomes](std::size_t left, std::size_t right) {
        return rank_of(outcomes[left]) < rank_of(outcomes[right]);
    });
    return order;
}

std::string message_summary(const std::string& name, const mail::MailMessage& message,
                            const std::vector<ScanOutcome>& outcomes) {
    std::string text = "Messaggio: " + one_line(name) + "\n";
    text += line_if("Message-ID: ", message.message_id);
    text += line_if("Da: ", message.from);
    text += line_if("Oggetto: ", message.subject);
    text += line_if("Data: ", message.date);
    for (const std::string& note : message.notes) {
        text += "Nota: " + one_line(note) + "\n";
    }
    for (const mail::MailAttachment& attachment : message.attachments) {
        text += "Allegato: " + one_line(attachment.name) + " (" + one_line(attachment.type) + ", " +
                size_text(attachment.size) + ")\n";
    }
    if (outcomes.empty()) {
        return text + std::string(kNoLinks) + "\n";
    }
    const std::vector<std::size_t> order = worst_first(outcomes);
    text += "Link: " + std::to_string(outcomes.size()) + ", dal peggiore\n";
    for (const std::size_t index : order) {
        // The index comes from the outcomes but is used on the links, so a message with fewer
        // links than outcomes would be read past its end.
        const mail::MailLink& link = message.links[index];
        text += "  " + verdict_of(outcomes[index]) + "  " + one_line(link.url) + "  (parte " +
                link.part + (link.text.empty() ? "" : ", testo: \"" + one_line(link.text) + "\"") +
                ")\n";
    }
    for (const std::size_t index : order) {
        // Each summary spans several lines, hence terminal_safe here where the single values above
        // use one_line.
        text += "\n" + terminal_safe(summary_text(outcomes[index]));
    }
    return text;
}

}  // namespace tavrion::scanner::cli
