// Reading and changing a large blacklist: 700,000 domains, 21.7 MB. The
// editors read it at start and once more, under the document's lock, for
// every change.
#include <benchmark/benchmark.h>

#include "storage/blacklist_document.h"
#include "storage/list_writer.h"
#include "storage/testing/large_blacklist.h"
#include "storage/testing/temporary_folder.h"

namespace {

using namespace tavrion::storage;

class LargeBlacklistFile {
  public:
    LargeBlacklistFile() { testing::write_bytes(path_, testing::large_blacklist_text()); }
    const std::filesystem::path& path() const { return path_; }

  private:
    testing::TemporaryFolder folder_;
    std::filesystem::path path_ = folder_ / "custom_blacklist.json";
};

void BM_ReadLargeBlacklist(benchmark::State& state) {
    const LargeBlacklistFile file;
    for (auto _ : state) {
        benchmark::DoNotOptimize(load_blacklist(file.path()));
    }
}
BENCHMARK(BM_ReadLargeBlacklist)->Unit(benchmark::kMillisecond);

// One addition: lock, read, append, write and flush, rename.
void BM_AppendToLargeBlacklist(benchmark::State& state) {
    const LargeBlacklistFile file;
    ListWriter writer(file.path(), kBlacklistDocument, load_blacklist(file.path()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(writer.append("new.example").written);
        state.PauseTiming();
        writer.remove_first_equal("new.example");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendToLargeBlacklist)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
