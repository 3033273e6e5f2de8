/*
 * Builds the scanner's main window and runs its scans, one at a time, for a typed address or for
 * the links of an e-mail. start_scan resets the panes and gives a runner a sink, whose calls come
 * back through the shared handoff and end in finish_scan, report_unreachable or an ending without
 * a result. open_mail works link by link: each ending calls start_next_link until none is left.
 * scan_running_ bars a second scan in both cases, scan_generation_ drops calls from a cancelled
 * typed scan, and outcome_ gathers what export_scan writes.
 */
#include "scanner/window/tavrion_scanner_app.h"

#include <atomic>
#include <chrono>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "scanner/scan_pipeline.h"
#include "scanner/scanner_documents.h"
#include "scanner/verdict.h"
#include "scanner/window/context_menu.h"
#include "scanner/window/findings_table.h"
#include "scanner/window/report_document.h"
#include "scanner/window/scan_export.h"
#include "scanner/window/scanner_style.h"
#include "scanner/window/weighted_split.h"
#include "text/terminal_text.h"
#include "window_support/qt_text.h"
#include "window_support/window_startup.h"

namespace tavrion::scanner::window {
namespace {

using window_support::to_qstring;

const QString kWindowTitle = QStringLiteral("Tavrion Enterprise Scanner Pro");
// Also the base of the first split between log and summary in build_results_area, so a change here
// moves that split too.
constexpr QSize kWindowSize{1000, 700};
constexpr QSize kMinimumWindowSize{800, 600};

const QString kHeaderText = QStringLiteral("🛡️ Tavrion Enterprise Scanner Pro");
const QString kReloadCaption = QStringLiteral("Ricarica Configurazione");
const QString kTargetCaption = QStringLiteral(" Target URL Analysis ");
const QString kUrlPrompt = QStringLiteral("Inserisci URL da analizzare:");
const QString kScanCaption = QStringLiteral("🔍 Avvia Analisi Euristica");
const QString kLogCaption = QStringLiteral(" Log di Rilevamento ");
const QString kSummaryCaption = QStringLiteral(" Report di Sicurezza ");
const QString kReportCaption =
    QStringLiteral(" Tavrion AI: Verdetto Critico e Threat Intelligence ");

const QString kReadyStatus = QStringLiteral("Pronto per l'analisi.");
const QString kInitialScore = QStringLiteral("Risk Score: 100/100");
const QString kInitialVerdict = QStringLiteral("Stato: SCONOSCIUTO");
const QString kComputingScore = QStringLiteral("Risk Score: Computazione...");
const QString kRunningVerdict = QStringLiteral("Stato: ANALISI IN CORSO...");

const QString kCancelCaption = QStringLiteral("Annulla");
const QString kExportCaption = QStringLiteral("Esporta…");
const QString kCopyReportCaption = QStringLiteral("📋 Copia Rapporto");
// PDF stands first, in step with the suffix ask_export_file adds to a name that has none.
const QString kExportFilter = QStringLiteral("PDF (*.pdf);;HTML (*.html);;JSON (*.json)");
const QString kExportFailedTitle = QStringLiteral("Esportazione non riuscita");
const QString kExportedStatus = QStringLiteral("Rapporto esportato in %1");
const QString kCancelledVerdict = QStringLiteral("Analisi annullata");
const QString kNoScore = QStringLiteral("Risk Score: --/100");
const QString kCancelledLine = QStringLiteral("[INFO] Analisi annullata dall'utente.");
const QString kFinishedStatus = QStringLiteral("Analisi completata. Rapporto pronto.");
const QString kScannedUrlPrefix = QStringLiteral("Analizzato: ");
// The elapsed time is shown in whole seconds, so a faster tick would change nothing on screen.
constexpr std::chrono::seconds kClockTick{1};

const QString kInputErrorTitle = QStringLiteral("Errore Input");
const QString kEmptyUrlText = QStringLiteral("L'URL non può essere vuoto.");
const QString kOpenMailCaption = QStringLiteral("📧 Apri e-mail…");
const QString kMailCaption = QStringLiteral(" Messaggio E-mail ");
const QString kMailDialogTitle = QStringLiteral("Apri e-mail");
const QString kMailDialogFilter = QStringLiteral("Messaggi e-mail (*.eml);;Tutti i file (*)");
const QString kMailErrorTitle = QStringLiteral("Errore E-mail");
const QString kMailSuffix = QStringLiteral(".eml");
const QStringList kLinkHeadings{QStringLiteral("Link"), QStringLiteral("Stato")};
// The column numbers follow the order of kLinkHeadings; change both together.
constexpr int kLinkColumn = 0;
constexpr int kStateColumn = 1;
constexpr int kStateColumnWidth = 230;
constexpr int kVisibleLinkRows = 3;
constexpr std::string_view kNotesColour = "#F9E2AF";
const QString kReloadTitle = QStringLiteral("Configurazione");
const QString kReloadText =
    QStringLiteral("Configurazione rigenerata con successo e Blacklist aggiornata.");

// The findings table: name and impact of each Finding.
const QStringList kFindingHeadings{QStringLiteral("Metrica"), QStringLiteral("Impatto")};
// The column numbers follow the order of kFindingHeadings; change both together.
constexpr int kNameColumn = 0;
constexpr int kImpactColumn = 1;
constexpr int kImpactColumnWidth = 60;
constexpr int kVisibleFindingRows = 6;
const QString kNoFindingName = QStringLiteral("Nessuna anomalia termica");
const QString kNoFindingImpact = QStringLiteral("0");
const QString kTrustCaption = QStringLiteral("Considera attendibile\u2026");

constexpr int kMinimumReportLines = 3;
constexpr int kSummaryPaneWidth = 300;
constexpr int kLogPaneWeight = 3;
constexpr int kSummaryPaneWeight = 1;

// Adds `widget` to `column` with the outer margins it keeps from its
// neighbours and the window's edges.
void add_with_margins(QVBoxLayout& column, QWidget* widget, const QMargins& margins,
                      int stretch = 0) {
    // A box layout has no margins per widget, so each widget gets a small layout of its own to
    // carry them. The stretch goes to that inner layout, because it is the item the column shares
    // its height among; 0 leaves the widget at its natural height.
    auto* cell = new QVBoxLayout;
    cell->setContentsMargins(margins);
    cell->addWidget(widget);
    column.addLayout(cell, stretch);
}

// The frame takes over the layout and the widgets in it, so the content must not yet belong to
// another widget. Margins set on the content before the call are overwritten by inner_spacing.
QGroupBox* group_frame(const QString& caption, int inner_spacing, QLayout* content) {
    auto* frame = new QGroupBox(caption);
    content->setContentsMargins(inner_spacing, inner_spacing, inner_spacing, inner_spacing);
    frame->setLayout(content);
    return frame;
}

// The object name is what ties the label to its rule in the style sheet: "score_lbl" picks up
// QLabel#score_lbl.
QLabel* named_label(const QString& text, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

// The log is plain text; the report pane renders the report's Markdown
// (QTextEdit), with a server's or a message's markup kept as text.
template <typename Pane>
Pane* read_only_pane(const QString& name) {
    // Works for QPlainTextEdit and QTextEdit alike, since both offer the calls used here. The
    // scroll bar is always on so that the text keeps its width, and its line breaks, when it grows
    // past the pane. The frame is switched off because the border comes from the style sheet.
    auto* pane = new Pane;
    pane->setObjectName(name);
    pane->setReadOnly(true);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setFrameShape(QFrame::NoFrame);
    make_context_menu(*pane, false);
    return pane;
}

// When the text fits the pane the maximum is 0 and this changes nothing.
void scroll_to_end(QPlainTextEdit& pane) {
    QScrollBar& bar = *pane.verticalScrollBar();
    bar.setValue(bar.maximum());
}

void append_text(QPlainTextEdit& pane, const QString& text) {
    // Text added at the end would stretch a selection that reaches the end;
    // the user's selection is kept as it was.
    QTextCursor view = pane.textCursor();
    // Both ends are noted before the insertion because Qt moves live cursors that stand where text
    // is inserted. With 5 to 20 selected in a text of 20 characters, adding 10 characters moves
    // the position to 30, and the check below then sees 30 instead of 20.
    const int anchor = view.anchor();
    const int position = view.position();

    // A second cursor does the writing, so the pane's own cursor is not used for it. Editing
    // through the document also works although the pane is read-only, as that setting binds only
    // the user.
    QTextCursor end(pane.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);

    // A plain caret at the end is moved as well and is put back in the same way.
    if (view.anchor() != anchor || view.position() != position) {
        // The first call places both ends at the anchor and the second moves only the position.
        // The order keeps the direction of the selection: one dragged backwards, with anchor 20
        // and position 5, stays backwards.
        view.setPosition(anchor);
        view.setPosition(position, QTextCursor::KeepAnchor);
        pane.setTextCursor(view);
    }
    // Comes last because setting the cursor can scroll the pane to it.
    scroll_to_end(pane);
}

// Integer division drops the started second: 1999 ms reads "Tempo: 1 s".
QString elapsed_text(qint64 milliseconds) {
    return QStringLiteral("Tempo: %1 s").arg(milliseconds / 1000);
}

// What the threat-intelligence store holds, for the status area.
QString feed_state_text(const OSINTIntelligenceDB& db) {
    // The sizes are taken once, so the test for an empty store and the figures shown come from the
    // same reading. Only when all three are 0 does is_ready matter: it tells a store that finished
    // loading with nothing in it from one still loading. As soon as one count is above 0 the
    // figures are shown, ready or not.
    const OSINTIntelligenceDB::Sizes sizes = db.sizes();
    if (sizes.malicious_urls + sizes.malicious_domains + sizes.piracy_domains == 0) {
        return db.is_ready ? QStringLiteral("Feed OSINT: nessun dato disponibile")
                           : QStringLiteral("Feed OSINT: caricamento in corso...");
    }
    return QStringLiteral("Feed OSINT: %1 URL malevoli · %2 domini phishing · %3 domini pirateria")
        .arg(sizes.malicious_urls)
        .arg(sizes.malicious_domains)
        .arg(sizes.piracy_domains);
}

// Replaces the label's whole own style sheet, so colours do not pile up over many scans. Anything
// else set on the label that way would be lost here.
void set_text_colour(QLabel& label, std::string_view colour) {
    label.setStyleSheet(text_colour_style(colour));
}

// The message's own texts never show as markup.
QLabel* plain_label(const QString& name) {
    auto* label = named_label(QString(), name);
    label->setTextFormat(Qt::PlainText);
    // A long subject or note wraps instead of forcing the window wider.
    label->setWordWrap(true);
    return label;
}

// The local .eml file among what is dragged onto the window; empty for
// anything else.
QString dropped_message(const QMimeData* data) {
    // Two files dragged together are turned down as a whole, because the window holds one message
    // at a time.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return {};
    }
    const QUrl& url = data->urls().front();
    const QString path = url.toLocalFile();
    return url.isLocalFile() && path.endsWith(kMailSuffix, Qt::CaseInsensitive) ? path : QString();
}

// Lets the window take an .eml file dropped onto it.
class MailDropFilter : public QObject {
  public:
    explicit MailDropFilter(std::function<void(const QString&)> open) : open_(std::move(open)) {}

