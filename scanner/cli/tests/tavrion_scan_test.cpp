// tavrion_scan end to end: the real program against a local server, with its
// data folder in a temporary folder.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "net/testing/test_http_server.h"
#include "scanner/feeds/feed_cache.h"
#include "storage/json_document.h"
#include "storage/testing/temporary_folder.h"
#include "tavrion_version.h"

namespace tavrion::scanner {
namespace {

using net::testing::TemporaryFolder;
using net::testing::TestHttpServer;
using storage::testing::read_bytes;
using storage::testing::write_bytes;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

// Runs the built scanner as a child process and checks what a user or a script sees of it: exit
// status, JSON lines, summaries and log. The TavrionScan fixture gives each test its own temporary
// folder and local web server; a test writes settings, lists or a feed copy into the data folder
// first and starts the program after that. run() and run_in_shell() go through a shell with files
// for the three streams and return once the program has ended. start() hands out a RunningProgram
// on pipes instead, for the test that reads results while input is still open.
constexpr const char* kLegalPage =
    "<html><body><a href=\"/privacy\">Privacy Policy</a></body></html>";

// Every local address carries a port, which costs the DNS check 40 points; a
// negative weight for plain HTTP, which the scanner takes unchanged, lifts
// such a site back to a trusted 90.
// Linux connects 0.0.0.0 to this machine, outside the private ranges: a site
// that resolves without a name query and raises no address Finding.
constexpr const char* kPublicHost = "0.0.0.0";
// With these settings the fixture's page on kPublicHost has one Finding, plain HTTP at 10 points,
// so it scores 100 - 10 = 90. Tests that leave them out see the same Finding at 40 points.
constexpr const char* kTrustingSettings = R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 10}})";

// What is left of a program that has ended. A status of -1 means it did not exit by itself, for
// instance because a signal killed it; no test expects that value, so such an end fails the status
// check.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// JSON lines without their time of scanning, which differs from run to run.
std::vector<std::string> without_scan_times(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        // Both sides of a comparison go through the same parse and dump, so a difference in
        // spacing alone cannot tell two records apart.
        storage::Json record = storage::Json::parse(line);
        record.erase("scanned_at");
        kept.push_back(record.dump());
    }
    return kept;
}

// Splits at each '\n' and keeps empty lines: "a\n\nb\n" gives "a", "" and "b". The final newline
// adds no empty entry and an empty text gives no lines, so the size is the number of results for
// JSON output.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The program with its standard input and output on pipes that the test
// holds, so that the test reads results while the input is still open.
class RunningProgram {
  public:
    // Builds both pipes, describes to posix_spawn how the child's streams hang on them, starts the
    // child and then gives up the ends that belong to the child. Throws when a pipe or the program
    // cannot be had.
    RunningProgram(const std::vector<std::string>& environment,
                   const std::vector<std::string>& arguments) {
        int input[2];
        int output[2];
        // O_CLOEXEC keeps the original descriptors out of the started program. Otherwise it would
        // hold a copy of the writing end of its own input and never see that input end. The copies
        // that dup2 makes on 0 and 1 do not carry the flag and stay open.
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            throw std::runtime_error("no pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        // The log goes nowhere because nobody reads it here: on a third pipe it could fill up and
        // block the program in the middle of a scan.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The strings have to live until posix_spawn has returned, since argv holds only pointers
        // into them. The program's path comes first, as argv[0].
        std::vector<std::string> argv_texts{TAVRION_SCAN_BINARY};
        argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv = pointers(argv_texts);
        std::vector<std::string> environment_texts = with_environment(environment);
        std::vector<char*> envp = pointers(environment_texts);
        // posix_spawn reports failure by its return value, an error number, and not through errno.
        // It takes the path as given, without a search through PATH.
        const int failed =
            posix_spawn(&pid_, TAVRION_SCAN_BINARY, &actions, nullptr, argv.data(), envp.data());
        // The child has its own copies by now, so the parent closes its own. If the writing end of
        // the output stayed open here, read_line() would not see the end of output after the
        // program has gone, but wait for its full limit.
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        to_program_ = input[1];
        from_program_ = output[0];
        if (failed != 0) {
            throw std::runtime_error("no program");
        }
    }
    // The order matters. Closing the input first lets a program that reads to the end of its input
    // finish; closing the output keeps it from blocking on a full pipe that nobody reads. Only
    // then can the wait come to an end. After a wait() by the test, pid_ is -1 and there is
    // nothing left to reap.
    ~RunningProgram() {
        close_input();
        ::close(from_program_);
        if (pid_ > 0) {
            wait();
        }
    }
    // A copy would close the same descriptors and reap the same process a second time.
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Returns void because ASSERT_EQ needs that; a failure leaves this method only, and the test
    // goes on. The call blocks while the pipe is full, so a text larger than the pipe goes through
    // only as the program reads it. A short write is not continued but counts as a failure.
    void write(const std::string& text) const {
        ASSERT_EQ(::write(to_program_, text.data(), text.size()),
                  static_cast<ssize_t>(text.size()));
    }

    // May be called again: the -1 makes the destructor's call do nothing after a test has closed
    // the input. Without it a second close could hit an unrelated descriptor that has been given
    // the same number since.
    void close_input() {
        if (to_program_ >= 0) {
            ::close(to_program_);
            to_program_ = -1;
        }
    }

    // The next line of standard output, or none after `limit`.
    std::optional<std::string> read_line(std::chrono::milliseconds limit) {
        // One deadline for the whole call, so output that trickles in without a line break cannot
        // stretch the limit. The steady clock does not jump when the system time is set.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Looks at what is already here before it touches the pipe, since one read can bring
            // several lines. With "a\nb\n" buffered, this call returns "a" and the next one
            // returns "b" without polling.
            if (const std::size_t end = buffered_.find('\n'); end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{.fd = from_program_, .events = POLLIN, .revents = 0};
            // The check of the time left has to come first: poll takes a negative timeout as no
            // limit at all. A poll result of 0 is a timeout and -1 an error, and both end as none.
            // The end of the output wakes poll too, and the read below then tells.
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char chunk[4096];
            const ssize_t count = ::read(from_program_, chunk, sizeof chunk);
            // Zero is the end of the output. A last line without its '\n' stays in buffered_ and
            // is not returned. The caller gets the same none for a timeout, an error and the end
            // of output.
            if (count <= 0) {
                return std::nullopt;
            }
            buffered_.append(chunk, static_cast<std::size_t>(count));
        }
    }

    // Blocks until the program has ended and returns its exit status, or -1 if it did not exit by
    // itself. Close the input first if the program reads to its end, or neither side moves. Call
    // it once only: with pid_ at -1, waitpid would take whichever child of this process ends.
    int wait() {
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
        pid_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

  private:
    // This process's environment (sanitizer options included) with
    // `overrides`, each "NAME=value", in the place of their names.
    static std::vector<std::string> with_environment(const std::vector<std::string>& overrides) {
        std::vector<std::string> result;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            // The '=' belongs to the name, so that an override "HOME=/x" replaces "HOME=/root" but
            // leaves "HOMEPAGE=..." alone. For an entry without '=', npos + 1 wraps to 0 and the
            // name is empty; each override starts with that, so the entry is dropped.
            const std::string_view name = text.substr(0, text.find('=') + 1);
            if (std::ranges::none_of(overrides, [name](const std::string& override_text) {
                    return override_text.starts_with(name);
                })) {
                result.emplace_back(text);
            }
        }
        // The old entries of these names are gone by now, so the child finds one value for each
        // and not two, of which it might take the inherited one.
        result.insert(result.end(), overrides.begin(), overrides.end());
        return result;
    }

    // Turns strings into the null-terminated array of char* that argv and envp have to be. The
    // pointers lead into `texts` itself, which must neither change nor go away while the array is
    // in use.
    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> result;
        // By reference: pointers into a copy made for the loop would dangle as soon as the next
        // round begins.
        for (std::string& text : texts) {
            result.push_back(text.data());
        }
        result.push_back(nullptr);
        return result;
    }

