#include "engine/file_analyzer.h"

#include <algorithm>
#include <array>
#include <string>

#include "text/unicode_text.h"

namespace tavrion::engine {
namespace {

// Programs, installers, scripts and the archives that carry them.
constexpr std::array<std::string_view, 8> kRiskyExtensions{".exe", ".msi", ".vbs", ".bat",
                                                           ".jar", ".ps1", ".zip", ".rar"};
constexpr int kRiskyFileScore = 80;

// "." and the lower-cased text after the last "." of the whole target, query
// and fragment included; "" when there is no ".".
std::string extension_of(std::string_view target) {
    const auto last_dot = target.rfind('.');
    if (last_dot == std::string_view::npos) {
        return {};
    }
    return text::to_lower(target.substr(last_dot));
}

}  // namespace

FeatureRecord FileAnalyzer::analyze(std::string_view target) const {
    const auto extension = extension_of(target);
    const bool executable =
        std::ranges::find(kRiskyExtensions, extension) != kRiskyExtensions.end();
    FeatureRecord record;
    record["is_executable"] = executable;
    record["file_risk_score"] = executable ? kRiskyFileScore : 0;
    return record;
}

}  // namespace tavrion::engine
