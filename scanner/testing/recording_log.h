#pragma once

#include <string>
#include <vector>

#include "scanner/scan_sink.h"

namespace tavrion::scanner::testing {

// Collects the lines of a log sink, in call order.
struct RecordingLog {
    std::vector<std::string> lines;

    LogSink sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

}  // namespace tavrion::scanner::testing