    // Returning true ends the event here; whatever is not a usable message goes on to the base
    // class and from there to the window. The action is accepted on entering and on moving as well
    // as on the drop, since Qt delivers a drop only where the drag was accepted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // One cast serves both types because QDragEnterEvent derives from QDragMoveEvent.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!dropped_message(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = dropped_message(drop->mimeData());
            if (!path.isEmpty()) {
                drop->acceptProposedAction();
                // open_mail makes its own check for a running scan, so a message dropped during
                // one is taken from the drag but not opened.
                open_(path);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void(const QString&)> open_;
};

// Where a link came from, for its row's tooltip.
QString link_tooltip(const mail::MailLink& link) {
    QString tooltip = QStringLiteral("Parte %1").arg(to_qstring(link.part));
    if (!link.text.empty()) {
        // The link's text comes from the message and the tooltip is rich text, so a text such as
        // "<b>" has to be escaped to show as typed.
        tooltip += QStringLiteral("<br>Testo: ") + to_qstring(link.text).toHtmlEscaped();
    }
    return QStringLiteral("<p style='white-space:pre'>") + tooltip + QStringLiteral("</p>");
}

// Subject and sender always have their lines, even when empty; the date has one only when the
// message gives it.
std::string message_header(const mail::MailMessage& message) {
    std::string header = "Oggetto: " + message.subject + "\nDa: " + message.from;
    if (!message.date.empty()) {
        header += "\nData: " + message.date;
    }
    return header;
}

// Puts each note and each attachment on a line of its own. The line break is decided by the text
// gathered so far, not by the loop: with one note and one attachment the attachment starts with a
// break, while without notes it opens the text. With neither the result is empty, and show_message
// hides the label.
std::string message_notes(const mail::MailMessage& message) {
    std::string notes;
    for (const std::string& note : message.notes) {
        notes += (notes.empty() ? "⚠️ " : "\n⚠️ ") + note;
    }
    for (const mail::MailAttachment& attachment : message.attachments) {
        notes += (notes.empty() ? "📎 " : "\n📎 ") + attachment.name + " (" + attachment.type + ", " +
                 std::to_string(attachment.size) + " byte)";
    }
    return notes;
}

}  // namespace

// Cancelling the dialog gives an empty path, which is returned as it is and means no export. The
// name "report" becomes "report.pdf", while "report.html" is left alone.
QString ask_export_file(QWidget* owner, const QString& suggested) {
    QString path = QFileDialog::getSaveFileName(owner, kExportCaption, suggested, kExportFilter);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    return path;
}

// The steps build on each other. The style sheet is set before build_ui, which measures fonts; the
// allowlist actions and the first log lines need the widgets build_ui makes; the default runners
// need the configuration and the store. Members are initialised in the order the class declares
// them, so window_ has to be declared before handoff_, which is made from it.
TavrionScannerApp::TavrionScannerApp(storage::DataPaths paths, ScannerAppOptions options)
    : paths_(std::move(paths)),
      options_(std::move(options)),
      window_(std::make_unique<QMainWindow>()),
      handoff_(std::make_shared<UiHandoff>(*window_)) {
    window_->setWindowTitle(kWindowTitle);
    window_support::set_window_icon(*window_);
    // The background #1E1E2E comes with the style sheet below.
    window_->resize(kWindowSize);
    window_->setMinimumSize(kMinimumWindowSize);

    auto [settings, blacklist, allowlist] = read_scanner_documents(paths_);
    osint_db_ = std::make_shared<OSINTIntelligenceDB>(
        settings, OsintFeedOptions{.feeds = options_.feeds,
                                   .http = options_.http,
                                   .urlhaus_auth_key = options_.urlhaus_auth_key,
                                   .cache_folder = feed_cache_folder_in(paths_.folder),
                                   .sync_record = storage::feed_sync_record_in(paths_.folder)});
    // The settings are moved away here, so the store above has to be given them first.
    configuration_ =
        std::make_shared<ScanConfiguration>(std::move(settings), std::move(blacklist), allowlist);

    window_->setStyleSheet(scanner_style_sheet());
    build_ui();
    // Takes references to the table and the button, hence only after build_ui. Its callback runs
    // scan_again, which reads the documents anew before scanning.
    allowlist_actions_ = std::make_unique<AllowlistActions>(
        *window_, *details_tree_, *trust_btn_, paths_.allowlist_file, options_.allowlist,
        [this] { scan_again(); });
    log_allowlist_warnings();

    if (options_.sync_feeds) {
        start_feed_sync();
    }

    // A runner given in the options is kept; only an empty one is replaced. Both defaults get the
    // same resources, so typed scans and link scans share the reputation cache.
    if (!options_.run_scan) {
        options_.run_scan = detached_scan_runner(scan_resources());
    }
    if (!options_.run_link_scan) {
        options_.run_link_scan = detached_link_scan_runner(scan_resources());
    }
    window_->setAcceptDrops(true);
    // The filter only passes the path on; all checks on the file's content are in open_mail.
    drop_filter_ =
        std::make_unique<MailDropFilter>([this](const QString& path) { open_mail(path); });
    window_->installEventFilter(drop_filter_.get());

    // Owned by the window and so stopped together with it. The direct call after the start fills
    // the labels at once instead of one second later.
    auto* ticker = new QTimer(window_.get());
    QObject::connect(ticker, &QTimer::timeout, window_.get(),
                     [this] { refresh_clock_and_feeds(); });
    ticker->start(kClockTick);
    refresh_clock_and_feeds();
}

// The sinks' functions hold a bare pointer to this object, so the handoff is closed before the
// members go. The stop flag is null until start_scan has run once, for example when only messages
// were opened.
TavrionScannerApp::~TavrionScannerApp() {
    handoff_->close();
    if (scan_stop_) {
        *scan_stop_ = true;
    }
}

// Once per run, while the user can already work: the sync first loads the
// cached copies, which makes the store ready in a fraction of a second, and
// logs the age of each. The thread is detached, so it never keeps the program
// from ending, and main's abort flag in the feed options ends a download in
// progress.
void TavrionScannerApp::start_feed_sync() {
    // Starting a thread throws when the system has none to give. The failure is only logged, and
    // the window opens without fresh feeds.
    try {
        // The thread holds its own share of the store, so the store lives until the sync returns,
        // even when the window is gone by then.
        std::thread([osint_db = osint_db_, log = worker_log()] {
            osint_db->sync_databases(log);
        }).detach();
    } catch (const std::system_error& failure) {
        log(std::string("[OSINT] Fallimento parziale sync DB: ") + failure.what());
    }
}

// One credential store and one reputation cache for every scan of the run.
ScanResources TavrionScannerApp::scan_resources() {
    // Built at the first call, which must come after configuration_ and osint_db_ are set. Later
    // calls return copies that point to the same objects, so what one scan puts in the reputation
    // cache is there for the next.
    if (!resources_) {
        resources_ = ScanResources{
            .configuration = configuration_,
            .osint_db = osint_db_,
            .credentials = std::make_shared<const storage::CredentialStore>(),
            .reputation_cache = std::make_shared<ReputationCache>(),
            .http = options_.http,
        };
    }
    return *resources_;
}

void TavrionScannerApp::build_ui() {
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    // The column adds no gaps of its own; the distances come from the margins given to
    // add_with_margins.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(build_header());
    add_with_margins(*column, build_target_frame(), QMargins(20, 10, 20, 10));

    progress_bar_ = new QProgressBar;
    progress_bar_->setObjectName(QStringLiteral("progress_bar"));
    // The range makes the percentages of set_progress usable as they come.
    progress_bar_->setRange(0, 100);
    progress_bar_->setValue(0);
    progress_bar_->setTextVisible(false);
    add_with_margins(*column, progress_bar_, QMargins(20, 5, 20, 5));

    add_with_margins(*column, build_status_row(), QMargins(20, 0, 20, 0));

    // Shown once a message is open.
    add_with_margins(*column, build_mail_frame(), QMargins(20, 10, 20, 0));

    // The results and the report share the remaining height equally.
    add_with_margins(*column, build_results_area(), QMargins(20, 10, 20, 10), 1);
    add_with_margins(*column, build_report_frame(), QMargins(20, 10, 20, 10), 1);

    window_->setCentralWidget(central);
    // Comes after the central widget is set: the window's style sheet reaches only widgets inside
    // the window, and the heights are worked out from its fonts.
    size_text_areas();
    // The user types the address first.
    url_entry_->setFocus();
}

QWidget* TavrionScannerApp::build_header() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 10, 20, 10);
    row->addWidget(named_label(kHeaderText, QStringLiteral("header_label")));
    row->addStretch(1);
    reload_btn_ = new QPushButton(kReloadCaption);
    reload_btn_->setObjectName(QStringLiteral("reload_btn"));
    // The window is the context object of this and the other connections, so they end when it is
    // destroyed.
    QObject::connect(reload_btn_, &QPushButton::clicked, window_.get(),
                     [this] { reload_config(); });
    auto* copy = new QPushButton(kCopyReportCaption);
    copy->setObjectName(QStringLiteral("copy_report_btn"));
    QObject::connect(copy, &QPushButton::clicked, window_.get(), [this] { copy_report(); });
    row->addWidget(copy);
    export_btn_ = new QPushButton(kExportCaption);
    export_btn_->setObjectName(QStringLiteral("export_btn"));
    // There is no result to export yet. finish_scan and report_unreachable switch the button on,
    // and start_scan switches it off again.
    export_btn_->setEnabled(false);
    QObject::connect(export_btn_, &QPushButton::clicked, window_.get(), [this] { export_scan(); });
    row->addWidget(export_btn_);
    row->addWidget(reload_btn_);
    return header;
}

