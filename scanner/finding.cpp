#include "scanner/finding.h"

#include <cmath>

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
