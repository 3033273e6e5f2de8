#include "scanner/scanner_documents.h"

#include <utility>

#include "storage/blacklist_document.h"
#include "storage/list_document.h"

namespace tavrion::scanner {

ScannerDocuments read_scanner_documents(const storage::DataPaths& paths) {
    storage::Json settings = storage::load_json(paths.settings_file, storage::Json::object());
    if (!settings.is_object()) {
        settings = storage::Json::object();
    }
    return {std::move(settings), storage::load_blacklist(paths.blacklist_file),
            storage::read_list_document(paths.allowlist_file, storage::kAllowlistDocument)
                .value_or(storage::Json::array())};
}

}  // namespace tavrion::scanner