// The scan's status at the left; its elapsed time and the feeds' state at
// the right.
QWidget* TavrionScannerApp::build_status_row() {
    auto* row_widget = new QWidget;
    auto* row = new QHBoxLayout(row_widget);
    row->setContentsMargins(0, 0, 0, 0);
    status_line_ = named_label(kReadyStatus, QStringLiteral("status_line"));
    // The stretch gives the status all spare width, which pushes the other two labels to the right
    // edge.
    row->addWidget(status_line_, 1);
    elapsed_lbl_ = named_label(QString(), QStringLiteral("elapsed_lbl"));
    row->addWidget(elapsed_lbl_);
    row->addSpacing(20);
    feed_state_lbl_ = named_label(QString(), QStringLiteral("feed_state"));
    row->addWidget(feed_state_lbl_);
    return row_widget;
}

QWidget* TavrionScannerApp::build_target_frame() {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(new QLabel(kUrlPrompt));
    row->addSpacing(10);

    url_entry_ = new QLineEdit;
    url_entry_->setObjectName(QStringLiteral("url_entry"));
    url_entry_->setFrame(false);
    make_context_menu(*url_entry_);
    // Return does the same as the button. A second Return during a scan has no effect, as
    // start_scan leaves at once while one runs.
    QObject::connect(url_entry_, &QLineEdit::returnPressed, window_.get(),
                     [this] { start_scan(); });
    row->addWidget(url_entry_, 1);
    row->addSpacing(10);

    // "Annulla" takes the scan button's place while a scan runs.
    scan_btn_ = new QPushButton(kScanCaption);
    scan_btn_->setObjectName(QStringLiteral("scan_btn"));
    QObject::connect(scan_btn_, &QPushButton::clicked, window_.get(), [this] { start_scan(); });
    cancel_btn_ = new QPushButton(kCancelCaption);
    cancel_btn_->setObjectName(QStringLiteral("cancel_btn"));
    cancel_btn_->setEnabled(false);
    QObject::connect(cancel_btn_, &QPushButton::clicked, window_.get(), [this] { cancel_scan(); });
    // A stack is as large as its largest page, so the row keeps its width when lock_for_scan swaps
    // the two buttons.
    scan_or_cancel_ = new QStackedWidget;
    scan_or_cancel_->addWidget(scan_btn_);
    scan_or_cancel_->addWidget(cancel_btn_);
    row->addWidget(scan_or_cancel_);
    // Works wherever the focus is in the window. cancel_scan ignores the key when no typed scan is
    // running.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_.get());
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window_.get(), [this] { cancel_scan(); });
    row->addSpacing(10);

    open_mail_btn_ = new QPushButton(kOpenMailCaption);
    open_mail_btn_->setObjectName(QStringLiteral("open_mail_btn"));
    QObject::connect(open_mail_btn_, &QPushButton::clicked, window_.get(),
                     [this] { open_mail_dialog(); });
    row->addWidget(open_mail_btn_);
    row->addSpacing(10);

    // After a scan: the site, or some of its Findings, goes on the allowlist.
    trust_btn_ = new QPushButton(kTrustCaption);
    trust_btn_->setObjectName(QStringLiteral("trust_btn"));
    row->addWidget(trust_btn_);

    return group_frame(kTargetCaption, 20, row);
}

