#include "window_support/allowlist_dialog.h"

#include <array>
#include <chrono>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "window_support/qt_text.h"

namespace tavrion::window_support {
namespace {

using scanner::AllowlistKind;

const QString kTitle = QStringLiteral("Considera attendibile");
const QString kWholeSite = QStringLiteral("Tutte le segnalazioni (intero sito)");
const QString kAddCaption = QStringLiteral("Aggiungi all'allowlist");
const QString kCancelCaption = QStringLiteral("Annulla");

struct ScopeCaption {
    AllowlistKind kind;
    const char* caption;
};
constexpr std::array<ScopeCaption, 5> kScopeCaptions{{
    {AllowlistKind::domain, "Dominio (con tutti i sotto-domini)"},
    {AllowlistKind::host, "Host (qualsiasi porta)"},
    {AllowlistKind::url, "URL (esattamente questo indirizzo)"},
    {AllowlistKind::network, "Rete (CIDR)"},
    {AllowlistKind::pattern, "Pattern (espressione regolare)"},
}};

struct DurationChoice {
    const char* caption;
    std::optional<std::chrono::days> duration;
};
const std::array<DurationChoice, 4> kDurations{{
    {"1 giorno", std::chrono::days{1}},
    {"7 giorni", std::chrono::days{7}},
    {"30 giorni", std::chrono::days{30}},
    {"sempre", std::nullopt},
}};
// Tick boxes that show on the scanner's dark theme and the manager's light
// one alike.
const QString kTickBoxStyle = QStringLiteral(
    "QListWidget::indicator { width: 11px; height: 11px; border: 1px solid #94a3b8; }"
    "QListWidget::indicator:checked { background: #89B4FA; }");

// A correction meant for good is rare; a month is the usual guess.
constexpr int kDefaultDuration = 2;

QString scope_caption(AllowlistKind kind) {
    for (const ScopeCaption& scope : kScopeCaptions) {
        if (scope.kind == kind) {
            return QString::fromUtf8(scope.caption);
        }
    }
    return {};
}

}  // namespace

std::vector<AllowlistScope> every_scope() {
    std::vector<AllowlistScope> scopes;
    scopes.reserve(kScopeCaptions.size());
    for (const ScopeCaption& scope : kScopeCaptions) {
        scopes.push_back({scope.kind, {}});
    }
    return scopes;
}

AllowlistDialog::AllowlistDialog(QWidget* parent, const AllowlistDialogSetup& setup)
    : dialog_(std::make_unique<QDialog>(parent)), scopes_(setup.scopes) {
    dialog_->setObjectName(QStringLiteral("allowlist_dialog"));
    dialog_->setWindowTitle(kTitle);
    dialog_->setModal(true);
    build(setup);
}

AllowlistDialog::~AllowlistDialog() = default;

void AllowlistDialog::build(const AllowlistDialogSetup& setup) {
    auto* column = new QVBoxLayout(dialog_.get());
    auto* form = new QFormLayout;
    column->addLayout(form);

    scope_ = new QComboBox;
    scope_->setObjectName(QStringLiteral("allowlist_scope"));
    for (const AllowlistScope& scope : scopes_) {
        scope_->addItem(scope_caption(scope.kind));
    }
    form->addRow(QStringLiteral("Ambito:"), scope_);

    match_ = new QLineEdit;
    match_->setObjectName(QStringLiteral("allowlist_match"));
    match_->setMinimumWidth(320);
    form->addRow(QStringLiteral("Voce:"), match_);

    findings_ = new QListWidget;
    findings_->setObjectName(QStringLiteral("allowlist_findings"));
    findings_->setStyleSheet(kTickBoxStyle);
    auto* whole_site = new QListWidgetItem(kWholeSite, findings_);
    whole_site->setCheckState(setup.ticked.empty() ? Qt::Checked : Qt::Unchecked);
    for (const std::string& name : setup.findings) {
        auto* item = new QListWidgetItem(to_qstring(name), findings_);
        const bool ticked =
            std::find(setup.ticked.begin(), setup.ticked.end(), name) != setup.ticked.end();
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    QObject::connect(
        findings_, &QListWidget::itemChanged, dialog_.get(),
        [this](QListWidgetItem* item) { keep_whole_site_exclusive(findings_->row(item)); });
    form->addRow(QStringLiteral("Segnalazioni:"), findings_);

    duration_ = new QComboBox;
    duration_->setObjectName(QStringLiteral("allowlist_duration"));
    for (const DurationChoice& choice : kDurations) {
        duration_->addItem(QString::fromUtf8(choice.caption));
    }
    duration_->setCurrentIndex(kDefaultDuration);
    form->addRow(QStringLiteral("Durata:"), duration_);

    note_ = new QLineEdit;
    note_->setObjectName(QStringLiteral("allowlist_note"));
    note_->setPlaceholderText(QStringLiteral("es. fornitore verificato, ticket 1234"));
    form->addRow(QStringLiteral("Nota:"), note_);

    auto* buttons = new QDialogButtonBox;
    accept_ = buttons->addButton(kAddCaption, QDialogButtonBox::AcceptRole);
    accept_->setObjectName(QStringLiteral("allowlist_accept"));
    buttons->addButton(kCancelCaption, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog_.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog_.get(), &QDialog::reject);
    column->addWidget(buttons);

    QObject::connect(scope_, &QComboBox::currentIndexChanged, dialog_.get(),
                     [this](int index) { show_scope(index); });
    show_scope(0);
    allow_accept_when_something_is_ticked();
}

void AllowlistDialog::show_scope(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= scopes_.size()) {
        return;
    }
    const std::string& proposed = scopes_[static_cast<std::size_t>(index)].proposed_match;
    if (!proposed.empty()) {
        match_->setText(to_qstring(proposed));
    }
}

// "The whole site" and single Findings exclude each other.
void AllowlistDialog::keep_whole_site_exclusive(int changed_row) {
    const QSignalBlocker quiet(findings_);
    if (findings_->item(changed_row)->checkState() != Qt::Checked) {
        allow_accept_when_something_is_ticked();
        return;
    }
    if (changed_row == 0) {
        for (int row = 1; row < findings_->count(); ++row) {
            findings_->item(row)->setCheckState(Qt::Unchecked);
        }
    } else {
        findings_->item(0)->setCheckState(Qt::Unchecked);
    }
    allow_accept_when_something_is_ticked();
}

// Nothing ticked would read as the whole site: the user must say which.
void AllowlistDialog::allow_accept_when_something_is_ticked() {
    bool ticked = false;
    for (int row = 0; row < findings_->count(); ++row) {
        ticked = ticked || findings_->item(row)->checkState() == Qt::Checked;
    }
    accept_->setEnabled(ticked);
}

scanner::AllowlistRequest AllowlistDialog::request() const {
    scanner::AllowlistRequest request;
    const int scope = scope_->currentIndex();
    if (scope >= 0 && static_cast<std::size_t>(scope) < scopes_.size()) {
        request.kind = scopes_[static_cast<std::size_t>(scope)].kind;
    }
    request.match = match_->text().trimmed().toStdString();
    if (findings_->item(0)->checkState() != Qt::Checked) {
        for (int row = 1; row < findings_->count(); ++row) {
            if (findings_->item(row)->checkState() == Qt::Checked) {
                request.findings.push_back(findings_->item(row)->text().toStdString());
            }
        }
    }
    request.duration = kDurations.at(static_cast<std::size_t>(duration_->currentIndex())).duration;
    request.note = note_->text().trimmed().toStdString();
    return request;
}

std::optional<scanner::AllowlistRequest> ask_allowlist_entry(QWidget* parent,
                                                             const AllowlistDialogSetup& setup) {
    AllowlistDialog dialog(parent, setup);
    if (dialog.dialog().exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.request();
}

}  // namespace tavrion::window_support
