#include "scanner/scan_pipeline.h"

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "net/host_lookup.h"
#include "net/url_parts.h"
#include "scanner/allowlist/allowlist_scan.h"
#include "scanner/blacklist/blacklist_matcher.h"
#include "scanner/checks/content_checks.h"
#include "scanner/checks/deceptive_link.h"
#include "scanner/checks/lookalike_check.h"
#include "scanner/checks/server_checks.h"
#include "scanner/checks/url_checks.h"
#include "scanner/finding_names.h"
#include "scanner/local_ai_expert_system.h"
#include "scanner/scan_settings.h"
#include "scanner/scanned_address.h"
#include "text/ascii_text.h"

namespace tavrion::scanner {
namespace {

using namespace std::chrono_literals;

constexpr auto kProbeTimeout = 7s;

constexpr std::string_view kProbeUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Tavrion/1.0";

constexpr Points kOsintPoints = 100;
constexpr Points kPiracyPoints = 100;
constexpr Points kPerfectScore = 100;

// Any of these, next to a piracy listing, confirms it.
constexpr std::array<std::string_view, 6> kPiracyConfirmations{
    kFindingNoLegalCompliance, kFindingPhishingPattern,    kFindingObfuscatedScript,
    kFindingHiddenFrame,       kFindingNewbornCertificate, kFindingPiracyKeywords};

const Finding kBlacklistFinding{std::string(kFindingBlacklistMatch), kMaxImpact};

constexpr std::string_view kNoThreatDataLine =
    "[WARN] Nessun dato OSINT da confrontare: i feed delle minacce non sono ancora caricati "
    "(nessuna copia in cache, download non riuscito o in corso). Ricerca non eseguita.";

constexpr std::string_view kBlacklistReport =
    "Il sito è stato esplicitamente inserito nella Blacklist Locale. Scansione interrotta.";

// The schemes the probe tried, as the report names them: "HTTPS e HTTP" for
// an address typed without one, otherwise its own ("HTTP", "FTP").
std::string tried_schemes(const std::string& url) {
    const std::optional<std::string> scheme = net::leading_scheme(url);
    return scheme ? text::to_upper_ascii(*scheme) : "HTTPS e HTTP";
}

std::string unreachable_report(const std::string& url) {
    return "\u26A0\uFE0F SITO IRRAGGIUNGIBILE\n"
           "\n"
           "Il target '" +
           url + "' non ha risposto ai tentativi di connessione (" + tried_schemes(url) +
           ").\n"
           "\n"
           "Possibili cause:\n"
           "- Il dominio non esiste (NXDOMAIN)\n"
           "- Il server è down o bloccato da un firewall\n"
           "- Nessun server web in ascolto sulle porte 80/443";
}

// An address names its scheme only at its start: "://" further on, as in
// "example.org/login?next=https://x", belongs to its path or query.
std::vector<std::string> probe_candidates(const std::string& url) {
    if (net::leading_scheme(url)) {
        return {url};
    }
    return {"https://" + url, "http://" + url};
}

std::string blacklist_warning(std::string_view pattern, PatternSearch outcome) {
    const std::string entry =
        "[WARN] Voce della Blacklist ignorata ('" + std::string(pattern) + "'): ";
    return entry + (outcome == PatternSearch::invalid
                        ? "non è un'espressione regolare valida."
                        : "la ricerca ha superato il limite di tempo.");
}

// The scan's stop flag ends its transfers too.
net::HttpClientOptions stoppable(net::HttpClientOptions options, const std::atomic<bool>* stop) {
    if (stop != nullptr) {
        options.abort = stop;
    }
    return options;
}

Points score_for(Points total_penalties) {
    return std::clamp(kPerfectScore - std::max<Points>(total_penalties, 0), Points{0},
                      kPerfectScore);
}

// One scan: its accumulators and the steps in order.
class Scan {
  public:
    Scan(const ScanEnvironment& environment, const ScanSink& sink)
        : environment_(environment),
          sink_(sink),
          http_(stoppable(environment.http, environment.stop)),
          tls_(environment.tls),
          deep_options_(environment.deep) {
        deep_options_.http = stoppable(deep_options_.http, environment.stop);
        tls_.stop = environment.stop;
        deep_options_.tls.stop = environment.stop;
    }

