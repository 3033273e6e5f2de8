#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "storage/platform.h"

namespace tavrion::storage::platform {

// How much more is asked for at a time from a file that grows while read.
inline constexpr std::size_t kReadChunk = std::size_t{64} * 1024;

// Reads an open file of `announced` bytes to its end, at most `max_bytes`.
// `read_some(buffer, room)` gives the bytes it placed (0 at the end of the
// file) or nothing on failure, and `reason()` then the system's reason. The
// buffer has room for one byte more than announced, so that the end of the
// file is seen without growing it; a file that grows while read is read on
// up to the bound.
template <typename ReadSome, typename Reason>
RegularFileRead read_to_end(std::uintmax_t announced, std::uintmax_t max_bytes, ReadSome read_some,
                            Reason reason) {
    std::string bytes(static_cast<std::size_t>(announced) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > max_bytes) {
                return {FileReadOutcome::too_large, {}, {}};
            }
            bytes.resize(filled + kReadChunk);
        }
        const std::optional<std::size_t> count =
            read_some(bytes.data() + filled, bytes.size() - filled);
        if (!count) {
            return {FileReadOutcome::unreadable, {}, reason()};
        }
        if (*count == 0) {
            break;
        }
        filled += *count;
    }
    if (filled > max_bytes) {
        return {FileReadOutcome::too_large, {}, {}};
    }
    bytes.resize(filled);
    return {FileReadOutcome::read, std::move(bytes), {}};
}

}  // namespace tavrion::storage::platform
