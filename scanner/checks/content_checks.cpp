#include "scanner/checks/content_checks.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

#include "scanner/finding_names.h"
#include "scanner/scanned_address.h"
#include "text/ascii_text.h"
#include "text/keyword_automaton.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/90.0.4430.85 Safari/537.36";
constexpr auto kWaitTimeout = 12s;
// A page sent a byte at a time is cut here and analysed as far as it came.
constexpr auto kPageDeadline = 4 * kWaitTimeout;
// A web page is far smaller; a target that is a large download is analysed on
// its first part only.
constexpr std::size_t kBodyCap = std::size_t{10} * 1024 * 1024;

constexpr std::array<std::string_view, 10> kLegalKeywords{
    "privacy policy", "cookie policy",    "termini e condizioni", "p. iva",
    "partita iva",    "terms of service", "legal notice",         "privacy",
    "terms",          "condizioni"};

constexpr std::array<std::string_view, 10> kScamKeywords{
    "il tuo pc è infetto", "hai vinto",          "scade tra",       "conto bloccato",
    "azione richiesta",    "guadagni garantiti", "cura miracolosa", "rinnova subito",
    "password scaduta",    "bonus esclusivo"};

constexpr std::array<std::string_view, 5> kCryptoKeywords{
    "paga in bitcoin", "solo crypto", "send btc", "wallet address", "trasferimento eth"};

// clang-format off
constexpr std::array<std::string_view, 38> kPiracyKeywords{
    "torrent download", "torrent search", "magnet link", "seeders", "leechers",
    "cracked version", "crack pc", "scarica gratis film", "limetorrents", "thepiratebay",
    "warez", "keygen", "serial key", "nulled", "free download full", "1fichier", "uptobox",
    "rapidgator", "direct download", "ddl", "bdrip", "web-dl", "webrip", "h264", "h.264",
    "x264", "h265", "h.265", "x265", "hevc", "xvid", "p2p", "ed2k", "emule", "release group",
    "yts", "1337x", "btdig"};
// clang-format on

// Looked for as plain substrings.
enum Marker : std::size_t {
    kIframe,
    kZeroWidth,
    kDisplayNone,
    kDisplayNoneSpaced,
    kEvalUnescape,
    kEvalAtob,
    kWasmInstantiate,
    kCoinhive,
    kMonero,
    kTitleOpen,
    kMarkerCount
};
// clang-format off
constexpr std::array<std::string_view, kMarkerCount> kMarkers{
    "iframe src=", R"(width="0")", "display:none", "display: none", "eval(unescape(",
    "eval(atob(", "webassembly.instantiate", "coinhive", "monero", "<title>"};
// clang-format on
constexpr std::string_view kTitleClose = "</title>";

// Any of these makes the page worth reading for impersonation: the fields
// and scripts that check_impersonation looks at all name one of them.
constexpr std::array<std::string_view, 10> kSecretFieldMarkers{
    "password", "passwd", "cc-number", "cc-csc",         "one-time-code",
    "cvv",      "cvc",    "otp",       "createelement(", "document.write("};

// Looked for with every space removed from them and from the page.
constexpr std::array<std::string_view, 2> kNoClickAttributes{R"(oncontextmenu="return false")",
                                                             R"(ondragstart="return false")"};

constexpr std::string_view kTitleMarker = "torrent/p2p (in_title)";
constexpr std::array<std::string_view, 2> kTitleWords{"torrent", "p2p"};

constexpr Points kNoLegalPenalty = 10;
constexpr Points kScamPenalty = 35;
constexpr Points kCryptoPenalty = 25;
constexpr Points kHiddenFramePenalty = 30;
constexpr Points kObfuscatedScriptPenalty = 40;
constexpr Points kMinerPenalty = 50;
constexpr Points kNoClickPenalty = 10;
constexpr Points kPiracyPenalty = 80;
constexpr Points kZeroTrustPenalty = 100;
constexpr Points kWafPenalty = 25;
constexpr Points kWafPiracyPenalty = 100;

constexpr std::array<long, 4> kRefusalStatuses{403, 401, 503, 429};

// The blanks around a header value.
constexpr std::string_view kHeaderBlanks = " \t";

