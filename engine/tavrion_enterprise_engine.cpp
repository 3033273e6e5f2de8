#include "engine/tavrion_enterprise_engine.h"

#include <string>
#include <utility>

#include "net/url_parts.h"

namespace tavrion::engine {

FeatureRecord TavrionEnterpriseEngine::scan_target(std::string_view target) const {
    auto url = url_analyzer_.analyze(target);
    // A rejected address has no domain: the look-up then gets the whole target.
    const auto domain_field = url.find("domain");
    const bool parsed = domain_field != url.end();
    const std::string domain = parsed ? domain_field->get<std::string>() : std::string(target);

    // The look-up asks for the name alone, without user part and port.
    auto domain_record = dom_analyzer_.analyze(parsed ? net::host_name(domain) : domain);
    auto redirect = redir_analyzer_.analyze(target);
    auto content = cont_analyzer_.analyze(target);
    auto file = file_analyzer_.analyze(target);
    auto reputation = rep_service_.analyze(domain, target);
    auto verdict =
        scoring_.compute_final_score(url, domain_record, redirect, content, file, reputation);

    FeatureRecord result;
    result["url"] = std::string(target);
    result["final_score"] = verdict.final_score;
    result["classification"] = std::move(verdict.classification);
    auto& features = result["features"];
    features["url"] = std::move(url);
    features["domain"] = std::move(domain_record);
    features["redirect"] = std::move(redirect);
    features["content"] = std::move(content);
    features["files"] = std::move(file);
    features["reputation"] = std::move(reputation);
    result["explanations"] = std::move(verdict.explanations);
    return result;
}

}  // namespace tavrion::engine