    // -1 means no process to wait for, either because none was started or because wait() has
    // already reaped it.
    pid_t pid_ = -1;
    int to_program_ = -1;
    int from_program_ = -1;
    // Bytes read from the pipe but not yet returned as a line; they carry over from one
    // read_line() call to the next.
    std::string buffered_;
};

// GoogleTest builds a new fixture for each test, so the documents one test writes do not reach
// another. A test that writes no settings runs the program on its defaults.
class TavrionScan : public ::testing::Test {
  protected:
    TavrionScan() {
        // Made up front, since the tests put their documents here before the program has run even
        // once.
        std::filesystem::create_directories(data_folder());
        // One route for all paths, so that tests can vary path, query and host name and still get
        // the very same page. Under kPublicHost this page with its header raises no Finding but
        // plain HTTP, which the expected 90 points rest on.
        server_.routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Strict-Transport-Security", "max-age=600");
            response.set_content(kLegalPage, "text/html");
        });
        // Started after the route is in place, so that no request can come in before there is an
        // answer to it.
        server_.start();
    }

    // The program is given folder_ as APPDATA and looks for "Tavrion" in it. The files in, out and
    // err of a run lie beside this folder, not in it.
    std::filesystem::path data_folder() const { return folder_ / "Tavrion"; }

    // Takes effect for programs started afterwards, so it belongs before run() or start().
    void write_settings(const std::string& text) const {
        write_bytes(data_folder() / "tavrion_settings.json", text);
    }
    void write_blacklist(const std::string& text) const {
        write_bytes(data_folder() / "custom_blacklist.json", text);
    }

    // The cached copy of the malware-URL feed, as fresh as can be, lists `url`.
    void list_in_malware_feed_copy(const std::string& url) const {
        // The entry carries the address of the feed from a default FeedTable and the current time,
        // so the program takes it for a copy less than a minute old. write() returns its error as
        // text, and an empty text means it worked. As in RunningProgram::write, a failed ASSERT
        // leaves only this helper.
        const FeedCache cache(feed_cache_folder_in(data_folder()));
        ASSERT_EQ(
            cache.write("urlhaus_malware_urls",
                        {FeedTable{}.malware_urls.location, {}, FeedClock::now(), url + "\n"}),
            "");
    }

    // Runs the program with APPDATA at the temporary folder and no session
    // bus, so that the credential store answers at once that it cannot be
    // reached.
    ProgramRun run(const std::vector<std::string>& arguments, const std::string& input = "") const {
        std::string command = program();
        // In single quotes the shell leaves blanks, line breaks, '?' and control characters as
        // they are, and an empty argument still arrives as one. An argument must not hold a single
        // quote itself, as that would end the quoting.
        for (const std::string& argument : arguments) {
            command += " '" + argument + "'";
        }
        return run_in_shell(command, input);
    }

    // `command`, a shell command line, in the environment of run().
    ProgramRun run_in_shell(const std::string& command, const std::string& input) const {
        // Files instead of pipes: output of whatever length cannot block the program while the
        // test waits for it. Each run overwrites the files of the run before, so results are read
        // into the ProgramRun at once.
        write_bytes(folder_ / "in", input);
        const std::string in = (folder_ / "in").string();
        const std::string out = (folder_ / "out").string();
        const std::string err = (folder_ / "err").string();
        // The variables are set and exported as a command of their own, not as a prefix, because
        // `command` may be a group in parentheses, which takes no prefix. The redirections stand
        // at the end and apply to the last command of the line, so several commands have to come
        // grouped.
        const std::string line = "APPDATA='" + folder_.path().string() + "' HOME='" +
                                 folder_.path().string() +
                                 "' DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent; "
                                 "export APPDATA HOME DBUS_SESSION_BUS_ADDRESS; " +
                                 command + " <'" + in + "' >'" + out + "' 2>'" + err + "'";
        // Returns after the shell has ended, so the files read next are complete. The value is a
        // wait status that has to be unpacked; a command the shell does not find shows up as exit
        // status 127.
        const int raw = std::system(line.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_bytes(out), read_bytes(err)};
    }

    // Quoted for use in a shell line. RunningProgram takes the bare path instead, since no shell
    // stands between.
    static std::string program() { return std::string("'") + TAVRION_SCAN_BINARY + "'"; }

    // The program with its pipes, APPDATA and the bus as run() sets them.
    std::unique_ptr<RunningProgram> start(const std::vector<std::string>& arguments) const {
        // The same three variables as in run_in_shell(); a change to one of the two lists belongs
        // in the other as well.
        return std::make_unique<RunningProgram>(
            std::vector<std::string>{"APPDATA=" + folder_.path().string(),
                                     "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent",
                                     "HOME=" + folder_.path().string()},
            arguments);
    }

    // Starting a server yields a port that was free a moment ago. The address is put together
    // before `gone` is destroyed at the end of the method, and from then on nothing answers there.
    std::string unreachable_url() const {
        TestHttpServer gone;
        gone.start();
        return gone.url("/");
    }

    // Declared before server_ and therefore destroyed after it: the server goes first, the folder
    // last.
    TemporaryFolder folder_;
    TestHttpServer server_;
};

TEST_F(TavrionScan, JsonLineOfATrustedSite) {
    write_settings(kTrustingSettings);
    const std::string url = server_.url("/", kPublicHost);
    const ProgramRun result = run({"--json", "--no-feeds", url});
    EXPECT_EQ(result.status, 0) << result.err;

    const auto out = lines_of(result.out);
    // ASSERT and not EXPECT, because out[0] below would reach past the end of an empty vector.
    ASSERT_EQ(out.size(), 1u) << result.out;
    const storage::Json record = storage::Json::parse(out[0]);
    EXPECT_EQ(record["url"], url);
    EXPECT_EQ(record["ending"], "completed");
    EXPECT_EQ(record["score"], 90);
    EXPECT_EQ(record["verdict"], "AFFIDABILE");
    // Compares the whole array, so one Finding too many fails the test just like a missing one.
    // The 10 points are those of kTrustingSettings: 100 - 10 = 90.
    EXPECT_EQ(record["findings"], storage::Json::parse(R"json([
        {"name": "Protocollo non sicuro (HTTP)", "impact": "-10", "points": 10,
         "evidence": ["Schema: http"], "allowed": false, "allowed_by": null}])json"));
    EXPECT_TRUE(record["allowlisted"].is_null());
    // What a pipeline needs beside the verdict.
    EXPECT_EQ(record["version"], kVersion);
    // MatchesRegex has to match the whole text, so this also rules out fractions of a second and a
    // time zone other than Z.
    EXPECT_THAT(
        record["scanned_at"].get<std::string>(),
        MatchesRegex("20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]Z"));
    // The address the probe connected to: Linux answers 0.0.0.0 from loopback.
    EXPECT_EQ(record["address"], "127.0.0.1");
    EXPECT_EQ(record["feeds"], storage::Json::parse(R"({"loaded": false, "malware": 0,
        "phishing": 0, "piracy": 0, "age_s": null})"));
    // The parsed text holds the robot sign again, while the raw line must not: in UTF-8 the sign
    // starts with the byte F0, so the check below that F0 is missing shows that it was written as
    // an escape.
    EXPECT_THAT(record["report"].get<std::string>(),
                StartsWith("\U0001F916 **[Tavrion AI - Verdetto Critico su 0.0.0.0:"));
    // Pure ASCII on the wire, whatever the report holds.
    EXPECT_THAT(out[0], Not(HasSubstr("\xF0")));

    const auto err = lines_of(result.err);
    ASSERT_FALSE(err.empty());
    // First and last line are checked by place, as they frame the log of the one URL; the lines
    // between them need only be there.
    EXPECT_EQ(err.front(), "> [SISTEMA] Avvio routine di analisi per: " + url);
    EXPECT_THAT(err, Contains("> --- 1. ANALISI URL STRETC ---"));
    EXPECT_THAT(err, Contains("--- 2. ANALISI DOMINIO / DNS / OSINT STRETC ---"));
    EXPECT_EQ(err.back(),
              "> [RESULT] Profilo di rischio trascurabile. Accesso consentito dall'IA.");
}

