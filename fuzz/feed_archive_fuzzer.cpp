// Zipped feeds come from the network: any bytes either give the archive's
// first file, within the limit, or an error, never a crash or a read outside
// the input.
#include "fuzz/fuzz_support.h"
#include "scanner/feeds/feed_archive.h"

namespace {

constexpr std::size_t kLimit = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    const scanner::UnzippedFile file =
        scanner::first_file_of_zip(fuzz::as_text(data, size), kLimit);
    if (file.content) {
        fuzz::require(file.content->size() <= kLimit, "a file stays within the limit");
        fuzz::require(file.error.empty(), "a file comes without an error");
    } else {
        fuzz::require(!file.error.empty(), "a refusal says why");
    }
    return 0;
}
