#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scanner/finding.h"
#include "scanner/scan_sink.h"

namespace tavrion::scanner::testing {

// What one scan handed its sink: every call in order as one text ("log …",
// "status …", "progress 90", "finish 75", "unreachable", "end without
// result", "cancelled"), and what the calls carried.
struct RecordingScan {
    std::vector<std::string> events;
    std::vector<std::string> logs;
    std::vector<std::string> statuses;
    // "finish", "unreachable", "end without result" or "cancelled"; a scan has
    // exactly one.
    std::vector<std::string> endings;
    Points score = -1;
    Findings findings;
    std::string report;
    bool unreachable = false;
    std::string address;  // the probe connected to
    std::optional<SiteAllowance> allowance;
    RedirectChain redirects;  // recorded apart from `events`

    ScanSink sink() {
        return {
            .log =
                [this](const std::string& message) {
                    events.push_back("log " + message);
                    logs.push_back(message);
                },
            .set_status =
                [this](const std::string& text) {
                    events.push_back("status " + text);
                    statuses.push_back(text);
                },
            .set_progress =
                [this](int percent) { events.push_back("progress " + std::to_string(percent)); },
            .finish_scan =
                [this](Points final_score, const Findings& final_findings,
                       const std::string& final_report) {
                    events.push_back("finish " + format_points(final_score));
                    endings.emplace_back("finish");
                    score = final_score;
                    findings = final_findings;
                    report = final_report;
                },
            .report_unreachable =
                [this](const std::string& text) {
                    events.emplace_back("unreachable");
                    endings.emplace_back("unreachable");
                    report = text;
                    unreachable = true;
                },
            .end_without_result =
                [this] {
                    events.emplace_back("end without result");
                    endings.emplace_back("end without result");
                },
            .connected_to = [this](const std::string& at) { address = at; },
            .site_allowlisted =
                [this](const SiteAllowance& site) {
                    events.emplace_back("allowlisted");
                    allowance = site;
                },
            .end_cancelled =
                [this] {
                    events.emplace_back("cancelled");
                    endings.emplace_back("cancelled");
                },
            .redirect_chain = [this](const RedirectChain& hops) { redirects = hops; },
        };
    }
};

}  // namespace tavrion::scanner::testing