TEST_F(TavrionScan, SummariesInInputOrderWithParallelJobs) {
    write_settings(kTrustingSettings);
    // The dead address comes first on purpose. With two jobs either scan can end first, and the
    // output still has to follow the input.
    const std::string good = server_.url("/", kPublicHost);
    const std::string gone = unreachable_url();
    const ProgramRun result = run({"--no-feeds", "--jobs", "2", "-"}, gone + "\n\n" + good + "\n");
    EXPECT_EQ(result.status, 2);  // one not judged, none unsafe

    const std::size_t gone_at = result.out.find("URL: " + gone + "\nVERDETTO: IRRAGGIUNGIBILE\n");
    const std::size_t good_at = result.out.find("URL: " + good +
                                                "\nRisk Score: 90/100\nStato: AFFIDABILE\n\n"
                                                "Metrica                        Impatto\n"
                                                "Protocollo non sicuro (HTTP)   -10\n");
    // Both have to be found before their places are compared: npos is the largest value, so a
    // missing second summary would pass the comparison.
    ASSERT_NE(gone_at, std::string::npos) << result.out;
    ASSERT_NE(good_at, std::string::npos) << result.out;
    EXPECT_LT(gone_at, good_at);
    EXPECT_THAT(result.out, HasSubstr("\u26A0\uFE0F SITO IRRAGGIUNGIBILE\n"));
    EXPECT_THAT(result.out, HasSubstr("Conclusione SOC Direzionale: MONITORARE\n"));

    // Every log line carries its URL's position, continuation lines included.
    EXPECT_THAT(lines_of(result.err), Each(MatchesRegex("\\[[12]\\] .*")));
    EXPECT_THAT(lines_of(result.err),
                Contains("[1] > [SISTEMA] Avvio routine di analisi per: " + gone));
    // The number counts URLs and not lines: the blank line in the input is skipped, and the good
    // address on the third line is still [2].
    EXPECT_THAT(lines_of(result.err),
                Contains("[2] --- 2. ANALISI DOMINIO / DNS / OSINT STRETC ---"));
}

TEST_F(TavrionScan, BlacklistedAndUnreachableAreNotTrusted) {
    // The raw string holds JSON, in which \\. stands for the pattern \. with its literal dot. The
    // pattern ends in ':' because it is matched against the host together with its port.
    write_blacklist(R"(["^127\\.0\\.0\\.1:"])");
    const std::string gone = unreachable_url();
    const ProgramRun result = run({"--json", "--no-feeds", server_.url("/"), gone});
    // One site is unsafe and one could not be judged; the unsafe one decides the status.
    EXPECT_EQ(result.status, 1);
    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), 2u) << result.out;

    const storage::Json blacklisted = storage::Json::parse(out[0]);
    EXPECT_EQ(blacklisted["ending"], "blacklisted");
    EXPECT_EQ(blacklisted["score"], 0);
    EXPECT_EQ(blacklisted["verdict"], "INAFFIDABILE / ISOLARE");
    // The evidence names the port, which is known only at run time, so the expected text is put
    // together around it.
    EXPECT_EQ(blacklisted["findings"],
              storage::Json::parse(R"([{"name": "Match Blacklist Interna", "impact": "-MAX",)"
                                   R"( "points": 100,)"
                                   R"( "evidence": ["Dominio in Blacklist: 127.0.0.1:)" +
                                   std::to_string(server_.port()) +
                                   R"("], "allowed": false, "allowed_by": null}])"));

    const storage::Json unreachable = storage::Json::parse(out[1]);
    EXPECT_EQ(unreachable["url"], gone);
    EXPECT_EQ(unreachable["ending"], "unreachable");
    // Null and not 0: nothing was measured, and 0 is the score of the blacklisted site above.
    EXPECT_TRUE(unreachable["score"].is_null());
    EXPECT_EQ(unreachable["verdict"], "IRRAGGIUNGIBILE");
    EXPECT_EQ(unreachable["findings"], storage::Json::array());
}

// The page and the infrastructure of one site found out in the same scan: a
// scam phrase on the page, and a redirect that leaves the scanned address.
TEST_F(TavrionScan, ContentAndDeepFindingsOfOneScan) {
    TestHttpServer site;
    // The handler takes `site` by reference and asks for its address only when a request comes in,
    // because the port is not known before start(). The target is the same server under another
    // host name, which is enough for the scanner to see a redirect to another origin.
    site.routes().Get("/", [&site](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(site.url("/offer", "localhost"));
    });
    site.routes().Get("/offer", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Strict-Transport-Security", "max-age=600");
        response.set_content(
            "<html><body><h1>HAI VINTO!</h1><a href=\"/privacy\">Privacy</a>"
            "</body></html>",
            "text/html");
    });
    site.start();

    const ProgramRun result = run({"--json", "--no-feeds", site.url("/")});
    EXPECT_EQ(result.status, 1) << result.err;
    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), 1u) << result.out;
    const storage::Json record = storage::Json::parse(out[0]);
    EXPECT_EQ(record["ending"], "completed");
    // No settings are written here, so plain HTTP costs its default 40. The points add up to 40 +
    // 35 + 100 + 45 = 220, far more than 100, and the score stops at 0.
    EXPECT_EQ(record["score"], 0);
    const std::string port = std::to_string(site.port());
    // Each Finding with what the check saw.
    EXPECT_EQ(record["findings"],
              storage::Json::parse(R"json([
        {"name": "Protocollo non sicuro (HTTP)", "impact": "-40", "points": 40,
         "evidence": ["Schema: http"], "allowed": false, "allowed_by": null},
        {"name": "Pattern Phishing/Scam", "impact": "-35", "points": 35,
         "evidence": ["Parola chiave: hai vinto"], "allowed": false, "allowed_by": null},
        {"name": "Server-Side Request Forgery / IP Privato", "impact": "-MAX", "points": 100,
         "evidence": ["Indirizzo: 127.0.0.1"], "allowed": false, "allowed_by": null},
        {"name": "Cross-Origin Redirect Anomalo", "impact": "-45", "points": 45,
         "evidence": ["Host finale: localhost:)json" +
                                   port + R"json(",
             "Salto 1: http://127.0.0.1:)json" +
                                   port + R"json(/ \u2192 302, Location: http://localhost:)json" +
                                   port + R"json(/offer, indirizzo 127.0.0.1",
             "Salto 2: http://localhost:)json" +
                                   port + R"json(/offer \u2192 200, indirizzo 127.0.0.1"],
         "allowed": false, "allowed_by": null}])json"));
    // The redirect trace hop by hop.
    EXPECT_EQ(record["redirects"], storage::Json::parse(R"json([
        {"url": "http://127.0.0.1:)json" + port + R"json(/", "status": 302,
         "location": "http://localhost:)json" + port + R"json(/offer", "address": "127.0.0.1"},
        {"url": "http://localhost:)json" + port + R"json(/offer", "status": 200,
         "location": null, "address": "127.0.0.1"}])json"));
    // The same redirect in the log, with the host and port it led to and the 45 points of the
    // Finding.
    EXPECT_THAT(
        lines_of(result.err),
        Contains("> [CRITICAL] L'URL ha forzato un redirect fuori dalla zona sicura verso "
                 "-> localhost:" +
                 std::to_string(site.port()) + ". Rischio Invasivo Cloaking! (Penalità: -45)"));
}

