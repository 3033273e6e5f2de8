#include "scanner/checks/deep_security_check.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <iterator>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "net/ipv4_lookup.h"
#include "net/tcp_probe.h"
#include "net/url_parts.h"
#include "scanner/finding_names.h"
#include "scanner/scanned_address.h"

namespace tavrion::scanner {

namespace {

using namespace std::chrono_literals;

// Addresses that put a public name on the scanner's own network.
constexpr std::array<std::string_view, 3> kPrivatePrefixes{"127.", "10.", "192.168."};

// Services whose whole job is to send the visitor elsewhere, so leaving the
// scanned domain is their normal behaviour:
//   bit.ly, tinyurl.com, is.gd  general-purpose URL shorteners
//   t.co                        X / Twitter link wrapper
//   lnkd.in                     LinkedIn short links
//   l.facebook.com              Facebook's outbound-link redirect
//   t.me                        Telegram links
//   youtu.be                    YouTube short links
//   news.google.com             Google News article redirects
//   web.archive.org             Wayback Machine, which redirects to snapshots
constexpr std::array<std::string_view, 10> kKnownRedirectors{
    "bit.ly",         "tinyurl.com", "is.gd",           "t.co",           "lnkd.in", "t.me",
    "l.facebook.com", "youtu.be",    "news.google.com", "web.archive.org"};

// Issuers whose certificates on an established site earn the trust bonus.
constexpr std::array<std::string_view, 11> kTrustedCas{
    "Google",     "Microsoft",     "Amazon",  "DigiCert", "Sectigo",  "GlobalSign",
    "Cloudflare", "Let's Encrypt", "GoDaddy", "Entrust",  "IdenTrust"};

constexpr int kPrivateAddressPenalty = 100;
constexpr int kMissingDnsPenalty = 40;
constexpr int kExposedPortsPenalty = 80;
constexpr int kCrossOriginPenalty = 45;
constexpr int kDisposableCertificatePenalty = 60;
constexpr int kTrustBonus = 30;
constexpr int kNewCertificateDays = 14;
constexpr int kEstablishedCertificateDays = 30;

// A name that takes longer to resolve counts as one without an address.
constexpr auto kDnsTimeout = 5s;
constexpr auto kPortConnectTimeout = 800ms;
constexpr auto kPortReadTimeout = 500ms;
constexpr auto kRedirectTimeout = 4s;
constexpr auto kTlsTimeout = 3s;

constexpr std::string_view kRedirectUserAgent = "Mozilla/5.0";

// Of a port's answer, the evidence keeps this many characters.
constexpr std::size_t kLongestServiceText = 60;

bool has_trusted_issuer(const net::TlsCertificate& certificate) {
    return std::ranges::any_of(certificate.issuer, [](const net::NameAttribute& attribute) {
        return std::ranges::any_of(kTrustedCas, [&](std::string_view name) {
            return attribute.value.find(name) != std::string::npos;
        });
    });
}

// A port that answered the probe, with what it answered.
struct OpenPort {
    unsigned short port = 0;
    std::string answer;
};

std::string format_port_list(const std::vector<OpenPort>& ports) {
    std::string out = "[";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += std::to_string(ports[i].port);
    }
    return out + "]";
}

// Where the trace ended, in the domain's own form: the domain itself without
// a redirect, otherwise the network location of the last Location as
// written, converted as the domain was.
std::string final_host_of(const net::HttpResponse& response, const std::string& domain) {
    return response.redirects == 0 ? domain : scanned_address(response.final_url).domain;
}

// The first line of a service's answer, as evidence: printable ASCII only,
// since the bytes are the server's, and short.
std::string service_text(std::string_view answer) {
    std::string text;
    for (const char c : answer.substr(0, answer.find_first_of("\r\n"))) {
        if (text.size() == kLongestServiceText) {
            text += "...";
            break;
        }
        text += c >= ' ' && c <= '~' ? c : '?';
    }
    return text;
}

std::vector<std::string> port_evidence(const std::vector<OpenPort>& ports) {
    std::vector<std::string> evidence;
    evidence.reserve(ports.size());
    for (const OpenPort& open : ports) {
        evidence.push_back("Porta aperta: " + std::to_string(open.port) +
                           " (risponde: " + service_text(open.answer) + ")");
    }
    return evidence;
}

// The issuer name as one text: "O=Let's Encrypt, CN=R3".
std::string issuer_text(const net::TlsCertificate& certificate) {
    std::string text;
    for (const net::NameAttribute& attribute : certificate.issuer) {
        text += (text.empty() ? "" : ", ") + attribute.type + "=" + attribute.value;
    }
    return text;
}

// Whole days from the validity start to now, rounded towards the past, so
// that a start 23 hours ago gives 0 and one in the future a negative age.
long long age_in_days(std::chrono::system_clock::time_point not_before) {
    return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now() - not_before)
        .count();
}