QWidget* TavrionScannerApp::build_results_area() {
    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("results_split"));
    // Neither pane can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    split->setHandleWidth(6);

    auto* log_column = new QVBoxLayout;
    log_text_ = read_only_pane<QPlainTextEdit>(QStringLiteral("log_text"));
    log_column->addWidget(log_text_);
    split->addWidget(group_frame(kLogCaption, 10, log_column));

    auto* summary = new QVBoxLayout;
    summary->setSpacing(0);
    score_lbl_ = named_label(kInitialScore, QStringLiteral("score_lbl"));
    score_lbl_->setAlignment(Qt::AlignCenter);
    // Before any scan the summary shows the clean score.
    set_text_colour(*score_lbl_, verdict_for(100).colour);
    add_with_margins(*summary, score_lbl_, QMargins(0, 10, 0, 10));

    verdict_lbl_ = named_label(kInitialVerdict, QStringLiteral("verdict_lbl"));
    verdict_lbl_->setAlignment(Qt::AlignCenter);
    verdict_lbl_->setWordWrap(true);
    set_text_colour(*verdict_lbl_, colour::kUnknown);
    add_with_margins(*summary, verdict_lbl_, QMargins(0, 5, 0, 5));

    scanned_url_lbl_ = named_label(QString(), QStringLiteral("scanned_url_lbl"));
    scanned_url_lbl_->setAlignment(Qt::AlignCenter);
    scanned_url_lbl_->setWordWrap(true);
    // The address is what the user typed, so it is shown as characters and never read as markup.
    scanned_url_lbl_->setTextFormat(Qt::PlainText);
    add_with_margins(*summary, scanned_url_lbl_, QMargins(0, 0, 0, 5));

    details_tree_ = new QTreeWidget;
    details_tree_->setObjectName(QStringLiteral("details_tree"));
    details_tree_->setColumnCount(2);
    details_tree_->setHeaderLabels(kFindingHeadings);
    details_tree_->setRootIsDecorated(false);
    details_tree_->setUniformRowHeights(true);
    details_tree_->setColumnWidth(kNameColumn, kFindingNameColumnWidth);
    details_tree_->setColumnWidth(kImpactColumn, kImpactColumnWidth);
    details_tree_->headerItem()->setTextAlignment(kNameColumn, Qt::AlignLeft | Qt::AlignVCenter);
    details_tree_->headerItem()->setTextAlignment(kImpactColumn, Qt::AlignCenter);
    // Without this the header would stretch the last column, and the narrow impact column would
    // take the spare width that belongs to the names.
    details_tree_->header()->setStretchLastSection(false);
    details_tree_->header()->setSectionsMovable(false);
    details_tree_->setTextElideMode(Qt::ElideRight);
    keep_name_column_fitted(*details_tree_);
    make_findings_menu(*details_tree_);
    add_with_margins(*summary, details_tree_, QMargins(0, 10, 0, 10), 1);

    auto* summary_frame = group_frame(kSummaryCaption, 10, summary);
    split->addWidget(summary_frame);

    // Extra width goes to the log and the summary 3 to 1.
    share_width_by_weight(*split, kLogPaneWeight, kSummaryPaneWeight);
    // The 40 are the left and right margins of 20 that build_ui puts around this area. At the
    // opening size that leaves 1000 - 40 - 6 = 954, so the log starts with 654 and the summary
    // with 300.
    const int available = kWindowSize.width() - 40 - split->handleWidth();
    split->setSizes({available - kSummaryPaneWidth, kSummaryPaneWidth});
    return split;
}