TEST_F(TavrionScan, UsageErrorsAndHelp) {
    const std::string hint = "Usa 'tavrion_scan --help' per maggiori informazioni.\n";
    // run() puts the empty text in quotes, so it reaches the program as an argument of its own. It
    // gets another message than the next case, in which no URL is given at all.
    const ProgramRun empty = run({"--json", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "tavrion_scan: L'URL non può essere vuoto.\n" + hint);
    EXPECT_EQ(empty.out, "");

    // One line and the hint, never the whole help.
    const ProgramRun nothing = run({"--no-feeds"});
    EXPECT_EQ(nothing.status, 2);
    EXPECT_EQ(nothing.err, "tavrion_scan: Nessun URL indicato.\n" + hint);

    // A line of blanks counts as blank too, so this input holds nothing to scan, and that is an
    // error rather than a successful empty run.
    const ProgramRun blank_input = run({"--no-feeds", "-"}, "\n  \n");
    EXPECT_EQ(blank_input.status, 2);
    EXPECT_EQ(blank_input.err, "tavrion_scan: Nessun URL sullo standard input.\n" + hint);

    const ProgramRun bad_jobs = run({"--jobs", "zero", "a.example"});
    EXPECT_EQ(bad_jobs.status, 2);

    // What the user typed reaches the terminal without its control characters.
    const ProgramRun hostile = run({"--x\x1b]0;pwned\x07"});
    EXPECT_EQ(hostile.status, 2);
    // ESC and BEL come back as the visible text \x1b and \x07. Sent as they are, the sequence from
    // ESC to BEL would set the title of the terminal.
    EXPECT_EQ(hostile.err, "tavrion_scan: Opzione sconosciuta: --x\\x1b]0;pwned\\x07\n" + hint);

    // Help that was asked for goes to standard output with status 0, unlike the usage errors
    // above, which go to standard error with status 2.
    const ProgramRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, StartsWith("Uso: tavrion_scan [--json] [-q] [--no-feeds | --offline | "
                                     "--refresh-feeds] [--jobs N] [--no-allowlist] URL..."));
    EXPECT_THAT(help.out, HasSubstr("Stato di uscita:\n  0  "));

    const ProgramRun version = run({"-V"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tavrion_scan (Tavrion) " + std::string(kVersion) + "\n");
    EXPECT_EQ(version.err, "");
}

// Offline, the feed sync reads the copies in the data folder's cache and asks
// no server: the built-in feed addresses are never contacted.
TEST_F(TavrionScan, OfflineScansAgainstTheCachedCopiesOnly) {
    const std::string url = server_.url("/");
    list_in_malware_feed_copy(url);
    const ProgramRun result = run({"--json", "--offline", url});
    EXPECT_EQ(result.status, 1) << result.err;
    const auto err = lines_of(result.err);
    EXPECT_THAT(err, Contains("> [OSINT] Cache malware URL (URLhaus): 1 voce, dati di meno di un "
                              "minuto fa."));
    EXPECT_THAT(err, Contains("> [OSINT] Modalità offline: uso solo le copie in cache, nessun "
                              "download."));
    EXPECT_THAT(err, Contains("> [OSINT] Deep Sync completato. 1 malware, 0 phishing, 0 nodi "
                              "pirata/torrent."));
    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), 1u) << result.out;
    // Contains and not equality: the site is scanned under its local address, which brings
    // Findings of its own that are not the matter of this test.
    EXPECT_THAT(
        storage::Json::parse(out[0])["findings"],
        Contains(storage::Json::parse(R"json({"name": "OSINT Threat Intel", "impact": "-MAX",
            "points": 100, "evidence": ["Elencato da: feed degli URL malevoli (URLhaus)"],
            "allowed": false, "allowed_by": null})json")));
    // The feeds' state as the scan saw it: the cached copy, a moment old.
    const storage::Json feeds = storage::Json::parse(out[0])["feeds"];
    EXPECT_EQ(feeds["loaded"], true);
    EXPECT_EQ(feeds["malware"], 1);
    EXPECT_EQ(feeds["phishing"], 0);
    // Under a minute, in line with the log text about the copy's age. list_in_malware_feed_copy()
    // stamped it just before the run.
    EXPECT_LT(feeds["age_s"].get<long long>(), 60);
}

// The recipe of docs/scale-out.md on this machine: GNU parallel cuts the
// list into shards for several job slots standing for hosts, and the shards'
// lines are those of one single run, in the same order.
TEST_F(TavrionScan, ShardedWithGnuParallelLikeOneProcess) {
    write_settings(kTrustingSettings);
    write_blacklist(R"(["^blocked\\.localhost"])");
    const std::string gone = unreachable_url();
    std::string urls;
    // The blocked name falls on 0, 5 and 15, the dead address on 3, 10 and 17; 10 fits both rules,
    // and the dead address is asked for first. Cut by fours, the shards hold 0-3, 4-7, 8-11, 12-15
    // and 16-17, and each has at least one of these six.
    for (int index = 0; index < 18; ++index) {
        const std::string host = index % 5 == 0 ? "blocked.localhost" : "shop.localhost";
        urls +=
            (index % 7 == 3 ? gone : server_.url("/page/" + std::to_string(index), host)) + "\n";
    }
    // Ends in "-", so the same command reads its URLs from the shell's input as a single run and
    // from the shard that parallel pipes to it.
    const std::string scan = program() + " --json --no-feeds --jobs 2 -";
    const ProgramRun single = run_in_shell(scan, urls);
    ASSERT_EQ(single.status, 1) << single.err;
    // --pipe with -N 4 gives each job four lines on its standard input. In --sshlogin ':' is this
    // machine, here named twice with two slots each. --keep-order prints the shards' output in the
    // order of the input, whichever ends first; the comparison below depends on it.
    const ProgramRun sharded = run_in_shell(
        "parallel --will-cite --pipe -N 4 --keep-order --sshlogin 2/:,2/: " + scan, urls);
    // Each of the five shards holds a URL that is not trusted, and parallel
    // counts the shards that ended with status 1.
    EXPECT_EQ(sharded.status, 5) << sharded.err;

    const auto single_lines = lines_of(single.out);
    EXPECT_EQ(single_lines.size(), 18u);
    EXPECT_EQ(without_scan_times(lines_of(sharded.out)), without_scan_times(single_lines));
    // The comparison above would also hold if both runs had failed alike, so that ending is ruled
    // out by itself.
    for (const std::string& line : single_lines) {
        EXPECT_NE(storage::Json::parse(line)["ending"], "failed") << line;
    }
    // Shows that the list really led to all three endings; otherwise the two runs would have been
    // compared on less than the loop meant to cover.
    EXPECT_THAT(single.out, HasSubstr(R"("ending": "blacklisted")"));
    EXPECT_THAT(single.out, HasSubstr(R"("ending": "unreachable")"));
    EXPECT_THAT(single.out, HasSubstr(R"("ending": "completed")"));
}

// A producer that never ends gets each answer as soon as its line is
// scanned: the first result arrives while standard input is still open.
TEST_F(TavrionScan, StandardInputIsScannedAsItArrives) {
    write_settings(kTrustingSettings);
    const std::string url = server_.url("/", kPublicHost);
    const auto program = start({"--json", "--no-feeds", "--jobs", "2", "-"});
    program->write("\n" + url + "\n");
    // The 60 seconds are only an upper bound; the call returns as soon as a line is there. The
    // input is still open here, so a program that waited for its end before printing would run
    // into the limit.
    const std::optional<std::string> first = program->read_line(std::chrono::seconds(60));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(storage::Json::parse(*first)["url"], url);
    EXPECT_EQ(storage::Json::parse(*first)["score"], 90);

    // A line far over the limit is one error result; the run goes on.
    program->write(std::string(200'000, 'x') + "\n" + url + "?again\n");
    // From here on the program can see the end of its input. Without this the read that expects no
    // further line would last its whole limit, and wait() would not return.
    program->close_input();
    // The rejected line needs no scan and could be answered at once, yet its result has its place
    // in the input's order, before that of the URL after it.
    const std::optional<std::string> rejected = program->read_line(std::chrono::seconds(60));
    const std::optional<std::string> again = program->read_line(std::chrono::seconds(60));
    ASSERT_TRUE(rejected.has_value());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(storage::Json::parse(*rejected)["ending"], "rejected");
    EXPECT_EQ(storage::Json::parse(*rejected)["report"],
              "La riga 3 dello standard input supera 65536 byte: non è stata analizzata.");
    EXPECT_EQ(storage::Json::parse(*again)["url"], url + "?again");
    // All results have been read, so none here stands for the end of the output, which is why
    // wait() can follow without blocking.
    EXPECT_EQ(program->read_line(std::chrono::seconds(60)), std::nullopt);
    EXPECT_EQ(program->wait(), 2);  // the rejected line was not judged, and none is unsafe
}

// The exit status as a mail filter reads it, clamscan's convention: 0 all
// trusted, 1 something unsafe, 2 nothing unsafe but something not judged, or
// an error of the program itself, a full standard output included.
TEST_F(TavrionScan, ExitStatusOfEachKindOfRun) {
    write_settings(kTrustingSettings);
    write_blacklist(R"(["^blocked\\.localhost"])");
    const std::string good = server_.url("/", kPublicHost);
    const std::string blocked = server_.url("/", "blocked.localhost");
    const std::string gone = unreachable_url();
    const std::string program_name = program();
    // One row of the table. `command` goes into the shell line as it stands, so each row quotes
    // its own URLs and can add a redirection, which run() could not pass on.
    struct Case {
        const char* name;
        std::string command;  // after the program's path
        std::string input;
        int status;
    };
    // The good address scores 90 and the blocked one matches the blacklist, so each status follows
    // from the mix of sites alone. "a b" is rejected for its blank and so counts as not judged:
    // together with a trusted site it makes 2, not 0.
    const Case cases[] = {
        {"all trusted", " -q --no-feeds '" + good + "' '" + good + "?b'", "", 0},
        {"one blacklisted", " -q --no-feeds '" + good + "' '" + blocked + "'", "", 1},
        {"unreachable only", " -q --no-feeds '" + gone + "'", "", 2},
        {"unsafe wins over unreachable", " -q --no-feeds '" + gone + "' '" + blocked + "'", "", 1},
        {"a rejected line beside a trusted one", " -q --no-feeds -", "a b\n" + good + "\n", 2},
        {"usage error", " --jobs 0 '" + good + "'", "", 2},
        {"results into a full disk", " -q --json --no-feeds '" + good + "' >/dev/full", "", 2},
        {"help into a full disk", " --help >/dev/full", "", 2},
        {"version", " --version", "", 0},
    };
    for (const Case& row : cases) {
        // Names the row in a failure message, as the checks below stand on the same lines for all
        // rows.
        SCOPED_TRACE(row.name);
        // The inner redirection of standard output wins over run_in_shell's.
        const ProgramRun result = run_in_shell("(" + program_name + row.command + ")", row.input);
        EXPECT_EQ(result.status, row.status) << result.err;
        // /dev/full answers each write with "no space left", so the program has to notice that its
        // results were lost. The message is compared as a whole: nothing else may stand on
        // standard error.
        if (row.command.ends_with("/dev/full")) {
            EXPECT_EQ(result.err,
                      "tavrion_scan: impossibile scrivere sullo standard output: No space left "
                      "on device\n");
        }
    }
}

// Quiet, standard error stays empty and the results come as ever.
TEST_F(TavrionScan, QuietLeavesOnlyTheResults) {
    write_settings(kTrustingSettings);
    const ProgramRun result =
        run({"--quiet", "--json", "--no-feeds", server_.url("/", kPublicHost)});
    EXPECT_EQ(result.status, 0);
    // The JSON runs without --quiet write their log here, so the empty text is the effect of the
    // option.
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(lines_of(result.out).size(), 1u);
    EXPECT_EQ(storage::Json::parse(lines_of(result.out)[0])["score"], 90);
}

// A list as people write it: comments and blank lines skipped, whatever is
// no address one rejected result with its reason, the rest scanned in order.
TEST_F(TavrionScan, UrlListsWithCommentsAndLinesThatAreNoAddress) {
    write_settings(kTrustingSettings);
    const std::string good = server_.url("/", kPublicHost);
    const ProgramRun result =
        run({"--json", "--no-feeds", "-"},
            "# addresses of the week\n\n   \nhttps://shop example/\nhttp:///nohost\n" + good +
                "\n  # the end\n");
    // The one site that was scanned is trusted, but the two rejected lines were not judged, which
    // makes 2.
    EXPECT_EQ(result.status, 2);
    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), 3u) << result.out;
    const storage::Json spaced = storage::Json::parse(out[0]);
    EXPECT_EQ(spaced["url"], "https://shop example/");
    EXPECT_EQ(spaced["ending"], "rejected");
    EXPECT_EQ(spaced["report"],
              "La riga 4 dello standard input non è un indirizzo (contiene spazi): non è stata "
              "analizzata.");
    const storage::Json hostless = storage::Json::parse(out[1]);
    EXPECT_EQ(hostless["url"], "http:///nohost");
    EXPECT_EQ(hostless["report"],
              "La riga 5 dello standard input non è un indirizzo (nessun host): non è stata "
              "analizzata.");
    EXPECT_EQ(storage::Json::parse(out[2])["score"], 90);
    // Nothing was probed for the rejected lines.
    EXPECT_THAT(result.err, Not(HasSubstr("Probing) su: https://shop")));
    EXPECT_THAT(lines_of(result.err),
                Contains("> [WARN] La riga 4 dello standard input non è un indirizzo (contiene "
                         "spazi): non è stata analizzata."));
}

// A line break inside a URL argument prints no line of its own, neither in
// the summary nor in the log on standard error; a raw C1 byte (CSI to an
// 8-bit terminal) and a right-to-left override reach neither stream.
TEST_F(TavrionScan, SummaryShowsTheUrlOnOneLine) {
    // What follows the first line break looks just like the lines of a genuine summary. Printed
    // raw, it would show a full score that the program never gave.
    const std::string forged = "a.localhost\nRisk Score: 100/100\nStato: AFFIDABILE";
    const ProgramRun result = run({"--no-feeds", "http://127.0.0.1:1/" + forged});
    EXPECT_EQ(result.status, 2);  // rejected: blanks inside are no address
    EXPECT_THAT(result.out, Not(HasSubstr("\nRisk Score: 100/100")));
    // The line breaks appear as the visible text \x0a, so the forged lines stay part of the URL's
    // own line.
    EXPECT_THAT(result.out, HasSubstr("a.localhost\\x0aRisk Score: 100/100\\x0aStato: "
                                      "AFFIDABILE"));
    EXPECT_THAT(lines_of(result.err), Each(Not(StartsWith("Risk Score"))));
    EXPECT_THAT(result.err, HasSubstr("a.localhost\\x0aRisk Score: 100/100\\x0aStato: "
                                      "AFFIDABILE"));

    // The literal is cut in two because a hex escape in C++ takes in all hex digits that follow:
    // written in one piece, \x9b2 would be read as one number.
    const ProgramRun hostile = run({"--no-feeds",
                                    "http://127.0.0.1:1/x\x9b"
                                    "2J\u202Eexe.pdf"});
    // Both streams are checked in the same way, as the URL is printed in the summary and in the
    // log.
    for (const std::string* stream : {&hostile.out, &hostile.err}) {
        EXPECT_THAT(*stream, Not(HasSubstr("\x9b")));
        EXPECT_THAT(*stream, Not(HasSubstr("\u202E")));
        EXPECT_THAT(*stream, HasSubstr("x\\x9b2J\\u202eexe.pdf"));
    }
}

// A message whose HTML part has a link that shows www.poste.it and leads to
// the local server, an honest one, and the honest one again in its
// plain-text part.
std::string phishing_message(const std::string& deceptive, const std::string& honest) {
    // The HTML part is quoted-printable, where '=' itself is written =3D, hence href=3D. The
    // honest link stands in the plain-text part and so appears before the deceptive one, which the
    // order of the results depends on. The addresses go in unencoded and must not hold a '='.
    return "From: Poste <avvisi@notifiche.example.com>\r\n"
           "Subject: Pacco in giacenza\r\n"
           "Message-ID: <pacco-1@notifiche.example.com>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/alternative; boundary=b\r\n\r\n"
           "--b\r\nContent-Type: text/plain\r\n\r\nDettagli: " +
           honest +
           "\r\n"
           "--b\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: "
           "quoted-printable\r\n\r\n"
           "<a href=3D\"" +
           deceptive + "\">www.poste.it</a> <a href=3D\"" + honest +
           "\">Dettagli</a>\r\n"
           "--b--\r\n";
}

TEST_F(TavrionScan, EveryLinkOfAMessageWithItsSource) {
    write_settings(kTrustingSettings);
    // Both links lead to the same page on kPublicHost and would score 90 each; the difference in
    // the results comes only from the text that the message shows for them.
    const std::string deceptive = server_.url("/pacco", kPublicHost);
    const std::string honest = server_.url("/dettagli", kPublicHost);
    write_bytes(folder_ / "pacco.eml", phishing_message(deceptive, honest));
    const ProgramRun result =
        run({"--json", "--no-feeds", "--eml", (folder_ / "pacco.eml").string()});
    EXPECT_EQ(result.status, 1) << result.err;

    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), 2u) << result.out;
    const storage::Json first = storage::Json::parse(out[0]);
    const storage::Json second = storage::Json::parse(out[1]);
    // In order of first appearance; the plain-text link takes the anchor's text.
    EXPECT_EQ(first["url"], honest);
    // The link was first seen in part 1, but the source names part 2, where the anchor with its
    // text stands.
    EXPECT_EQ(first["source"], storage::Json::parse(R"({"message": "pacco-1@notifiche.example.com",
                                                        "part": "2", "text": "Dettagli"})"));
    EXPECT_EQ(first["score"], 90);
    EXPECT_EQ(second["url"], deceptive);
    EXPECT_EQ(second["source"]["text"], "www.poste.it");
    // The page's 90 less the 50 points of the deceptive link make 40.
    EXPECT_EQ(second["score"], 40);
    EXPECT_EQ(second["verdict"], "INAFFIDABILE / ISOLARE");
    EXPECT_THAT(second["findings"],
                Contains(storage::Json::parse(
                    R"({"name": "Link Ingannevole", "impact": "-50",
                                            "points": 50, "evidence": ["Testo del link: www.poste.it",
                                                         "Destinazione: )" +
                    deceptive + R"("], "allowed": false, "allowed_by": null})")));
    EXPECT_THAT(second["report"].get<std::string>(),
                HasSubstr("- \u26D4 Link Ingannevole (E-mail)"));
    EXPECT_THAT(
        lines_of(result.err),
        Contains(HasSubstr("> [CRITICAL] Link ingannevole: il testo mostra 'www.poste.it'")));
}