// Runs `work` on a thread of its own. Where no thread can be started, the
// work runs on the caller's thread when it asks for the result: slower, never
// lost.
template <typename Work>
std::future<std::invoke_result_t<Work>> start_concurrently(const Work& work) {
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, work);
    }
}

// Probes every port at once: a host that drops packets costs one connect
// time-out, not one per port. The open ones come back in the order of `ports`.
// Nothing when the stop signal cut a probe short: a stopped probe tells
// nothing about its port.
std::optional<std::vector<OpenPort>> open_ports_among(const std::string& host,
                                                      const std::vector<unsigned short>& ports,
                                                      const net::HttpClientOptions& network) {
    std::vector<std::future<net::TcpProbeResult>> probes;
    probes.reserve(ports.size());
    for (const unsigned short port : ports) {
        probes.push_back(start_concurrently([&host, &network, port] {
            return net::probe_tcp({.host = host,
                                   .port = port,
                                   .connect_timeout = kPortConnectTimeout,
                                   .payload = "\r\n",
                                   .read_timeout = kPortReadTimeout,
                                   .max_read = 1024,
                                   .pinned_host = network.pinned_host,
                                   .stop = network.abort});
        }));
    }
    std::vector<OpenPort> open_ports;
    bool stopped = false;
    for (std::size_t index = 0; index < ports.size(); ++index) {
        net::TcpProbeResult probe = probes[index].get();
        stopped = stopped || probe.stopped;
        if (probe.open) {
            open_ports.push_back({ports[index], std::move(probe.answer)});
        }
    }
    if (stopped) {
        return std::nullopt;
    }
    return open_ports;
}

}  // namespace

bool is_private_address(std::string_view ipv4) {
    return std::ranges::any_of(kPrivatePrefixes,
                               [&](std::string_view prefix) { return ipv4.starts_with(prefix); });
}

std::vector<std::string> redirect_chain_evidence(const std::vector<net::ResponseHop>& hops) {
    std::vector<std::string> evidence;
    evidence.reserve(hops.size());
    for (std::size_t index = 0; index < hops.size(); ++index) {
        const net::ResponseHop& hop = hops[index];
        std::string line = "Salto " + std::to_string(index + 1) + ": " + hop.url + " \u2192 " +
                           std::to_string(hop.status);
        if (hop.location) {
            line += ", Location: " + *hop.location;
        }
        if (!hop.address.empty()) {
            line += ", indirizzo " + hop.address;
        }
        evidence.push_back(std::move(line));
    }
    return evidence;
}

bool is_known_redirector(std::string_view domain) {
    return std::ranges::any_of(kKnownRedirectors, [&](std::string_view entry) {
        return domain == entry || (domain.size() > entry.size() && domain.ends_with(entry) &&
                                   domain[domain.size() - entry.size() - 1] == '.');
    });
}

DeepSecurityCheck::DeepSecurityCheck(std::string url, std::string domain, LogSink log,
                                     DeepCheckOptions options)
    : url_(std::move(url)),
      domain_(std::move(domain)),
      host_(net::host_name(domain_)),
      log_(std::move(log)),
      options_(std::move(options)) {}

void DeepSecurityCheck::start() {
    if (running_) {
        return;
    }
    constexpr std::array<Probe, 4> kProbes{
        &DeepSecurityCheck::check_dns_infrastructure, &DeepSecurityCheck::check_critical_ports,
        &DeepSecurityCheck::trace_and_analyze_redirects, &DeepSecurityCheck::analyze_ssl_lifecycle};
    // Copied here, before any probe reports into this check's totals.
    const DeepSecurityCheck check = *this;
    running_ = std::make_shared<std::vector<std::future<ProbeRecord>>>();
    running_->reserve(kProbes.size());
    for (const Probe probe : kProbes) {
        running_->push_back(
            start_concurrently([check, probe] { return run_recorded(check, probe); }));
    }
}

