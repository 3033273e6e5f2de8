#pragma once

#include <istream>
#include <optional>
#include <string>

#include "scanner/mail/mail_message.h"

// The e-mail messages of one tavrion_scan --eml run.
namespace tavrion::scanner::cli {

struct InputMessage {
    std::string name;  // the file as given; "-" for standard input
    std::optional<mail::MailMessage> message;
    std::string error;  // one line, when there is no message
};

// The message in the file `name`, or on `standard_input` for "-". A file that
// cannot be read or holds no message gives the error line instead.
InputMessage read_input_message(const std::string& name, std::istream& standard_input);

}  // namespace tavrion::scanner::cli