TEST_F(TavrionScan, SummaryGroupsEachMessageWorstFirst) {
    write_settings(kTrustingSettings);
    const std::string deceptive = server_.url("/pacco", kPublicHost);
    const std::string honest = server_.url("/dettagli", kPublicHost);
    write_bytes(folder_ / "pacco.eml", phishing_message(deceptive, honest));
    // A message without any link, given on standard input by "--eml -". It has neither sender nor
    // Message-ID, and the end of the output shows that their lines are then left out.
    const std::string clean = "Subject: Solo testo\r\n\r\nNessun link qui.\r\n";
    const ProgramRun result =
        run({"--no-feeds", "--jobs", "2", "--eml", (folder_ / "pacco.eml").string(), "--eml", "-"},
            clean);
    EXPECT_EQ(result.status, 1) << result.err;
    // The link with 40 points comes before the one with 90, although the message has them the
    // other way round. The detailed summaries after the header keep this order too.
    const std::string header = "Messaggio: " + (folder_ / "pacco.eml").string() +
                               "\nMessage-ID: pacco-1@notifiche.example.com\n"
                               "Da: Poste <avvisi@notifiche.example.com>\n"
                               "Oggetto: Pacco in giacenza\n"
                               "Link: 2, dal peggiore\n"
                               "  INAFFIDABILE / ISOLARE 40/100  " +
                               deceptive + "  (parte 2, testo: \"www.poste.it\")\n" +
                               "  AFFIDABILE 90/100  " + honest +
                               "  (parte 2, testo: \"Dettagli\")\n\nURL: " + deceptive + "\n";
    EXPECT_THAT(result.out, StartsWith(header));
    EXPECT_LT(result.out.find("URL: " + deceptive), result.out.find("URL: " + honest));
    EXPECT_THAT(result.out, EndsWith("\n\nMessaggio: -\nOggetto: Solo testo\n"
                                     "Nessun link nel messaggio.\n"));
}