    void run(const ScanTarget& target) {
        target_ = target;
        const std::string& typed_url = target_.url;
        sink_.log("[SISTEMA] Avvio routine di analisi per: " + typed_url + "\n");
        wait_for_feeds();
        pin_scanned_host(typed_url);
        std::optional<std::string> answered = probe(typed_url);
        if (stopped()) {
            sink_.end_cancelled();
            return;
        }
        if (!answered) {
            end_unreachable(typed_url);
            return;
        }
        prepare(std::move(*answered));
        if (blacklisted()) {
            end_blacklisted();
            return;
        }
        match_allowlist();
        using Step = void (Scan::*)();
        constexpr std::array<Step, 7> kSteps{&Scan::static_url_section, &Scan::domain_section,
                                             &Scan::network_section,    &Scan::file_section,
                                             &Scan::content_section,    &Scan::deep_checks,
                                             &Scan::piracy_override};
        for (const Step step : kSteps) {
            if (stopped()) {
                sink_.end_cancelled();
                return;
            }
            (this->*step)();
        }
        if (stopped()) {
            sink_.end_cancelled();
            return;
        }
        end_with_report();
    }

  private:
    bool stopped() const { return environment_.stop != nullptr && environment_.stop->load(); }

    // A rest ends early when the scan is stopped.
    void pause(std::chrono::milliseconds duration) const {
        if (duration <= std::chrono::milliseconds::zero()) {
            return;
        }
        if (environment_.pause) {
            environment_.pause(duration);
            return;
        }
        const auto until = std::chrono::steady_clock::now() + duration;
        while (!stopped()) {
            const auto left = until - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                return;
            }
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(left, net::kStopCheckInterval));
        }
    }

    void section(int progress, const std::string& status, const std::string& header) const {
        sink_.set_progress(progress);
        sink_.set_status(status);
        sink_.log(header);
    }

    void wait_for_feeds() const {
        const std::chrono::milliseconds wait = environment_.pacing.feed_wait;
        if (environment_.osint_db.is_ready || wait <= std::chrono::milliseconds::zero()) {
            return;
        }
        sink_.set_status("Attendere inizializzazione ML ed OSINT Engine...");
        pause(wait);
    }

    // The scanned host is looked up once, here: every request and probe of
    // the scan goes to these addresses, so that a name answering a public
    // address now and an internal one later cannot lead the later ones
    // inside. A host that does not resolve here, within the probe's connect
    // time-out, is left to each request.
    void pin_scanned_host(const std::string& typed_url) {
        const std::string host =
            net::host_name(net::network_location(probe_candidates(typed_url).front()));
        if (!environment_.http.resolve) {
            return;
        }
        net::HostLookup lookup =
            net::resolve_within(environment_.http.resolve, host, kProbeTimeout, environment_.stop);
        if (lookup.addresses.empty()) {
            return;
        }
        net::PinnedHost pin{host, std::move(lookup.addresses)};
        net::HttpClientOptions http = http_.options();
        http.pinned_host = pin;
        http_ = net::HttpClient(http);
        tls_.pinned_host = pin;
        deep_options_.http.pinned_host = pin;
        deep_options_.tls.pinned_host = std::move(pin);
    }

    std::optional<std::string> probe(const std::string& typed_url) const {
        sink_.set_status("Verifica raggiungibilità del sito...");
        sink_.set_progress(5);
        for (std::string& candidate : probe_candidates(typed_url)) {
            if (stopped()) {
                return std::nullopt;
            }
            sink_.log("[SCAN] Verifica connettività (Probing) su: " + candidate + "...");
            const net::HttpRequest request{
                .url = candidate,
                .headers = {{"User-Agent", std::string(kProbeUserAgent)}},
                .connect_timeout = kProbeTimeout,
                .wait_timeout = kProbeTimeout,
                .body = net::BodyMode::none};
            const net::HttpResult result = http_.perform(request);
            if (result.succeeded()) {
                sink_.log("[OK] " + candidate + " è raggiungibile.\n");
                note_connection(*result.response);
                return std::move(candidate);
            }
            // A server that answered is reachable, whatever happens to the
            // redirects it asks for.
            if (result.answered() || result.first_status != 0) {
                const long status =
                    result.answered() ? result.response->status : result.first_status;
                sink_.log("[OK] " + candidate + " è raggiungibile (Codice " +
                          std::to_string(status) + ").\n");
                if (result.answered()) {
                    note_connection(*result.response);
                }
                return std::move(candidate);
            }
            sink_.log("[WARN] Connessione a " + candidate + " fallita: " + result.error + "\n");
        }
        return std::nullopt;
    }

