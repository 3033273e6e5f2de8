#pragma once

#include <cstddef>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "storage/data_folder.h"
#include "storage/testing/temporary_folder.h"

// Data folders whose two documents no reader can use, for the tests that
// start a window program on them: each program must start, use its defaults
// and leave every such file exactly as it was until the user saves.
namespace tavrion::storage::testing {

// A little over 100 MB: a document another program was writing when it died.
inline constexpr std::size_t kHugeDocumentSize = std::size_t{100} << 20;

struct DamagedDocuments {
    std::string name;  // of the test row
    // The bytes of each document; made when a test needs them, so that
    // listing the tests does not build the huge ones.
    std::function<std::string()> settings;
    std::function<std::string()> blacklist;
};

inline void PrintTo(const DamagedDocuments& row, std::ostream* out) {
    *out << row.name;
}

inline std::string huge_settings() {
    // A string that never ends.
    std::string bytes = "{\n    \"CONTENT_PROXY_BASE\": \"";
    bytes.resize(kHugeDocumentSize, 'a');
    return bytes;
}

inline std::string huge_blacklist() {
    // An array that never closes.
    constexpr std::string_view kEntry = "    \"blocked.example\",\n";
    std::string bytes = "[\n";
    bytes.reserve(kHugeDocumentSize + kEntry.size());
    while (bytes.size() < kHugeDocumentSize) {
        bytes += kEntry;
    }
    return bytes;
}

inline std::vector<DamagedDocuments> damaged_documents() {
    const auto bytes = [](std::string text) { return [text] { return text; }; };
    return {
        {"Empty", bytes(""), bytes("")},
        {"Truncated", bytes("{\n    \"AI_SCORE_PENALTIES\": {\n        \"NO_HTTPS\": 5"),
         bytes("[\n    \"evil.example\",")},
        {"NotUtf8", bytes("{\"CONTENT_PROXY_BASE\": \"http://caf\xe9.example/\"}"),
         bytes("[\"caf\xe9.example\"]")},
        {"ByteOrderMark", bytes("\xEF\xBB\xBF{\"CACHE_DURATION\": 5}"),
         bytes("\xEF\xBB\xBF[\"bom.example\"]")},
        {"NulByte", bytes(std::string("{\"CACHE_DURATION\": 5}\0", 22)),
         bytes(std::string("[\"nul.example\"]\0", 16))},
        {"NestedTooDeep", bytes(std::string(100'000, '[')), bytes(std::string(100'000, '['))},
        {"Huge", huge_settings, huge_blacklist},
    };
}

// What a row wrote, to compare the files with afterwards.
struct WrittenDocuments {
    std::string settings;
    std::string blacklist;
};

inline WrittenDocuments write_documents(const DataPaths& paths, const DamagedDocuments& row) {
    WrittenDocuments written{row.settings(), row.blacklist()};
    write_bytes(paths.settings_file, written.settings);
    write_bytes(paths.blacklist_file, written.blacklist);
    return written;
}

// Whether the file holds exactly `bytes`; a plain answer rather than a
// comparison a failing test would print, which could be 100 MB long. Read in
// blocks, which stays quick in the sanitizer builds too.
inline bool file_holds(const std::filesystem::path& file, std::string_view bytes) {
    std::ifstream stream(file, std::ios::binary);
    std::string block(std::size_t{1} << 20, '\0');
    std::size_t compared = 0;
    while (stream) {
        stream.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(stream.gcount());
        if (bytes.substr(compared, got) != std::string_view(block.data(), got)) {
            return false;
        }
        compared += got;
    }
    return compared == bytes.size();
}

}  // namespace tavrion::storage::testing
