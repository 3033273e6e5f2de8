// Copies of the feeds are read back from the data folder, where anything may
// have damaged them: any bytes either give a copy that writes back to the very
// same bytes, or a reason, never a crash or a read outside the input.
#include "fuzz/fuzz_support.h"
#include "scanner/feeds/feed_cache.h"

namespace {

constexpr std::string_view kAddress = "https://feeds.test/list.txt";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    const std::string_view bytes = fuzz::as_text(data, size);
    const scanner::CacheRead read = scanner::copy_from_bytes(bytes, kAddress);
    if (!read.copy) {
        fuzz::require(!read.problem.empty(), "a refusal says why");
        return 0;
    }
    fuzz::require(read.problem.empty(), "a copy comes without a problem");
    fuzz::require(read.copy->address == kAddress, "a copy is of its address");
    fuzz::require(read.copy->entries.empty() || read.copy->entries.ends_with('\n'),
                  "every entry of a copy ends its line");
    const scanner::CacheRead again =
        scanner::copy_from_bytes(scanner::copy_file_bytes(*read.copy), kAddress);
    fuzz::require(again.copy && again.copy->entries == read.copy->entries &&
                      again.copy->validators.etag == read.copy->validators.etag &&
                      again.copy->fetched_at == read.copy->fetched_at,
                  "a copy written back reads the same");
    return 0;
}
