/*
 * Judges a page's HTML for two signs that it passes for another site. The markup is first reduced
 * to a plain record: the forms with the kinds of secret they ask for, secret fields outside any
 * form, scripts that build such a form, and the texts by which the page presents itself. One rule
 * then weighs where the forms send their data, the other compares the brands named in those texts
 * with the owner of the page's domain. Both share the page's host and the brand index, which may
 * be null, and both write to the same tally and log.
 */
#include "scanner/checks/impersonation_checks.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "net/registrable_domain.h"
#include "net/url_parts.h"
#include "scanner/finding_names.h"
#include "text/ascii_text.h"
#include "text/html_document.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

// What a field that asks for a secret is called, by its name, id or
// autocomplete token with every separator taken out, and by its label text.
struct SecretField {
    std::string_view shown;  // as the evidence names it
    // Lower case without separators, since they are compared with compact() output. Empty entries
    // only fill the array and are skipped.
    std::array<std::string_view, 8> names;
    // Lower case, looked for as whole words in the label's lower-cased text.
    std::array<std::string_view, 6> labels;
};

// clang-format off
constexpr std::array<SecretField, 4> kSecretFields{{
    {"password",
     {"password", "passwd", "passwort", "pwd", "currentpassword", "newpassword", "pin", "passcode"},
     {"password", "parola chiave", "codice pin", "pin", "passcode", ""}},
    {"numero carta",
     {"cardnumber", "ccnumber", "creditcard", "numerocarta", "numcarta", "cardno", "ccnum", "pan"},
     {"numero carta", "numero della carta", "card number", "carta di credito", "credit card", ""}},
    {"CVV",
     {"cvv", "cvv2", "cvc", "cvc2", "csc", "ccscs", "securitycode", "codicesicurezza"},
     {"cvv", "cvc", "codice di sicurezza", "security code", "codice cvv", ""}},
    {"OTP",
     {"otp", "onetimecode", "smscode", "codiceotp", "otpcode", "tan", "", ""},
     {"otp", "codice otp", "one-time", "codice sms", "codice di verifica", ""}},
}};
// clang-format on

// Inputs that hold no typed secret.
constexpr std::array<std::string_view, 7> kInertInputTypes{"hidden", "submit", "button", "checkbox",
                                                           "radio",  "image",  "reset"};

// Script that writes a form of its own.
constexpr std::array<std::string_view, 3> kFormBuilders{
    "createelement('form')", "createelement(\"form\")", "document.write("};
// Matched as plain substrings of the lower-cased script, so they must stay lower case.
constexpr std::array<std::string_view, 5> kSecretWords{"password", "cvv", "card", "carta", "otp"};

constexpr std::string_view kLogoMarker = "logo";
// Limit passed when reading title and heading text; attribute values such as og:site_name are
// taken whole.
constexpr std::size_t kLongestIdentityText = 512;
// A name this short (such as "DHL") counts only written as the brand writes
// it; an everyday word ("io", "x") never does on its own.
constexpr std::size_t kShortestNameInAnyCase = 4;

// Letters and digits only, lower case: "card_number" gives "cardnumber".
std::string compact(std::string_view text) {
    // Bytes outside a-z and 0-9 are dropped after lower-casing, so an accented letter vanishes
    // rather than being replaced.
    std::string out;
    for (const char c : text::to_lower_ascii(text)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += c;
        }
    }
    return out;
}

// Takes a name already passed through compact(). The table is searched in order, so a name that
// fits two kinds of secret gets the earlier one.
std::optional<std::string_view> secret_named(std::string_view compact_name) {
    for (const SecretField& field : kSecretFields) {
        for (const std::string_view name : field.names) {
            // Names of six or more characters may sit inside a longer one: "usercardnumber"
            // contains "cardnumber". Shorter ones must match exactly, or "pin" would be found in
            // "shipping" and "pan" in "company".
            if (!name.empty() && (compact_name == name ||
                                  (name.size() >= 6 && text::contains(compact_name, name)))) {
                return field.shown;
            }
        }
    }
    return std::nullopt;
}

// Finds a secret's label as a whole word in free text, in table order.
std::optional<std::string_view> secret_labelled(std::string_view label_text) {
    const std::string lower = text::to_lower(label_text);
    for (const SecretField& field : kSecretFields) {
        for (const std::string_view label : field.labels) {
            // An empty string is found at position 0 of any text, so the filler entries must be
            // skipped before the search.
            if (label.empty()) {
                continue;
            }
            // A hit inside a word does not end the search. In "shipping pin" the first "pin", at
            // 4, is part of a word; the search resumes at 5 and accepts the one at 9.
            for (std::size_t at = lower.find(label); at != std::string::npos;
                 at = lower.find(label, at + 1)) {
                if (text::is_whole_word_at(lower, at, at + label.size())) {
                    return field.shown;
                }
            }
        }
    }
    return std::nullopt;
}

