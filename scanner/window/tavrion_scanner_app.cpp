#include "scanner/window/tavrion_scanner_app.h"

#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "scanner/scanner_documents.h"
#include "scanner/verdict.h"
#include "scanner/window/context_menu.h"
#include "scanner/window/scanner_style.h"
#include "scanner/window/weighted_split.h"
#include "window_support/qt_text.h"
#include "window_support/window_startup.h"

namespace tavrion::scanner::window {
namespace {

using window_support::to_qstring;

const QString kWindowTitle = QStringLiteral("Tavrion Enterprise Scanner Pro");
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

const QString kInputErrorTitle = QStringLiteral("Errore Input");
const QString kEmptyUrlText = QStringLiteral("L'URL non può essere vuoto.");
const QString kReloadTitle = QStringLiteral("Configurazione");
const QString kReloadText =
    QStringLiteral("Configurazione rigenerata con successo e Blacklist aggiornata.");

// The findings table: name and impact of each Finding.
const QStringList kFindingHeadings{QStringLiteral("Metrica"), QStringLiteral("Impatto")};
constexpr int kNameColumn = 0;
constexpr int kImpactColumn = 1;
constexpr int kNameColumnWidth = 180;
constexpr int kImpactColumnWidth = 60;
constexpr int kVisibleFindingRows = 6;
const QString kNoFindingName = QStringLiteral("Nessuna anomalia termica");
const QString kNoFindingImpact = QStringLiteral("0");

constexpr int kMinimumReportLines = 3;
constexpr int kSummaryPaneWidth = 300;
constexpr int kLogPaneWeight = 3;
constexpr int kSummaryPaneWeight = 1;

// Adds `widget` to `column` with the outer margins it keeps from its
// neighbours and the window's edges.
void add_with_margins(QVBoxLayout& column, QWidget* widget, const QMargins& margins,
                      int stretch = 0) {
    auto* cell = new QVBoxLayout;
    cell->setContentsMargins(margins);
    cell->addWidget(widget);
    column.addLayout(cell, stretch);
}

QGroupBox* group_frame(const QString& caption, int inner_spacing, QLayout* content) {
    auto* frame = new QGroupBox(caption);
    content->setContentsMargins(inner_spacing, inner_spacing, inner_spacing, inner_spacing);
    frame->setLayout(content);
    return frame;
}

QLabel* named_label(const QString& text, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

QPlainTextEdit* read_only_pane(const QString& name) {
    auto* pane = new QPlainTextEdit;
    pane->setObjectName(name);
    pane->setReadOnly(true);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setFrameShape(QFrame::NoFrame);
    make_context_menu(*pane, false);
    return pane;
}

void scroll_to_end(QPlainTextEdit& pane) {
    QScrollBar& bar = *pane.verticalScrollBar();
    bar.setValue(bar.maximum());
}

void append_text(QPlainTextEdit& pane, const QString& text) {
    // Text added at the end would stretch a selection that reaches the end;
    // the user's selection is kept as it was.
    QTextCursor view = pane.textCursor();
    const int anchor = view.anchor();
    const int position = view.position();

    QTextCursor end(pane.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);

    if (view.anchor() != anchor || view.position() != position) {
        view.setPosition(anchor);
        view.setPosition(position, QTextCursor::KeepAnchor);
        pane.setTextCursor(view);
    }
    scroll_to_end(pane);
}

// A row's tooltip: the Finding's evidence, one item per line. The texts come
// partly from the scanned site, so they show as plain text, never as markup.
QString evidence_tooltip(const Finding& finding) {
    QStringList lines;
    for (const std::string& item : finding.evidence) {
        lines.append(to_qstring(item).toHtmlEscaped());
    }
    if (lines.isEmpty()) {
        return {};
    }
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

void set_text_colour(QLabel& label, std::string_view colour) {
    label.setStyleSheet(text_colour_style(colour));
}

}  // namespace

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

    auto [settings, blacklist] = read_scanner_documents(paths_);
    osint_db_ = std::make_shared<OSINTIntelligenceDB>(
        settings, OsintFeedOptions{.feeds = options_.feeds,
                                   .http = options_.http,
                                   .urlhaus_auth_key = options_.urlhaus_auth_key,
                                   .cache_folder = feed_cache_folder_in(paths_.folder)});
    configuration_ = std::make_shared<ScanConfiguration>(std::move(settings), std::move(blacklist));

    window_->setStyleSheet(scanner_style_sheet());
    build_ui();

    if (options_.sync_feeds) {
        start_feed_sync();
    }

    if (!options_.run_scan) {
        options_.run_scan = default_scan_runner();
    }
}

TavrionScannerApp::~TavrionScannerApp() {
    handoff_->close();
}

// Once per run, while the user can already work: the sync first loads the
// cached copies, which makes the store ready in a fraction of a second, and
// logs the age of each. The thread is detached, so it never keeps the program
// from ending, and main's abort flag in the feed options ends a download in
// progress.
void TavrionScannerApp::start_feed_sync() {
    try {
        std::thread([osint_db = osint_db_, log = worker_log()] {
            osint_db->sync_databases(log);
        }).detach();
    } catch (const std::system_error& failure) {
        log(std::string("[OSINT] Fallimento parziale sync DB: ") + failure.what());
    }
}

ScanRunner TavrionScannerApp::default_scan_runner() {
    return detached_scan_runner(ScanResources{
        .configuration = configuration_,
        .osint_db = osint_db_,
        .credentials = std::make_shared<const storage::CredentialStore>(),
        .reputation_cache = std::make_shared<ReputationCache>(),
        .http = options_.http,
    });
}

void TavrionScannerApp::build_ui() {
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(build_header());
    add_with_margins(*column, build_target_frame(), QMargins(20, 10, 20, 10));

    progress_bar_ = new QProgressBar;
    progress_bar_->setObjectName(QStringLiteral("progress_bar"));
    progress_bar_->setRange(0, 100);
    progress_bar_->setValue(0);
    progress_bar_->setTextVisible(false);
    add_with_margins(*column, progress_bar_, QMargins(20, 5, 20, 5));

    status_line_ = named_label(kReadyStatus, QStringLiteral("status_line"));
    add_with_margins(*column, status_line_, QMargins(20, 0, 20, 0));

    // The results and the report share the remaining height equally.
    add_with_margins(*column, build_results_area(), QMargins(20, 10, 20, 10), 1);
    add_with_margins(*column, build_report_frame(), QMargins(20, 10, 20, 10), 1);

    window_->setCentralWidget(central);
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
    auto* reload = new QPushButton(kReloadCaption);
    reload->setObjectName(QStringLiteral("reload_btn"));
    QObject::connect(reload, &QPushButton::clicked, window_.get(), [this] { reload_config(); });
    row->addWidget(reload);
    return header;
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
    QObject::connect(url_entry_, &QLineEdit::returnPressed, window_.get(),
                     [this] { start_scan(); });
    row->addWidget(url_entry_, 1);
    row->addSpacing(10);

    scan_btn_ = new QPushButton(kScanCaption);
    scan_btn_->setObjectName(QStringLiteral("scan_btn"));
    QObject::connect(scan_btn_, &QPushButton::clicked, window_.get(), [this] { start_scan(); });
    row->addWidget(scan_btn_);

    return group_frame(kTargetCaption, 20, row);
}

QWidget* TavrionScannerApp::build_results_area() {
    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("results_split"));
    split->setChildrenCollapsible(false);
    split->setHandleWidth(6);

