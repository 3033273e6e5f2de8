/*
 * Tracks the links of one message through their scans and turns each link's state into a text and
 * a colour. start_next marks a link as running, the log and allowance are added by index, and one
 * of the three ending calls stores the result and frees the running slot through end. An index out
 * of range throws std::out_of_range from at().
 */
#include "scanner/window/mail_scan.h"

#include <utility>

#include "scanner/verdict.h"
#include "scanner/window/scanner_style.h"

namespace tavrion::scanner::window {
namespace {

constexpr std::string_view kQueued = "in coda";
constexpr std::string_view kRunning = "in analisi";
constexpr std::string_view kFailed = "interrotta";

}  // namespace

// message_ is declared before links_, so it is already filled when its links are counted; the
// parameter has been moved from by then. Every entry starts as queued.
MailScan::MailScan(mail::MailMessage message)
    : message_(std::move(message)), links_(message_.links.size()) {}

// Call it once the running link has ended, because it does not check for one. With link 0 finished
// and link 1 failed, it marks link 2 as running and returns 2.
std::optional<std::size_t> MailScan::start_next() {
    for (std::size_t index = 0; index < links_.size(); ++index) {
        if (links_[index].state == LinkState::queued) {
            links_[index].state = LinkState::running;
            running_ = index;
            return index;
        }
    }
    running_.reset();
    return std::nullopt;
}

void MailScan::add_log(std::size_t index, const std::string& pane_text) {
    links_.at(index).log += pane_text;
}

void MailScan::allow(std::size_t index, const SiteAllowance& allowance) {
    links_.at(index).allowance = allowance;
}

void MailScan::finish(std::size_t index, Points score, const Findings& findings,
                      const std::string& report) {
    LinkScan& link = links_.at(index);
    link.score = score;
    link.findings = findings;
    link.report = report;
    end(index, LinkState::finished);
}

void MailScan::end_unreachable(std::size_t index, const std::string& report) {
    links_.at(index).report = report;
    end(index, LinkState::unreachable);
}

void MailScan::end_without_result(std::size_t index) {
    end(index, LinkState::failed);
}

void MailScan::end(std::size_t index, LinkState state) {
    links_.at(index).state = state;
    // An end reported for a link other than the running one leaves the running slot alone.
    if (running_ == index) {
        running_.reset();
    }
}

std::string link_state_text(const LinkScan& link) {
    switch (link.state) {
        case LinkState::queued:
            return std::string(kQueued);
        case LinkState::running:
            return std::string(kRunning);
        case LinkState::finished:
            // The verdict is worked out at each call, so an allowance added after the score still
            // changes the text.
            return std::string(scan_verdict(link.score, link.allowance).name) + " " +
                   format_points(link.score) + "/100";
        case LinkState::unreachable:
            return std::string(kUnreachableVerdict.name);
        case LinkState::failed:
            // Failed leaves the switch to reach the return that every path needs.
            break;
    }
    return std::string(kFailed);
}

std::string_view link_state_colour(const LinkScan& link) {
    switch (link.state) {
        case LinkState::queued:
        case LinkState::failed:
            return colour::kText;
        case LinkState::running:
            return colour::kRunning;
        case LinkState::finished:
            return scan_verdict(link.score, link.allowance).colour;
        case LinkState::unreachable:
            break;
    }
    return kUnreachableVerdict.colour;
}

}  // namespace tavrion::scanner::window
