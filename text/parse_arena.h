#pragma once

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

// Memory for one parse of a document, handed out from large chunks and given
// back all at once when the arena goes. A parser that builds a tree of many
// small nodes spends much of its time in malloc and free otherwise, and more
// again freeing the tree node by node. Past kMostArenaBytes the arena hands
// out ordinary heap blocks, freed one by one as the parser frees them, so
// that a hostile document costs no more than it would without the arena.
namespace tavrion::text {

class ParseArena {
  public:
    ParseArena() = default;
    ~ParseArena();
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    // The allocator and deallocator of a C parser that passes `arena` back.
    static void* allocate(void* arena, std::size_t size);
    static void release(void* arena, void* block);

    // Bytes of the chunks held.
    std::size_t used() const { return used_; }

  private:
    struct FreeChunk {
        void operator()(std::byte* chunk) const;
    };

    void* take(std::size_t size);
    void give_back(void* block);

    std::vector<std::unique_ptr<std::byte[], FreeChunk>> chunks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t used_ = 0;
    std::unordered_set<void*> outside_;
};

}  // namespace tavrion::text