    auto* log_column = new QVBoxLayout;
    log_text_ = read_only_pane(QStringLiteral("log_text"));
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

    details_tree_ = new QTreeWidget;
    details_tree_->setObjectName(QStringLiteral("details_tree"));
    details_tree_->setColumnCount(2);
    details_tree_->setHeaderLabels(kFindingHeadings);
    details_tree_->setRootIsDecorated(false);
    details_tree_->setUniformRowHeights(true);
    details_tree_->setColumnWidth(kNameColumn, kNameColumnWidth);
    details_tree_->setColumnWidth(kImpactColumn, kImpactColumnWidth);
    details_tree_->headerItem()->setTextAlignment(kNameColumn, Qt::AlignLeft | Qt::AlignVCenter);
    details_tree_->headerItem()->setTextAlignment(kImpactColumn, Qt::AlignCenter);
    details_tree_->header()->setStretchLastSection(false);
    details_tree_->header()->setSectionsMovable(false);
    add_with_margins(*summary, details_tree_, QMargins(0, 10, 0, 10), 1);

    auto* summary_frame = group_frame(kSummaryCaption, 10, summary);
    split->addWidget(summary_frame);

    // Extra width goes to the log and the summary 3 to 1.
    share_width_by_weight(*split, kLogPaneWeight, kSummaryPaneWeight);
    const int available = kWindowSize.width() - 40 - split->handleWidth();
    split->setSizes({available - kSummaryPaneWidth, kSummaryPaneWidth});
    return split;
}

QWidget* TavrionScannerApp::build_report_frame() {
    auto* column = new QVBoxLayout;
    ai_text_ = read_only_pane(QStringLiteral("ai_text"));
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
    ai_text_->setMinimumHeight(kMinimumReportLines * ai_text_->fontMetrics().lineSpacing() +
                               2 * static_cast<int>(ai_text_->document()->documentMargin()));
}

void TavrionScannerApp::log(const std::string& message) {
    append_text(*log_text_, to_qstring("> " + message + "\n"));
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

    scan_running_ = true;
    scan_btn_->setEnabled(false);
    progress_bar_->setValue(0);
    log_text_->clear();
    ai_text_->clear();
    details_tree_->clear();
    score_lbl_->setText(kComputingScore);
    set_text_colour(*score_lbl_, colour::kText);
    verdict_lbl_->setText(kRunningVerdict);
    set_text_colour(*verdict_lbl_, colour::kRunning);

    options_.run_scan(url.toStdString(), worker_sink());
}

void TavrionScannerApp::finish_scan(Points score, const Findings& findings,
                                    const std::string& report) {
    scan_btn_->setEnabled(true);
    scan_running_ = false;

    const Verdict verdict = verdict_for(score);
    score_lbl_->setText(QStringLiteral("Risk Score: %1/100").arg(to_qstring(format_points(score))));
    set_text_colour(*score_lbl_, verdict.colour);
    verdict_lbl_->setText(to_qstring(verdict.label));
    set_text_colour(*verdict_lbl_, verdict.colour);
    log(std::string(verdict.log_line));

    for (const Finding& finding : findings) {
        auto* row = new QTreeWidgetItem(details_tree_,
                                        {to_qstring(finding.name), to_qstring(finding.impact)});
        row->setTextAlignment(kImpactColumn, Qt::AlignCenter);
        const QString tooltip = evidence_tooltip(finding);
        row->setToolTip(kNameColumn, tooltip);
        row->setToolTip(kImpactColumn, tooltip);
    }
    if (findings.empty()) {
        auto* row = new QTreeWidgetItem(details_tree_, {kNoFindingName, kNoFindingImpact});
        row->setTextAlignment(kImpactColumn, Qt::AlignCenter);
    }

    append_text(*ai_text_, to_qstring(report));
}

void TavrionScannerApp::report_unreachable(const std::string& report) {
    verdict_lbl_->setText(to_qstring(kUnreachableVerdict.label));
    set_text_colour(*verdict_lbl_, kUnreachableVerdict.colour);
    progress_bar_->setValue(0);
    ai_text_->setPlainText(to_qstring(report));
    scan_btn_->setEnabled(true);
    scan_running_ = false;
}

void TavrionScannerApp::end_without_result() {
    scan_btn_->setEnabled(true);
    scan_running_ = false;
}

void TavrionScannerApp::reload_config() {
    auto [settings, blacklist] = read_scanner_documents(paths_);
    configuration_->replace(std::move(settings), std::move(blacklist));
    options_.present_message(window_.get(),
                             {window_support::MessageKind::information, kReloadTitle, kReloadText});
}

ScanSink TavrionScannerApp::worker_sink() {
    return handed_over(
        handoff_,
        ScanSink{
            .log = [this](const std::string& message) { log(message); },
            .set_status = [this](const std::string& text) { set_status(text); },
            .set_progress = [this](int percent) { set_progress(percent); },
            .finish_scan = [this](
                               Points score, const Findings& findings,
                               const std::string& report) { finish_scan(score, findings, report); },
            .report_unreachable = [this](const std::string& report) { report_unreachable(report); },
            .end_without_result = [this] { end_without_result(); },
        });
}

LogSink TavrionScannerApp::worker_log() {
    return handed_over(handoff_, [this](const std::string& message) { log(message); });
}

}  // namespace tavrion::scanner::window