TEST_F(TavrionScan, AFileThatIsNoMessageIsAnError) {
    // The first line is no header, so the file is not taken for a message. The second file has a
    // header and an empty body and is a valid message without links.
    write_bytes(folder_ / "fattura.pdf", "%PDF-1.4\nnon un messaggio\n");
    write_bytes(folder_ / "vuoto.eml", "Subject: vuoto\r\n\r\n");
    const std::string pdf = (folder_ / "fattura.pdf").string();
    const std::string missing = (folder_ / "assente.eml").string();
    const ProgramRun refused = run({"--no-feeds", "--eml", pdf, "--eml", missing});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    // Both files are reported in one run, in the order given: the first error does not hide the
    // second.
    EXPECT_EQ(refused.err, "tavrion_scan: " + pdf +
                               ": non è un messaggio e-mail (nessuna intestazione all'inizio).\n"
                               "tavrion_scan: " +
                               missing + ": impossibile leggere il file.\n");

    // Beside a good message, the bad one still decides the status.
    const ProgramRun mixed =
        run({"--json", "--no-feeds", "--eml", (folder_ / "vuoto.eml").string(), "--eml", pdf});
    EXPECT_EQ(mixed.status, 2);
    // Nothing is printed because the good message has no link to scan; the status 2 comes from the
    // other file alone.
    EXPECT_EQ(mixed.out, "");

    const ProgramRun clean = run({"--no-feeds", "--eml", (folder_ / "vuoto.eml").string()});
    // A message without links leaves nothing unsafe and nothing unjudged, so it counts as success,
    // unlike an empty list of URLs.
    EXPECT_EQ(clean.status, 0) << clean.err;

    // The file is the one refused above, yet the message is about the mix of options: that is
    // reported ahead of the file's own fault.
    const ProgramRun with_url = run({"--no-feeds", "--eml", pdf, "https://a.example/"});
    EXPECT_EQ(with_url.status, 2);
    EXPECT_THAT(with_url.err, StartsWith("tavrion_scan: --eml non si usa insieme a URL"));
}

