// The e-mail reader on arbitrary bytes: it ends, within its bounds, with the
// links found so far, each a web address from a numbered part.
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"
#include "scanner/mail/mail_message.h"
#include "text/unicode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    const std::optional<scanner::mail::MailMessage> message =
        scanner::mail::read_mail_message(fuzz::as_text(data, size));
    if (!message) {
        return 0;
    }
    fuzz::require(message->links.size() <= scanner::mail::kMostLinks, "at most 1000 links");
    std::set<std::string> urls;
    for (const scanner::mail::MailLink& link : message->links) {
        fuzz::require(urls.insert(link.url).second, "each link once");
        fuzz::require(!link.url.empty() && !link.part.empty(), "a link has a target and a part");
        fuzz::require(link.part.front() != '.' && link.part.back() != '.', "a part is numbered");
        fuzz::require(text::is_valid_utf8(link.text), "link texts are UTF-8");
    }
    for (const std::string& text : {message->subject, message->from, message->date}) {
        fuzz::require(text::is_valid_utf8(text), "headers are UTF-8");
    }
    for (const std::string& note : message->notes) {
        fuzz::require(text::is_valid_utf8(note) && !note.empty(), "notes are UTF-8 lines");
    }
    return 0;
}
