#include "scanner/finding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "text/json_text_writer.h"

namespace tavrion::scanner {

std::string format_points(Points points) {
    if (std::isfinite(points) && points == std::trunc(points) && std::abs(points) < 1e15) {
        return std::to_string(static_cast<long long>(points));
    }
    return text::format_double(points);
}

std::string impact_of(Points points) {
    return "-" + format_points(points);
}

Points impact_weight(std::string_view impact) {
    if (impact == kMaxImpact) {
        return std::numeric_limits<Points>::infinity();
    }
    if (impact.starts_with('-')) {
        impact.remove_prefix(1);
    }
    Points points = 0;
    const auto [end, error] = std::from_chars(impact.data(), impact.data() + impact.size(), points);
    if (error != std::errc() || end != impact.data() + impact.size() || !std::isfinite(points)) {
        return 0;
    }
    return points;
}

std::vector<Finding> heaviest_first(std::vector<Finding> findings) {
    std::ranges::stable_sort(findings, std::ranges::greater(),
                             [](const Finding& finding) { return impact_weight(finding.impact); });
    return findings;
}

std::string penalty_note(Points points) {
    return " (Penalità: " + impact_of(points) + ")";
}

std::string keyword_list(const std::vector<std::string>& keywords) {
    std::string text;
    for (std::size_t index = 0; index < keywords.size(); ++index) {
        text += index == 0 ? keywords[index] : ", " + keywords[index];
    }
    return text;
}

std::vector<std::string> keyword_evidence(const std::vector<std::string>& keywords) {
    std::vector<std::string> evidence;
    evidence.reserve(keywords.size());
    for (const std::string& keyword : keywords) {
        evidence.push_back("Parola chiave: " + keyword);
    }
    return evidence;
}

}  // namespace tavrion::scanner