// Every keyword and marker in one automaton, family after family, and the
// no-click attributes, which ignore spaces, after them: the page is read once
// for all of them.
constexpr std::size_t kScamBegin = kLegalKeywords.size();
constexpr std::size_t kCryptoBegin = kScamBegin + kScamKeywords.size();
constexpr std::size_t kPiracyBegin = kCryptoBegin + kCryptoKeywords.size();
constexpr std::size_t kMarkerBegin = kPiracyBegin + kPiracyKeywords.size();
constexpr std::size_t kSecretFieldBegin = kMarkerBegin + kMarkers.size();
constexpr std::size_t kNoClickBegin = kSecretFieldBegin + kSecretFieldMarkers.size();

const text::KeywordAutomaton& page_patterns() {
    static const text::KeywordAutomaton automaton = [] {
        std::vector<std::string_view> exact;
        for (const auto& family : {std::span<const std::string_view>(kLegalKeywords),
                                   std::span<const std::string_view>(kScamKeywords),
                                   std::span<const std::string_view>(kCryptoKeywords),
                                   std::span<const std::string_view>(kPiracyKeywords),
                                   std::span<const std::string_view>(kMarkers),
                                   std::span<const std::string_view>(kSecretFieldMarkers)}) {
            exact.insert(exact.end(), family.begin(), family.end());
        }
        return text::KeywordAutomaton(exact, kNoClickAttributes, ' ');
    }();
    return automaton;
}

// What the page text holds, found in one reading of it.
struct PageEvidence {
    std::bitset<kLegalKeywords.size()> legal;
    std::bitset<kScamKeywords.size()> scam;
    std::bitset<kCryptoKeywords.size()> crypto;
    std::bitset<kPiracyKeywords.size()> piracy;
    std::bitset<kMarkerCount> markers;
    std::size_t title_begin = std::string_view::npos;  // just past the first "<title>"
    bool no_click = false;
    bool piracy_in_title = false;
    bool names_secret_fields = false;

    bool has(Marker marker) const { return markers.test(marker); }
};

// Records a whole-word keyword once; later occurrences need no boundary test.
template <std::size_t N>
void note_whole_word(std::bitset<N>& found, std::size_t index, std::string_view page,
                     std::size_t length, std::size_t end) {
    if (!found.test(index) && text::is_whole_word_at(page, end - length, end)) {
        found.set(index);
    }
}

// The title runs from the first "<title>" to the first "</title>" after it,
// or to the end of the page.
bool title_mentions_piracy(std::string_view page, std::size_t title_begin) {
    if (title_begin == std::string_view::npos) {
        return false;
    }
    const auto title_end = page.find(kTitleClose, title_begin);
    const std::string_view title =
        page.substr(title_begin, title_end == std::string_view::npos ? std::string_view::npos
                                                                     : title_end - title_begin);
    return std::ranges::any_of(kTitleWords,
                               [&](std::string_view word) { return text::contains(title, word); });
}

PageEvidence gather_evidence(std::string_view page) {
    const text::KeywordAutomaton& patterns = page_patterns();
    PageEvidence evidence;
    patterns.for_each_match(page, [&](std::size_t pattern, std::size_t end) {
        const std::size_t length = patterns.pattern_length(pattern);
        if (pattern < kScamBegin) {
            evidence.legal.set(pattern);
        } else if (pattern < kCryptoBegin) {
            note_whole_word(evidence.scam, pattern - kScamBegin, page, length, end);
        } else if (pattern < kPiracyBegin) {
            note_whole_word(evidence.crypto, pattern - kCryptoBegin, page, length, end);
        } else if (pattern < kMarkerBegin) {
            note_whole_word(evidence.piracy, pattern - kPiracyBegin, page, length, end);
        } else if (pattern < kSecretFieldBegin) {
            evidence.markers.set(pattern - kMarkerBegin);
            if (pattern - kMarkerBegin == kTitleOpen) {
                evidence.title_begin = std::min(evidence.title_begin, end);
            }
        } else if (pattern < kNoClickBegin) {
            evidence.names_secret_fields = true;
        } else {
            evidence.no_click = true;
        }
    });
    evidence.piracy_in_title = title_mentions_piracy(page, evidence.title_begin);
    return evidence;
}

