/*
 * Judges how a host label looks to a reader, using one ICU spoof checker shared by all calls and
 * built on first use. A label is decoded to code points, reduced to the scripts it uses and
 * checked by ICU; the refusal text comes from ICU's failure bits together with those scripts and
 * the public suffix. The skeleton, a text's look-alike form, is offered to callers and also
 * detects labels that read wholly as Latin. If the checker cannot be opened, skeletons are empty
 * and no label is refused.
 */
#include "scanner/checks/spoof_checker.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <vector>

#include "text/utf8.h"

namespace tavrion::scanner {
namespace {

struct ScriptName {
    UScriptCode script;
    std::string_view letters;  // "caratteri cirillici"
};

constexpr std::array<ScriptName, 12> kScriptNames{{
    {USCRIPT_CYRILLIC, "cirillici"},
    {USCRIPT_GREEK, "greci"},
    {USCRIPT_ARMENIAN, "armeni"},
    {USCRIPT_GEORGIAN, "georgiani"},
    {USCRIPT_CHEROKEE, "cherokee"},
    {USCRIPT_HEBREW, "ebraici"},
    {USCRIPT_ARABIC, "arabi"},
    {USCRIPT_HAN, "cinesi"},
    {USCRIPT_HIRAGANA, "giapponesi"},
    {USCRIPT_KATAKANA, "giapponesi"},
    {USCRIPT_HANGUL, "coreani"},
    {USCRIPT_THAI, "thailandesi"},
}};

// A script's letters that all look Latin are its own people's only under
// their country domains; the last label of the suffix, in either form.
struct CountryDomains {
    UScriptCode script;
    // The Cyrillic row fills all 24 slots, so one more entry there needs a larger array.
    std::array<std::string_view, 24> suffixes;
};

constexpr std::array<CountryDomains, 4> kCountryDomains{{
    {USCRIPT_CYRILLIC,
     {"ru",  "su", "рф",  "ua", "укр", "by",  "бел", "kz", "қаз", "bg", "бг", "mk",
      "мкд", "rs", "срб", "me", "mn",  "мон", "kg",  "tj", "uz",  "ba", "md", "xn--p1ai"}},
    {USCRIPT_GREEK, {"gr", "ελ", "cy", "ευ"}},
    {USCRIPT_ARMENIAN, {"am", "հայ"}},
    {USCRIPT_GEORGIAN, {"ge", "გე"}},
}};

struct CheckerDeleter {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

USpoofChecker* open_checker() {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* checker = uspoof_open(&status);
    uspoof_setRestrictionLevel(checker, USPOOF_HIGHLY_RESTRICTIVE);
    uspoof_setChecks(
        checker,
        USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_CHAR_LIMIT | USPOOF_MIXED_NUMBERS,
        &status);
    // The identifier characters of UTS #39: the recommended set and the few
    // that identifiers include beside it (the hyphen among them).
    USet* allowed = uset_cloneAsThawed(uspoof_getRecommendedSet(&status));
    // ICU's own sets are frozen and shared, so the union is built in a thawed copy.
    uset_addAll(allowed, uspoof_getInclusionSet(&status));
    uset_freeze(allowed);
    uspoof_setAllowedChars(checker, allowed, &status);
    // ICU clones the set it is given, so the copy made here is still ours to close.
    uset_close(allowed);
    return U_SUCCESS(status) ? checker : nullptr;
}

const USpoofChecker* checker() {
    // A local static is initialised once even when several threads arrive together. A null from a
    // failed opening is kept too, so opening is not tried again.
    static const std::unique_ptr<USpoofChecker, CheckerDeleter> instance(open_checker());
    return instance.get();
}

std::vector<UChar32> code_points_of(std::string_view utf8) {
    std::vector<UChar32> points;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto decoded = text::utf8::decode_at(utf8, at);
        if (!decoded) {
            // A byte that starts no valid sequence is skipped alone, so the readable characters
            // after it still count.
            ++at;
            continue;
        }
        points.push_back(static_cast<UChar32>(decoded->code_point));
        at += decoded->length;
    }
    return points;
}

// The scripts of the label's letters, Common and Inherited left out, each once.
std::vector<UScriptCode> scripts_of(std::string_view label) {
    std::vector<UScriptCode> scripts;
    for (const UChar32 c : code_points_of(label)) {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(c, &status);
        // Digits and the hyphen are Common, so "pay-24" yields Latin alone. Scripts keep the order
        // of their first appearance, which joined_adjectives passes on to the user.
        if (U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED &&
            std::ranges::find(scripts, script) == scripts.end()) {
            scripts.push_back(script);
        }
    }
    return scripts;
}

std::string script_adjective(UScriptCode script) {
    if (script == USCRIPT_LATIN) {
        return "latini";
    }
    const auto known = std::ranges::find(kScriptNames, script, &ScriptName::script);
    if (known != kScriptNames.end()) {
        return std::string(known->letters);
    }
    return std::string("di scrittura ") + uscript_getName(script);
}

std::string joined_adjectives(const std::vector<UScriptCode>& scripts) {
    std::string text;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        text += i == 0 ? "" : (i + 1 == scripts.size() ? " e " : ", ");
        text += script_adjective(scripts[i]);
    }
    return text;
}

bool is_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string_view last_label(std::string_view suffix) {
    const std::size_t dot = suffix.rfind('.');
    return dot == std::string_view::npos ? suffix : suffix.substr(dot + 1);
}

bool is_own_country_domain(UScriptCode script, std::string_view suffix) {
    // A script without a row has no country domains here, so its labels that look Latin are
    // refused under every suffix.
    const auto country = std::ranges::find(kCountryDomains, script, &CountryDomains::script);
    return country != kCountryDomains.end() &&
           std::ranges::find(country->suffixes, last_label(suffix)) != country->suffixes.end();
}

// A label in one script other than Latin whose every letter has a Latin
// look-alike: "аррӏе" reads as "apple".
bool is_whole_script_latin_confusable(std::string_view label,
                                      const std::vector<UScriptCode>& scripts) {
    return scripts.size() == 1 && scripts.front() != USCRIPT_LATIN && !is_ascii(label) &&
           is_ascii(confusable_skeleton(label));
}

}  // namespace

