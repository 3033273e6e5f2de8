#include "text/parse_arena.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tavrion::text {
namespace {

constexpr std::size_t kMebi = std::size_t{1} << 20;

bool is_aligned(const void* block) {
    return reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t) == 0;
}

TEST(ParseArena, HandsOutAlignedDisjointBlocksOfEverySize) {
    ParseArena arena;
    std::vector<std::pair<char*, std::size_t>> blocks;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{24},
                                   std::size_t{4096}, 3 * kMebi, std::size_t{17}}) {
        auto* block = static_cast<char*>(ParseArena::allocate(&arena, size));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(is_aligned(block)) << size;
        std::memset(block, static_cast<int>(blocks.size()), size);
        blocks.emplace_back(block, size);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (std::size_t at = 0; at < blocks[i].second; ++at) {
            ASSERT_EQ(blocks[i].first[at], static_cast<char>(i)) << "block " << i << " overwritten";
        }
    }
    // The large block took a chunk of its own and the small ones after it
    // still came from the first chunk.
    EXPECT_EQ(arena.used(), 4 * kMebi);
}

// Regression guard: an arena without a bound would let one hostile part hold
// memory the parser had long given back.
TEST(ParseArena, PastItsBoundHandsOutHeapBlocksFreedOneByOne) {
    ParseArena arena;
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i) {
        blocks.push_back(ParseArena::allocate(&arena, kMebi));
    }
    EXPECT_LE(arena.used(), 128 * kMebi);
    for (void* block : blocks) {
        EXPECT_TRUE(is_aligned(block));
        std::memset(block, 1, kMebi);
        ParseArena::release(&arena, block);
    }
    // Blocks released or not, everything goes with the arena (AddressSanitizer
    // reports any leak).
    ParseArena::allocate(&arena, kMebi);
}

// A size near the top of the range must not wrap to a small block when
// rounded up: it gets none, as from malloc, and the arena goes on.
TEST(ParseArena, ASizeNoMemoryCanMeetGetsNoBlock) {
    ParseArena arena;
    for (const std::size_t size :
         {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max() - 3}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(ParseArena::allocate(&arena, size), nullptr);
    }
    void* block = ParseArena::allocate(&arena, 64);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 64);
}

}  // namespace
}  // namespace tavrion::text