template <std::size_t N>
std::vector<std::string> hits_in_list_order(const std::bitset<N>& found,
                                            const std::array<std::string_view, N>& keywords) {
    std::vector<std::string> hits;
    for (std::size_t i = 0; i < N; ++i) {
        if (found.test(i)) {
            hits.emplace_back(keywords[i]);
        }
    }
    return hits;
}

std::vector<std::string> piracy_hits_of(const PageEvidence& evidence) {
    std::vector<std::string> hits = hits_in_list_order(evidence.piracy, kPiracyKeywords);
    if (evidence.piracy_in_title) {
        hits.emplace_back(kTitleMarker);
    }
    return hits;
}

// The markers among `markers` that the page holds, as a Finding's evidence.
std::vector<std::string> marker_evidence(const PageEvidence& evidence,
                                         std::initializer_list<Marker> markers) {
    std::vector<std::string> found;
    for (const Marker marker : markers) {
        if (evidence.has(marker)) {
            found.push_back("Marcatore: " + std::string(kMarkers[marker]));
        }
    }
    return found;
}

const std::string kNoLegalEvidence = "Indicatori legali trovati: 0";

// The HTML checks, in their fixed order. Returns the legal count.
int run_html_checks(const PageEvidence& evidence, ScanTally& tally, const LogSink& log) {
    const int legal_count = static_cast<int>(evidence.legal.count());
    if (legal_count == 0) {
        tally.add(kNoLegalPenalty, {std::string(kFindingNoLegalCompliance),
                                    impact_of(kNoLegalPenalty),
                                    {kNoLegalEvidence}});
        log("[WARN] Impossibile trovare documentazione aziendale legale essenziale." +
            penalty_note(kNoLegalPenalty));
    } else {
        log("[OK] Rilevati indicatori normativi UE o Terms & Conditions (" +
            std::to_string(legal_count) + " documenti/link trovati).");
    }
    if (evidence.scam.any()) {
        tally.add(kScamPenalty,
                  {std::string(kFindingPhishingPattern), impact_of(kScamPenalty),
                   keyword_evidence(hits_in_list_order(evidence.scam, kScamKeywords))});
        log("[CRITICAL] Il sito tenta di far leva su panico, urgenza o soldi facili (Keywords: " +
            keyword_list(hits_in_list_order(evidence.scam, kScamKeywords)) + ")." +
            penalty_note(kScamPenalty));
    }
    if (evidence.crypto.any()) {
        tally.add(kCryptoPenalty,
                  {std::string(kFindingCryptoOnlyPayments), impact_of(kCryptoPenalty),
                   keyword_evidence(hits_in_list_order(evidence.crypto, kCryptoKeywords))});
        log("[WARN] Metodi di pagamento opachi. Spinta al saldo via portafogli Blockchain anonime "
            "(Rischio Crypto Scam)." +
            penalty_note(kCryptoPenalty));
    }
    if (evidence.has(kIframe) && (evidence.has(kZeroWidth) || evidence.has(kDisplayNone) ||
                                  evidence.has(kDisplayNoneSpaced))) {
        tally.add(
            kHiddenFramePenalty,
            {std::string(kFindingHiddenFrame), impact_of(kHiddenFramePenalty),
             marker_evidence(evidence, {kIframe, kZeroWidth, kDisplayNone, kDisplayNoneSpaced})});
        log("[CRITICAL] Rilevato Frame HTML invisibile 0x0. Tecnica per fare Drive-by o Drop di "
            "malware silente all'apertura del sito." +
            penalty_note(kHiddenFramePenalty));
    }
    if (evidence.has(kEvalUnescape) || evidence.has(kEvalAtob)) {
        tally.add(kObfuscatedScriptPenalty,
                  {std::string(kFindingObfuscatedScript), impact_of(kObfuscatedScriptPenalty),
                   marker_evidence(evidence, {kEvalUnescape, kEvalAtob})});
        log("[CRITICAL] Codice di rendering web malevolo / Javascript Offuscato base64 o "
            "esadecimale." +
            penalty_note(kObfuscatedScriptPenalty));
    }
    if (evidence.has(kWasmInstantiate) || evidence.has(kCoinhive) || evidence.has(kMonero)) {
        tally.add(kMinerPenalty,
                  {std::string(kFindingBrowserMiner), impact_of(kMinerPenalty),
                   marker_evidence(evidence, {kWasmInstantiate, kCoinhive, kMonero})});
        log("[CRITICAL] Componenti d'esecuzione WebAssembly malevoli rinvenuti. Possibile "
            "CPU-jacking e CryptoMining." +
            penalty_note(kMinerPenalty));
    }
    if (evidence.no_click) {
        tally.add(kNoClickPenalty, {std::string(kFindingNoClickEvasion),
                                    impact_of(kNoClickPenalty),
                                    {"Attributo: oncontextmenu o ondragstart=\"return false\""}});
        log("[WARN] Il DOM forza il blocco dell'ispezione tasto-destro e copia. Solitamente "
            "associato a truffe (Skimming) o Clone-Site." +
            penalty_note(kNoClickPenalty));
    }
    const std::vector<std::string> piracy_hits = piracy_hits_of(evidence);
    if (piracy_hits.size() >= 2 || (piracy_hits.size() == 1 && legal_count == 0)) {
        tally.add(kPiracyPenalty,
                  {std::string(kFindingPiracyKeywords), kMaxImpact, keyword_evidence(piracy_hits)});
        log("[FATAL] Rilevate inequivocabili tracce Pirateria (" + keyword_list(piracy_hits) +
            "). Assenza di scudi legali. Rischio infezione/Ransomware estremo.");
    } else if (piracy_hits.size() == 1) {
        log("[WARN] Trovate tracce isolate di termini P2P (" + piracy_hits.front() +
            "). Monitoraggio attento raccomandato, ma ecosistema legalmente conforme.");
    }
    return legal_count;
}

