#include "net/curl_global.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

#include "text/secret_text.h"

namespace tavrion::net {
namespace {

// Each block starts with its usable size, in a prefix that keeps the
// block's alignment, so that it can be overwritten whole when freed.
constexpr std::size_t kPrefix = alignof(std::max_align_t);

void* wiped_malloc(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + size));
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return block + kPrefix;
}

std::size_t size_of(void* data) {
    std::size_t size = 0;
    std::memcpy(&size, static_cast<unsigned char*>(data) - kPrefix, sizeof size);
    return size;
}

void wiped_free(void* data) {
    if (data == nullptr) {
        return;
    }
    text::wipe_bytes(data, size_of(data));
    std::free(static_cast<unsigned char*>(data) - kPrefix);
}

// Never grows in place: the old block is overwritten before it is freed.
void* wiped_realloc(void* data, std::size_t size) {
    if (data == nullptr) {
        return wiped_malloc(size);
    }
    void* moved = wiped_malloc(size);
    if (moved == nullptr) {
        return nullptr;
    }
    std::memcpy(moved, data, std::min(size, size_of(data)));
    wiped_free(data);
    return moved;
}

char* wiped_strdup(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(wiped_malloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

void* wiped_calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > (SIZE_MAX - kPrefix) / size) {
        return nullptr;
    }
    void* block = wiped_malloc(count * size);
    if (block != nullptr) {
        std::memset(block, 0, count * size);
    }
    return block;
}

}  // namespace

void initialise_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init_mem(CURL_GLOBAL_DEFAULT, wiped_malloc, wiped_free, wiped_realloc,
                             wiped_strdup, wiped_calloc);
    });
}

}  // namespace tavrion::net