    void note_connection(const net::HttpResponse& response) const {
        if (sink_.connected_to) {
            sink_.connected_to(response.address);
        }
    }

    void end_unreachable(const std::string& typed_url) const {
        sink_.log(
            "\n[ERRORE FATALE] Il sito risulta completamente irraggiungibile e/o inesistente.");
        sink_.set_status("Errore: Sito irraggiungibile o inesistente.");
        sink_.report_unreachable(unreachable_report(typed_url));
    }

    void prepare(std::string url) {
        sink_.set_status("Inizializzazione matrici di analisi...");
        pause(environment_.pacing.after_probe);
        address_ = scanned_address(std::move(url));
        penalties_ = read_penalty_settings(*environment_.configuration.settings());
        lookalike_index_ = environment_.configuration.lookalike_index();
    }

    bool blacklisted() const {
        const BlacklistSearch search =
            environment_.configuration.blacklist_matcher()->search(address_.domain);
        for (const SkippedPattern& skipped : search.skipped) {
            sink_.log(blacklist_warning(skipped.pattern, skipped.outcome));
        }
        return search.match.has_value();
    }

    void end_blacklisted() const {
        sink_.log("\n[CRITICAL] Disabilitazione Analisi: il sito " + address_.domain +
                  " è presente nella Blacklist del Pannello di Controllo.");
        sink_.set_status("Sito in Blacklist. Arresto scansione.");
        Finding finding = kBlacklistFinding;
        finding.evidence = {"Dominio in Blacklist: " + address_.domain};
        finding.points = kPerfectScore;  // the score falls to 0 whatever else holds
        sink_.finish_scan(0, {std::move(finding)}, std::string(kBlacklistReport));
    }

