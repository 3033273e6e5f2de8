/*
 * Parses the bytes of a mail message with GMime and collects its main headers, links, attachments
 * and notes for the reader. Input that does not open with a header field is refused before the
 * parser runs. The MIME tree is then walked depth first: text parts are decoded to UTF-8 and
 * searched for links, and other leaves are listed as attachments. The steps write to one message
 * object, and a shared flag ends the walk once the link list is full. Limits on size, headers,
 * depth and links leave a note instead of failing the read.
 */
#include "scanner/mail/mail_message.h"

#include <gmime/gmime.h>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "net/registrable_domain.h"
#include "net/url_parts.h"
#include "scanner/checks/deceptive_link.h"
#include "scanner/checks/url_checks.h"
#include "scanner/mail/html_links.h"
#include "scanner/mail/mail_charset.h"
#include "scanner/mail/text_links.h"
#include "text/ascii_text.h"
#include "text/unicode_text.h"

namespace tavrion::scanner::mail {
namespace {

constexpr std::string_view kMboxSeparator = "From ";

constexpr std::string_view kCutMessage = "Messaggio oltre 50 MiB: letti solo i primi 50 MiB.";
constexpr std::string_view kTooManyLinks =
    "Oltre 1000 link nel messaggio: i successivi non sono stati letti né analizzati.";
constexpr std::string_view kTooDeep = "Parti annidate oltre 16 livelli: non sono state lette.";

// GMime must be initialised before its first use; the once flag makes that happen a single time
// even when several threads read messages together.
void initialise_gmime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

struct ObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};
// Only for objects whose reference the caller owns, such as new streams and the parsed message.
// What the GMime getters used here return is borrowed from its parent and must not be wrapped, or
// it would be released twice.
template <typename Object>
using Owned = std::unique_ptr<Object, ObjectUnref>;

std::string text_or_empty(const char* text) {
    return text == nullptr ? std::string() : text::decode_utf8_lossy(text);
}

// A header field's name: printable ASCII but the colon, then the colon.
bool is_header_line(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) {
        return false;
    }
    // Blanks before the colon are tolerated, so "Subject : x" passes, while "two words: x" fails
    // on the inner blank.
    const std::string_view name = text::trim_ascii(line.substr(0, colon), " \t");
    return !name.empty() && std::ranges::all_of(name, [](char c) { return c > ' ' && c < 0x7F; });
}

// A message begins with a header field, perhaps after an mbox "From " line.
bool starts_with_header_field(std::string_view bytes) {
    if (bytes.starts_with(kMboxSeparator)) {
        const std::size_t end = bytes.find('\n');
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return is_header_line(bytes.substr(0, bytes.find('\n')));
}

// Part 3 under "1.2" becomes "1.2.3"; under the empty top path it is just "3".
std::string part_path(const std::string& parent, std::size_t number) {
    return parent.empty() ? std::to_string(number) : parent + "." + std::to_string(number);
}

// The decoded bytes of a part's body (base64 and quoted-printable undone).
std::string decoded_content(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr) {
        return {};
    }
    const Owned<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    // The byte array belongs to the stream, so its bytes are copied before the stream is released
    // on return.
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

std::size_t decoded_size(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr) {
        return 0;
    }
    // A null stream counts the decoded bytes and discards them, so measuring a large attachment
    // does not need a buffer of its size.
    const Owned<GMimeStream> stream(g_mime_stream_null_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    return GMIME_STREAM_NULL(stream.get())->written;
}

std::string media_type(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (type == nullptr) {
        return "text/plain";
    }
    return text::to_lower_ascii(text_or_empty(g_mime_content_type_get_media_type(type)) + "/" +
                                text_or_empty(g_mime_content_type_get_media_subtype(type)));
}

// The name of the first header field of `object` longer than the bound.
std::optional<std::string> oversized_header(GMimeObject* object) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    const int count = headers == nullptr ? 0 : g_mime_header_list_get_count(headers);
    for (int index = 0; index < count; ++index) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, index);
        const char* raw = g_mime_header_get_raw_value(header);
        if (raw != nullptr && std::string_view(raw).size() > kLongestHeader) {
            return text_or_empty(g_mime_header_get_name(header));
        }
    }
    return std::nullopt;
}

std::string header_note(const std::string& name, std::string_view where) {
    return "Intestazione '" + name + "' " + std::string(where) + " oltre 1 MiB: non è stata letta.";
}

// Sizes from 1 KiB up are rounded up to whole units: 1023 gives "1023 byte", 1025 gives "2 KiB",
// and one byte less than a MiB gives "1024 KiB".
std::string size_text(std::size_t bytes) {
    constexpr std::size_t kKibi = 1024;
    if (bytes < kKibi) {
        return std::to_string(bytes) + " byte";
    }
    if (bytes < kKibi * kKibi) {
        return std::to_string((bytes + kKibi - 1) / kKibi) + " KiB";
    }
    return std::to_string((bytes + kKibi * kKibi - 1) / (kKibi * kKibi)) + " MiB";
}