struct FormRecord {
    std::string action;  // as written; empty: the page itself
    // Views into kSecretFields, which lives as long as the program; read_page adds each kind once
    // per form.
    std::vector<std::string_view> secrets;
};

struct PageReading {
    std::vector<FormRecord> forms;
    std::vector<std::string_view> loose_secrets;  // outside any form
    bool form_built_in_script = false;
    std::vector<std::pair<std::string, std::string_view>> identity;  // text, where
};

// Says which secret a field asks for, or nothing. The type decides first, then the
// machine-readable attributes, and the visible label only when those say nothing. A missing type
// counts as "text", which also covers select and textarea.
std::optional<std::string_view> secret_of(const text::HtmlElement& input,
                                          const std::map<std::string, std::string>& labels) {
    const std::string type = text::to_lower_ascii(input.attribute("type").value_or("text"));
    // The type outweighs the name: a password input named "cvv" is reported as "password".
    if (type == "password") {
        return kSecretFields[0].shown;
    }
    if (std::ranges::find(kInertInputTypes, type) != kInertInputTypes.end()) {
        return std::nullopt;
    }
    // An autocomplete of "cc-number" compacts to "ccnumber" and "one-time-code" to "onetimecode",
    // both table entries, so the standard tokens need no list of their own.
    for (const char* attribute : {"autocomplete", "name", "id"}) {
        const auto value = input.attribute(attribute);
        if (!value) {
            continue;
        }
        if (auto secret = secret_named(compact(*value))) {
            return secret;
        }
    }
    // A label tied to the field by its id is tried before one wrapped around it; if it names no
    // secret, the search goes on to the wrapper.
    if (const auto id = input.attribute("id")) {
        if (const auto label = labels.find(std::string(*id)); label != labels.end()) {
            if (auto secret = secret_labelled(label->second)) {
                return secret;
            }
        }
    }
    if (const auto label = input.ancestor("label")) {
        return secret_labelled(label->text());
    }
    return std::nullopt;
}

// Needs both a way to build a form and a secret word somewhere in the script. A script containing
// "document.write(" must also contain "<form", because that call can write any markup. The tests
// are textual; the script is not run.
bool builds_secret_form(std::string_view script) {
    const std::string lower = text::to_lower_ascii(script);
    const bool builds = std::ranges::any_of(
        kFormBuilders, [&](std::string_view builder) { return text::contains(lower, builder); });
    return builds &&
           (text::contains(lower, "<form") || !text::contains(lower, "document.write(")) &&
           std::ranges::any_of(kSecretWords,
                               [&](std::string_view word) { return text::contains(lower, word); });
}

void note_identity(PageReading& reading, const text::HtmlElement& element, const std::string& tag) {
    if (tag == "title" || tag == "h1" || tag == "h2") {
        reading.identity.emplace_back(element.text(kLongestIdentityText),
                                      tag == "title" ? "titolo" : "intestazione");
    } else if (tag == "meta" && element.attribute("property").value_or("") == "og:site_name") {
        reading.identity.emplace_back(std::string(element.attribute("content").value_or("")),
                                      "og:site_name");
    } else if (tag == "img") {
        // The spaces keep the marker from appearing across two attributes, as "lo" followed by
        // "go" would. Any of the four may mark the logo, but only the alt text is kept as
        // identity.
        const std::string marks =
            text::to_lower_ascii(std::string(element.attribute("class").value_or("")) + " " +
                                 std::string(element.attribute("id").value_or("")) + " " +
                                 std::string(element.attribute("src").value_or("")) + " " +
                                 std::string(element.attribute("alt").value_or("")));
        if (text::contains(marks, kLogoMarker)) {
            reading.identity.emplace_back(std::string(element.attribute("alt").value_or("")),
                                          "testo del logo");
        }
    }
}