std::pair<int, Findings> DeepSecurityCheck::execute_all_checks() {
    start();
    log_("\n--- 7. DEEP SECURITY CHECK (Analisi Infrastrutturale Avanzata) ---");
    // A probe that failed ends the stage after its own lines; the probes
    // still running are waited for by their futures.
    for (std::future<ProbeRecord>& probe : *running_) {
        report(probe.get());
    }
    return {penalties_, findings_};
}

// The probe runs on its own copy of the check that logs into the record and
// keeps its own totals, so that probes running at once share nothing they
// write.
DeepSecurityCheck::ProbeRecord DeepSecurityCheck::run_recorded(DeepSecurityCheck isolated,
                                                               Probe probe) {
    ProbeRecord record;
    isolated.log_ = [&record](const std::string& line) { record.lines.push_back(line); };
    isolated.penalties_ = 0;
    isolated.findings_.clear();
    try {
        (isolated.*probe)();
    } catch (...) {
        record.failure = std::current_exception();
    }
    record.penalties = isolated.penalties_;
    record.findings = std::move(isolated.findings_);
    record.redirect_chain = std::move(isolated.redirect_chain_);
    return record;
}

void DeepSecurityCheck::report(ProbeRecord record) {
    for (const std::string& line : record.lines) {
        log_(line);
    }
    penalties_ += record.penalties;
    std::ranges::move(record.findings, std::back_inserter(findings_));
    if (!record.redirect_chain.empty()) {
        redirect_chain_ = std::move(record.redirect_chain);
    }
    if (record.failure) {
        std::rethrow_exception(record.failure);
    }
}

void DeepSecurityCheck::raise(int points, Finding finding) {
    penalties_ += points;
    finding.points = points;
    findings_.push_back(std::move(finding));
}

void DeepSecurityCheck::check_dns_infrastructure() {
    log_("[DEEP-SEC] Risoluzione record A (IPv4) / DNS Resolver...");
    const net::Ipv4Lookup lookup = net::lookup_ipv4(host_, kDnsTimeout, options_.http.abort);
    if (lookup.stopped) {
        return;
    }
    if (!lookup.address) {
        raise(kMissingDnsPenalty, {std::string(kFindingMissingDns),
                                   impact_of(kMissingDnsPenalty),
                                   {"Host senza indirizzo IPv4: " + host_}});
        log_(
            "[CRITICAL] Server DNS non raggiungibile. Host inesistente, parcheggiato o oscurato "
            "volutamente." +
            penalty_note(kMissingDnsPenalty));
        return;
    }
    log_("[OK] Hosting Localizzato su IP: " + *lookup.address);
    if (is_private_address(*lookup.address)) {
        raise(kPrivateAddressPenalty,
              {std::string(kFindingPrivateAddress), kMaxImpact, {"Indirizzo: " + *lookup.address}});
        log_(
            "[FATAL] Il nome utente a dominio risolve un IP di Loopback Aziendale. Possibile "
            "attacco SSRF massiccio!" +
            penalty_note(kPrivateAddressPenalty));
    }
}

void DeepSecurityCheck::check_critical_ports() {
    log_("[DEEP-SEC] Fingerprinting Porte Logiche Rischiose (Telnet/RDP/FTP/SSH)...");
    const std::optional<std::vector<OpenPort>> probed =
        open_ports_among(host_, options_.target_ports, options_.http);
    if (!probed) {
        return;
    }
    const std::vector<OpenPort>& open_ports = *probed;
    if (open_ports.empty()) {
        log_("[OK] La superficie d'attacco logistica d'amministrazione risulta chiusa.");
        return;
    }
    raise(kExposedPortsPenalty, {std::string(kFindingExposedAdminPorts),
                                 impact_of(kExposedPortsPenalty), port_evidence(open_ports)});
    log_("[FATAL] Esposizione pubblica di porte amministrative " + format_port_list(open_ports) +
         ". Il server è probabilmente una Botnet o Sandbox maleconfigurata." +
         penalty_note(kExposedPortsPenalty));
}

