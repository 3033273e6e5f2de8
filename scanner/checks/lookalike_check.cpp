/*
 * Decides whether a host name imitates a protected domain and turns each hit into a finding and a
 * log line. The host is first split into its written, lower-case and Unicode forms, and a host
 * whose registrable domain is itself in the index goes no further. The search then runs its passes
 * one after another over one shared list of matches. A brand already in that list is not added
 * again, so the order of the passes decides which explanation is reported. Only when the search
 * brings nothing are the labels put to the spoof checker.
 */
#include "scanner/checks/lookalike_check.h"

#include <algorithm>
#include <array>
#include <optional>

#include "net/idna.h"
#include "net/registrable_domain.h"
#include "scanner/checks/spoof_checker.h"
#include "scanner/checks/typo_families.h"
#include "scanner/finding_names.h"
#include "text/ascii_text.h"

namespace tavrion::scanner {
namespace {

// Words that phishing joins to a brand's name, Italian and English, the
// longer first so that "aggiornamento" is taken before "aggiorna".
// clang-format off
constexpr std::array<std::string_view, 44> kActionWords{
    "aggiornamento", "verification", "assistenza", "spedizione", "pagamento", "sicurezza",
    "conferma", "recupero", "rimborso", "verifica", "aggiorna", "tracking", "security",
    "account", "support", "accesso", "supporto", "sblocco", "recovery", "confirm", "payment",
    "rewards", "premio", "signin", "secure", "verify", "update", "wallet", "unlock", "notifica",
    "consegna", "avviso", "accedi", "logon", "login", "claim", "bonus", "alert", "promo", "pacco",
    "gift", "auth", "help", "conto"};
// clang-format on

// A brand's label found inside a longer word of the name must be this long;
// a shorter one counts only as a word of its own ("ups-tracking").
constexpr std::size_t kShortestLabelInsideWord = 5;
// Shorter tokens are not looked up at all: in "ab-login" the two letters left beside the action
// word match nothing.
constexpr std::size_t kShortestLabelAsWord = 3;
// Labels this short under another suffix are somebody else's name as often
// as not.
constexpr std::size_t kShortestLabelUnderOtherSuffix = 4;
// Marks an action word already taken out of the label.
constexpr char kTakenWord = '*';
// Trimmed from both ends of the text between action words, so "-my-brand24-" is looked up as
// "my-brand".
constexpr std::string_view kPieceEdges = "-0123456789";

// A hit as index numbers. The brand is kept beside the domain because repeats are judged by brand:
// two domains of one brand give one match.
struct Match {
    std::uint32_t brand;
    std::uint32_t domain;
    std::string kind;
};

struct HostForms {
    std::string ascii;          // lower case, no trailing dot
    std::string registrable;    // "poste-verifica.it"
    std::string label;          // "poste-verifica"
    std::string suffix;         // "it"
    std::string written_label;  // the label as typed, letter case kept
    std::string unicode_host;
    std::string unicode_label;
    std::string unicode_suffix;
};

// Gives nothing when there is no registrable domain or it has no dot, so the code after it can
// count on a split into label and suffix.
std::optional<HostForms> forms_of(std::string_view ascii_host) {
    // The dot has to go before written_label is cut below, because that offset is counted from the
    // end of the host.
    if (!ascii_host.empty() && ascii_host.back() == '.') {
        ascii_host.remove_suffix(1);
    }
    HostForms forms;
    forms.ascii = text::to_lower_ascii(ascii_host);
    forms.registrable = net::registrable_domain(forms.ascii);
    const std::size_t dot = forms.registrable.find('.');
    if (forms.registrable.empty() || dot == std::string::npos) {
        return std::nullopt;
    }
    forms.label = forms.registrable.substr(0, dot);
    forms.suffix = forms.registrable.substr(dot + 1);
    forms.written_label = std::string(
        ascii_host.substr(ascii_host.size() - forms.registrable.size(), forms.label.size()));
    forms.unicode_host = net::idna_to_unicode(forms.ascii);
    const std::string unicode_registrable = net::idna_to_unicode(forms.registrable);
    const std::size_t unicode_dot = unicode_registrable.find('.');
    forms.unicode_label = unicode_registrable.substr(0, unicode_dot);
    forms.unicode_suffix = unicode_registrable.substr(unicode_dot + 1);
    return forms;
}

bool is_ascii(std::string_view text) {
    // Where plain char is signed, the bytes of a UTF-8 sequence are negative and would pass as
    // below 0x80 without the cast.
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The views point into `host`, which must outlive them. Even an empty host gives one (empty)
// label, so a caller may subtract one from the count.
std::vector<std::string_view> labels_of(std::string_view host) {
    std::vector<std::string_view> labels;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        labels.push_back(host.substr(start, dot - start));
        if (dot == std::string_view::npos) {
            return labels;
        }
        start = dot + 1;
    }
}

// Holds references to its arguments, which must outlive it, and serves for one run() only, since
// that moves the matches out.
class LookalikeSearch {
  public:
    LookalikeSearch(const HostForms& forms, const LookalikeIndex& index,
                    const std::vector<std::string>& skipped_brands)
        : forms_(forms), index_(index), skipped_brands_(skipped_brands) {
        // A host whose registered_domain belongs to a brand does not imitate that brand, so the
        // brand is remembered here and skipped() turns it away in each pass.
        if (const auto registered = index_.find_domain(net::registered_domain(forms_.ascii))) {
            own_brand_ = index_.domain(*registered).brand;
        }
    }

