#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/allowlist/site_allowance.h"
#include "scanner/finding.h"
#include "scanner/mail/mail_message.h"

// The links of one e-mail message as the scanner window scans them, one after
// another: each link's state and everything its scan reported, so that the
// window can show any of them again. Pure state, free of widgets.
namespace tavrion::scanner::window {

enum class LinkState { queued, running, finished, unreachable, failed };

struct LinkScan {
    LinkState state = LinkState::queued;
    std::string log;  // the log pane's text of this scan
    Points score = 0;
    Findings findings;
    std::string report;
    std::optional<SiteAllowance> allowance;  // a whole-site allowlist entry covers the link
};

class MailScan {
  public:
    explicit MailScan(mail::MailMessage message);

    const mail::MailMessage& message() const { return message_; }
    std::size_t size() const { return links_.size(); }
    const LinkScan& link(std::size_t index) const { return links_.at(index); }

    // The first queued link, now running; none when every link has ended.
    std::optional<std::size_t> start_next();
    // The link that runs now; none between links and at the end.
    std::optional<std::size_t> running() const { return running_; }

    void add_log(std::size_t index, const std::string& pane_text);
    void allow(std::size_t index, const SiteAllowance& allowance);
    void finish(std::size_t index, Points score, const Findings& findings,
                const std::string& report);
    void end_unreachable(std::size_t index, const std::string& report);
    void end_without_result(std::size_t index);

  private:
    void end(std::size_t index, LinkState state);

    mail::MailMessage message_;
    std::vector<LinkScan> links_;
    std::optional<std::size_t> running_;
};

// The state column of a link: "in coda", "in analisi", or the verdict and the
// score ("AFFIDABILE 90/100", "CONSENTITO (allowlist) 60/100").
std::string link_state_text(const LinkScan& link);

// Its colour: the verdict's once scored, the running colour while it runs,
// the text colour while it waits.
std::string_view link_state_colour(const LinkScan& link);

}  // namespace tavrion::scanner::window
