#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Feeds that arrive as a zip archive holding one text file, as abuse.ch
// serves some of its exports.
namespace tavrion::scanner {

// True when the bytes begin like a zip archive ("PK", 3, 4).
bool is_zip_archive(std::string_view bytes);

struct UnzippedFile {
    std::optional<std::string> content;  // the first file of the archive
    std::string error;                   // why not, when there is no content
};

// The first file of the archive, stored or deflated. An archive that is
// damaged, encrypted, in the zip64 form, or whose file would exceed `limit`
// bytes gives an error instead.
UnzippedFile first_file_of_zip(std::string_view archive, std::size_t limit);

}  // namespace tavrion::scanner
