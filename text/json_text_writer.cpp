#include "text/json_text_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "text/utf8.h"

namespace tavrion::text {
namespace {

using Json = nlohmann::ordered_json;

constexpr char kHexDigits[] = "0123456789abcdef";
// Decimal exponents from which a fraction is written in scientific form.
constexpr int kLowestFixedExponent = -4;
constexpr int kFirstScientificExponent = 16;
constexpr char32_t kReplacementCharacter = 0xFFFD;

void append_unicode_escape(std::string& out, unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(kHexDigits[(unit >> shift) & 0xFu]);
    }
}

void append_escaped_code_point(std::string& out, char32_t code_point) {
    switch (code_point) {
        case U'"':
            out += "\\\"";
            return;
        case U'\\':
            out += "\\\\";
            return;
        case U'\b':
            out += "\\b";
            return;
        case U'\f':
            out += "\\f";
            return;
        case U'\n':
            out += "\\n";
            return;
        case U'\r':
            out += "\\r";
            return;
        case U'\t':
            out += "\\t";
            return;
        default:
            break;
    }
    if (code_point >= 0x20 && code_point < 0x7F) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point <= 0xFFFF) {
        append_unicode_escape(out, static_cast<unsigned>(code_point));
    } else {
        const auto offset = static_cast<unsigned>(code_point - 0x10000);
        append_unicode_escape(out, 0xD800u + (offset >> 10));
        append_unicode_escape(out, 0xDC00u + (offset & 0x3FFu));
    }
}

void append_string(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t offset = 0; offset < text.size();) {
        const auto decoded = utf8::decode_at(text, offset);
        // Texts from the JSON reader are always valid; anything else a caller
        // put in memory is written as the replacement character.
        append_escaped_code_point(out, decoded ? decoded->code_point : kReplacementCharacter);
        offset += decoded ? decoded->length : 1;
    }
    out.push_back('"');
}

// Room for any 64-bit integer and for the longest shortest-round-trip double
// in scientific form ("-2.2250738585072014e-308"): to_chars cannot run out.
constexpr std::size_t kIntegerTextRoom = 24;
constexpr std::size_t kDoubleTextRoom = 40;

// to_chars fails only when the buffer is too small, which the rooms above rule
// out; a failure here is a fault in this file, not in the value.
void require_converted(std::errc error) {
    if (error != std::errc{}) {
        throw std::logic_error("number text did not fit its buffer");
    }
}

template <typename Integer>
void append_integer(std::string& out, Integer value) {
    std::array<char, kIntegerTextRoom> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    require_converted(error);
    out.append(buffer.data(), end);
}

int parse_exponent(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);  // from_chars takes no plus sign
    }
    int exponent = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), exponent);
    require_converted(error);
    return exponent;
}

struct Writer {
    const JsonTextStyle& style;
    std::string out;

    void line_break(int depth) {
        out += style.newline;
        out.append(static_cast<std::size_t>(depth) * static_cast<std::size_t>(style.indent), ' ');
    }

    void value(const Json& node, int depth) {
        switch (node.type()) {
            case Json::value_t::object:
                object(node, depth);
                return;
            case Json::value_t::array:
                array(node, depth);
                return;
            case Json::value_t::string:
                append_string(out, node.get_ref<const std::string&>());
                return;
            case Json::value_t::boolean:
                out += node.get<bool>() ? "true" : "false";
                return;
            case Json::value_t::number_integer:
                append_integer(out, node.get<std::int64_t>());
                return;
            case Json::value_t::number_unsigned:
                append_integer(out, node.get<std::uint64_t>());
                return;
            case Json::value_t::number_float:
                out += format_double(node.get<double>());
                return;
            case Json::value_t::null:
            case Json::value_t::binary:
            case Json::value_t::discarded:
                out += "null";
                return;
        }
    }

    void object(const Json& node, int depth) {
        if (node.empty()) {
            out += "{}";
            return;
        }
        out.push_back('{');
        bool first = true;
        for (const auto& [name, member] : node.items()) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            line_break(depth + 1);
            append_string(out, name);
            out += ": ";
            value(member, depth + 1);
        }
        line_break(depth);
        out.push_back('}');
    }

    void array(const Json& node, int depth) {
        if (node.empty()) {
            out += "[]";
            return;
        }
        out.push_back('[');
        bool first = true;
        for (const auto& element : node) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            line_break(depth + 1);
            value(element, depth + 1);
        }
        line_break(depth);
        out.push_back(']');
    }
};

}  // namespace

std::string format_double(double value) {
    if (!std::isfinite(value)) {
        return "null";  // JSON has no text for these
    }
    // The shortest round-trip digits, then laid out the way Python's repr does.
    std::array<char, kDoubleTextRoom> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::scientific);
    require_converted(error);
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t e_at = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, e_at);
    const int exponent = parse_exponent(scientific.substr(e_at + 1));

    std::string sign;
    if (mantissa.front() == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    const int digit_count = static_cast<int>(digits.size());

    if (exponent < kLowestFixedExponent || exponent >= kFirstScientificExponent) {
        std::string text = sign + digits.substr(0, 1);
        if (digit_count > 1) {
            text += "." + digits.substr(1);
        }
        text += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) {
            text.push_back('0');
        }
        append_integer(text, magnitude);
        return text;
    }
    if (exponent < 0) {
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    const int integer_digits = exponent + 1;
    if (digit_count <= integer_digits) {
        return sign + digits +
               std::string(static_cast<std::size_t>(integer_digits - digit_count), '0') + ".0";
    }
    return sign + digits.substr(0, static_cast<std::size_t>(integer_digits)) + "." +
           digits.substr(static_cast<std::size_t>(integer_digits));
}

std::string write_json_text(const nlohmann::ordered_json& value, const JsonTextStyle& style) {
    Writer writer{style, {}};
    writer.value(value, 0);
    return std::move(writer.out);
}

}  // namespace tavrion::text