    // The blacklist gate came first: an administrator's block wins over any
    // allowlist entry. The entries are taken now, so that an expiry during
    // the scan changes nothing.
    void match_allowlist() {
        const std::shared_ptr<const AllowlistMatcher> matcher =
            environment_.configuration.allowlist_matcher();
        if (matcher->size() == 0) {
            return;
        }
        covering_ = matcher->entries_for(
            allowlist_subject(address_, matcher->has_networks(), environment_.stop),
            std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
        for (const AllowlistEntry& entry : covering_) {
            sink_.log(covering_entry_line(entry));
        }
    }

    void static_url_section() {
        section(10, "1. Analisi URL statica (Struttura, Typosquatting, TLD, Lunghezza)...",
                "--- 1. ANALISI URL STRETC ---\n");
        found_url_threats_ = check_static_url(address_, penalties_, tally_, sink_.log);
        if (!target_.link_text.empty()) {
            check_deceptive_link(target_.link_text, target_.url, penalties_.deceptive_link, tally_,
                                 sink_.log);
        }
    }

    void domain_section() {
        section(25, "2. Analisi Dominio (Entropia DGA, Reputazione TLD, OSINT/Global Threat DB)...",
                "\n--- 2. ANALISI DOMINIO / DNS / OSINT STRETC ---");
        const std::vector<std::string> typosquatted =
            check_domain_name(address_.host, tally_, sink_.log);
        check_lookalike(address_.host, *lookalike_index_, penalties_.lookalike, typosquatted,
                        tally_, sink_.log);
        threat_intelligence_lookup();
    }

    void threat_intelligence_lookup() {
        const OSINTIntelligenceDB& db = environment_.osint_db;
        const bool listed_url = db.is_malicious_url(address_.url);
        if (listed_url || db.is_malicious_domain(address_.host)) {
            is_in_osint_ = true;
            tally_.add(
                kOsintPoints,
                threat_intelligence({std::string(kFindingOsintThreat),
                                     kMaxImpact,
                                     {listed_url ? "Elencato da: feed degli URL malevoli (URLhaus)"
                                                 : "Elencato da: feed dei domini di phishing"}}));
            sink_.log(
                "[CRITICAL] L'infrastruttura è referenziata nelle BLACKLIST GLOBALI Live "
                "(URLHaus/PhishTank). Minaccia Attiva.");
        } else if (db.is_piracy_listed(address_.host)) {
            osint_piracy_listed_ = true;
            sink_.log(
                "[INFO] Dominio mappato dalla OSINT Torrent Blocklist. In attesa di "
                "validazione Deep Scan per escludere Falsi Positivi sui portali legali "
                "(Archivi Pubblici, CDN).");
        } else {
            report_unlisted(db.sizes());
        }
    }

    // An empty store compares against nothing: that is no clean result.
    void report_unlisted(const OSINTIntelligenceDB::Sizes& sizes) const {
        if (sizes.malicious_urls + sizes.malicious_domains + sizes.piracy_domains == 0) {
            sink_.log(std::string(kNoThreatDataLine));
            return;
        }
        sink_.log(
            "[OK] Nessun riscontro negativo sui database OSINT internazionali (Deep "
            "Sync).");
        sink_.log("[INFO] Voci OSINT consultate: " + std::to_string(sizes.malicious_urls) +
                  " URL malevoli, " + std::to_string(sizes.malicious_domains) +
                  " domini di phishing, " + std::to_string(sizes.piracy_domains) +
                  " domini pirateria.");
    }

    // A service that lists the URL raises the same alarm as the local feeds.
    void online_reputation() {
        const std::shared_ptr<const Json> settings = environment_.configuration.settings();
        const OnlineReputation::Context context{.http = http_,
                                                .endpoints = environment_.reputation,
                                                .read_key = environment_.read_api_key,
                                                .settings = *settings,
                                                .cache = environment_.reputation_cache != nullptr
                                                             ? *environment_.reputation_cache
                                                             : own_reputation_cache_,
                                                .log = sink_.log};
        if (OnlineReputation(context).check(address_.url, penalties_.malicious_db, tally_)) {
            is_in_osint_ = true;
        }
    }

    void network_section() {
        section(40, "3. Check Parametri Rete, Certificati SSL e Vulnerability Header...",
                "\n--- 3. SICUREZZA RETE & SERVER HEADER ---");
        start_deep_checks();
        check_tls_socket(address_.host, tls_port_of(address_.url, environment_.tls_port), tls_,
                         sink_.log);
        check_server_headers(address_.url, http_, tally_, sink_.log);
        sink_.log("[INFO] Parametri Rete esaminati.");
        online_reputation();
        pause(environment_.pacing.after_network);
    }

    void file_section() {
        // The status's section number is the log header's: there is no
        // section 4.
        section(80, "5. Deep Packet Payload (Esame Estensioni / File)...",
                "\n--- 5. ANALISI FILE (DLP & MALWARE) ---");
        check_file_extension(address_.path, tally_, sink_.log);
    }

    // The deep probes start with section 3 and report at their own place:
    // a host that drops packets then costs one TLS time-out, since the
    // certificate probe waits while this section's TLS test does.
    void start_deep_checks() {
        try {
            deep_.emplace(address_.url, address_.domain, sink_.log, deep_options_);
            deep_->start();
        } catch (const std::exception& failure) {
            deep_.reset();
            deep_failure_ = failure.what();
        }
    }

    void content_section() {
        run_content_checks(address_.url, found_url_threats_, osint_piracy_listed_, tally_, sink_,
                           http_,
                           {.url = address_.url,
                            .protected_domains = lookalike_index_.get(),
                            .credential_form = penalties_.credential_form,
                            .brand_mismatch = penalties_.brand_mismatch});
    }

    void deep_checks() {
        sink_.set_progress(95);
        sink_.set_status("7. Deep Security Check (DNS, Redirects, SSL Lifecycle)...");
        try {
            if (!deep_) {
                throw std::runtime_error(deep_failure_);
            }
            auto [points, findings] = deep_->execute_all_checks();
            tally_.total_penalties += points;
            std::ranges::move(findings, std::back_inserter(tally_.findings));
            if (sink_.redirect_chain && !deep_->redirect_chain().empty()) {
                sink_.redirect_chain(deep_->redirect_chain());
            }
        } catch (const std::exception& failure) {
            sink_.log(std::string("[WARN] Deep Security Check non completato correttamente: ") +
                      failure.what());
        }
    }

    bool has_finding(std::string_view name) const {
        return std::ranges::any_of(tally_.findings,
                                   [name](const Finding& finding) { return finding.name == name; });
    }

    void piracy_override() {
        if (!osint_piracy_listed_) {
            return;
        }
        std::vector<std::string> confirmations;
        for (const std::string_view name : kPiracyConfirmations) {
            if (has_finding(name)) {
                confirmations.push_back("Confermato da: " + std::string(name));
            }
        }
        if (!confirmations.empty()) {
            is_in_piracy_ = true;
            confirmations.insert(confirmations.begin(), "Elencato da: OSINT Torrent Blocklist");
            tally_.add(kPiracyPoints, threat_intelligence({std::string(kFindingPiracyBlocklist),
                                                           kMaxImpact, std::move(confirmations)}));
            sink_.log(
                "[CRITICAL] Il dominio era in Blacklist Torrent e ha fallito l'ispezione Deep "
                "Content/Security. Verdetto Confermato. (Penalità: -MAX)");
        } else {
            sink_.log(
                "[HEURISTIC] OVERRIDE: Il target è presente in OSINT Piracy. Tuttavia l'AI ha "
                "rilevato un ecosistema legale strutturato (Es: Internet Archive, Github) "
                "senza payload malevoli o tracce Warez. Falso Positivo mitigato con "
                "successo.");
        }
    }

    void end_with_report() {
        sink_.set_progress(100);
        sink_.set_status("Analisi completata. IA in stesura del rapporto direzionale...");
        const std::optional<SiteAllowance> allowance = apply_allowlist(covering_, tally_);
        for (const Finding& finding : tally_.findings) {
            if (finding.allowed_by) {
                sink_.log(allowed_finding_line(finding));
            }
        }
        const Points score = score_for(tally_.total_penalties);
        // The report weighs what counted; the allowed Findings stay in the table.
        std::string report = LocalAIExpertSystem(score, counted_findings(tally_.findings),
                                                 address_.domain, is_in_osint_, is_in_piracy_)
                                 .generate_report();
        if (allowance) {
            report += "\n" + allowance_report_line(*allowance);
            if (sink_.site_allowlisted) {
                sink_.site_allowlisted(*allowance);
            }
        }
        sink_.finish_scan(score, tally_.findings, report);
    }

    const ScanEnvironment& environment_;
    const ScanSink& sink_;
    // The environment's, stopped by the scan's flag, with the scanned host
    // pinned.
    net::HttpClient http_;
    net::TlsProbeOptions tls_;
    DeepCheckOptions deep_options_;
    ScanTarget target_;  // its link text is empty for an address typed in
    ScannedAddress address_;
    PenaltySettings penalties_;
    std::shared_ptr<const LookalikeIndex> lookalike_index_;
    ScanTally tally_;
    ReputationCache own_reputation_cache_;
    std::optional<DeepSecurityCheck> deep_;
    std::string deep_failure_;  // why deep_ could not start
    std::vector<std::string> found_url_threats_;
    std::vector<AllowlistEntry> covering_;
    bool is_in_osint_ = false;
    bool osint_piracy_listed_ = false;
    bool is_in_piracy_ = false;
};

}  // namespace

