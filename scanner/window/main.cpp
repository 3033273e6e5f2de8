// The scanner window program. It takes no arguments; Qt is not given the
// command line either, so that no option can change the program.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <QApplication>
#include <QMainWindow>

#include "scanner/window/tavrion_scanner_app.h"
#include "storage/core_dumps.h"
#include "window_support/window_startup.h"

int main(int /*argc*/, char** argv) {
    // Scans read the reputation services' keys.
    tavrion::storage::keep_secrets_out_of_core_dumps();
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);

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
    scanner.window().show();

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
