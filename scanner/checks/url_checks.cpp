/*
 * Scores a web address from its text: protocol, host, length, path, keywords and file extension.
 * The three check functions callable from outside pass the caller's tally and log through small
 * independent checks; one that hits adds points with a finding as evidence and writes a log line.
 * The order of the checks therefore sets the order of findings and messages, not whether a check
 * hits. Matched keywords and imitated brands are also returned, as copies, for the caller to use.
 */
#include "scanner/checks/url_checks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "net/brand_domains.h"
#include "net/url_parts.h"
#include "scanner/finding_names.h"
#include "text/ascii_text.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

constexpr std::array<std::string_view, 7> kShortenerHosts{"bit.ly", "tinyurl.com", "goo.gl", "t.co",
                                                          "ow.ly",  "is.gd",       "buff.ly"};

// Looked up as literal text, so "%00" is found only in a path whose percent escapes have not been
// decoded.
constexpr std::array<std::string_view, 4> kSuspiciousPathSequences{"%00", "..", "@", "//"};

constexpr std::array<std::string_view, 14> kUrlThreatKeywords{
    "torrent", "crack", "warez", "keygen",  "nulled", "piratebay",    "igruha",
    "btdig",   "1337x", "hack",  "skidrow", "repack", "freedownload", "yts"};

// Written without the dot and in lower case, because check_tld compares them with the bare text
// after the last dot.
constexpr std::array<std::string_view, 10> kRiskyTlds{"xyz", "top", "click", "pw", "cn",
                                                      "cc",  "tk",  "su",    "ru", "biz"};

// The array size must equal the number of entries. A larger size would leave empty views at the
// end, and file_kind would then call a path without an extension dangerous, since its extension is
// the empty string.
constexpr std::array<std::string_view, 11> kDangerousExtensions{
    ".exe", ".scr", ".bat", ".cmd", ".js", ".vbs", ".jar", ".ps1", ".docm", ".xlsm", ".pptm"};

constexpr std::array<std::string_view, 5> kArchiveExtensions{".zip", ".rar", ".7z", ".iso", ".img"};

constexpr std::size_t kLongUrlFrom = 80;  // characters; longer URLs are penalised
// At this rate the cap of 80 points is reached 320 characters past the limit, at a length of 400.
constexpr double kPointsPerExtraCharacter = 0.25;
constexpr Points kLongUrlCap = 80;
constexpr Points kSuspiciousSequencePoints = 20;
constexpr Points kUrlThreatPoints = 80;
// Only a value above the limit is penalised; one exactly equal to it is not.
constexpr double kEntropyLimit = 4.2;
constexpr Points kEntropyPoints = 35;
constexpr Points kRiskyTldPoints = 25;
constexpr Points kTyposquattingPoints = 40;
constexpr Points kDangerousFilePoints = 60;
constexpr Points kArchivePoints = 30;

// Compares whole values and respects case, so callers must bring the text into the form used in
// the list.
template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& list) {
    return std::ranges::find(list, value) != list.end();
}

// Exactly two decimals, whatever the process's locale.
std::string two_decimals(double value) {
    // std::to_chars writes no terminating zero, so the string is built from the range up to `end`.
    // A number too long for the 32 characters takes the error branch and also reads "nan".
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, 2);
    return error == std::errc{} ? std::string(buffer.data(), end) : std::string("nan");
}

// Needs a length of at least kLongUrlFrom, as the unsigned subtraction would wrap below it. With
// `least` at 15, a length of 100 gives 20 * 0.25 = 5 and is raised to 15, while 181 gives 25.25,
// rounded up to 26. The cap is applied last, so it also limits a larger `least`.
Points long_url_points(std::size_t length, Points least) {
    const double extra = static_cast<double>(length - kLongUrlFrom) * kPointsPerExtraCharacter;
    return std::min(kLongUrlCap, std::max(least, std::ceil(extra)));
}

void check_https(std::string_view url, Points penalty, ScanTally& tally, const LogSink& log) {
    if (net::has_scheme(url, "https")) {
        log("[OK] Protocollo HTTPS.");
        return;
    }
    const std::size_t scheme_end = url.find("://");
    const std::string scheme =
        scheme_end == std::string_view::npos ? "(nessuno)" : std::string(url.substr(0, scheme_end));
    tally.add(penalty,
              {std::string(kFindingInsecureProtocol), impact_of(penalty), {"Schema: " + scheme}});
    log("[WARN] Protocollo in chiaro. Possibile MITM / furto credenziali." + penalty_note(penalty));
}

