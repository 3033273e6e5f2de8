// The five programs as a user starts them: --help and --version print and
// end before any window or scan, with one version from the build; the menu
// entries name the window class and desktop file each window sets.
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "storage/testing/temporary_folder.h"
#include "tavrion_version.h"
#include "window_support/window_program.h"

namespace tavrion::window_support {
namespace {

using storage::testing::read_bytes;
using storage::testing::TemporaryFolder;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// `command` through the shell, without a display or a session bus: a window
// that opened would fail, so only an answer before it passes.
ProgramRun run(const TemporaryFolder& folder, const std::string& command) {
    const std::string out = (folder.path() / "out").string();
    const std::string err = (folder.path() / "err").string();
    const std::string home = folder.path().string();
    const std::string line = "unset DISPLAY WAYLAND_DISPLAY; QT_QPA_PLATFORM=none HOME='" + home +
                             "' APPDATA='" + home + "'; export QT_QPA_PLATFORM HOME APPDATA; " +
                             command + " >'" + out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(line.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_bytes(out), read_bytes(err)};
}

struct Program {
    const char* name;
    const char* path;
};

const Program kPrograms[] = {
    {"tavrion_desktop_app", TAVRION_DESKTOP_APP_BINARY},
    {"tavrion_controlpanel", TAVRION_CONTROLPANEL_BINARY},
    {"tavrion_manager", TAVRION_MANAGER_BINARY},
    {"tavrion_engine", TAVRION_ENGINE_BINARY},
    {"tavrion_scan", TAVRION_SCAN_BINARY},
};

TEST(ProgramCommandLine, EveryProgramAnswersHelpAndVersionWithoutStarting) {
    const TemporaryFolder folder;
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const std::string path = std::string("'") + program.path + "'";
        for (const char* option : {"--version", "-V"}) {
            const ProgramRun version = run(folder, path + " " + option);
            EXPECT_EQ(version.status, 0) << version.err;
            EXPECT_EQ(version.out, std::string(program.name) + " (Tavrion) " + kVersion + "\n");
        }
        const ProgramRun help = run(folder, path + " --help");
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_EQ(help.out.rfind(std::string("Uso: ") + program.name, 0), 0u) << help.out;
        EXPECT_NE(help.out.find("-V, --version"), std::string::npos);
        // An answer lost to a full disk is an error, in one line.
        const ProgramRun full = run(folder, "(" + path + " --version >/dev/full)");
        EXPECT_EQ(full.status, 2);
        EXPECT_EQ(full.err, std::string(program.name) +
                                ": impossibile scrivere sullo standard output: No space left on "
                                "device\n");
    }
}

// The value of `key` in a menu entry's [Desktop Entry] group.
std::string entry_value(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(key + "=")) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

TEST(ProgramCommandLine, MenuEntriesMatchWhatEachWindowSets) {
    for (const WindowProgram* program :
         {&kScannerProgram, &kControlPanelProgram, &kManagerProgram}) {
        SCOPED_TRACE(program->name);
        std::ifstream file(std::string(TAVRION_DESKTOP_ENTRIES) + "/" + program->desktop_file +
                           ".desktop");
        ASSERT_TRUE(file) << "no menu entry " << program->desktop_file;
        std::stringstream entry;
        entry << file.rdbuf();
        // The window class the program sets is its name (identify_to_desktop).
        EXPECT_EQ(entry_value(entry.str(), "StartupWMClass"), program->name);
        EXPECT_EQ(entry_value(entry.str(), "Exec").substr(0, std::string(program->name).size()),
                  program->name);
    }
    std::ifstream scanner(std::string(TAVRION_DESKTOP_ENTRIES) + "/" +
                          kScannerProgram.desktop_file + ".desktop");
    std::stringstream entry;
    entry << scanner.rdbuf();
    EXPECT_EQ(entry_value(entry.str(), "Exec"), "tavrion_desktop_app %u");
}

}  // namespace
}  // namespace tavrion::window_support