// Behaviour that, on a page without any legal text, condemns the site. Its
// frame and script tests are narrower than those of the HTML checks.
bool shows_malicious_behaviour(const PageEvidence& evidence) {
    return evidence.scam.any() || evidence.crypto.any() ||
           (evidence.has(kIframe) && evidence.has(kZeroWidth)) || evidence.has(kEvalAtob) ||
           evidence.piracy.any() || evidence.piracy_in_title;
}

// What condemned a page without legal text: its malicious behaviour.
std::vector<std::string> zero_trust_evidence(const PageEvidence& evidence) {
    const bool hidden_frame = evidence.has(kIframe) && evidence.has(kZeroWidth);
    std::vector<std::string> found{kNoLegalEvidence};
    for (const std::vector<std::string>& part :
         {keyword_evidence(hits_in_list_order(evidence.scam, kScamKeywords)),
          keyword_evidence(hits_in_list_order(evidence.crypto, kCryptoKeywords)),
          hidden_frame ? marker_evidence(evidence, {kIframe, kZeroWidth})
                       : std::vector<std::string>{},
          marker_evidence(evidence, {kEvalAtob}), keyword_evidence(piracy_hits_of(evidence))}) {
        found.insert(found.end(), part.begin(), part.end());
    }
    return found;
}

void report_error_status(long status, const std::vector<std::string>& found_url_threats,
                         bool osint_piracy_listed, ScanTally& tally, const LogSink& log) {
    if (std::ranges::find(kRefusalStatuses, status) == kRefusalStatuses.end()) {
        log("[WARN] Scrape fallito con stato HTTP anomalo: " + std::to_string(status) + ".");
        return;
    }
    const std::string status_evidence = "Stato HTTP: " + std::to_string(status);
    tally.add(kWafPenalty,
              {std::string(kFindingExtremeWaf), impact_of(kWafPenalty), {status_evidence}});
    log("[WARN] Accesso negato (HTTP " + std::to_string(status) +
        "). Il server usa difese Anti-Bot/Cloudflare per celare il contenuto agli analizzatori di "
        "sicurezza. L'assenza delle regole legali è forzosamente presunta negativa in indagine." +
        penalty_note(kWafPenalty));
    if (osint_piracy_listed || !found_url_threats.empty()) {
        std::vector<std::string> evidence = keyword_evidence(found_url_threats);
        if (osint_piracy_listed) {
            evidence.emplace_back("Elencato da: OSINT Torrent Blocklist");
        }
        evidence.insert(evidence.begin(), status_evidence);
        tally.add(kWafPiracyPenalty,
                  {std::string(kFindingPiracyBehindWaf), kMaxImpact, std::move(evidence)});
        log("[FATAL] Il sito fonde URL compromessi e Cloudflare WAF estremo per coprirsi. Analisi "
            "bloccata ma il verdetto è indiscutibilmente ISOLARE.");
    }
}