void check_shortener(std::string_view domain, Points penalty, ScanTally& tally,
                     const LogSink& log) {
    // The whole domain must match, so a subdomain of a listed host does not count.
    if (!is_one_of(domain, kShortenerHosts)) {
        return;
    }
    tally.add(penalty, {std::string(kFindingShortener),
                        impact_of(penalty),
                        {"Shortener: " + std::string(domain)}});
    log("[WARN] Uso di shortener. L'URL nasconde la vera destinazione." + penalty_note(penalty));
}

void check_length(std::string_view url, Points least, ScanTally& tally, const LogSink& log) {
    // Counts code points rather than bytes, so an accented letter written directly in the URL is
    // not counted twice for its UTF-8 encoding.
    const std::size_t length = text::code_point_count(url);
    if (length <= kLongUrlFrom) {
        return;
    }
    const Points penalty = long_url_points(length, least);
    tally.add(penalty, {std::string(kFindingLongUrl),
                        impact_of(penalty),
                        {"Lunghezza: " + std::to_string(length) + " caratteri"}});
    log("[WARN] URL molto lungo/densa (" + std::to_string(length) +
        " caratteri). Potenziale offuscamento Payload o XSS/SQLi. Penalità progressiva applicata." +
        penalty_note(penalty));
}

// Each sequence counts once however often it occurs, but different ones add up: "/a/../b//c" holds
// both ".." and "//" and costs 40 points.
void check_path_sequences(std::string_view path, ScanTally& tally, const LogSink& log) {
    for (const std::string_view sequence : kSuspiciousPathSequences) {
        if (!text::contains(path, sequence)) {
            continue;
        }
        tally.add(kSuspiciousSequencePoints, {std::string(kFindingSuspiciousPath),
                                              impact_of(kSuspiciousSequencePoints),
                                              {"Sequenza: " + std::string(sequence)}});
        log("[WARN] Rilevato carattere/sequenza sospetta (" + std::string(sequence) +
            ") nell'URL. Rischio Directory Traversal o Bypass Authentication.");
    }
}

// Collects every matching keyword first and then adds one flat penalty, so three keywords cost the
// same 80 points as one. The result follows the order of the keyword list and is empty when
// nothing matched.
std::vector<std::string> check_url_threats(const ScannedAddress& address, ScanTally& tally,
                                           const LogSink& log) {
    // The keywords are lower case, so both parts are lowered before the search. They are searched
    // separately, which keeps a keyword from matching across the boundary between domain and path.
    const std::string domain = text::to_lower(address.domain);
    const std::string path = text::to_lower(address.path);
    std::vector<std::string> found;
    for (const std::string_view keyword : kUrlThreatKeywords) {
        if (text::contains(domain, keyword) || text::contains(path, keyword)) {
            found.emplace_back(keyword);
        }
    }
    if (!found.empty()) {
        tally.add(kUrlThreatPoints,
                  {std::string(kFindingPiracyInUrl), kMaxImpact, keyword_evidence(found)});
        log("[FATAL] Il nome del dominio o il perscorso URL presentano termini inequivocabili "
            "legati a pirateria o warez (" +
            keyword_list(found) +
            "). La pagina è stata sviluppata fin dall'origine con fini illeciti.");
    }
    return found;
}

void check_entropy(std::string_view domain, ScanTally& tally, const LogSink& log) {
    const double entropy = text::shannon_entropy(domain);
    // Logged for every domain, penalised or not. The comparison below uses the unrounded value, so
    // 4.203 is shown as 4.20 and still exceeds the limit.
    log("[INFO] Valore di Entropia del Dominio (DGA): " + two_decimals(entropy));
    if (entropy > kEntropyLimit) {
        tally.add(kEntropyPoints, {std::string(kFindingDga),
                                   impact_of(kEntropyPoints),
                                   {"Entropia: " + two_decimals(entropy)}});
        log("[ALERT] Entropia molto elevata. Possibile algoritmo di generazione dominio malware "
            "(DGA)." +
            penalty_note(kEntropyPoints));
    }
}

void check_tld(std::string_view domain, ScanTally& tally, const LogSink& log) {
    // Takes only the last label: "shop.example.xyz" gives "xyz" and "example.co.uk" gives "uk". A
    // host without a dot, or one ending in a dot, gives an empty text, which is not in the list.
    const std::size_t dot = domain.rfind('.');
    const std::string_view tld =
        dot == std::string_view::npos ? std::string_view{} : domain.substr(dot + 1);
    if (!is_one_of(tld, kRiskyTlds)) {
        return;
    }
    tally.add(
        kRiskyTldPoints,
        {std::string(kFindingRiskyTld), impact_of(kRiskyTldPoints), {"TLD: " + std::string(tld)}});
    log("[WARN] TLD '" + std::string(tld) + "' ad altissimo tasso di abuso criminale/phishing." +
        penalty_note(kRiskyTldPoints));
}

