// tavrion_scan: the scanner's pipeline without a window, for scripts and
// mail filters. See usage_text() for the command line.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <QCoreApplication>

#include "scanner/cli/message_input.h"
#include "scanner/cli/message_summary.h"
#include "scanner/cli/ordered_output.h"
#include "scanner/cli/scan_command_line.h"
#include "scanner/cli/scan_outcome.h"
#include "scanner/cli/url_input.h"
#include "scanner/cli/work_queue.h"
#include "scanner/feeds/feed_cache.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/feeds/urlhaus_auth_key.h"
#include "scanner/scan_configuration.h"
#include "scanner/scan_pipeline.h"
#include "scanner/scanner_documents.h"
#include "scanner/stored_api_key.h"
#include "storage/core_dumps.h"
#include "storage/credential_store.h"
#include "storage/data_folder.h"
#include "storage/json_document.h"
#include "text/standard_options.h"
#include "text/terminal_text.h"

namespace {

using namespace tavrion;
using scanner::cli::ScanCommand;
using scanner::cli::ScanOutcome;

// The exit statuses, as virus scanners give them to mail filters.
constexpr int kAllTrusted = 0;
constexpr int kSomeUnsafe = 1;        // scored below 80, or blacklisted
constexpr int kNotJudgedOrError = 2;  // none unsafe but some not judged; or a usage or output error
// A file given to --eml that cannot be read or is no message.
constexpr int kInputError = kNotJudgedOrError;

constexpr const char* kProgram = "tavrion_scan";

// How many entries each worker may be ahead of the oldest result not yet
// written.
constexpr std::size_t kEntriesAheadPerJob = 4;

// Log lines of every scan, written whole so that parallel scans never tear
// each other's lines.
class ErrorStream {
  public:
    // Quiet, the scans' log lines are left out; errors of the program itself
    // are still written.
    explicit ErrorStream(bool quiet) : quiet_(quiet) {}

    // The window's form: "> " before the message; a line break at its start
    // or end starts a line without it (one inside is escaped with the other
    // controls). With a prefix (the URL's position), every line carries the
    // prefix.
    void write_log(const std::string& prefix, const std::string& message) {
        if (quiet_) {
            return;
        }
        std::string text = prefix + "> ";
        for (const char c : text::log_line(message)) {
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
    bool quiet_;
};

// Standard output, every write and flush checked: a full disk is an error of
// the run, never a silent loss of results. (A reader that closes its pipe
// ends the program by SIGPIPE, as it ends any filter.)
class StandardOutput {
  public:
    // False once any write has failed; nothing more is written then.
    bool write(std::string_view text) {
        if (failed_) {
            return false;
        }
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
            error_ = errno;
            failed_ = true;
        }
        return !failed_;
    }

    // Closes the stream, which reports an error the flushes did not see.
    bool close() {
        if (std::fclose(stdout) != 0 && !failed_) {
            error_ = errno;
            failed_ = true;
        }
        return !failed_;
    }

    bool failed() const { return failed_; }

    // The one line standard error shows for it.
    std::string error_line() const { return text::output_error_line(kProgram, error_); }

  private:
    std::atomic<bool> failed_{false};
    int error_ = 0;
};

// The exit status of a run, from the judgement of each of its results.
class RunStatus {
  public:
    void note(scanner::cli::Judgement judgement) {
        if (judgement == scanner::cli::Judgement::unsafe) {
            any_unsafe_ = true;
        } else if (judgement == scanner::cli::Judgement::not_judged) {
            any_not_judged_ = true;
        }
    }

    int exit_status() const {
        if (any_unsafe_) {
            return kSomeUnsafe;
        }
        return any_not_judged_ ? kNotJudgedOrError : kAllTrusted;
    }

