#include "storage/document_update.h"

#include <system_error>
#include <utility>

#include "storage/document_lock.h"
#include "storage/temporary_file_name.h"
#include "text/utc_time.h"

namespace tavrion::storage {
namespace {

constexpr std::string_view kKeptCopyMarker = ".damaged-";
// Two kept copies within one second get a count after the time.
constexpr int kMaxKeptCopiesPerSecond = 100;

void remove_stale_temporary_files(const std::filesystem::path& document) {
    const std::filesystem::path folder =
        document.parent_path().empty() ? std::filesystem::path(".") : document.parent_path();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (is_temporary_file_of(document, entry->path())) {
            std::error_code ignored;
            std::filesystem::remove(entry->path(), ignored);
        }
    }
}

// A folder is never moved: a write into its place fails and says so.
bool can_be_moved_aside(const std::filesystem::path& document) {
    std::error_code error;
    return std::filesystem::symlink_status(document, error).type() !=
           std::filesystem::file_type::directory;
}

// A name beside the document that nothing holds yet.
std::filesystem::path free_kept_copy_name(const std::filesystem::path& document) {
    const std::filesystem::path first = kept_copy_for(document, std::chrono::system_clock::now());
    std::filesystem::path candidate = first;
    for (int count = 2; count <= kMaxKeptCopiesPerSecond; ++count) {
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) {
            break;
        }
        candidate = first;
        candidate += "-" + std::to_string(count);
    }
    return candidate;
}

}  // namespace

std::filesystem::path kept_copy_for(const std::filesystem::path& document,
                                    std::chrono::system_clock::time_point when) {
    std::filesystem::path kept = document;
    kept += std::string(kKeptCopyMarker) + text::utc_timestamp(when, text::TimestampForm::basic);
    return kept;
}

DocumentUpdate update_document(const std::filesystem::path& document, const DocumentKind& kind,
                               const DocumentChange& change) {
    const DocumentLock lock(document);
    if (!lock.held()) {
        return {false, lock.error(), {}, {}};
    }
    remove_stale_temporary_files(document);
    DocumentRead now = read_document(document, kind);
    const Json& next = change(now);

    DocumentUpdate update;
    if (now.state == DocumentState::unusable && can_be_moved_aside(document)) {
        const std::filesystem::path kept = free_kept_copy_name(document);
        std::error_code error;
        std::filesystem::rename(document, kept, error);
        if (error) {
            // Never replaced without a copy.
            return {false, error.message(), {}, now.problem};
        }
        update.kept_copy = kept;
        update.problem = now.problem;
    }
    const WriteOutcome written = write_document(document, next);
    update.written = written.written;
    update.error = written.error;
    if (!written.written && !update.kept_copy.empty()) {
        std::error_code ignored;
        std::filesystem::rename(update.kept_copy, document, ignored);
        update.kept_copy.clear();
    }
    return update;
}

DocumentUpdate replace_document(const std::filesystem::path& document, const DocumentKind& kind,
                                const Json& next) {
    return update_document(document, kind, [&next](DocumentRead&) -> const Json& { return next; });
}

}  // namespace tavrion::storage