void DeepSecurityCheck::trace_and_analyze_redirects() {
    log_("[DEEP-SEC] Tracciamento dei Redirect (Cloaking / Traffic Distribution System)...");
    const net::HttpRequest request{.url = http_request_url(url_),
                                   .headers = {{"User-Agent", std::string(kRedirectUserAgent)}},
                                   .connect_timeout = kRedirectTimeout,
                                   .wait_timeout = kRedirectTimeout,
                                   .body = net::BodyMode::none};
    const net::HttpResult result = net::HttpClient(options_.http).perform(request);
    if (result.answered()) {
        redirect_chain_ = result.response->hops;
    }
    if (result.answered() &&
        result.response->refused_redirect == net::RedirectRefusal::internal_address) {
        report_internal_redirect(result.response->refused_location);
        return;
    }
    if (!result.succeeded()) {
        log_(
            "[WARN] Impossibile confermare la solidità dei redirect (Time-out o Protezione "
            "DDoS).");
        return;
    }
    // A plain suffix test: "shop-example.com" counts as the site of
    // "example.com", as any sub-domain does.
    const std::string final_host = final_host_of(*result.response, domain_);
    if (final_host.ends_with(domain_)) {
        log_("[OK] Nessuna catena di reindirizzamento cross-origin malevola rilevata.");
        return;
    }
    if (is_known_redirector(domain_)) {
        log_("[OK] Rilevato URL Shortener / Redirector noto (" + domain_ +
             "). Redirect trans-dominio fisiologico verso: " + final_host);
        return;
    }
    std::vector<std::string> evidence{"Host finale: " + final_host};
    std::ranges::move(redirect_chain_evidence(redirect_chain_), std::back_inserter(evidence));
    raise(kCrossOriginPenalty, {std::string(kFindingCrossOriginRedirect),
                                impact_of(kCrossOriginPenalty), std::move(evidence)});
    log_("[CRITICAL] L'URL ha forzato un redirect fuori dalla zona sicura verso -> " + final_host +
         ". Rischio Invasivo Cloaking!" + penalty_note(kCrossOriginPenalty));
}

// The HTTP client stopped at the hop into the internal network; no request
// went there.
void DeepSecurityCheck::report_internal_redirect(const std::string& location) {
    // Where the redirect tried to lead is the target's doing, not the
    // scanned site's own address: no allowlist entry silences it.
    std::vector<std::string> evidence{"Redirect verso: " + location};
    std::ranges::move(redirect_chain_evidence(redirect_chain_), std::back_inserter(evidence));
    raise(kPrivateAddressPenalty, threat_intelligence({std::string(kFindingPrivateAddress),
                                                       kMaxImpact, std::move(evidence)}));
    log_("[FATAL] Il redirect conduce a un IP della rete interna (" + location +
         "): connessione bloccata. Possibile attacco SSRF massiccio!" +
         penalty_note(kPrivateAddressPenalty));
}

void DeepSecurityCheck::analyze_ssl_lifecycle() {
    log_("[DEEP-SEC] Deep Lifecycle Certificato SSL (Prevenzione Phishing Neonato)...");
    const net::TlsProbeResult probe =
        net::TlsProbe(options_.tls)
            .inspect(host_, tls_port_of(url_, options_.tls_port), kTlsTimeout);
    if (probe.stopped) {
        return;
    }
    if (!probe.certificate) {
        log_("[WARN] Analisi SSL Lifecycle abortita o HTTP Puro: " + probe.error);
        return;
    }
    const bool trusted = has_trusted_issuer(*probe.certificate);
    if (trusted) {
        log_(
            "[OK] Certificato emesso da una Registration Authority (CA) primara a livello "
            "globale. (Trust Bonus Identificato)");
    }
    if (!probe.certificate->not_before) {
        return;
    }
    const long long age_days = age_in_days(*probe.certificate->not_before);
    log_("[INFO] Certificato SSL emesso " + std::to_string(age_days) + " giorni fa...");
    if (age_days <= kNewCertificateDays && !trusted) {
        raise(kDisposableCertificatePenalty,
              {std::string(kFindingNewbornCertificate),
               impact_of(kDisposableCertificatePenalty),
               {"Emittente: " + issuer_text(*probe.certificate),
                "Emesso " + std::to_string(age_days) + " giorni fa"}});
        log_("[CRITICAL] Certificato troppo recente (" + std::to_string(age_days) +
             "g) emesso da CA minore. Configurazione tipica di URL Phishing temporanei!" +
             penalty_note(kDisposableCertificatePenalty));
        return;
    }
    log_("[OK] Storicizzazione crittografica confermata.");
    if (trusted && age_days > kEstablishedCertificateDays) {
        penalties_ -= kTrustBonus;
        log_(
            "[INFO] Assegnato Trust Bonus architetturale (-30 malus) per storica validità "
            "SSL/TLS.");
    }
}

}  // namespace tavrion::scanner