QWidget* TavrionScannerApp::build_mail_frame() {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    mail_header_ = plain_label(QStringLiteral("mail_header"));
    column->addWidget(mail_header_);
    mail_notes_ = plain_label(QStringLiteral("mail_notes"));
    column->addWidget(mail_notes_);

    mail_links_ = new QTreeWidget;
    mail_links_->setObjectName(QStringLiteral("mail_links"));
    mail_links_->setColumnCount(2);
    mail_links_->setHeaderLabels(kLinkHeadings);
    mail_links_->setRootIsDecorated(false);
    mail_links_->setUniformRowHeights(true);
    mail_links_->header()->setStretchLastSection(false);
    // The address takes the spare width, while the state keeps its fixed column.
    mail_links_->header()->setSectionResizeMode(kLinkColumn, QHeaderView::Stretch);
    mail_links_->setColumnWidth(kStateColumn, kStateColumnWidth);
    mail_links_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Runs when the user picks a row. show_link blocks the list's signals when it selects a row
    // itself, so a row selected by the program does not come through here.
    QObject::connect(mail_links_, &QTreeWidget::itemSelectionChanged, window_.get(), [this] {
        const QList<QTreeWidgetItem*> selected = mail_links_->selectedItems();
        if (mail_ && !selected.isEmpty()) {
            // The row number is the link's index, because show_message adds the rows in the order
            // of the links. Sorting this list would break that.
            const auto index =
                static_cast<std::size_t>(mail_links_->indexOfTopLevelItem(selected.front()));
            // Picking the running link makes the view follow the scan from link to link; picking
            // another one holds the view there. With link 1 running, a click on row 0 keeps row 0
            // on show when link 2 starts.
            follow_running_ = mail_->running() == index;
            show_link(index);
        }
    });
    column->addWidget(mail_links_);

    mail_frame_ = group_frame(kMailCaption, 10, column);
    mail_frame_->setObjectName(QStringLiteral("mail_frame"));
    // Stays hidden until show_message has filled it; start_scan hides it again.
    mail_frame_->hide();
    return mail_frame_;
}

QWidget* TavrionScannerApp::build_report_frame() {
    auto* column = new QVBoxLayout;
    ai_text_ = read_only_pane<QTextEdit>(QStringLiteral("ai_text"));
    column->addWidget(ai_text_);
    return group_frame(kReportCaption, 10, column);
}

void TavrionScannerApp::size_text_areas() {
    // Measured in the fonts of the style sheet, hence after it has applied.
    window_->ensurePolished();

    // The table keeps its six rows. The report pane shows its eight lines at
    // the window's opening size and gives way first when the window is made
    // lower, down to a few lines, so that nothing is cut off at the minimum
    // size.
    const int row_height = details_tree_->fontMetrics().height() + 4;
    details_tree_->setMinimumHeight(details_tree_->header()->sizeHint().height() +
                                    kVisibleFindingRows * row_height +
                                    2 * details_tree_->frameWidth());
    // The document margin counts twice, above and below the text.
    ai_text_->setMinimumHeight(kMinimumReportLines * ai_text_->fontMetrics().lineSpacing() +
                               2 * static_cast<int>(ai_text_->document()->documentMargin()));
    // A fixed height, so a message with many links scrolls inside the list and takes no room from
    // the results.
    mail_links_->setFixedHeight(mail_links_->header()->sizeHint().height() +
                                kVisibleLinkRows * row_height + 2 * mail_links_->frameWidth());
}

void TavrionScannerApp::log_allowlist_warnings() {
    for (const std::string& warning : configuration_->allowlist_matcher()->warnings()) {
        log(warning);
    }
}

// The line goes to the pane alone and is not stored, so it is gone once show_running clears the
// log. Lines of a message's links go through link_log, which also keeps them.
void TavrionScannerApp::log(const std::string& message) {
    append_text(*log_text_, to_qstring("> " + text::log_line(message) + "\n"));
    // Painted now, not at the next idle moment, so that each line shows while
    // a flood of them is being applied.
    log_text_->viewport()->repaint();
}

void TavrionScannerApp::set_status(const std::string& text) {
    status_line_->setText(to_qstring(text));
}

void TavrionScannerApp::set_progress(int percent) {
    progress_bar_->setValue(percent);
}

// Takes the same way as typing the address and pressing Return, including the trimming and the
// check for an empty entry.
void TavrionScannerApp::scan_address(const QString& url) {
    url_entry_->setText(url);
    start_scan();
}

// Starts the scan of the typed address. All early returns come before the first change, so a
// refused start leaves the last result, and an open message, as they were.
void TavrionScannerApp::start_scan() {
    if (scan_running_) {
        return;
    }
    const QString url = url_entry_->text().trimmed();
    if (url.isEmpty()) {
        options_.present_message(
            window_.get(), {window_support::MessageKind::warning, kInputErrorTitle, kEmptyUrlText});
        return;
    }

    // A scan typed in closes the message.
    mail_.reset();
    shown_link_.reset();
    mail_frame_->hide();

    scan_running_ = true;
    allowlist_actions_->clear();
    // Kept apart from the entry, which the user can edit once the scan is over; scan_again and the
    // allowlist need the address that was really scanned.
    scanned_url_ = url.toStdString();
    // Raised before worker_sink is called, which notes the new number. If this makes it 5, the
    // sink carries 5; cancelling makes it 6, and whatever that sink still delivers is dropped.
    ++scan_generation_;
    // Each scan gets a new flag. Setting the old one back to false could set a cancelled worker
    // going again that has not yet looked at it.
    scan_stop_ = std::make_shared<std::atomic<bool>>(false);
    lock_for_scan(true);
    progress_bar_->setValue(0);
    show_running();
    // The result shows under the address it belongs to, whatever the entry
    // holds by then.
    scanned_url_lbl_->setText(kScannedUrlPrefix + url);
    // Starts from a fresh outcome, so no allowance, address or redirects of the last scan stay
    // behind. The sink fills it while the scan runs.
    outcome_ = started_scan(ScanOutcome{.url = url.toStdString()}, *osint_db_);
    export_btn_->setEnabled(false);
    scan_clock_.start();
    refresh_clock_and_feeds();

    // Stands last because the sink's calls rely on everything above: the generation, the emptied
    // panes and the new outcome.
    options_.run_scan(url.toStdString(), worker_sink(), scan_stop_);
}