// The note on an attachment the file check would call dangerous or an
// archive; nothing for any other.
std::optional<std::string> attachment_note(const MailAttachment& attachment) {
    const std::string extension = file_extension(attachment.name);
    switch (file_kind(extension)) {
        case FileKind::dangerous:
            return "Allegato pericoloso: " + attachment.name + " (" + extension +
                   "), un file eseguibile o uno script. Non aprirlo.";
        case FileKind::archive:
            return "Allegato archivio: " + attachment.name + " (" + extension +
                   "), può nascondere un eseguibile.";
        case FileKind::ordinary:
            break;
    }
    return std::nullopt;
}

// The links of one message in order of first appearance, at most kMostLinks.
class LinkList {
  public:
    explicit LinkList(std::vector<MailLink>& links) : links_(links) {}

    // False once the list is full and `link` would have been a new one.
    bool add(FoundLink link, const std::string& part) {
        const auto known = index_.find(link.url);
        if (known != index_.end()) {
            // An address first seen bare (a plain-text part) takes the text a
            // later anchor gives it, which is what the reader clicks on.
            MailLink& first = links_[known->second];
            if (first.text == first.url && !link.text.empty() && link.text != link.url) {
                first.part = part;
                first.text = std::move(link.text);
            }
            return true;
        }
        // Tested after the lookup, so a repeat of a known address is still accepted when the list
        // is full.
        if (links_.size() == kMostLinks) {
            return false;
        }
        // The index entry is made first: it copies the address before the move below takes it, and
        // the current size is the position the new link will have.
        index_.emplace(link.url, links_.size());
        links_.push_back({std::move(link.url), part, std::move(link.text)});
        return true;
    }

  private:
    std::vector<MailLink>& links_;
    // Maps an address to its position in links_. A position stays valid when the vector
    // reallocates, where a pointer or reference would not.
    std::unordered_map<std::string, std::size_t> index_;
};

class MessageReader {
  public:
    explicit MessageReader(MailMessage& message) : message_(message), links_(message.links) {}

    void read(GMimeMessage* parsed) {
        read_headers(parsed);
        read_body(g_mime_message_get_mime_part(parsed), "", 0);
    }

    void note(std::string_view line) {
        // Equal lines are kept once, so many parts that are too deep give a single note.
        if (std::ranges::find(message_.notes, line) == message_.notes.end()) {
            message_.notes.emplace_back(line);
        }
    }

  private:
    void read_headers(GMimeMessage* parsed) {
        GMimeObject* object = GMIME_OBJECT(parsed);
        if (const std::optional<std::string> name = oversized_header(object)) {
            // An oversized header leaves all the message's header fields unread, but the body is
            // still read afterwards.
            note(header_note(*name, "del messaggio"));
            return;
        }
        message_.message_id = text_or_empty(g_mime_message_get_message_id(parsed));
        message_.subject = text_or_empty(g_mime_message_get_subject(parsed));
        message_.date = text_or_empty(g_mime_object_get_header(object, "Date"));
        InternetAddressList* from = g_mime_message_get_from(parsed);
        if (from != nullptr) {
            char* text = internet_address_list_to_string(from, nullptr, FALSE);
            message_.from = text_or_empty(text);
            // GMime allocates this string for the caller, who has to free it; the address list
            // itself is borrowed.
            g_free(text);
            check_sender_names(from);
        }
    }

    // A display name that shows a domain ("Poste.it Assistenza") other than
    // the address's own.
    void check_sender_names(InternetAddressList* from) {
        const int count = internet_address_list_length(from);
        for (int index = 0; index < count; ++index) {
            InternetAddress* address = internet_address_list_get_address(from, index);
            if (!INTERNET_ADDRESS_IS_MAILBOX(address)) {
                continue;
            }
            const std::string mailbox = text_or_empty(
                internet_address_mailbox_get_idn_addr(INTERNET_ADDRESS_MAILBOX(address)));
            // With no '@', rfind gives npos and the added one wraps to zero, so the whole mailbox
            // text is taken as the domain.
            const std::string domain = text::to_lower_ascii(mailbox.substr(mailbox.rfind('@') + 1));
            const std::string name = text_or_empty(internet_address_get_name(address));
            // Each word is tested alone: "Poste.it Assistenza" is tried as "Poste.it", then as
            // "Assistenza". Registrable domains are compared, so a sender at a subdomain of the
            // domain shown raises no note. The two std::min calls cover the last word, where no
            // blank follows.
            for (std::string_view words = name; !words.empty();) {
                const std::size_t blank = std::min(words.find_first_of(" \t"), words.size());
                const std::optional<std::string> shown = shown_host(words.substr(0, blank));
                words.remove_prefix(std::min(blank + 1, words.size()));
                if (shown && !net::same_registrable_domain(*shown, domain)) {
                    note("Il nome del mittente mostra il dominio " + *shown +
                         ", ma l'indirizzo è di " + domain + ": possibile mittente contraffatto.");
                }
            }
        }
    }