    std::vector<Match> run() {
        homographs();
        // The letters of an "xn--" label are an encoding, not what a reader sees, so comparing
        // them for slips or equality says nothing; homographs() has already judged the decoded
        // label. The two passes below still run, the first of them because it also reads the other
        // labels of the host.
        if (!forms_.label.starts_with("xn--")) {
            typos();
            other_suffix();
        }
        embedded_domains();
        action_words();
        return std::move(matches_);
    }

  private:
    // Covers the host's own brand, the brands the caller names by main domain, and those already
    // matched. The last test keeps the result to one match per brand, from the earliest pass that
    // found it.
    bool skipped(std::uint32_t brand) const {
        return own_brand_ == brand ||
               std::ranges::find(skipped_brands_, index_.main_domain(brand)) !=
                   skipped_brands_.end() ||
               std::ranges::any_of(matches_, [brand](const Match& m) { return m.brand == brand; });
    }

    // Takes a domain number, not a brand number.
    bool generic(std::uint32_t domain) const {
        return index_.is_generic_name(index_.domain(domain).brand);
    }

    void add(std::uint32_t domain, std::string kind) {
        const std::uint32_t brand = index_.domain(domain).brand;
        if (!skipped(brand)) {
            matches_.push_back({brand, domain, std::move(kind)});
        }
    }

    // The same skeleton as a protected label, in other characters: another
    // script's letters, or capitals that read as other letters ("paypaI").
    void homographs() {
        const bool other_characters = !is_ascii(forms_.unicode_label);
        // A plain ASCII label typed in lower case has no disguise to undo, so it is left to the
        // later passes.
        if (!other_characters && forms_.written_label == forms_.label) {
            return;
        }
        // The capitals must survive up to the skeleton: once "paypaI" is lower-cased to "paypai",
        // the capital that passes for an "l" is gone.
        const std::string_view shown =
            other_characters ? std::string_view(forms_.unicode_label) : forms_.written_label;
        const std::string skeleton = confusable_skeleton(shown);
        index_.for_each_with_skeleton(skeleton, [&](std::uint32_t domain) {
            const LookalikeIndex::Domain found = index_.domain(domain);
            // An equal label is no homograph, only the same name, which other_suffix() handles. A
            // generic name counts when foreign characters spell it, but not for capitals alone.
            // The skeleton is worked out again because the index matches it by hash only and may
            // hand over a chance collision.
            if (found.label != forms_.label && (other_characters || !generic(domain)) &&
                confusable_skeleton(found.label) == skeleton) {
                add(domain, "omografo: " + script_description(shown));
            }
        });
        // Skeletons keep "l", "i" and "1" apart, which a reader does not:
        // "аррӏе" has the skeleton "appie".
        if (is_ascii(skeleton)) {
            index_.for_each_typo_neighbour(skeleton, [&](std::uint32_t domain) {
                // The neighbours may differ by other slips too, such as a left-out letter; those
                // are not homographs and are dropped here.
                if (typo_between(skeleton, index_.domain(domain).label) ==
                    TypoKind::digit_for_letter) {
                    add(domain, "omografo: " + script_description(shown));
                }
            });
        }
    }