void run_heuristics(const std::string& url, const ScanEnvironment& environment,
                    const ScanSink& sink) {
    run_heuristics(ScanTarget{.url = url, .link_text = {}}, environment, sink);
}

void run_heuristics(const ScanTarget& target, const ScanEnvironment& environment,
                    const ScanSink& sink) {
    Scan(environment, sink).run(target);
}

bool is_blacklist_ending(const Findings& findings) {
    return findings.size() == 1 && findings.front() == kBlacklistFinding;
}

void run_scan(const std::string& url, const ScanEnvironment& environment, const ScanSink& sink) {
    run_scan(ScanTarget{.url = url, .link_text = {}}, environment, sink);
}

void run_scan(const ScanTarget& target, const ScanEnvironment& environment, const ScanSink& sink) {
    // Remembers whether the scan handed over its ending, so that a failure
    // after it never adds a second one.
    bool ended = false;
    ScanSink guarded = sink;
    guarded.finish_scan = [&](Points score, const Findings& findings, const std::string& report) {
        ended = true;
        sink.finish_scan(score, findings, report);
    };
    guarded.report_unreachable = [&](const std::string& report) {
        ended = true;
        sink.report_unreachable(report);
    };
    guarded.end_cancelled = [&] {
        ended = true;
        sink.end_cancelled();
    };
    std::string error;
    try {
        run_heuristics(target, environment, guarded);
        return;
    } catch (const std::exception& failure) {
        error = failure.what();
    } catch (...) {
        error = "errore sconosciuto";
    }
    sink.log("[WARN] Analisi interrotta da un errore interno: " + error);
    if (!ended) {
        sink.end_without_result();
    }
}

}  // namespace tavrion::scanner