// Every URL gets the very same page, so that only the name differs: each
// look-alike raises "Dominio Sosia" naming the domain it imitates, and the
// organisation's own names and ordinary ones in one script raise no name
// Finding at all. (*.localhost names reach the local server.)
TEST_F(TavrionScan, LookalikeNamesAndOwnNamesThroughTheWholePipeline) {
    // The added domain plays two parts: the organisation's own name, which must raise nothing, and
    // the model that tavrion-banca-login.localhost imitates.
    write_settings(R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 10},
                       "PROTECTED_DOMAINS": ["tavrion-banca.localhost"]})");
    struct Row {
        const char* host;
        const char* evidence;  // the look-alike's first evidence; nullptr: no name Finding
    };
    // Some hosts only look Latin: раураl has Cyrillic letters before its final l, and сосо is
    // Cyrillic throughout. пример is Cyrillic as well but has letters that pass for no Latin ones,
    // and it shows that the script alone is no reason for a Finding.
    const std::vector<Row> rows = {
        {"poste-verifica.localhost", "imita poste.it (marchio con parola d'azione: verifica)"},
        {"intesasanpaol0.localhost",
         "imita intesasanpaolo.com (cifra o lettera simile al posto di una lettera)"},
        {"poste.it.account-check.localhost",
         "imita poste.it (dominio protetto incorporato nel nome)"},
        {"www.poste.it-verifica.localhost",
         "imita poste.it (dominio protetto incorporato nel nome)"},
        {"раураl.localhost", "imita paypal.com (omografo: caratteri cirillici)"},
        {"satispay.localhost",
         "imita satispay.com (stesso nome sotto un altro suffisso (.localhost))"},
        {"tavrion-banca-login.localhost",
         "imita tavrion-banca.localhost (marchio con parola d'azione: login)"},
        {"сосо.localhost",
         "Etichetta rifiutata: caratteri cirillici che imitano lettere latine fuori dai domini "
         "nazionali"},
        {"tavrion-banca.localhost", nullptr},
        {"www.tavrion-banca.localhost", nullptr},
        {"bücher.localhost", nullptr},
        {"café.localhost", nullptr},
        {"北京大学.localhost", nullptr},
        {"ελληνικά.localhost", nullptr},
        {"пример.localhost", nullptr},
        {"example.localhost", nullptr},
    };
    // With four jobs the scans overlap; the check by index below works only because the results
    // come in the order of the arguments.
    std::vector<std::string> arguments{"--json", "--no-feeds", "--jobs", "4"};
    for (const Row& row : rows) {
        arguments.push_back(server_.url("/", row.host));
    }
    const ProgramRun result = run(arguments);
    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), rows.size()) << result.err;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].host);
        const storage::Json record = storage::Json::parse(out[i]);
        // A site that was not scanned could have an empty list of name Findings and so pass for a
        // harmless name.
        ASSERT_EQ(record["ending"], "completed");
        std::vector<std::string> name_findings;
        for (const storage::Json& finding : record["findings"]) {
            const std::string name = finding["name"];
            // The same page and address bring other Findings for all rows, and these are left out.
            // The typosquatting Finding is collected as well, so that it neither slips through on
            // a harmless name nor joins "Dominio Sosia" unnoticed.
            if (name == "Dominio Sosia" || name == "Typosquatting Sospetto") {
                name_findings.push_back(name + ": " + finding["evidence"][0].get<std::string>());
            }
        }
        if (rows[i].evidence == nullptr) {
            EXPECT_THAT(name_findings, ::testing::IsEmpty());
        } else {
            // Exactly one entry: a look-alike that raised two name Findings would lose points
            // twice for the same thing.
            EXPECT_THAT(name_findings,
                        ElementsAre("Dominio Sosia: " + std::string(rows[i].evidence)));
        }
    }
}

// A quiet clone of a bank's login page: its brand in the title and logo,
// password, card number and CVV posting to another domain, a privacy footer,
// HSTS and CSP. Only its name and its form give it away, and they must.
TEST_F(TavrionScan, AQuietCloneOfABanksLoginIsNotTrusted) {
    // A server of its own, because the page of the fixture has no form. The form posts to a host
    // other than the one that serves the page.
    TestHttpServer clone;
    clone.routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Strict-Transport-Security", "max-age=31536000");
        response.set_header("Content-Security-Policy", "default-src 'self'");
        response.set_content(
            R"(<!doctype html><html><head><title>BancoPosta – Accesso</title></head><body>
<img class="logo" src="/bp.svg" alt="BancoPosta"><h1>Accedi</h1>
<form method="post" action="https://raccolta-dati.example/p.php">
<label for="u">Nome utente</label><input id="u" name="user">
<label for="p">Password</label><input id="p" type="password" name="p">
<label for="c">Numero carta</label><input id="c" name="n" autocomplete="cc-number">
<label for="v">CVV</label><input id="v" name="v"></form>
<footer><a href="/privacy">Privacy Policy</a> - Termini e condizioni</footer></body></html>)",
            "text/html");
    });
    clone.start();
    write_settings(kTrustingSettings);
    const ProgramRun result =
        run({"--json", "--no-feeds", clone.url("/", "bancoposta-sicurezza.localhost")});
    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), 1u) << result.err;
    const storage::Json record = storage::Json::parse(out[0]);
    // Only a bound and no exact score, so a change of a single weight need not break the test;
    // what counts is that the three Findings below together keep the site from being trusted.
    EXPECT_LT(record["score"].get<double>(), 50);
    std::vector<std::string> names;
    for (const storage::Json& finding : record["findings"]) {
        names.push_back(finding["name"]);
    }
    EXPECT_THAT(names, Contains("Dominio Sosia"));
    EXPECT_THAT(names, Contains("Modulo Credenziali Sospetto"));
    EXPECT_THAT(names, Contains("Brand Impersonato"));
    const std::string report = record["report"];
    EXPECT_THAT(report, HasSubstr("Dominio Sosia: Il nome del dominio imita"));
    EXPECT_THAT(report, HasSubstr("Furto Credenziali:"));
    EXPECT_THAT(report, HasSubstr("Brand Impersonato: La pagina si presenta"));
}

// The allowlist beside the blacklist. The fixture's site on 127.0.0.1 is an
// intranet page as the scanner sees one: plain HTTP (40 points) on an
// address of the internal network (100 points), 0/100 without the allowlist.
class TavrionScanAllowlist : public TavrionScan {
  protected:
    // Like the settings, to be written before the scan it is meant for.
    void write_allowlist(const std::string& text) const {
        write_bytes(data_folder() / "custom_allowlist.json", text);
    }

