#pragma once

#include <functional>
#include <string>
#include <vector>

#include "net/http_client.h"
#include "scanner/allowlist/site_allowance.h"
#include "scanner/finding.h"

namespace tavrion::scanner {

using RedirectChain = std::vector<net::ResponseHop>;

// Where a scan reports. The window hands every call to its UI thread in call
// order; the headless scanner prints them; tests record them. A scan ends with
// exactly one of its endings, after all of its other calls.
struct ScanSink {
    std::function<void(const std::string& message)> log;
    std::function<void(const std::string& text)> set_status;
    std::function<void(int percent)> set_progress;
    std::function<void(Points score, const Findings& findings, const std::string& report)>
        finish_scan;
    std::function<void(const std::string& report)> report_unreachable;

    // Only when a failure escaped the checks after all: the scan ends without
    // a result, so that a new one can start.
    std::function<void()> end_without_result;
    // Optional: once the probe was answered, the IP address it connected to
    // (empty when the HTTP client could not tell).
    std::function<void(const std::string& address)> connected_to;
    // Right before finish_scan, when a whole-site allowlist entry covers the
    // scanned site; may be left empty.
    std::function<void(const SiteAllowance& allowance)> site_allowlisted{};
    // The scan's stop flag was raised: it ends here, without a result.
    std::function<void()> end_cancelled{};
    // The redirect trace's responses hop by hop, before the ending, when the
    // trace got an answer; a sink may leave it empty.
    std::function<void(const RedirectChain& hops)> redirect_chain{};
};

// The one-line log operation handed to the deep checks and the feed sync.
using LogSink = std::function<void(const std::string& message)>;

}  // namespace tavrion::scanner