  private:
    std::atomic<bool> any_unsafe_{false};
    std::atomic<bool> any_not_judged_{false};
};

scanner::FeedRefresh feed_refresh_for(const ScanCommand& command) {
    if (command.offline) {
        return scanner::FeedRefresh::never;
    }
    return command.refresh_feeds ? scanner::FeedRefresh::always : scanner::FeedRefresh::when_stale;
}

// One entry of the run, numbered in input order.
struct ScanJob {
    std::size_t index = 0;
    std::string url;
};

// How a result goes to standard output: a JSON line, or the summary with a
// blank line before every summary but the first.
std::string result_text(const ScanCommand& command, std::size_t index, const ScanOutcome& outcome) {
    if (command.json) {
        // JSON escapes every control character by itself.
        return scanner::cli::json_line(outcome) + "\n";
    }
    return (index > 0 ? "\n" : "") + text::terminal_safe(scanner::cli::summary_text(outcome));
}

// The messages of --eml, read before the feeds are synchronised so that a
// file that is no message says so at once.
std::vector<scanner::cli::InputMessage> read_messages(const ScanCommand& command,
                                                      ErrorStream& errors) {
    std::vector<scanner::cli::InputMessage> messages;
    for (const std::string& name : command.messages) {
        messages.push_back(scanner::cli::read_input_message(name, std::cin));
        if (!messages.back().message) {
            errors.write(messages.back().error + "\n");
        }
    }
    return messages;
}

// Every link of one message, scanned like a URL list and judged by its
// text too. JSON lines come out in link order as they are ready; the summary
// comes once all links of the message are scanned.
void scan_message_links(const ScanCommand& command, const scanner::cli::InputMessage& input,
                        const scanner::ScanEnvironment& environment, ErrorStream& errors,
                        StandardOutput& out, RunStatus& status) {
    const scanner::mail::MailMessage& message = *input.message;
    std::vector<ScanOutcome> outcomes(message.links.size());
    scanner::cli::OrderedOutput output(std::max<std::size_t>(message.links.size(), 1),
                                       [&out](std::string_view text) { out.write(text); });
    scanner::cli::WorkQueue<std::size_t> queue;
    const auto scan_links = [&] {
        while (std::optional<std::size_t> index = queue.pop()) {
            const scanner::mail::MailLink& link = message.links[*index];
            const std::string prefix =
                command.jobs > 1 ? "[" + std::to_string(*index + 1) + "] " : std::string();
            ScanOutcome& outcome = outcomes[*index];
            outcome.url = link.url;
            outcome = scanner::started_scan(std::move(outcome), environment.osint_db);
            outcome.source = scanner::cli::link_source(input.name, message, link);
            const scanner::ScanSink sink = scanner::cli::recording_sink(
                outcome,
                [&errors, prefix](const std::string& line) { errors.write_log(prefix, line); });
            scanner::run_scan(scanner::ScanTarget{.url = link.url, .link_text = link.text},
                              environment, sink);
            status.note(scanner::cli::judgement_of(outcome));
            output.deliver(*index,
                           command.json ? scanner::cli::json_line(outcome) + "\n" : std::string());
        }
    };
    std::vector<std::jthread> workers;
    workers.reserve(static_cast<std::size_t>(command.jobs));
    for (int worker = 0; worker < command.jobs; ++worker) {
        workers.emplace_back(scan_links);
    }
    for (std::size_t index = 0; index < message.links.size(); ++index) {
        queue.push(index);
    }
    queue.close();
    workers.clear();  // joins them
    if (!command.json) {
        out.write(
            text::terminal_safe(scanner::cli::message_summary(input.name, message, outcomes)));
    }
}

int scan_messages(const ScanCommand& command,
                  const std::vector<scanner::cli::InputMessage>& messages,
                  const scanner::ScanEnvironment& environment, ErrorStream& errors,
                  StandardOutput& out) {
    bool all_read = true;
    RunStatus status;
    bool first = true;
    for (const scanner::cli::InputMessage& input : messages) {
        if (!input.message) {
            all_read = false;
            continue;
        }
        if (!command.json && !first) {
            out.write("\n");
        }
        first = false;
        errors.write_log("", "[SISTEMA] Messaggio " + input.name + ": " +
                                 std::to_string(input.message->links.size()) +
                                 " link da analizzare.");
        for (const std::string& note : input.message->notes) {
            errors.write_log("", "[WARN] " + note);
        }
        scan_message_links(command, input, environment, errors, out, status);
    }
    if (!out.close()) {
        errors.write(out.error_line());
        return kNotJudgedOrError;
    }
    if (!all_read) {
        return kInputError;
    }
    return status.exit_status();
}

int run(const ScanCommand& command, StandardOutput& out) {
    ErrorStream errors(command.quiet);
    const std::vector<scanner::cli::InputMessage> messages = read_messages(command, errors);
    if (!command.messages.empty() &&
        std::ranges::none_of(messages, [](const auto& read) { return read.message.has_value(); })) {
        return kInputError;
    }
    scanner::cli::UrlInput input(command.urls, command.input_at, std::cin);
    std::optional<scanner::cli::InputUrl> entry =
        command.messages.empty() ? input.next() : std::nullopt;
    if (!entry && command.messages.empty()) {
        std::cerr << scanner::cli::usage_error_text(scanner::cli::no_url_on_input());
        return kNotJudgedOrError;
    }

    const storage::DataPaths paths = storage::data_paths_in(storage::data_folder());
    scanner::ScannerDocuments documents = scanner::read_scanner_documents(paths);
    const storage::Json& settings = documents.settings;
    const scanner::ScanConfiguration configuration(
        settings, std::move(documents.blacklist),
        command.no_allowlist ? storage::Json::array() : documents.allowlist);
    scanner::OSINTIntelligenceDB osint_db(
        settings, {.feeds = {},
                   .http = {},
                   .urlhaus_auth_key = scanner::stored_urlhaus_auth_key,
                   .cache_folder = scanner::feed_cache_folder_in(paths.folder),
                   .sync_record = storage::feed_sync_record_in(paths.folder),
                   .refresh = feed_refresh_for(command)});

    // Each skipped allowlist entry is named once, before the scans.
    for (const std::string& warning : configuration.allowlist_matcher()->warnings()) {
        errors.write_log("", warning);
    }
    // The sets are filled before any scan starts.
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

    if (!command.messages.empty()) {
        return scan_messages(command, messages, environment, errors, out);
    }

    const auto jobs = static_cast<std::size_t>(command.jobs);
    const auto log_prefix = [&command](std::size_t index) {
        return command.jobs > 1 ? "[" + std::to_string(index + 1) + "] " : std::string();
    };
    // Memory stays flat however many URLs arrive: the reader waits while this
    // many entries past the oldest unwritten result are taken.
    scanner::cli::OrderedOutput output(jobs * kEntriesAheadPerJob,
                                       [&out](std::string_view text) { out.write(text); });
    scanner::cli::WorkQueue<ScanJob> queue;
    RunStatus status;
    const auto deliver = [&](std::size_t index, const ScanOutcome& outcome) {
        status.note(scanner::cli::judgement_of(outcome));
        output.deliver(index, result_text(command, index, outcome));
    };
    const auto scan_jobs = [&] {
        while (std::optional<ScanJob> job = queue.pop()) {
            const std::string prefix = log_prefix(job->index);
            ScanOutcome outcome;
            outcome.url = std::move(job->url);
            outcome = scanner::started_scan(std::move(outcome), osint_db);
            const scanner::ScanSink sink = scanner::cli::recording_sink(
                outcome,
                [&errors, prefix](const std::string& line) { errors.write_log(prefix, line); });
            scanner::run_scan(outcome.url, environment, sink);
            deliver(job->index, outcome);
        }
    };
    std::vector<std::jthread> workers;
    for (std::size_t worker = 0; worker < jobs; ++worker) {
        workers.emplace_back(scan_jobs);
    }
    // Once standard output fails, no further entry is taken: its result
    // could not be written.
    for (std::size_t index = 0; entry && !out.failed(); entry = input.next(), ++index) {
        output.wait_for_room(index);
        if (entry->problem != scanner::cli::NotAnAddress::none) {
            const ScanOutcome rejected =
                scanner::started_scan(scanner::cli::rejected_entry(*entry), osint_db);
            errors.write_log(log_prefix(index), "[WARN] " + rejected.report);
            deliver(index, rejected);
        } else {
            queue.push({index, std::move(entry->url)});
        }
    }
    queue.close();
    workers.clear();  // joins them
    if (!out.close()) {
        errors.write(out.error_line());
        return kNotJudgedOrError;
    }
    return status.exit_status();
}

}  // namespace

int main(int argc, char** argv) {
    // Scans read the reputation services' keys.
    storage::keep_secrets_out_of_core_dumps();
    // Standard input read through its own buffer, in the size a pipe hands
    // over: a URL is scanned as soon as its line arrived.
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const scanner::cli::ParsedCommand parsed = scanner::cli::parse_command_line(arguments);
    if (std::holds_alternative<scanner::cli::HelpRequest>(parsed)) {
        return text::print_standard_answer(kProgram, scanner::cli::usage_text());
    }
    if (std::holds_alternative<scanner::cli::VersionRequest>(parsed)) {
        return text::print_standard_answer(kProgram, text::version_text(kProgram));
    }
    if (const auto* error = std::get_if<scanner::cli::UsageError>(&parsed)) {
        std::cerr << text::terminal_safe(scanner::cli::usage_error_text(*error));
        return kNotJudgedOrError;
    }
    // The credential store needs a Qt application object; no event loop runs.
    const QCoreApplication application(argc, argv);
    StandardOutput out;
    return run(std::get<ScanCommand>(parsed), out);
}
