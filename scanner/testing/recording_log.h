#pragma once

#include <string>
#include <vector>

#include "scanner/finding.h"
#include "scanner/scan_sink.h"

namespace tavrion::scanner::testing {

// Collects the lines of a log sink, in call order.
struct RecordingLog {
    std::vector<std::string> lines;

    LogSink sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

// What one scan handed its sink.
struct RecordingScan {
    std::vector<std::string> logs;
    std::vector<std::string> statuses;
    Points score = -1;
    Findings findings;
    std::string report;
    bool unreachable = false;

    ScanSink sink() {
        return {
            .log = [this](const std::string& message) { logs.push_back(message); },
            .set_status = [this](const std::string& text) { statuses.push_back(text); },
            .set_progress = [](int) {},
            .finish_scan =
                [this](Points final_score, const Findings& final_findings,
                       const std::string& final_report) {
                    score = final_score;
                    findings = final_findings;
                    report = final_report;
                },
            .report_unreachable =
                [this](const std::string& text) {
                    report = text;
                    unreachable = true;
                },
            .end_without_result = [] {},
        };
    }
};

}  // namespace tavrion::scanner::testing
