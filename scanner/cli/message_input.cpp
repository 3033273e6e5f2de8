/*
 * Turns a file name, or "-" for the given stream, into bytes and then a parsed message; a failure
 * fills `error` and leaves `message` empty, so callers test `message`.
 */
#include "scanner/cli/message_input.h"

#include <fstream>

#include "text/terminal_text.h"

namespace tavrion::scanner::cli {

using text::one_line;

InputMessage read_input_message(const std::string& name, std::istream& standard_input) {
    InputMessage input{name, std::nullopt, {}};
    const std::string shown = name == "-" ? "standard input" : one_line(name);
    std::string bytes;
    if (name == "-") {
        bytes = mail::read_message_bytes(standard_input);
    } else {
        std::ifstream file(name, std::ios::binary);
        if (!file) {
            input.error = "tavrion_scan: " + shown + ": impossibile leggere il file.";
            return input;
        }
        bytes = mail::read_message_bytes(file);
        // Checked after reading, because a file that opened can still fail midway, and its partial
        // bytes would be parsed as a whole message.
        if (file.bad()) {
            input.error = "tavrion_scan: " + shown + ": impossibile leggere il file.";
            return input;
        }
    }
    input.message = mail::read_mail_message(bytes);
    if (!input.message) {
        input.error = "tavrion_scan: " + shown +
                      ": non è un messaggio e-mail (nessuna intestazione all'inizio).";
    }
    return input;
}

}  // namespace tavrion::scanner::cli