std::string confusable_skeleton(std::string_view utf8) {
    const USpoofChecker* spoof = checker();
    if (spoof == nullptr) {
        return {};
    }
    // Leaves room for growth, since a look-alike mapping can lengthen the text: "m" becomes "rn".
    std::string skeleton(utf8.size() * 3 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        uspoof_getSkeletonUTF8(spoof, 0, utf8.data(), static_cast<int32_t>(utf8.size()),
                               skeleton.data(), static_cast<int32_t>(skeleton.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // On overflow ICU returns the length it needs. The second call gets just that, without
        // room for a terminator, which ICU reports as a warning and not as a failure.
        skeleton.resize(static_cast<std::size_t>(length));
        status = U_ZERO_ERROR;
        uspoof_getSkeletonUTF8(spoof, 0, utf8.data(), static_cast<int32_t>(utf8.size()),
                               skeleton.data(), length, &status);
    }
    if (U_FAILURE(status)) {
        return {};
    }
    skeleton.resize(static_cast<std::size_t>(length));
    return skeleton;
}

std::optional<std::string> refused_label_reason(std::string_view label, std::string_view suffix) {
    const USpoofChecker* spoof = checker();
    // Plain ASCII passes before ICU is asked, so a label such as "paypa1" is never refused here.
    if (spoof == nullptr || is_ascii(label)) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t failed =
        uspoof_checkUTF8(spoof, label.data(), static_cast<int32_t>(label.size()), nullptr, &status);
    const std::vector<UScriptCode> scripts = scripts_of(label);
    if (U_FAILURE(status)) {
        return "etichetta non leggibile dal controllo anti-spoofing";
    }
    // Several bits can be set at once; the first match in this order names the reason.
    if ((failed & USPOOF_INVISIBLE) != 0) {
        return std::string("caratteri invisibili o segni combinanti ripetuti");
    }
    if ((failed & USPOOF_MIXED_NUMBERS) != 0) {
        return std::string("cifre di sistemi numerici diversi");
    }
    // The restriction level also fails for a single-script label with a character outside the
    // allowed set. More than one script is therefore needed to call the label mixed; the other
    // case falls to the next test.
    if ((failed & USPOOF_RESTRICTION_LEVEL) != 0 && scripts.size() > 1) {
        return "scritture miste nella stessa etichetta: caratteri " + joined_adjectives(scripts);
    }
    if ((failed & (USPOOF_CHAR_LIMIT | USPOOF_RESTRICTION_LEVEL)) != 0) {
        return std::string("caratteri non ammessi negli identificatori");
    }
    // Reached only by labels that passed the tests above. "аррӏе" is all Cyrillic and its skeleton
    // is ASCII: "com" is not in the Cyrillic row, so it is refused there, while "com.ua" ends in
    // "ua" and lets it through.
    if (is_whole_script_latin_confusable(label, scripts) &&
        !is_own_country_domain(scripts.front(), suffix)) {
        return "caratteri " + script_adjective(scripts.front()) +
               " che imitano lettere latine fuori dai domini nazionali";
    }
    return std::nullopt;
}

std::string script_description(std::string_view label) {
    std::vector<UScriptCode> scripts = scripts_of(label);
    const auto latin = std::ranges::find(scripts, USCRIPT_LATIN);
    // Worked out before the erase below, which invalidates the iterator. Latin is then dropped
    // from the phrase: a Latin label with one Cyrillic letter gives "caratteri cirillici".
    const bool accented_latin = latin != scripts.end() && !is_ascii(label);
    if (latin != scripts.end()) {
        scripts.erase(latin);
    }
    if (scripts.empty()) {
        return accented_latin ? "lettere latine accentate" : "lettere simili";
    }
    return "caratteri " + joined_adjectives(scripts);
}

}  // namespace tavrion::scanner
