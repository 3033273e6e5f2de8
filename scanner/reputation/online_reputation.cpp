#include "scanner/reputation/online_reputation.h"

#include <optional>

#include "scanner/reputation/reputation_lookup.h"
#include "scanner/scan_settings.h"
#include "storage/credential_store.h"
#include "text/ascii_text.h"

namespace tavrion::scanner {
namespace {

struct ServiceSpec {
    ReputationService id;
    std::string_view api_label;  // as in "[INFO] Controllo via Safe Browsing API: Eseguito"
    std::string_view name;       // in the lines that give the answer
    std::string_view key_name;   // of its credential-store entry
    // An older version kept this key in the settings document, which is read
    // when the store holds none.
    bool key_may_be_in_settings;
    // The scan log has always said whether Safe Browsing has a key; the
    // services added beside it appear only once the user gave them one.
    bool logged_without_key;
};

constexpr ServiceSpec kSafeBrowsing{ReputationService::safe_browsing,
                                    "Safe Browsing",
                                    "Google Safe Browsing",
                                    storage::kGoogleSafeBrowseKey,
                                    true,
                                    true};
constexpr ServiceSpec kVirusTotal{ReputationService::virus_total, "VirusTotal", "VirusTotal",
                                  storage::kVirusTotalKey,        true,         false};
constexpr ServiceSpec kUrlhaus{ReputationService::urlhaus, "URLhaus", "URLhaus (abuse.ch)",
                               storage::kUrlhausAuthKey,   false,     false};

// Why the URLhaus look-up is not sent to an endpoint the user typed.
constexpr std::string_view kClearTextRefusal =
    "l'endpoint configurato (URLHAUS_API) non usa HTTPS; la chiave non viene inviata in chiaro";

std::string api_line(const ServiceSpec& service, std::string_view outcome) {
    return "[INFO] Controllo via " + std::string(service.api_label) +
           " API: " + std::string(outcome);
}

std::string failure_line(const ServiceSpec& service, std::string_view reason) {
    return "[WARN] Controllo via " + std::string(service.api_label) +
           " API non riuscito: " + std::string(reason);
}

bool is_https(std::string_view endpoint) {
    return text::to_lower_ascii(endpoint.substr(0, 8)) == "https://";
}

// One look-up of one URL by one service, and what it adds to the scan.
class ServiceCheck {
  public:
    ServiceCheck(const OnlineReputation::Context& context, const ServiceSpec& service,
                 std::chrono::milliseconds timeout, std::chrono::milliseconds cache_duration)
        : context_(context),
          service_(service),
          timeout_(timeout),
          cache_duration_(cache_duration) {}

    // True when the service lists `url`. A `refusal` is why no request may
    // go out, even with a key.
    template <ReputationLookup Lookup>
    bool run(const Lookup& lookup, const std::string& url, Points penalty, ScanTally& tally,
             std::string_view refusal = {}) const {
        if (context_.cache.quota_exhausted(service_.id)) {
            return false;  // said once, when the quota ran out
        }
        const ApiKey key(read_key());
        if (key.empty()) {
            if (service_.logged_without_key) {
                context_.log(api_line(service_, "Skippato (Manca Chiave)"));
            }
            return false;
        }
        if (!refusal.empty()) {
            context_.log(failure_line(service_, refusal));
            return false;
        }
        if (const std::optional<ReputationAnswer> cached =
                context_.cache.recall(service_.id, url, cache_duration_)) {
            context_.log(api_line(service_, "Risposta in Cache"));
            return take(*cached, penalty, tally);
        }
        const ReputationAnswer answer = lookup.look_up(url, key, timeout_);
        switch (answer.verdict) {
            case ReputationVerdict::failed:
                context_.log(failure_line(service_, answer.detail));
                return false;
            case ReputationVerdict::quota_exhausted:
                if (context_.cache.note_quota_exhausted(service_.id)) {
                    context_.log(failure_line(service_, answer.detail) +
                                 ". Quota esaurita: nessun'altra richiesta a " +
                                 std::string(service_.name) + " fino al riavvio del programma.");
                }
                return false;
            case ReputationVerdict::listed:
            case ReputationVerdict::not_listed:
                break;
        }
        context_.log(api_line(service_, "Eseguito"));
        context_.cache.remember(service_.id, url, answer);
        return take(answer, penalty, tally);
    }

  private:
    std::string read_key() const {
        std::string key = context_.read_key ? context_.read_key(service_.key_name) : std::string();
        if (key.empty() && service_.key_may_be_in_settings) {
            key = api_key_in_settings(context_.settings, service_.key_name);
        }
        return key;
    }

    bool take(const ReputationAnswer& answer, Points penalty, ScanTally& tally) const {
        if (answer.verdict != ReputationVerdict::listed) {
            context_.log("[OK] " + std::string(service_.name) + ": " + answer.detail + ".");
            return false;
        }
        tally.add(penalty, threat_intelligence(
                               {answer.finding,
                                impact_of(penalty),
                                {"Elencato da: " + std::string(service_.name), answer.detail}}));
        context_.log("[CRITICAL] " + std::string(service_.name) + ": " + answer.detail +
                     ". Minaccia Attiva." + penalty_note(penalty));
        return true;
    }

    const OnlineReputation::Context& context_;
    const ServiceSpec& service_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds cache_duration_;
};

}  // namespace

OnlineReputation::OnlineReputation(const Context& context)
    : context_(context),
      timeout_(read_request_timeout(context.settings)),
      cache_duration_(read_cache_duration(context.settings)) {}

bool OnlineReputation::check(const std::string& url, Points penalty, ScanTally& tally) const {
    bool listed = false;
    const auto service = [this](const ServiceSpec& spec) {
        return ServiceCheck(context_, spec, timeout_, cache_duration_);
    };
    listed |= service(kSafeBrowsing)
                  .run(SafeBrowsingLookup(context_.http, context_.endpoints.safe_browsing), url,
                       penalty, tally);
    listed |= service(kVirusTotal)
                  .run(VirusTotalLookup(context_.http, context_.endpoints.virus_total), url,
                       penalty, tally);

    // A key given to an address the user typed travels only over HTTPS.
    const std::optional<std::string> configured = read_urlhaus_endpoint(context_.settings);
    const bool clear_text = configured && !is_https(*configured);
    listed |= service(kUrlhaus).run(
        UrlhausLookup(context_.http, configured.value_or(context_.endpoints.urlhaus)), url, penalty,
        tally, clear_text ? kClearTextRefusal : std::string_view());
    return listed;
}

}  // namespace tavrion::scanner