    // The body of a message: a multipart's parts are numbered under `path`,
    // a single part is part 1 of it.
    void read_body(GMimeObject* body, const std::string& path, int depth) {
        if (body == nullptr) {
            return;
        }
        // A message attached as part 2 shows the numbering: if its body is a multipart the parts
        // are 2.1, 2.2 and so on, and if it is a single text that text is 2.1. At the top, where
        // the path is empty, a single text is 1.
        if (GMIME_IS_MULTIPART(body)) {
            read_part(body, path, depth);
        } else {
            read_part(body, part_path(path, 1), depth);
        }
    }

    void read_part(GMimeObject* object, const std::string& path, int depth) {
        if (full_) {
            return;
        }
        // Every multipart and every enclosed message adds one level, so this bounds the recursion
        // on nested input. Shallower parts elsewhere in the tree are still read.
        if (depth > kDeepestNesting) {
            note(kTooDeep);
            return;
        }
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            for (int index = 0; index < count && !full_; ++index) {
                read_part(g_mime_multipart_get_part(multipart, index),
                          part_path(path, static_cast<std::size_t>(index) + 1), depth + 1);
            }
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (inner != nullptr) {
                // Only the body of an enclosed message is read; its own subject and sender are
                // neither stored nor checked.
                read_body(g_mime_message_get_mime_part(inner), path, depth + 1);
            }
        } else if (GMIME_IS_PART(object)) {
            read_leaf(GMIME_PART(object), path);
        }
    }

    void read_leaf(GMimePart* part, const std::string& path) {
        GMimeObject* object = GMIME_OBJECT(part);
        if (const std::optional<std::string> name = oversized_header(object)) {
            note(header_note(*name, "della parte " + path));
            return;
        }
        const std::string type = media_type(object);
        const bool text = type == "text/plain" || type == "text/html";
        if (!text || g_mime_part_is_attachment(part)) {
            list_attachment(part, type);
            return;
        }
        // A missing parameter becomes an empty charset, which text_to_utf8 treats like UTF-8.
        const std::string charset =
            text_or_empty(g_mime_object_get_content_type_parameter(object, "charset"));
        const std::string body = text_to_utf8(decoded_content(part), charset);
        // Returning false tells the link search to stop. The links added so far stay in the
        // message, and full_ keeps read_part from opening further parts, so attachments after that
        // point are not listed either.
        const auto found = [this, &path](FoundLink link) {
            if (!links_.add(std::move(link), path)) {
                full_ = true;
                note(kTooManyLinks);
            }
            return !full_;
        };
        if (type == "text/html") {
            for_each_html_link(body, found);
        } else {
            for_each_text_link(body, found);
        }
    }

    void list_attachment(GMimePart* part, const std::string& type) {
        MailAttachment attachment{text_or_empty(g_mime_part_get_filename(part)), type,
                                  decoded_size(part)};
        if (const std::optional<std::string> line = attachment_note(attachment)) {
            note(*line + " Dimensione: " + size_text(attachment.size) + ".");
        }
        message_.attachments.push_back(std::move(attachment));
    }

    MailMessage& message_;
    LinkList links_;
    bool full_ = false;
};

}  // namespace

std::optional<MailMessage> read_mail_message(std::string_view bytes) {
    const bool cut = bytes.size() > kLongestMessage;
    bytes = bytes.substr(0, kLongestMessage);
    if (!starts_with_header_field(bytes)) {
        return std::nullopt;
    }
    initialise_gmime();
    const Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    const Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    const Owned<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!parsed) {
        return std::nullopt;
    }
    MailMessage message;
    // The reader keeps references to this message and to its link list, so the message must stay
    // in place until the read is over.
    MessageReader reader(message);
    if (cut) {
        reader.note(kCutMessage);
    }
    reader.read(parsed.get());
    return message;
}

std::string read_message_bytes(std::istream& input) {
    std::string bytes;
    constexpr std::size_t kChunk = std::size_t{64} << 10;
    std::string chunk(kChunk, '\0');
    while (bytes.size() <= kLongestMessage && input) {
        // At most one byte more than the longest message is read. That extra byte is how
        // read_mail_message can tell a cut message from one that just fits, and the loop condition
        // keeps this count at one or more.
        const std::size_t wanted = std::min(kChunk, kLongestMessage + 1 - bytes.size());
        input.read(chunk.data(), static_cast<std::streamsize>(wanted));
        // A read can come up short at the end of the input; gcount keeps leftover bytes of the
        // previous chunk out of the result.
        bytes.append(chunk.data(), static_cast<std::size_t>(input.gcount()));
    }
    return bytes;
}

}  // namespace tavrion::scanner::mail