    void typos() {
        index_.for_each_typo_neighbour(forms_.label, [&](std::uint32_t domain) {
            if (generic(domain)) {
                return;
            }
            // The index only proposes candidates; typo_between decides whether there is a slip and
            // which kind is reported.
            if (const auto slip = typo_between(forms_.label, index_.domain(domain).label)) {
                add(domain, std::string(typo_description(*slip)));
            }
        });
        // "rn" and "vv" stand for one letter: the labels differ by two.
        for (const auto& [pair, letter] : {std::pair{"rn", 'm'}, std::pair{"vv", 'w'}}) {
            // Each occurrence is folded alone in a fresh copy: "rnodern" is tried as "modern" and
            // as "rnodem". Moving on by one character lets "vvv" be tried at both places.
            for (std::size_t at = forms_.label.find(pair); at != std::string::npos;
                 at = forms_.label.find(pair, at + 1)) {
                std::string folded = forms_.label;
                folded.replace(at, 2, 1, letter);
                index_.for_each_with_label(folded, [&](std::uint32_t domain) {
                    const auto slip = typo_between(forms_.label, folded);
                    if (!generic(domain) && slip) {
                        add(domain, std::string(typo_description(*slip)));
                    }
                });
            }
        }
    }

    void other_suffix() {
        if (forms_.label.size() < kShortestLabelUnderOtherSuffix) {
            return;
        }
        // The suffix is bound to differ: with the same one the registrable domain would be in the
        // index and find_lookalikes would have returned before the search.
        index_.for_each_with_label(forms_.label, [&](std::uint32_t domain) {
            if (!generic(domain)) {
                add(domain, "stesso nome sotto un altro suffisso (." + forms_.suffix + ")");
            }
        });
    }

    // A protected domain written as labels of another one:
    // "paypal.com.account-check.xyz", "www.poste.it-verifica.info".
    void embedded_domains() {
        const std::vector<std::string_view> labels = labels_of(forms_.ascii);
        const std::size_t last = labels.size() - 1;
        for (std::size_t first = 0; first < last; ++first) {
            std::string piece(labels[first]);
            for (std::size_t next = first + 1; next <= last; ++next) {
                const std::string_view label = labels[next];
                const std::size_t hyphen = label.find('-');
                if (hyphen != std::string_view::npos && hyphen > 0) {
                    look_up_embedded(piece + "." + std::string(label.substr(0, hyphen)));
                }
                piece += ".";
                piece += label;
                // A piece that takes in the last label is the host's own ending, not a name
                // embedded before it.
                if (next < last) {
                    look_up_embedded(piece);
                }
            }
        }
    }

    void look_up_embedded(const std::string& piece) {
        if (piece == forms_.registrable) {
            return;
        }
        if (const auto domain = index_.find_domain(piece)) {
            add(*domain, "dominio protetto incorporato nel nome");
        }
    }

    // A brand's label joined with words such as login or verifica.
    void action_words() {
        std::string rest = forms_.label;
        std::vector<std::string_view> found;
        for (const std::string_view word : kActionWords) {
            for (std::size_t at = rest.find(word); at != std::string::npos; at = rest.find(word)) {
                // The word is overwritten at equal length rather than erased, so the letters on
                // either side cannot join into a new word: "poste-verifica" becomes
                // "poste-********". No action word contains the mark, so the repeated search from
                // the start comes to an end.
                rest.replace(at, word.size(), word.size(), kTakenWord);
                if (std::ranges::find(found, word) == found.end()) {
                    found.push_back(word);
                }
            }
        }
        // A brand inside a longer label is not reported by this pass without an action word beside
        // it.
        if (found.empty()) {
            return;
        }
        std::string kind = "marchio con parola d'azione: ";
        for (std::size_t i = 0; i < found.size(); ++i) {
            kind += (i == 0 ? "" : ", ") + std::string(found[i]);
        }
        // What stands between the action words, as a label of its own
        // ("tavrion-intranet" in "tavrion-intranet-login") and word by word.
        for (std::string_view piece : pieces_between(rest)) {
            // Generic names are accepted here, where the whole label stands beside an action word;
            // brand_in_word refuses them inside longer words.
            index_.for_each_with_label(piece, [&](std::uint32_t domain) { add(domain, kind); });
        }
        for (const std::string_view token : tokens_of(rest)) {
            brand_in_word(token, kind);
        }
    }

    static std::vector<std::string_view> pieces_between(std::string_view rest) {
        std::vector<std::string_view> pieces;
        std::size_t start = 0;
        // The last piece ends at rest.size(), which sets `start` one past it and stops the loop.
        // Neighbouring marks give empty pieces, which the search for a first character discards.
        while (start <= rest.size()) {
            const std::size_t end = std::min(rest.find(kTakenWord, start), rest.size());
            std::string_view piece = rest.substr(start, end - start);
            const std::size_t first = piece.find_first_not_of(kPieceEdges);
            if (first != std::string_view::npos) {
                piece = piece.substr(first, piece.find_last_not_of(kPieceEdges) - first + 1);
                // Pieces without an inner hyphen are left out, since tokens_of() delivers single
                // words.
                if (piece.find('-') != std::string_view::npos) {
                    pieces.push_back(piece);
                }
            }
            start = end + 1;
        }
        return pieces;
    }