// Walks the document twice: a label may come after the field it names, so all labels must be known
// before any field is classified.
PageReading read_page(std::string_view html) {
    const text::HtmlDocument document(html);
    std::map<std::string, std::string> labels;
    document.for_each_element([&](const text::HtmlElement& element) {
        if (element.tag() == "label") {
            if (const auto target = element.attribute("for")) {
                // emplace keeps the first label when several point to the same id.
                labels.emplace(std::string(*target), element.text());
            }
        }
    });
    PageReading reading;
    document.for_each_element([&](const text::HtmlElement& element) {
        const std::string tag = element.tag();
        if (tag == "form") {
            reading.forms.push_back({std::string(element.attribute("action").value_or("")), {}});
        } else if (tag == "input" || tag == "select" || tag == "textarea") {
            const auto secret = secret_of(element, labels);
            if (!secret) {
                return;
            }
            // A field inside a form is credited to the form recorded last, so this relies on a
            // form being visited before its fields. Fields without a form are kept apart: they
            // have no action to judge, yet they show that the page asks for secrets.
            auto& secrets = element.ancestor("form") && !reading.forms.empty()
                                ? reading.forms.back().secrets
                                : reading.loose_secrets;
            if (std::ranges::find(secrets, *secret) == secrets.end()) {
                secrets.push_back(*secret);
            }
        } else if (tag == "script" && builds_secret_form(element.text(std::size_t{1} << 20))) {
            reading.form_built_in_script = true;
        } else {
            note_identity(reading, element, tag);
        }
    });
    return reading;
}

std::string joined(const std::vector<std::string_view>& parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text += (text.empty() ? "" : ", ") + std::string(part);
    }
    return text;
}

// Keeps references to the origin, tally and log, so an instance must not outlive the call that
// supplied them.
class Impersonation {
  public:
    Impersonation(const PageOrigin& origin, ScanTally& tally, const LogSink& log)
        : origin_(origin),
          tally_(tally),
          log_(log),
          page_host_(net::host_name(net::network_location(origin.url))) {}

    void check(const PageReading& reading) {
        check_forms(reading);
        check_brand_names(reading);
    }

  private:
    // The brand whose own domain the host lies under, by either form of its
    // registrable domain.
    std::optional<std::uint32_t> owner_of(std::string_view host) const {
        // Without an index no host has an owner, and form targets are then judged by scheme and
        // registrable domain alone.
        if (origin_.protected_domains == nullptr) {
            return std::nullopt;
        }
        for (const std::string& domain :
             {net::registrable_domain(host), net::registered_domain(host)}) {
            if (const auto found = origin_.protected_domains->find_domain(domain)) {
                return origin_.protected_domains->domain(*found).brand;
            }
        }
        return std::nullopt;
    }

    // Why sending the form there is suspect; nothing when it is the page's
    // own site, the same brand's or a payment service's.
    std::optional<std::string> suspect_target(const std::string& action) const {
        // An empty or relative action is resolved against the page's address, so the tests below
        // see the real destination.
        const std::string target = net::resolve_reference(origin_.url, action);
        // Tested before the host is taken, since a javascript: address names no host.
        if (net::has_scheme(target, "javascript")) {
            return "Destinazione: script della pagina";
        }
        const std::string host = net::host_name(net::network_location(target));
        // Comes before the same-site test, so a form that posts over plain http is reported even
        // when it stays on the page's own domain.
        if (net::has_scheme(target, "http")) {
            return "Destinazione: " + host + " (in chiaro, http)";
        }
        if (net::same_registrable_domain(host, page_host_)) {
            return std::nullopt;
        }
        const auto target_brand = owner_of(host);
        // The first test is essential: two hosts without an owner would compare equal as empty
        // optionals and pass as one brand. It also guards the index pointer, since an owner can
        // only come from a non-null index.
        if (target_brand && (target_brand == owner_of(page_host_) ||
                             origin_.protected_domains->is_payment_provider(*target_brand))) {
            return std::nullopt;
        }
        return "Destinazione: " + host + " (altro dominio)";
    }

    // Gathers all suspect forms into one finding, with two evidence lines per form, so the penalty
    // is applied once however many there are. Forms without secret fields are ignored wherever
    // they lead.
    void check_forms(const PageReading& reading) {
        std::vector<std::string> evidence;
        for (const FormRecord& form : reading.forms) {
            if (form.secrets.empty()) {
                continue;
            }
            if (auto target = suspect_target(form.action)) {
                evidence.push_back("Campi: " + joined(form.secrets));
                evidence.push_back(std::move(*target));
            }
        }
        // The destination of a form built by script is not worked out; its presence is evidence
        // enough.
        if (reading.form_built_in_script) {
            evidence.emplace_back("Modulo costruito da script con campi riservati");
        }
        if (evidence.empty()) {
            return;
        }
        const Points penalty = origin_.credential_form;
        tally_.add(penalty,
                   {std::string(kFindingCredentialForm), impact_of(penalty), std::move(evidence)});
        log_(
            "[CRITICAL] Modulo che raccoglie password o dati di pagamento e li invia fuori dal "
            "sito o in chiaro. Possibile furto di credenziali." +
            penalty_note(penalty));
    }

    // Wider than the form rule: forms that post to their own site and fields outside any form
    // count too.
    static bool asks_for_secrets(const PageReading& reading) {
        return reading.form_built_in_script || !reading.loose_secrets.empty() ||
               std::ranges::any_of(reading.forms,
                                   [](const FormRecord& form) { return !form.secrets.empty(); });
    }

