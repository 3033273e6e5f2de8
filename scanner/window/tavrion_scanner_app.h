#pragma once

#include <functional>
#include <memory>
#include <string>

#include "net/http_client.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/feeds/threat_feeds.h"
#include "scanner/feeds/urlhaus_auth_key.h"
#include "scanner/finding.h"
#include "scanner/scan_configuration.h"
#include "scanner/scan_sink.h"
#include "scanner/window/scan_worker.h"
#include "scanner/window/ui_handoff.h"
#include "storage/data_folder.h"
#include "window_support/message_presenter.h"

// The scanner window: its options (seams for tests) and the window with the
// life of a scan in it, a shell over the scan pipeline.

class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace tavrion::scanner::window {

struct ScannerAppOptions {
    // For every request of the scans and the feed sync; main's abort flag in it
    // ends their transfers when the program closes.
    net::HttpClientOptions http;
    // Empty: run_scan on a detached worker thread per scan.
    ScanRunner run_scan;
    window_support::MessagePresenter present_message = window_support::show_modal_message;
    // The feed sync at start-up: where it reads, and the URLhaus Auth-Key it
    // asks for on its own thread. Tests serve their own feeds, or leave the
    // sync out.
    FeedTable feeds;
    std::function<std::string()> urlhaus_auth_key = stored_urlhaus_auth_key;
    bool sync_feeds = true;
};

// The scanner's main window and the life of a scan in it. Every method runs on
// the UI thread; background threads reach the window through `worker_sink`
// and `worker_log` only.
class TavrionScannerApp {
  public:
    explicit TavrionScannerApp(storage::DataPaths paths, ScannerAppOptions options = {});
    ~TavrionScannerApp();
    TavrionScannerApp(const TavrionScannerApp&) = delete;
    TavrionScannerApp& operator=(const TavrionScannerApp&) = delete;

    QMainWindow& window() { return *window_; }
    bool scan_running() const { return scan_running_; }
    // The documents the next scan reads.
    const ScanConfiguration& configuration() const { return *configuration_; }

    // The scan button and the Enter key in the URL entry.
    void start_scan();
    // The button "Ricarica Configurazione".
    void reload_config();

    // The window's side of the scan sink: each acts at once.
    void log(const std::string& message);
    void set_status(const std::string& text);
    void set_progress(int percent);
    void finish_scan(Points score, const Findings& findings, const std::string& report);
    void report_unreachable(const std::string& report);
    void end_without_result();

    // Callable from any thread: each call reaches the window in call order,
    // and nothing arrives once the window is gone.
    ScanSink worker_sink();
    LogSink worker_log();

  private:
    void build_ui();
    QWidget* build_header();
    QWidget* build_target_frame();
    QWidget* build_results_area();
    QWidget* build_report_frame();
    void size_text_areas();
    ScanRunner default_scan_runner();
    void start_feed_sync();

    storage::DataPaths paths_;
    ScannerAppOptions options_;
    std::unique_ptr<QMainWindow> window_;
    std::shared_ptr<UiHandoff> handoff_;

    std::shared_ptr<ScanConfiguration> configuration_;
    std::shared_ptr<OSINTIntelligenceDB> osint_db_;
    bool scan_running_ = false;

    QLineEdit* url_entry_ = nullptr;
    QPushButton* scan_btn_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QLabel* status_line_ = nullptr;
    QPlainTextEdit* log_text_ = nullptr;
    QLabel* score_lbl_ = nullptr;
    QLabel* verdict_lbl_ = nullptr;
    QTreeWidget* details_tree_ = nullptr;
    QPlainTextEdit* ai_text_ = nullptr;
};

}  // namespace tavrion::scanner::window