net::HttpRequest page_request(const std::string& url) {
    return {.url = http_request_url(url),
            .headers = {{"User-Agent", std::string(kBrowserUserAgent)}},
            .connect_timeout = kWaitTimeout,
            .wait_timeout = kWaitTimeout,
            .deadline = kPageDeadline,
            .body = net::BodyMode::whole,
            .body_cap = kBodyCap,
            .keep_body_at_deadline = true};
}

}  // namespace

std::string media_type_of(const std::vector<net::Header>& headers) {
    const auto by_name = net::last_values_by_lower_name(headers);
    const auto header = by_name.find("content-type");
    if (header == by_name.end()) {
        return "text/plain";
    }
    const std::string_view value = header->second;
    std::string media_type =
        text::to_lower_ascii(text::trim_ascii(value.substr(0, value.find(';')), kHeaderBlanks));
    if (std::ranges::count(media_type, '/') != 1) {
        return "text/plain";
    }
    return media_type;
}

void check_page_content(std::string_view content_type, std::string_view body, ScanTally& tally,
                        const LogSink& log, const PageOrigin* origin) {
    // Only HTML pages are read: after any other response the legal count stays
    // at 1, so nothing below can fire.
    if (content_type.find("text/html") == std::string_view::npos) {
        log("[INFO] Stream di tipo '" + std::string(content_type) +
            "' dinamico/grezzo (API, CDN, Download o JS). Controlli Semantico/Legali sospesi per "
            "Falsi Positivi.");
        return;
    }
    const std::string page = text::to_lower(body);
    const PageEvidence evidence = gather_evidence(page);
    const int legal_count = run_html_checks(evidence, tally, log);
    if (legal_count == 0 && shows_malicious_behaviour(evidence)) {
        tally.add(kZeroTrustPenalty,
                  {std::string(kFindingZeroTrust), kMaxImpact, zero_trust_evidence(evidence)});
        log("[FATAL] Correlazione SOC scattata: Assenza assoluta di Policy Legali UNITA a trigger "
            "fraudolenti/tecnici. Massima inaffidabilità dimostrata. Risk Score decapitato in "
            "ambiente Enterprise.");
    }
    // A page that names no secret field is not read a second time.
    if (origin != nullptr && evidence.names_secret_fields) {
        check_impersonation(body, *origin, tally, log);
    }
}

void run_content_checks(const std::string& url, const std::vector<std::string>& found_url_threats,
                        bool osint_piracy_listed, ScanTally& tally, const ScanSink& sink,
                        const net::HttpClient& http, PageOrigin origin) {
    sink.set_progress(90);
    sink.set_status("6. Deep Content Scrape (Legal Compliance, Scam NLP, Behavioral)...");
    sink.log("\n--- 6. ANALISI CONTENUTI E COMPLIANCE BEHAVIORAL ---");
    const net::HttpResult result = http.perform(page_request(url));
    if (!result.answered()) {
        sink.log(
            "[WARN] Deep Content Parsing Scrape non riuscito (Bot-Protection passiva o Sito "
            "Offline: " +
            result.error + "). Bypass modulo comportamentale.");
        return;
    }
    const net::HttpResponse& response = *result.response;
    if (!result.succeeded()) {
        report_error_status(response.status, found_url_threats, osint_piracy_listed, tally,
                            sink.log);
        return;
    }
    if (response.cut_at_deadline) {
        sink.log("[WARN] Pagina ricevuta solo in parte: download interrotto dopo " +
                 std::to_string(std::chrono::seconds(kPageDeadline).count()) +
                 " secondi. Analisi eseguita sui " + std::to_string(response.body.size()) +
                 " byte ricevuti.");
    }
    origin.url = response.final_url.empty() ? http_request_url(url) : response.final_url;
    check_page_content(media_type_of(response.headers), response.body, tally, sink.log, &origin);
}

}  // namespace tavrion::scanner