// Ends a typed scan on the window's side at once, without waiting for the worker to notice the
// flag. As the worker's own ending is dropped along with its other late calls, end_cancelled has
// to be called from here.
void TavrionScannerApp::cancel_scan() {
    if (!scan_running_ || !scan_stop_ || mail_) {
        return;  // the links of a message run to their ends
    }
    *scan_stop_ = true;
    // The stopped worker's late calls carry the old generation and are dropped.
    ++scan_generation_;
    log(kCancelledLine.toStdString());
    end_cancelled();
}

void TavrionScannerApp::lock_for_scan(bool locked) {
    scan_btn_->setEnabled(!locked);
    open_mail_btn_->setEnabled(!locked);
    // Read-only instead of disabled, so the address can still be selected and copied during the
    // scan.
    url_entry_->setReadOnly(locked);
    reload_btn_->setEnabled(!locked);
    cancel_btn_->setEnabled(locked);
    const bool had_focus = scan_or_cancel_->currentWidget()->hasFocus();
    scan_or_cancel_->setCurrentWidget(locked ? cancel_btn_ : scan_btn_);
    if (had_focus) {
        scan_or_cancel_->currentWidget()->setFocus();
    } else if (!locked && cancel_btn_->hasFocus()) {
        url_entry_->setFocus();
    }
}

// Common to every ending of a typed scan. The time is written once more before the clock is made
// invalid, because refresh_clock_and_feeds touches that label only while the clock is valid; so
// the final time stays on show.
void TavrionScannerApp::end_scan() {
    scan_running_ = false;
    lock_for_scan(false);
    refresh_clock_and_feeds();
    scan_clock_.invalidate();
}

// Called by the one-second timer and at the start and end of a scan. The feeds' state is updated
// even when no scan runs, because the sync goes on in its own thread.
void TavrionScannerApp::refresh_clock_and_feeds() {
    if (scan_clock_.isValid()) {
        elapsed_lbl_->setText(elapsed_text(scan_clock_.elapsed()));
    }
    feed_state_lbl_->setText(feed_state_text(*osint_db_));
}

// The panes of a scan that has not ended: empty, and the running labels.
void TavrionScannerApp::show_running() {
    log_text_->clear();
    ai_text_->clear();
    // Emptied together with the pane, so that copy_report cannot hand out the report of an earlier
    // scan.
    shown_report_.clear();
    details_tree_->clear();
    score_lbl_->setText(kComputingScore);
    set_text_colour(*score_lbl_, colour::kText);
    verdict_lbl_->setText(kRunningVerdict);
    set_text_colour(*verdict_lbl_, colour::kRunning);
}

// The score and the allowance together choose the verdict, and both labels take its colour. Typed
// scans pass the allowance from outcome_, links the one kept in their LinkScan.
void TavrionScannerApp::show_score(Points score, const std::optional<SiteAllowance>& allowance) {
    const Verdict verdict = scan_verdict(score, allowance);
    score_lbl_->setText(QStringLiteral("Risk Score: %1/100").arg(to_qstring(format_points(score))));
    set_text_colour(*score_lbl_, verdict.colour);
    verdict_lbl_->setText(to_qstring(verdict.label));
    set_text_colour(*verdict_lbl_, verdict.colour);
}

// The table is filled first and the allowed rows are marked afterwards. Row and Finding are
// matched by position alone, so heaviest_first has to give the very order that fill_findings_table
// uses. Without Findings the loop does not run.
void TavrionScannerApp::show_findings(const Findings& findings) {
    fill_findings_table(*details_tree_, findings);
    // Rows stand in the table's order; an allowed Finding shows as such.
    const Findings shown = heaviest_first(findings);
    for (std::size_t index = 0; index < shown.size(); ++index) {
        if (!shown[index].allowed_by) {
            continue;
        }
        QTreeWidgetItem* row = details_tree_->topLevelItem(static_cast<int>(index));
        const QString tooltip = allowed_finding_tooltip(shown[index]);
        row->setToolTip(kNameColumn, tooltip);
        row->setToolTip(kImpactColumn, tooltip);
        show_as_allowed(*row);
    }
}

// Shows and records the result of a typed scan. The allowance is read from outcome_, where
// site_allowlisted has put it during the scan if there was one. Redirects and the connected
// address are in outcome_ by the same way, so only the ending, score, findings and report are
// added here.
void TavrionScannerApp::finish_scan(Points score, const Findings& findings,
                                    const std::string& report) {
    end_scan();
    show_score(score, outcome_.allowance);
    log(std::string(scan_verdict(score, outcome_.allowance).log_line));
    show_findings(findings);
    show_report(report);
    set_status(kFinishedStatus.toStdString());
    // The blacklist's block wins: nothing to correct there.
    if (!is_blacklist_ending(findings)) {
        // Its rows stand heaviest first, as the table shows them.
        allowlist_actions_->scan_finished(scanned_url_, heaviest_first(findings));
    }
    outcome_.ending = is_blacklist_ending(findings) ? Ending::blacklisted : Ending::completed;
    outcome_.score = score;
    outcome_.findings = findings;
    outcome_.report = report;
    // Switched on only after outcome_ is complete, because export_scan takes the button's state as
    // the sign that there is something to write.
    export_btn_->setEnabled(true);
}

// An address that cannot be reached is still a result: its report can be copied and exported. It
// has no score and no Findings, so the table stays empty and nothing is offered for the allowlist.
void TavrionScannerApp::report_unreachable(const std::string& report) {
    verdict_lbl_->setText(to_qstring(kUnreachableVerdict.label));
    set_text_colour(*verdict_lbl_, kUnreachableVerdict.colour);
    progress_bar_->setValue(0);
    show_report(report);
    end_scan();
    outcome_.ending = Ending::unreachable;
    outcome_.report = report;
    export_btn_->setEnabled(true);
}

void TavrionScannerApp::end_without_result() {
    end_scan();
}

