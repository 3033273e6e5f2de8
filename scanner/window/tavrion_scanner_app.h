#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QElapsedTimer>
#include <QString>

#include "net/http_client.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/feeds/threat_feeds.h"
#include "scanner/feeds/urlhaus_auth_key.h"
#include "scanner/finding.h"
#include "scanner/scan_configuration.h"
#include "scanner/scan_outcome.h"
#include "scanner/scan_sink.h"
#include "scanner/window/allowlist_actions.h"
#include "scanner/window/mail_scan.h"
#include "scanner/window/scan_worker.h"
#include "scanner/window/ui_handoff.h"
#include "storage/data_folder.h"
#include "window_support/message_presenter.h"

// The scanner window: its options (seams for tests) and the window with the
// life of a scan in it, a shell over the scan pipeline.

class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QStackedWidget;
class QTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace tavrion::scanner::window {

// "Apri e-mail…": the file dialog, for messages (.eml); empty when the user
// chose none.
QString choose_mail_file_by_dialog(QWidget* parent);

// The save dialog of "Esporta…", offering PDF, HTML and JSON.
QString ask_export_file(QWidget* owner, const QString& suggested);

struct ScannerAppOptions {
    // For every request of the scans and the feed sync; main's abort flag in it
    // ends their transfers when the program closes.
    net::HttpClientOptions http;
    // Empty: run_scan on a detached worker thread per scan.
    ScanRunner run_scan;
    // Empty: each link of an e-mail on a detached worker thread.
    LinkScanRunner run_link_scan;
    std::function<QString(QWidget* parent)> choose_mail_file = choose_mail_file_by_dialog;
    window_support::MessagePresenter present_message = window_support::show_modal_message;
    // The feed sync at start-up: where it reads, and the URLhaus Auth-Key it
    // asks for on its own thread. Tests serve their own feeds, or leave the
    // sync out.
    FeedTable feeds;
    std::function<std::string()> urlhaus_auth_key = stored_urlhaus_auth_key;
    bool sync_feeds = true;
    // The allowlist dialog, its boxes and the question to scan again.
    AllowlistActionOptions allowlist;
    // Where "Esporta…" saves, starting from the suggested file name; the empty
    // text when the user gave up. A save dialog by default.
    std::function<QString(QWidget* owner, const QString& suggested)> choose_export_file =
        ask_export_file;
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
    // An address from outside (the command line, a menu entry's %u): typed
    // into the entry and scanned as if the user had.
    void scan_address(const QString& url);
    // The button "Annulla" and the Esc key: stops the running scan and shows
    // it as cancelled at once; what the stopped worker still hands over is
    // dropped.
    void cancel_scan();
    // The button "Ricarica Configurazione".
    void reload_config();
    // The button "Esporta…": saves the last finished scan.
    void export_scan();
    // The button "Copia Rapporto": the whole verdict report to the clipboard.
    void show_report(const std::string& report);
    void copy_report();
    // "Apri e-mail…", and an .eml file dropped onto the window: the message
    // is shown and its links are scanned one after another. Ignored while a
    // scan runs, as a scan request is.
    void open_mail_dialog();
    void open_mail(const QString& path);
    // The log, Findings and report of the open message's link `index`.
    void show_link(std::size_t index);
    // The allowlist's actions on the findings table and the trust button.
    AllowlistActions& allowlist_actions() { return *allowlist_actions_; }

    // The window's side of the scan sink: each acts at once.
    void log(const std::string& message);
    void set_status(const std::string& text);
    void set_progress(int percent);
    void finish_scan(Points score, const Findings& findings, const std::string& report);
    void report_unreachable(const std::string& report);
    void end_without_result();
    void end_cancelled();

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
    QWidget* build_status_row();
    void size_text_areas();
    // While a scan runs, the URL entry and the reload button are locked and
    // "Annulla" is offered; every ending unlocks them.
    void lock_for_scan(bool locked);
    void end_scan();
    // Once a second: the scan's elapsed time and the feeds' state.
    void refresh_clock_and_feeds();
    // Acts only while the scan of `generation` is the window's current one.
    std::function<void()> for_scan(unsigned generation, std::function<void()> action);
    QWidget* build_mail_frame();
    ScanResources scan_resources();
    void show_running();
    void show_score(Points score, const std::optional<SiteAllowance>& allowance);
    void show_findings(const Findings& findings);
    void show_message(const mail::MailMessage& message);
    void update_link_row(std::size_t index);
    void start_next_link();
    ScanSink link_sink(std::size_t index);
    void link_log(std::size_t index, const std::string& message);
    void link_finished(std::size_t index, Points score, const Findings& findings,
                       const std::string& report);
    void link_unreachable(std::size_t index, const std::string& report);
    void link_failed(std::size_t index);
    bool shown(std::size_t index) const { return shown_link_ == index; }
    void start_feed_sync();
    void log_allowlist_warnings();
    void reload_documents();
    void scan_again();

    storage::DataPaths paths_;
    ScannerAppOptions options_;
    std::unique_ptr<QMainWindow> window_;
    std::shared_ptr<UiHandoff> handoff_;

    // The last typed scan as it is exported; its ending is known once it
    // finished.
    ScanOutcome outcome_;
    std::shared_ptr<ScanConfiguration> configuration_;
    std::shared_ptr<OSINTIntelligenceDB> osint_db_;
    std::optional<ScanResources> resources_;
    bool scan_running_ = false;
    // Counts accepted scans; a stopped scan's late calls carry an older one.
    unsigned scan_generation_ = 0;
    StopFlag scan_stop_;
    QElapsedTimer scan_clock_;
    // The open message and the link whose scan the panes show; the panes
    // follow the running link until the user picks another.
    std::unique_ptr<MailScan> mail_;
    std::optional<std::size_t> shown_link_;
    bool follow_running_ = true;
    // What the running scan's allowlist said about the whole site.
    std::string scanned_url_;  // as typed, for the allowlist's scopes
    std::unique_ptr<AllowlistActions> allowlist_actions_;

    QLineEdit* url_entry_ = nullptr;
    QPushButton* scan_btn_ = nullptr;
    QPushButton* cancel_btn_ = nullptr;
    QStackedWidget* scan_or_cancel_ = nullptr;  // the scan button, or "Annulla" during a scan
    QPushButton* reload_btn_ = nullptr;
    QPushButton* export_btn_ = nullptr;
    QLabel* elapsed_lbl_ = nullptr;
    QLabel* feed_state_lbl_ = nullptr;
    QLabel* scanned_url_lbl_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QLabel* status_line_ = nullptr;
    QPlainTextEdit* log_text_ = nullptr;
    QLabel* score_lbl_ = nullptr;
    QLabel* verdict_lbl_ = nullptr;
    QTreeWidget* details_tree_ = nullptr;
    QPushButton* trust_btn_ = nullptr;
    QTextEdit* ai_text_ = nullptr;
    QString shown_report_;  // the report in the pane, as written
    QPushButton* open_mail_btn_ = nullptr;
    QGroupBox* mail_frame_ = nullptr;
    QLabel* mail_header_ = nullptr;
    QLabel* mail_notes_ = nullptr;
    QTreeWidget* mail_links_ = nullptr;
    std::unique_ptr<QObject> drop_filter_;
};

}  // namespace tavrion::scanner::window