    // A short name counts only as the brand writes it, a name of an
    // everyday-word brand only with more than one word.
    bool name_counts(std::uint32_t brand, std::string_view words, std::string_view text) const {
        // Dereferenced without a test; check_brand_names returns early on a null index before this
        // can be reached.
        const LookalikeIndex& index = *origin_.protected_domains;
        const bool one_word = words.find(' ') == std::string_view::npos;
        if (index.is_generic_name(brand) && one_word) {
            return false;
        }
        if (words.size() >= kShortestNameInAnyCase) {
            return true;
        }
        // `words` is normalised while `text` keeps the page's spelling. For a three-character
        // phrase "dhl" and a brand name "DHL", a heading with "DHL" counts and one with only "dhl"
        // does not. The length test skips the brand's other names.
        return std::ranges::any_of(index.names(brand), [&](std::string_view name) {
            return name.size() == words.size() && text::contains(text, name);
        });
    }

    // Returns the first brand that counts, trying phrases from left to right and shorter ones
    // first. With words "a b c" and a longest name of two words, the order is "a", "a b", "b", "b
    // c", "c".
    std::optional<std::uint32_t> brand_named_in(const std::string& text) const {
        const std::string words = name_words(text);
        std::vector<std::string_view> list;
        for (std::size_t start = 0; start < words.size();) {
            // After the last word find() gives npos, which min() turns into the text's length;
            // start then passes the end and the loop stops.
            const std::size_t end = std::min(words.find(' ', start), words.size());
            list.push_back(std::string_view(words).substr(start, end - start));
            start = end + 1;
        }
        const std::size_t longest = origin_.protected_domains->longest_name_words();
        for (std::size_t first = 0; first < list.size(); ++first) {
            for (std::size_t count = 1; count <= longest && first + count <= list.size(); ++count) {
                // The list holds views into `words`, so pointer differences give offsets there,
                // and a phrase of several words is cut out with its spaces, without copying.
                const std::size_t begin =
                    static_cast<std::size_t>(list[first].data() - words.data());
                const std::string_view last = list[first + count - 1];
                const std::size_t end =
                    static_cast<std::size_t>(last.data() - words.data()) + last.size();
                const std::string_view phrase = std::string_view(words).substr(begin, end - begin);
                std::optional<std::uint32_t> found;
                origin_.protected_domains->for_each_brand_named(phrase, [&](std::uint32_t brand) {
                    // One phrase may belong to several brands; the first that counts is kept and
                    // later calls change nothing.
                    if (!found && name_counts(brand, phrase, text)) {
                        found = brand;
                    }
                });
                if (found) {
                    return found;
                }
            }
        }
        return std::nullopt;
    }

    // Only a page that asks for secrets is judged: news and shops name brands
    // in their titles and headings every day.
    void check_brand_names(const PageReading& reading) {
        if (origin_.protected_domains == nullptr || !asks_for_secrets(reading)) {
            return;
        }
        // Empty when the page's host belongs to no brand; any brand named then differs from it.
        const std::optional<std::uint32_t> own = owner_of(page_host_);
        std::vector<std::string> evidence;
        std::vector<std::uint32_t> named;
        for (const auto& [text, where] : reading.identity) {
            const auto brand = brand_named_in(text);
            // Skips the page's own brand and brands already noted, so one named in both title and
            // heading gives a single pair of evidence lines.
            if (!brand || brand == own || std::ranges::find(named, *brand) != named.end()) {
                continue;
            }
            named.push_back(*brand);
            evidence.push_back("Testo (" + std::string(where) + "): \"" + text + "\"");
            evidence.push_back("Dominio del marchio: " +
                               std::string(origin_.protected_domains->main_domain(*brand)));
        }
        if (evidence.empty()) {
            return;
        }
        const Points penalty = origin_.brand_mismatch;
        // Names only the first brand found; the finding's evidence lists them all. `named` grows
        // together with `evidence`, so front() exists here.
        log_(
            "[CRITICAL] La pagina si presenta con il nome di un marchio protetto, ma il dominio "
            "non gli appartiene (" +
            std::string(origin_.protected_domains->main_domain(named.front())) + ")." +
            penalty_note(penalty));
        tally_.add(penalty,
                   {std::string(kFindingBrandMismatch), impact_of(penalty), std::move(evidence)});
    }

    const PageOrigin& origin_;
    ScanTally& tally_;
    const LogSink& log_;
    std::string page_host_;
};

}  // namespace

void check_impersonation(std::string_view html, const PageOrigin& origin, ScanTally& tally,
                         const LogSink& log) {
    Impersonation(origin, tally, log).check(read_page(html));
}

}  // namespace tavrion::scanner