// Reached in two ways: straight from cancel_scan, or through the sink when the worker itself ends
// as cancelled while its generation still counts. The export button stays off, as start_scan left
// it.
void TavrionScannerApp::end_cancelled() {
    end_scan();
    score_lbl_->setText(kNoScore);
    set_text_colour(*score_lbl_, colour::kText);
    verdict_lbl_->setText(kCancelledVerdict);
    set_text_colour(*verdict_lbl_, colour::kUnknown);
    progress_bar_->setValue(0);
    status_line_->setText(kCancelledVerdict);
}

QString choose_mail_file_by_dialog(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, kMailDialogTitle, QString(), kMailDialogFilter);
}

// The user may leave the dialog without a choice; the empty path then changes nothing. open_mail
// repeats the test for a running scan, because a dropped file reaches it without passing here.
void TavrionScannerApp::open_mail_dialog() {
    if (scan_running_) {
        return;
    }
    const QString path = options_.choose_mail_file(window_.get());
    if (!path.isEmpty()) {
        open_mail(path);
    }
}

// Reads the message, shows it and starts its links. Until the message has been read successfully
// nothing on screen or in mail_ changes, so a bad file leaves the earlier result alone.
void TavrionScannerApp::open_mail(const QString& path) {
    if (scan_running_) {
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        options_.present_message(
            window_.get(),
            {window_support::MessageKind::warning, kMailErrorTitle,
             QStringLiteral("Impossibile leggere il file %1: %2").arg(path, file.errorString())});
        return;
    }
    // Reads at most one byte more than the longest message. A file of any size thus costs bounded
    // memory, and one beyond the limit still arrives with a length that shows it.
    const QByteArray bytes = file.read(static_cast<qint64>(mail::kLongestMessage) + 1);
    std::optional<mail::MailMessage> message = mail::read_mail_message(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!message) {
        options_.present_message(
            window_.get(), {window_support::MessageKind::warning, kMailErrorTitle,
                            QStringLiteral("Il file %1 non è un messaggio e-mail.").arg(path)});
        return;
    }
    // Has to be set before show_message, whose update_link_row reads each link's state from mail_.
    mail_ = std::make_unique<MailScan>(std::move(*message));
    shown_link_.reset();
    follow_running_ = true;
    show_message(mail_->message());
    progress_bar_->setValue(0);
    show_running();
    if (mail_->size() == 0) {
        set_status("Nessun link nel messaggio.");
        return;
    }
    // Stays set over all links, not just the first, until start_next_link finds none left. That
    // keeps typed scans and other messages out in between.
    scan_running_ = true;
    scan_btn_->setEnabled(false);
    open_mail_btn_->setEnabled(false);
    start_next_link();
}

void TavrionScannerApp::show_message(const mail::MailMessage& message) {
    mail_header_->setText(to_qstring(message_header(message)));
    const std::string notes = message_notes(message);
    mail_notes_->setText(to_qstring(notes));
    // Without notes or attachments the label is hidden, so it leaves no gap above the links.
    mail_notes_->setVisible(!notes.empty());
    set_text_colour(*mail_notes_, kNotesColour);
    mail_links_->clear();
    for (std::size_t index = 0; index < message.links.size(); ++index) {
        // The row joins the list as it is created. Its state column starts empty and is filled by
        // update_link_row below.
        auto* row = new QTreeWidgetItem(mail_links_, {to_qstring(message.links[index].url), {}});
        row->setToolTip(kLinkColumn, link_tooltip(message.links[index]));
        update_link_row(index);
    }
    mail_frame_->show();
}

void TavrionScannerApp::update_link_row(std::size_t index) {
    QTreeWidgetItem* row = mail_links_->topLevelItem(static_cast<int>(index));
    const LinkScan& link = mail_->link(index);
    row->setText(kStateColumn, to_qstring(link_state_text(link)));
    row->setForeground(kStateColumn, QColor(to_qstring(link_state_colour(link))));
}

// Fills the panes from what mail_ has stored for the link, whether the user picked it or the scan
// moved on to it. The panes are emptied first, so a link without a result shows nothing of the one
// before.
void TavrionScannerApp::show_link(std::size_t index) {
    if (!mail_ || index >= mail_->size()) {
        return;
    }
    shown_link_ = index;
    QTreeWidgetItem* row = mail_links_->topLevelItem(static_cast<int>(index));
    if (!row->isSelected()) {
        // Selecting the row would otherwise set off the selection handler, which changes
        // follow_running_ and calls back into this method. When the user picked the row it is
        // already selected, and this step is skipped.
        const QSignalBlocker quiet(mail_links_);
        mail_links_->setCurrentItem(row);
    }
    const LinkScan& link = mail_->link(index);
    show_running();
    // The stored log replaces the pane's text; for a running link, link_log goes on adding to it.
    log_text_->setPlainText(to_qstring(link.log));
    scroll_to_end(*log_text_);
    switch (link.state) {
        // Only a finished link has a score and Findings. An unreachable one has a report, and
        // links still waiting or running keep the labels set by show_running.
        case LinkState::finished:
            show_score(link.score, link.allowance);
            show_findings(link.findings);
            show_report(link.report);
            break;
        case LinkState::unreachable:
            verdict_lbl_->setText(to_qstring(kUnreachableVerdict.label));
            set_text_colour(*verdict_lbl_, kUnreachableVerdict.colour);
            show_report(link.report);
            break;
        case LinkState::queued:
        case LinkState::running:
        case LinkState::failed:
            break;
    }
}

// The links run one after another, each with the window's pacing.
void TavrionScannerApp::start_next_link() {
    const std::optional<std::size_t> next = mail_->start_next();
    if (!next) {
        scan_running_ = false;
        scan_btn_->setEnabled(true);
        open_mail_btn_->setEnabled(true);
        set_status(QStringLiteral("Analisi dell'e-mail completata: %1 link analizzati.")
                       .arg(mail_->size())
                       .toStdString());
        return;
    }
    update_link_row(*next);
    progress_bar_->setValue(0);
    // The view moves on only while it follows the scan, or when no link is on show yet. A link the
    // user chose to read stays.
    if (follow_running_ || !shown_link_) {
        show_link(*next);
    }
    const mail::MailLink& link = mail_->message().links[*next];
    // Comes after the row and the panes are ready, as the sink's calls write to them.
    options_.run_link_scan(ScanTarget{.url = link.url, .link_text = link.text}, link_sink(*next));
}

// The line is stored in any case and painted only if its link is on show. The stored and the
// painted text are the same, so show_link later rebuilds the log just as it would have looked
// live.
void TavrionScannerApp::link_log(std::size_t index, const std::string& message) {
    const std::string line = "> " + message + "\n";
    mail_->add_log(index, line);
    if (shown(index)) {
        append_text(*log_text_, to_qstring(line));
        log_text_->viewport()->repaint();
    }
}

