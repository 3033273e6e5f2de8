#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An e-mail message (RFC 5322 and MIME, as a .eml file holds it) read for its
// links: what the sender, the subject and the date say, the attachments by
// name, and every web link of its HTML and plain-text parts. The reader never
// fetches anything: no remote image, no attachment opened or saved.
namespace tavrion::scanner::mail {

// The bounds of one message; past one, a note says what was left out, and
// everything before it is still read.
inline constexpr std::size_t kLongestMessage = std::size_t{50} << 20;
inline constexpr std::size_t kMostLinks = 1000;
inline constexpr int kDeepestNesting = 16;
inline constexpr std::size_t kLongestHeader = std::size_t{1} << 20;

// One link, at its first appearance.
struct MailLink {
    std::string url;
    std::string part;  // the MIME part it came from, numbered as IMAP does: "1.2"
    std::string text;  // what the reader sees: the anchor's text, or the URL itself
};

struct MailAttachment {
    std::string name;      // the file name as the sender gave it; may be empty
    std::string type;      // "application/pdf"
    std::size_t size = 0;  // decoded bytes
};

struct MailMessage {
    std::string message_id;  // without the angle brackets
    std::string subject;
    std::string from;  // display name and address, as "Name <address>"
    std::string date;  // as written
    std::vector<MailLink> links;
    std::vector<MailAttachment> attachments;
    // What the reader noticed or left out, one line each: a bound reached,
    // a dangerous attachment, a sender's name that shows another domain.
    std::vector<std::string> notes;
};

// The message in `bytes`; nothing when they are no message at all (no header
// field before the body). Bytes past kLongestMessage are left out.
std::optional<MailMessage> read_mail_message(std::string_view bytes);

// At most kLongestMessage bytes and one more, so that read_mail_message can
// tell a message that was cut.
std::string read_message_bytes(std::istream& input);

}  // namespace tavrion::scanner::mail