// A name that holds the brand's label imitates it, unless it lies under one
// of the brand's own registrable domains: www.google.com and google.de are
// Google's, google.com.evil.xyz is not.
bool imitates(std::string_view host, std::string_view brand) {
    // The label is the part before the first dot, "example" for "example.com"; a brand without a
    // dot is used whole.
    const std::string_view label = brand.substr(0, brand.find('.'));
    // The length condition drops hosts at least two characters shorter than the brand's domain.
    // For the brand "abcd.co.uk" (10), "abcd.it" gives 7 + 2 = 9 and is passed over, while
    // "abcd.info" gives 11 and goes on to the ownership test.
    return host != brand && text::contains(host, label) &&
           text::code_point_count(host) + 2 > brand.size() && !net::is_own_domain_of(brand, host);
}

std::vector<std::string> check_brands(std::string_view domain, ScanTally& tally,
                                      const LogSink& log) {
    std::vector<std::string> imitated;
    // Does not stop at the first hit: a host that imitates two brands is penalised twice, 80
    // points in all, and both are returned in the order of the brand list.
    for (const net::Brand& known : net::well_known_brands()) {
        const std::string_view brand = known.domain;
        if (!imitates(domain, brand)) {
            continue;
        }
        imitated.emplace_back(brand);
        tally.add(kTyposquattingPoints, {std::string(kFindingTyposquatting),
                                         impact_of(kTyposquattingPoints),
                                         {"Brand imitato: " + std::string(brand)}});
        log("[CRITICAL] Dominio strutturato per imitare o contenere il brand '" +
            std::string(brand) + "' (Typosquatting/Phishing)." +
            penalty_note(kTyposquattingPoints));
    }
    return imitated;
}

}  // namespace

// The three configurable penalties go to the first three checks; the path and keyword checks use
// the fixed points above. Returns the keywords found in the domain or path.
std::vector<std::string> check_static_url(const ScannedAddress& address,
                                          const PenaltySettings& penalties, ScanTally& tally,
                                          const LogSink& log) {
    check_https(address.url, penalties.no_https, tally, log);
    check_shortener(address.domain, penalties.shortener, tally, log);
    check_length(address.url, penalties.long_url, tally, log);
    check_path_sequences(address.path, tally, log);
    return check_url_threats(address, tally, log);
}

// The host should arrive in lower case, since check_tld compares it as it stands. Returns the
// domains of the imitated brands.
std::vector<std::string> check_domain_name(std::string_view host, ScanTally& tally,
                                           const LogSink& log) {
    check_entropy(host, tally, log);
    check_tld(host, tally, log);
    return check_brands(host, tally, log);
}

// Expects a path without query or fragment, because everything after the last dot becomes part of
// the extension: "/get.exe?x=1" would give ".exe?x=1".
std::string file_extension(std::string_view path) {
    // Looking only at the last segment keeps dots in directory names out: "/v1.2/setup" has no
    // extension, while "/v1.2/Setup.EXE" gives ".exe".
    const std::size_t slash = path.rfind('/');
    const std::string_view segment =
        slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = segment.rfind('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    return "." + text::to_lower(segment.substr(dot + 1));
}

// Expects the form file_extension returns, lower case with the leading dot; "exe" alone would be
// ordinary. Anything in neither list is ordinary too, including the empty extension.
FileKind file_kind(std::string_view extension) {
    if (is_one_of(extension, kDangerousExtensions)) {
        return FileKind::dangerous;
    }
    return is_one_of(extension, kArchiveExtensions) ? FileKind::archive : FileKind::ordinary;
}

// Adds at most one finding, because only the last extension counts: "report.zip.exe" is judged as
// ".exe" and costs 60 points, with nothing added for the archive.
void check_file_extension(std::string_view path, ScanTally& tally, const LogSink& log) {
    const std::string extension = file_extension(path);
    const FileKind kind = file_kind(extension);
    if (kind == FileKind::dangerous) {
        tally.add(kDangerousFilePoints, {std::string(kFindingMalwareFile),
                                         impact_of(kDangerousFilePoints),
                                         {"Estensione: " + extension}});
        log("[CRITICAL] Target richiede il download di un file eseguibile/scriptato (" + extension +
            "). Rischio Malware Elevato." + penalty_note(kDangerousFilePoints));
    } else if (kind == FileKind::archive) {
        tally.add(kArchivePoints, {std::string(kFindingEncryptedArchive),
                                   impact_of(kArchivePoints),
                                   {"Estensione: " + extension}});
        log("[WARN] Target di download è un archivio (" + extension +
            "). Gli O-Day spesso viaggiano zippati." + penalty_note(kArchivePoints));
    } else {
        log("[OK] Nessuna estensione binaria o di scripting isolata nell'URL.");
    }
}

}  // namespace tavrion::scanner
