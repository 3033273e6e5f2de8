// The engine's static address analysis: any text gives either the error
// record or a full URL record whose domain has an ASCII host, and the record can be
// printed.
#include "engine/url_analyzer.h"
#include "fuzz/fuzz_support.h"
#include "net/url_parts.h"
#include "text/json_text_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    static const engine::UrlAnalyzer analyzer;
    const engine::FeatureRecord record = analyzer.analyze(fuzz::as_text(data, size));
    fuzz::require(record.is_object(), "the record is an object");
    if (record.contains("error")) {
        fuzz::require(record.size() == 1, "the error record holds the error only");
    } else {
        fuzz::require(record.at("domain").is_string(), "the record names the domain");
        // The host is converted as written, percent signs included; a user
        // part stays as written.
        fuzz::require(
            fuzz::is_ascii(
                net::split_authority(record.at("domain").get_ref<const std::string&>()).host),
            "the domain's host is ASCII");
        fuzz::require(record.at("is_risky_tld").is_boolean(), "the TLD flag is a boolean");
    }
    const std::string printed = text::write_json_text(record, text::kConsoleStyle);
    fuzz::require(fuzz::is_ascii(printed), "the printed record is ASCII");
    return 0;
}
