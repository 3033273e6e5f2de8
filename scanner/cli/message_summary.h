#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scanner/cli/scan_outcome.h"
#include "scanner/mail/mail_message.h"

// What tavrion_scan --eml writes for one message.
namespace tavrion::scanner::cli {

// The source of a link: the message's Message-ID, or `name` (its file) when
// it has none.
LinkSource link_source(const std::string& name, const mail::MailMessage& message,
                       const mail::MailLink& link);

// The positions of `outcomes` from the worst to the best: the lowest score
// first, a link that could not be judged (unreachable, failed) after the
// scores of 0 and before every other; equal ones in message order.
std::vector<std::size_t> worst_first(const std::vector<ScanOutcome>& outcomes);

// The readable summary of one message: sender, subject, date, notes and
// attachments, a table of its links from the worst, then each link's own
// summary in that order. `outcomes` are the scans of message.links, in
// order. Texts of the message show their control characters escaped.
std::string message_summary(const std::string& name, const mail::MailMessage& message,
                            const std::vector<ScanOutcome>& outcomes);

}  // namespace tavrion::scanner::cli