// The verdict's line is added to the link's log before the result is stored. The panes change only
// when this link is on show, while its row in the list is updated regardless. Starting the next
// link comes last, since it may switch the panes over.
void TavrionScannerApp::link_finished(std::size_t index, Points score, const Findings& findings,
                                      const std::string& report) {
    const std::optional<SiteAllowance> allowance = mail_->link(index).allowance;
    link_log(index, std::string(scan_verdict(score, allowance).log_line));
    mail_->finish(index, score, findings, report);
    update_link_row(index);
    if (shown(index)) {
        show_score(score, allowance);
        show_findings(findings);
        show_report(report);
    }
    start_next_link();
}

void TavrionScannerApp::link_unreachable(std::size_t index, const std::string& report) {
    // Stored first, because show_link reads the state and the report back from mail_.
    mail_->end_unreachable(index, report);
    update_link_row(index);
    if (shown(index)) {
        show_link(index);
    }
    start_next_link();
}

// Serves both a link that ended without a result and one that ended as cancelled. The next link
// starts all the same, so one failure does not stop the message.
void TavrionScannerApp::link_failed(std::size_t index) {
    mail_->end_without_result(index);
    update_link_row(index);
    start_next_link();
}

// Each function carries the link's index, so a call reaches its own link even while another is on
// show. No generation is checked, unlike in worker_sink: cancel_scan leaves a message's links
// alone, and mail_ is not replaced while they run.
ScanSink TavrionScannerApp::link_sink(std::size_t index) {
    return handed_over(
        handoff_,
        ScanSink{
            .log = [this, index](const std::string& message) { link_log(index, message); },
            .set_status = [this](const std::string& text) { set_status(text); },
            .set_progress = [this](int percent) { set_progress(percent); },
            .finish_scan =
                [this, index](Points score, const Findings& findings, const std::string& report) {
                    link_finished(index, score, findings, report);
                },
            .report_unreachable =
                [this, index](const std::string& report) { link_unreachable(index, report); },
            .end_without_result = [this, index] { link_failed(index); },
            .connected_to = {},
            .site_allowlisted =
                [this, index](const SiteAllowance& allowance) { mail_->allow(index, allowance); },
            .end_cancelled = [this, index] { link_failed(index); },
        });
}

void TavrionScannerApp::reload_documents() {
    auto [settings, blacklist, allowlist] = read_scanner_documents(paths_);
    // The contents are replaced inside the one shared configuration. The default runners were
    // given that same object, so they need not be made again.
    configuration_->replace(std::move(settings), std::move(blacklist), allowlist);
    log_allowlist_warnings();
}

// After an allowlist entry was written: the next scan reads it.
void TavrionScannerApp::scan_again() {
    reload_documents();
    url_entry_->setText(to_qstring(scanned_url_));
    start_scan();
}

void TavrionScannerApp::export_scan() {
    if (!export_btn_->isEnabled()) {
        return;
    }
    const QString path = options_.choose_export_file(
        window_.get(), suggested_export_name(outcome_, QDateTime::currentDateTime()));
    if (path.isEmpty()) {
        return;
    }
    // An empty text means success; otherwise it is the message shown to the user.
    const QString error = write_export(path, outcome_, log_text_->toPlainText());
    if (!error.isEmpty()) {
        options_.present_message(window_.get(),
                                 {window_support::MessageKind::error, kExportFailedTitle, error});
        return;
    }
    status_line_->setText(kExportedStatus.arg(path));
}

void TavrionScannerApp::show_report(const std::string& report) {
    // The pane holds only the rendered form, so the report's source is kept beside it for
    // copy_report.
    shown_report_ = to_qstring(report);
    render_report(*ai_text_->document(), report);
    // The report is read from its heading.
    ai_text_->verticalScrollBar()->setValue(0);
}

// The report as written, Markdown and all, for a ticket or an e-mail.
void TavrionScannerApp::copy_report() {
    QApplication::clipboard()->setText(shown_report_);
}

// Affects later scans only; the result on show is not worked out again.
void TavrionScannerApp::reload_config() {
    reload_documents();
    options_.present_message(window_.get(),
                             {window_support::MessageKind::information, kReloadTitle, kReloadText});
}

// The numbers are compared when the returned function runs, not when it is made, so a cancel in
// between still counts. An action made for scan 5 does nothing once scan_generation_ is 6.
std::function<void()> TavrionScannerApp::for_scan(unsigned generation,
                                                  std::function<void()> action) {
    return [this, generation, action = std::move(action)] {
        if (generation == scan_generation_) {
            action();
        }
    };
}

ScanSink TavrionScannerApp::worker_sink() {
    // Noted here by value, at the start of the scan; reading the member later inside the functions
    // would give the number of whichever scan is then current.
    const unsigned generation = scan_generation_;
    return handed_over(
        handoff_,
        ScanSink{
            .log =
                [this, generation](const std::string& message) {
                    for_scan(generation, [this, message] { log(message); })();
                },
            .set_status =
                [this, generation](const std::string& text) {
                    for_scan(generation, [this, text] { set_status(text); })();
                },
            .set_progress =
                [this, generation](int percent) {
                    for_scan(generation, [this, percent] { set_progress(percent); })();
                },
            .finish_scan =
                [this, generation](Points score, const Findings& findings,
                                   const std::string& report) {
                    for_scan(generation, [this, score, findings, report] {
                        finish_scan(score, findings, report);
                    })();
                },
            .report_unreachable =
                [this, generation](const std::string& report) {
                    for_scan(generation, [this, report] { report_unreachable(report); })();
                },
            .end_without_result =
                [this, generation] { for_scan(generation, [this] { end_without_result(); })(); },
            .connected_to =
                [this, generation](const std::string& address) {
                    for_scan(generation, [this, address] { outcome_.address = address; })();
                },
            // A stopped scan's late word must not cover the next scan's site.
            .site_allowlisted =
                [this, generation](const SiteAllowance& allowance) {
                    for_scan(generation, [this, allowance] { outcome_.allowance = allowance; })();
                },
            .end_cancelled = [this,
                              generation] { for_scan(generation, [this] { end_cancelled(); })(); },
            .redirect_chain =
                [this, generation](const RedirectChain& hops) {
                    for_scan(generation, [this, hops] { outcome_.redirects = hops; })();
                },
        });
}

// Carries no generation: the feed sync belongs to no scan, so its lines are still shown after one
// is cancelled or started.
LogSink TavrionScannerApp::worker_log() {
    return handed_over(handoff_, [this](const std::string& message) { log(message); });
}

}  // namespace tavrion::scanner::window
