// tavrion_scan: the scanner's pipeline without a window, for scripts and
// mail filters. See usage_text() for the command line.

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <QCoreApplication>

#include "scanner/cli/scan_command_line.h"
#include "scanner/cli/scan_outcome.h"
#include "scanner/cli/terminal_text.h"
#include "scanner/feed_cache.h"
#include "scanner/osint_intelligence_db.h"
#include "scanner/scan_configuration.h"
#include "scanner/scan_pipeline.h"
#include "scanner/scan_settings.h"
#include "scanner/urlhaus_auth_key.h"
#include "storage/blacklist_document.h"
#include "storage/core_dumps.h"
#include "storage/credential_store.h"
#include "storage/data_folder.h"
#include "storage/json_document.h"

namespace {

using namespace tavrion;
using scanner::cli::ScanCommand;
using scanner::cli::ScanOutcome;

constexpr int kAllTrusted = 0;
constexpr int kSomeNotTrusted = 1;
constexpr int kUsageError = 2;

// Log lines of every scan, written whole so that parallel scans never tear
// each other's lines.
class ErrorStream {
  public:
    // The window's form: "> " before the message; a line break inside the
    // message starts a line without it. With a prefix (the URL's position),
    // every line carries the prefix.
    void write_log(const std::string& prefix, const std::string& message) {
        std::string text = prefix + "> ";
        for (const char c : scanner::cli::terminal_safe(message)) {
            text += c;
            if (c == '\n') {
                text += prefix;
            }
        }
        text += '\n';
        write(text);
    }

    void write(const std::string& text) {
        const std::lock_guard guard(lock_);
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }

  private:
    std::mutex lock_;
};

// Results on standard output in the order of the URLs, each as soon as it and
// all before it are done.
class OrderedOutput {
  public:
    explicit OrderedOutput(std::size_t count) : texts_(count) {}

    void deliver(std::size_t index, std::string text) {
        const std::lock_guard guard(lock_);
        texts_[index] = std::move(text);
        while (next_ < texts_.size() && texts_[next_]) {
            std::fwrite(texts_[next_]->data(), 1, texts_[next_]->size(), stdout);
            texts_[next_].reset();
            ++next_;
        }
        std::fflush(stdout);
    }

  private:
    std::mutex lock_;
    std::vector<std::optional<std::string>> texts_;
    std::size_t next_ = 0;
};

storage::Json read_document(const std::filesystem::path& path, const storage::Json& empty) {
    storage::Json document = storage::load_json(path, empty);
    return document.type() == empty.type() ? document : empty;
}

scanner::FeedRefresh feed_refresh_for(const ScanCommand& command) {
    if (command.offline) {
        return scanner::FeedRefresh::never;
    }
    return command.refresh_feeds ? scanner::FeedRefresh::always : scanner::FeedRefresh::when_stale;
}

int run(const ScanCommand& command) {
    const storage::DataPaths paths = storage::data_paths_in(storage::data_folder());
    const storage::Json settings = read_document(paths.settings_file, storage::Json::object());
    const scanner::ScanConfiguration configuration(
        settings, storage::load_blacklist(paths.blacklist_file));
    scanner::OSINTIntelligenceDB osint_db(
        settings, {.feeds = {},
                   .http = {},
                   .urlhaus_auth_key = scanner::stored_urlhaus_auth_key,
                   .cache_folder = scanner::feed_cache_folder_in(paths.folder),
                   .refresh = feed_refresh_for(command)});

    // The sets are filled before any scan starts.
    ErrorStream errors;
    if (!command.no_feeds) {
        osint_db.sync_databases([&errors](const std::string& line) { errors.write_log("", line); });
    }

    // Keys are read for each request that needs one and dropped after it;
    // the answers are shared by the whole batch.
    const storage::CredentialStore credentials;
    scanner::ReputationCache reputation_cache;
    scanner::ScanEnvironment environment{.configuration = configuration,
                                         .osint_db = osint_db,
                                         .reputation_cache = &reputation_cache,
                                         .http = {},
                                         .tls = {},
                                         .deep = {},
                                         .pacing = scanner::kNoPacing,
                                         .pause = {}};
    environment.read_api_key = [&credentials](std::string_view key_name) {
        return scanner::stored_api_key(credentials, key_name);
    };

    const std::size_t count = command.urls.size();
    OrderedOutput output(count);
    std::atomic<std::size_t> next_url{0};
    std::atomic<bool> all_trusted{true};
    const auto scan_urls = [&] {
        for (std::size_t index = next_url++; index < count; index = next_url++) {
            const std::string prefix =
                command.jobs > 1 ? "[" + std::to_string(index + 1) + "] " : std::string();
            ScanOutcome outcome;
            outcome.url = command.urls[index];
            const scanner::ScanSink sink = scanner::cli::recording_sink(
                outcome,
                [&errors, prefix](const std::string& line) { errors.write_log(prefix, line); });
            scanner::run_scan(outcome.url, environment, sink);
            if (!scanner::cli::is_trusted(outcome)) {
                all_trusted = false;
            }
            // JSON escapes every control character by itself.
            std::string text =
                command.json ? scanner::cli::json_line(outcome) + "\n"
                             : scanner::cli::terminal_safe(scanner::cli::summary_text(outcome));
            if (!command.json && index + 1 < count) {
                text += "\n";
            }
            output.deliver(index, std::move(text));
        }
    };
    {
        const std::size_t workers =
            std::min<std::size_t>(static_cast<std::size_t>(command.jobs), count);
        std::vector<std::jthread> threads;
        for (std::size_t worker = 0; worker < workers; ++worker) {
            threads.emplace_back(scan_urls);
        }
    }
    return all_trusted ? kAllTrusted : kSomeNotTrusted;
}

}  // namespace

int main(int argc, char** argv) {
    // Scans read the reputation services' keys.
    storage::keep_secrets_out_of_core_dumps();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const scanner::cli::ParsedCommand parsed =
        scanner::cli::parse_command_line(arguments, std::cin);
    if (std::holds_alternative<scanner::cli::HelpRequest>(parsed)) {
        std::cout << scanner::cli::usage_text();
        return kAllTrusted;
    }
    if (const auto* error = std::get_if<scanner::cli::UsageError>(&parsed)) {
        std::cerr << scanner::cli::terminal_safe(error->message) << '\n';
        return kUsageError;
    }
    // The credential store needs a Qt application object; no event loop runs.
    const QCoreApplication application(argc, argv);
    return run(std::get<ScanCommand>(parsed));
}
