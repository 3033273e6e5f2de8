// The scanner window program. Its one argument is an address to scan at
// once (the menu entry passes the one it was opened with); --help and
// --version print and end. Qt is not given the command line, so that no
// option can change the program.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMainWindow>

#include "scanner/window/tavrion_scanner_app.h"
#include "storage/core_dumps.h"
#include "window_support/qt_text.h"
#include "window_support/window_geometry.h"
#include "window_support/window_program.h"
#include "window_support/window_startup.h"

namespace {

// The address given as the first argument ("--" may come before it); none
// when the first is an option, a toolkit's own included.
std::optional<std::string> address_argument(const std::vector<std::string>& arguments) {
    const std::size_t first = !arguments.empty() && arguments.front() == "--" ? 1 : 0;
    if (arguments.size() <= first || (first == 0 && arguments.front().starts_with('-')) ||
        arguments[first].empty()) {
        return std::nullopt;
    }
    return arguments[first];
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const tavrion::window_support::WindowProgram& program =
        tavrion::window_support::kScannerProgram;
    if (const auto status = tavrion::window_support::answer_standard_option(program, arguments)) {
        return *status;
    }
    // Scans read the reputation services' keys.
    tavrion::storage::keep_secrets_out_of_core_dumps();
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    tavrion::window_support::identify_to_desktop(program);

    const auto paths = tavrion::window_support::prepare_data_folder();
    if (!paths) {
        return EXIT_FAILURE;
    }

    // Scans and the feed sync run on detached threads; this flag ends their
    // transfers, and it lives until the process ends (main never returns).
    std::atomic<bool> abort_transfers{false};
    tavrion::scanner::window::ScannerAppOptions options;
    options.http.abort = &abort_transfers;
    tavrion::scanner::window::TavrionScannerApp scanner(*paths, std::move(options));
    tavrion::window_support::place_on_screen(scanner.window(), paths->folder,
                                             QStringLiteral("scanner"));
    scanner.window().show();
    if (const std::optional<std::string> address = address_argument(arguments)) {
        scanner.scan_address(tavrion::window_support::to_qstring(*address));
    }

    const int status = QApplication::exec();

    // Closing the window ends the program at once, whatever the background
    // threads are doing. Returning from main would destroy the window, the
    // application object and the libraries' globals while a scan or a feed
    // download may still be using them, and could wait on their transfers;
    // std::quick_exit ends the process without running any destructor, so
    // nothing can wait or touch freed state. Nothing is saved on exit, so
    // flushing the standard streams is all that is left to do.
    abort_transfers = true;
    std::fflush(nullptr);
    std::quick_exit(status);
}
