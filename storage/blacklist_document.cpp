#include "storage/blacklist_document.h"

namespace tavrion::storage {

Json load_blacklist(const std::filesystem::path& path) {
    return read_blacklist(path).value_or(Json::array());
}

std::optional<Json> read_blacklist(const std::filesystem::path& path) {
    return read_list_document(path, kBlacklistDocument);
}

}  // namespace tavrion::storage
