#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/json_document.h"

// Typed look-ups of one member of a document's object, for the readers that
// take a value only when it has the type they expect: nothing when the
// member is absent or holds another type.
namespace tavrion::storage {

inline const Json* member(const Json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

inline const std::string* string_member(const Json& object, const char* name) {
    const Json* value = member(object, name);
    return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// A whole number from 0 up: a fraction, a sign or a text is no count.
inline std::optional<std::uint64_t> count_member(const Json& object, const char* name) {
    const Json* value = member(object, name);
    if (value == nullptr || !value->is_number_unsigned()) {
        return std::nullopt;
    }
    return value->get<std::uint64_t>();
}

}  // namespace tavrion::storage
