#include "control_panel/enterprise_json_parser.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

namespace tavrion::control_panel {
namespace {

constexpr char kKeySeparator = '.';

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// A field's text of digits only is stored as the integer it spells.
Json typed_value(const Json& val) {
    if (!val.is_string()) {
        return val;
    }
    const auto& text = val.get_ref<const std::string&>();
    if (text.empty() || !std::all_of(text.begin(), text.end(), is_ascii_digit)) {
        return val;
    }
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{} || stop != end) {
        return val;  // more digits than an integer of the documents holds
    }
    return number;
}

}  // namespace

EnterpriseJSONParser::EnterpriseJSONParser(std::filesystem::path file_path,
                                           std::optional<Json> default_data,
                                           storage::DocumentKind kind)
    : file_path_(std::move(file_path)),
      kind_(kind),
      content_(default_data ? std::move(*default_data) : Json::object()) {}

void EnterpriseJSONParser::load() {
    // Only a path where nothing exists creates the document; anything else
    // that cannot be read (a dangling link included) is left alone.
    std::error_code error;
    if (std::filesystem::symlink_status(file_path_, error).type() ==
        std::filesystem::file_type::not_found) {
        // A document that cannot be created now is written, or its failure
        // reported, at the first save.
        (void)save();
        return;
    }
    // Whatever type the document holds replaces the default.
    content_ = storage::load_json(file_path_, content_, kind_.max_bytes);
}

const FlatConfig& EnterpriseJSONParser::get_flat_config() {
    flat_cache_.clear();
    if (!content_.is_object()) {
        return flat_cache_;
    }
    for (const auto& [name, value] : content_.items()) {
        if (!value.is_object()) {
            flat_cache_[name] = value;
            continue;
        }
        const std::string prefix = name + kKeySeparator;
        for (const auto& [child, child_value] : value.items()) {
            flat_cache_[prefix + child] = child_value;
        }
    }
    return flat_cache_;
}

void EnterpriseJSONParser::update_flat_value(std::string_view key, const Json& val) {
    Json value = typed_value(val);
    if (!content_.is_object()) {
        content_ = Json::object();
    }
    const auto separator = key.find(kKeySeparator);
    if (separator == std::string_view::npos) {
        content_[std::string(key)] = std::move(value);
        return;
    }
    Json& parent = content_[std::string(key.substr(0, separator))];
    if (!parent.is_object()) {
        parent = Json::object();
    }
    parent[std::string(key.substr(separator + 1))] = std::move(value);
}

storage::DocumentUpdate EnterpriseJSONParser::save() const {
    return save(content_);
}

storage::DocumentUpdate EnterpriseJSONParser::save(const Json& data) const {
    return storage::replace_document(file_path_, kind_, data);
}

}  // namespace tavrion::control_panel
