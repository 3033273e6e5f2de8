#include "text/parse_arena.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tavrion::text {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// The chunks of one parse, in all. A 10 MiB e-mail part of prose takes
// about 60 MiB of parser nodes and text.
constexpr std::size_t kMostArenaBytes = std::size_t{128} << 20;
constexpr std::size_t kAlignment = alignof(std::max_align_t);

std::size_t aligned(std::size_t size) {
    return (std::max<std::size_t>(size, 1) + kAlignment - 1) / kAlignment * kAlignment;
}

}  // namespace

void ParseArena::FreeChunk::operator()(std::byte* chunk) const {
    std::free(chunk);
}

ParseArena::~ParseArena() {
    for (void* block : outside_) {
        std::free(block);
    }
}

void* ParseArena::allocate(void* arena, std::size_t size) {
    return static_cast<ParseArena*>(arena)->take(size);
}

void ParseArena::release(void* arena, void* block) {
    static_cast<ParseArena*>(arena)->give_back(block);
}

void* ParseArena::take(std::size_t size) {
    // A size whose rounding up would wrap gets no block, as from malloc.
    if (size > std::numeric_limits<std::size_t>::max() - kAlignment) {
        return nullptr;
    }
    size = aligned(size);
    if (size > left_) {
        // A block larger than a chunk gets a chunk of its own; the rest of
        // the current chunk stays for the small blocks that follow.
        const std::size_t chunk = std::max(size, kChunkBytes);
        if (used_ + chunk > kMostArenaBytes) {
            void* block = std::malloc(size);
            if (block != nullptr) {
                outside_.insert(block);
            }
            return block;
        }
        // malloc aligns for any fundamental type, and so every block cut
        // from the chunk at a multiple of kAlignment.
        auto* fresh = static_cast<std::byte*>(std::malloc(chunk));
        if (fresh == nullptr) {
            // No memory is what the parser's own malloc would report; the
            // current chunk stays as it was.
            return nullptr;
        }
        chunks_.emplace_back(fresh);
        used_ += chunk;
        if (size > kChunkBytes) {
            return chunks_.back().get();
        }
        next_ = chunks_.back().get();
        left_ = chunk;
    }
    void* block = next_;
    next_ += size;
    left_ -= size;
    return block;
}

void ParseArena::give_back(void* block) {
    // A block from a chunk goes back with its chunk.
    if (!outside_.empty() && outside_.erase(block) > 0) {
        std::free(block);
    }
}

}  // namespace tavrion::text