    // Scans the fixture's site with `options` added and returns its one record. Feeds are off, so
    // a test about feeds has to call run() itself. The checks are EXPECTs because ASSERT cannot be
    // used in a method that returns a value; without output the caller gets a null document.
    storage::Json scan_one(const std::vector<std::string>& options, int expected_status) const {
        std::vector<std::string> arguments{"--json", "--no-feeds"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(server_.url("/"));
        last_ = run(arguments);
        EXPECT_EQ(last_.status, expected_status) << last_.err;
        const auto out = lines_of(last_.out);
        EXPECT_EQ(out.size(), 1u) << last_.out;
        return out.empty() ? storage::Json() : storage::Json::parse(out[0]);
    }

    // The flags in the order of the Findings, so that one comparison checks their number, their
    // order and which of them are allowed.
    static std::vector<bool> allowed_flags(const storage::Json& record) {
        std::vector<bool> flags;
        for (const storage::Json& finding : record["findings"]) {
            flags.push_back(finding["allowed"].get<bool>());
        }
        return flags;
    }

    // The whole run behind the latest scan_one(), kept for its log. A second scan replaces it, so
    // look at the log of the first one before. Mutable because scan_one() is const like the
    // fixture's other helpers.
    mutable ProgramRun last_;
};

// Has no "findings" key and therefore stands for the whole site. It is a bare object, since the
// tests also compare it with what the record names as its entry; for the document itself they put
// it in brackets.
constexpr const char* kIntranetEntry =
    R"({"match": "127.0.0.1", "kind": "host", "note": "server interno"})";

TEST_F(TavrionScanAllowlist, AWholeSiteEntryCostsNothingShowsEverythingAndNamesItself) {
    write_allowlist(std::string("[") + kIntranetEntry + "]");
    const storage::Json entry = storage::Json::parse(kIntranetEntry);

    const storage::Json record = scan_one({}, 0);
    // Plain HTTP and the internal address would cost 140 points together. Both are allowed, so
    // nothing is taken from the 100.
    EXPECT_EQ(record["score"], 100);
    EXPECT_EQ(record["verdict"], "CONSENTITO (allowlist)");
    EXPECT_EQ(record["allowlisted"], entry);
    // Every check ran and every Finding is listed, each with the entry.
    ASSERT_EQ(record["findings"].size(), 2u) << record.dump();
    EXPECT_EQ(record["findings"][0]["name"], "Protocollo non sicuro (HTTP)");
    EXPECT_EQ(record["findings"][1]["name"], "Server-Side Request Forgery / IP Privato");
    for (const storage::Json& finding : record["findings"]) {
        EXPECT_EQ(finding["allowed"], true);
        EXPECT_EQ(finding["allowed_by"], entry);
    }
    EXPECT_THAT(record["report"].get<std::string>(),
                EndsWith("\n\n\u2705 **ALLOWLIST**: Sito CONSENTITO dall'amministratore (voce "
                         "host 127.0.0.1, nota: \"server interno\"). Ogni controllo è stato "
                         "eseguito; le segnalazioni restano visibili ma non tolgono punti."));
    const auto err = lines_of(last_.err);
    EXPECT_THAT(err, Contains("> [INFO] Allowlist: il sito rientra nella voce host 127.0.0.1 "
                              "[tutto il sito] (nota: \"server interno\")."));
    EXPECT_THAT(err, Contains("> [INFO] Segnalazione consentita dall'allowlist, senza penalità: "
                              "Protocollo non sicuro (HTTP) (voce host 127.0.0.1)."));
    EXPECT_EQ(err.back(),
              "> [RESULT] Sito nell'allowlist: verdetto CONSENTITO per decisione "
              "dell'amministratore.");

    // For an audit, the same scan as if the document did not exist.
    const storage::Json audited = scan_one({"--no-allowlist"}, 1);
    // The document is still in place, and only the option makes the program pass over it: 40 + 100
    // points are more than 100, so the score is 0 again.
    EXPECT_EQ(audited["score"], 0);
    EXPECT_EQ(audited["verdict"], "INAFFIDABILE / ISOLARE");
    EXPECT_TRUE(audited["allowlisted"].is_null());
    EXPECT_EQ(allowed_flags(audited), (std::vector<bool>{false, false}));
    // last_ belongs to the second scan by now, so this looks at the log of the audit only.
    EXPECT_THAT(last_.err, Not(HasSubstr("Allowlist")));
}

TEST_F(TavrionScanAllowlist, AnEntryForOneFindingAllowsThatFindingOnly) {
    write_allowlist(R"([{"match": "127.0.0.0/8", "kind": "network",
        "findings": ["Server-Side Request Forgery / IP Privato"]},
        {"match": "(", "kind": "pattern"}])");
    const storage::Json record = scan_one({}, 1);
    // The 100 points for the internal address are waived and the 40 for plain HTTP remain: 100 -
    // 40 = 60.
    EXPECT_EQ(record["score"], 60);
    EXPECT_EQ(record["verdict"], "SOSPETTO");
    // Null although an entry was used: this field names an entry for the whole site only. The
    // entry for a single Finding shows up in that Finding's "allowed_by".
    EXPECT_TRUE(record["allowlisted"].is_null());
    EXPECT_EQ(allowed_flags(record), (std::vector<bool>{false, true}));
    EXPECT_EQ(record["findings"][1]["allowed_by"]["kind"], "network");
    // The entry that does not compile is named once, before the scan.
    EXPECT_EQ(lines_of(last_.err).front(),
              "> [WARN] Voce dell'allowlist ignorata ('('): non è un'espressione regolare valida.");
}

TEST_F(TavrionScanAllowlist, TheBlacklistWinsOverAnyEntry) {
    write_blacklist(R"(["^127\\.0\\.0\\.1:"])");
    write_allowlist(std::string("[") + kIntranetEntry + "]");
    const storage::Json record = scan_one({}, 1);
    EXPECT_EQ(record["ending"], "blacklisted");
    EXPECT_EQ(record["score"], 0);
    EXPECT_TRUE(record["allowlisted"].is_null());
    // One Finding, the blacklist's own, and not allowed. Those for plain HTTP and the internal
    // address are absent, although they appear in the other scans of this site.
    EXPECT_EQ(allowed_flags(record), (std::vector<bool>{false}));
}

// Trusted sites get compromised: a feed that lists the URL still raises its
// Finding and the alarm, and the verdict is the score's.
TEST_F(TavrionScanAllowlist, AFeedListingStillAlarms) {
    write_allowlist(std::string("[") + kIntranetEntry + "]");
    const std::string url = server_.url("/");
    list_in_malware_feed_copy(url);
    // run() and not scan_one(), which would switch the feeds off; --offline makes the program use
    // the copy just written.
    const ProgramRun result = run({"--json", "--offline", url});
    EXPECT_EQ(result.status, 1) << result.err;
    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), 1u) << result.out;
    const storage::Json record = storage::Json::parse(out[0]);
    // The entry waives the points for plain HTTP and the internal address, but not the 100 of the
    // feed's Finding: 100 - 100 = 0.
    EXPECT_EQ(record["score"], 0);
    EXPECT_EQ(record["verdict"], "INAFFIDABILE / ISOLARE");
    // The site still counts as listed and the record says so, while score and verdict go by the
    // feed.
    EXPECT_EQ(record["allowlisted"], storage::Json::parse(kIntranetEntry));
    // Finds the Finding by its name, as its place in the list is not what matters here. The check
    // against end() has to come before it is dereferenced.
    const auto osint = std::ranges::find(record["findings"], storage::Json("OSINT Threat Intel"),
                                         [](const storage::Json& f) { return f["name"]; });
    ASSERT_NE(osint, record["findings"].end()) << out[0];
    EXPECT_EQ((*osint)["allowed"], false);
    const std::string report = record["report"].get<std::string>();
    EXPECT_THAT(report, HasSubstr("🔥 **ALLARME GENERALE**"));
    EXPECT_THAT(report, EndsWith("ma la Threat Intelligence lo segnala: l'allarme resta valido."));
}

}  // namespace
}  // namespace tavrion::scanner