    static std::vector<std::string_view> tokens_of(std::string_view text) {
        std::vector<std::string_view> tokens;
        std::size_t start = 0;
        for (std::size_t at = 0; at <= text.size(); ++at) {
            // Digits, hyphens and marks all end a token. The end of the text is tested first,
            // which closes the last token without reading past it.
            if (at == text.size() || text[at] < 'a' || text[at] > 'z') {
                if (at > start) {
                    tokens.push_back(text.substr(start, at - start));
                }
                start = at + 1;
            }
        }
        return tokens;
    }

    void brand_in_word(std::string_view token, const std::string& kind) {
        if (token.size() >= kShortestLabelAsWord) {
            index_.for_each_with_label(token, [&](std::uint32_t domain) { add(domain, kind); });
        }
        // Tries each shorter stretch of the token, the whole having been looked up above. In
        // "mypaypal", 8 letters, lengths 5 to 7 are tried, and length 6 at offset 2 gives
        // "paypal". A token of 5 letters or fewer skips the loop.
        for (std::size_t length = kShortestLabelInsideWord; length < token.size(); ++length) {
            for (std::size_t at = 0; at + length <= token.size(); ++at) {
                index_.for_each_with_label(token.substr(at, length), [&](std::uint32_t domain) {
                    if (!generic(domain)) {
                        add(domain, kind);
                    }
                });
            }
        }
    }

    const HostForms& forms_;
    const LookalikeIndex& index_;
    const std::vector<std::string>& skipped_brands_;
    std::optional<std::uint32_t> own_brand_;
    std::vector<Match> matches_;
};

std::optional<std::string> refused_label(const HostForms& forms) {
    // Sub-domains are tested as well as the registrable label, from left to right, and the first
    // refusal is returned.
    for (const std::string_view label : labels_of(forms.unicode_host)) {
        if (auto reason = refused_label_reason(label, forms.unicode_suffix)) {
            return reason;
        }
    }
    return std::nullopt;
}

std::string shown_host(const HostForms& forms) {
    return forms.unicode_host == forms.ascii ? forms.ascii
                                             : forms.unicode_host + " (" + forms.ascii + ")";
}

}  // namespace

std::vector<Lookalike> find_lookalikes(std::string_view ascii_host, const LookalikeIndex& index,
                                       const std::vector<std::string>& skipped_brands) {
    const std::optional<HostForms> forms = forms_of(ascii_host);
    if (!forms || index.find_domain(forms->registrable)) {
        return {};
    }
    std::vector<Lookalike> found;
    // run() returns its matches by value, so the loop does not depend on the temporary search
    // object. The domain's name is a view into the index and is copied for the caller.
    for (Match& match : LookalikeSearch(*forms, index, skipped_brands).run()) {
        found.push_back({std::string(index.domain(match.domain).name), std::move(match.kind)});
    }
    if (found.empty()) {
        if (auto reason = refused_label(*forms)) {
            // The empty first member is what tells check_lookalike that this is a refused label
            // and not an imitation.
            found.push_back({std::string(), std::move(*reason)});
        }
    }
    return found;
}

void check_lookalike(std::string_view ascii_host, const LookalikeIndex& index, Points penalty,
                     const std::vector<std::string>& skipped_brands, ScanTally& tally,
                     const LogSink& log) {
    const std::vector<Lookalike> found = find_lookalikes(ascii_host, index, skipped_brands);
    if (found.empty()) {
        return;
    }
    // Safe to dereference: a non-empty result means forms_of succeeded on this same host.
    const std::string host = shown_host(*forms_of(ascii_host));
    // The penalty is added for each entry, so a host that imitates two brands is charged twice.
    for (const Lookalike& lookalike : found) {
        if (lookalike.imitated.empty()) {
            tally.add(penalty, {std::string(kFindingLookalike),
                                impact_of(penalty),
                                {"Etichetta rifiutata: " + lookalike.kind, "Dominio: " + host}});
            log("[WARN] Nome di dominio ingannevole (" + lookalike.kind +
                "): un browser non lo mostrerebbe come scritto." + penalty_note(penalty));
            continue;
        }
        tally.add(penalty, {std::string(kFindingLookalike),
                            impact_of(penalty),
                            {"imita " + lookalike.imitated + " (" + lookalike.kind + ")",
                             "Dominio: " + host}});
        log("[CRITICAL] Dominio sosia di '" + lookalike.imitated + "' (" + lookalike.kind +
            "): il nome è costruito per sembrare quello di un dominio protetto." +
            penalty_note(penalty));
    }
}

}  // namespace tavrion::scanner
