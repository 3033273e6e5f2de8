#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "storage/data_folder.h"
#include "storage/tests/temporary_folder.h"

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
    std::string bytes = "[\n";
    for (int entry = 0; bytes.size() < kHugeDocumentSize; ++entry) {
        bytes += "    \"blocked-" + std::to_string(entry) + ".example\",\n";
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
// comparison a failing test would print, which could be 100 MB long.
inline bool file_holds(const std::filesystem::path& file, const std::string& bytes) {
    return read_bytes(file) == bytes;
}

}  // namespace tavrion::storage::testing
