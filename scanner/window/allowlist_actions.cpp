#include "scanner/window/allowlist_actions.h"

#include <algorithm>
#include <utility>

#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include "net/ip_address.h"
#include "net/registrable_domain.h"
#include "net/url_parts.h"
#include "scanner/allowlist/allowlist_match.h"
#include "scanner/allowlist/allowlist_scan.h"
#include "scanner/window/findings_table.h"
#include "text/utc_time.h"
#include "window_support/document_messages.h"
#include "window_support/qt_text.h"

namespace tavrion::scanner::window {
namespace {

using window_support::MessageKind;
using window_support::to_qstring;

const QString kMarkCaption = QStringLiteral("Segna come falso positivo\u2026");
const QString kAddedTitle = QStringLiteral("Allowlist");
const QString kScanAgainText =
    QStringLiteral("Voce %1 aggiunta all'allowlist.\n\nAnalizzare di nuovo il sito adesso?");
constexpr auto kAllowedColour = "#6C7086";
// A typed address proposes the network around it; the user widens it.
constexpr int kProposedIpv4Prefix = 24;
constexpr int kProposedIpv6Prefix = 64;

// The address the scan probed first for a URL typed without a scheme.
std::string scanned_url_of(const std::string& typed) {
    return net::leading_scheme(typed) ? typed : "https://" + typed;
}

// The range is read with the host's own bits cleared.
std::string network_around(const std::string& host, const net::IpAddress& address) {
    const bool ipv4 = address.family == net::IpAddress::Family::ipv4;
    return host + "/" + std::to_string(ipv4 ? kProposedIpv4Prefix : kProposedIpv6Prefix);
}

std::vector<window_support::AllowlistScope> scopes_for(const std::string& typed_url) {
    const std::string host = typed_host(typed_url);
    std::vector<window_support::AllowlistScope> scopes;
    if (const std::string domain = net::registrable_domain(host); !domain.empty()) {
        scopes.push_back({AllowlistKind::domain, domain});
    }
    scopes.push_back({AllowlistKind::host, host});
    scopes.push_back({AllowlistKind::url, normal_url(scanned_url_of(typed_url))});
    if (const auto address = net::parse_ip_address(host)) {
        scopes.push_back({AllowlistKind::network, network_around(host, *address)});
    }
    return scopes;
}

}  // namespace

QString allowed_finding_tooltip(const Finding& finding) {
    const AllowlistEntry& entry = *finding.allowed_by;
    QString text = QStringLiteral("Consentito dall'allowlist, senza penalità:\n") +
                   to_qstring(entry_summary(entry));
    if (entry.expires) {
        text += QStringLiteral("\nScade: ") + to_qstring(text::utc_timestamp(*entry.expires));
    }
    return text;
}

void show_as_allowed(QTreeWidgetItem& row) {
    for (int column = 0; column < row.columnCount(); ++column) {
        row.setForeground(column, QColor(QString::fromLatin1(kAllowedColour)));
        QFont font = row.font(column);
        font.setItalic(true);
        row.setFont(column, font);
    }
}

AllowlistActions::AllowlistActions(QMainWindow& window, QTreeWidget& findings_table,
                                   QPushButton& trust_button, std::filesystem::path allowlist_file,
                                   AllowlistActionOptions options, std::function<void()> scan_again)
    : window_(window),
      table_(findings_table),
      trust_button_(trust_button),
      allowlist_file_(std::move(allowlist_file)),
      options_(std::move(options)),
      scan_again_(std::move(scan_again)) {
    trust_button_.setEnabled(false);
    QObject::connect(&trust_button_, &QPushButton::clicked, &window_, [this] { trust_site(); });
    table_.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&table_, &QWidget::customContextMenuRequested, &window_,
                     [this](const QPoint& position) { show_menu(position); });
}

void AllowlistActions::scan_finished(const std::string& typed_url, const Findings& findings) {
    typed_url_ = typed_url;
    findings_ = findings;
    trust_button_.setEnabled(true);
}

void AllowlistActions::clear() {
    typed_url_.clear();
    findings_.clear();
    trust_button_.setEnabled(false);
}

void AllowlistActions::show_menu(const QPoint& position) {
    QTreeWidgetItem* item = table_.itemAt(position);
    QMenu menu(&table_);
    if (item != nullptr && !typed_url_.empty()) {
        table_.setCurrentItem(item);
        const int row = table_.indexOfTopLevelItem(item);
        QAction* mark = menu.addAction(kMarkCaption);
        mark->setObjectName(QStringLiteral("mark_false_positive"));
        // A row without a Finding, or with one that no entry may silence.
        const bool allowable = row >= 0 && static_cast<std::size_t>(row) < findings_.size() &&
                               !findings_[static_cast<std::size_t>(row)].threat_intelligence;
        mark->setEnabled(allowable);
        QObject::connect(mark, &QAction::triggered, &menu,
                         [this, row] { mark_false_positive(row); });
    }
    // The table's own copy actions follow, in the one menu.
    if (const auto* copies = table_.findChild<QMenu*>(QString::fromLatin1(kFindingsMenuName))) {
        if (!menu.isEmpty()) {
            menu.addSeparator();
        }
        menu.addActions(copies->actions());
    }
    if (!menu.isEmpty()) {
        menu.exec(table_.viewport()->mapToGlobal(position));
    }
}

void AllowlistActions::mark_false_positive(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= findings_.size() ||
        findings_[static_cast<std::size_t>(row)].threat_intelligence) {
        return;
    }
    ask_and_add({findings_[static_cast<std::size_t>(row)].name});
}

void AllowlistActions::trust_site() {
    if (!typed_url_.empty()) {
        ask_and_add({});
    }
}

window_support::AllowlistDialogSetup AllowlistActions::setup(
    const std::vector<std::string>& ticked) const {
    window_support::AllowlistDialogSetup setup{
        .scopes = scopes_for(typed_url_), .findings = {}, .ticked = ticked};
    for (const Finding& finding : findings_) {
        if (!finding.threat_intelligence &&
            std::ranges::find(setup.findings, finding.name) == setup.findings.end()) {
            setup.findings.push_back(finding.name);
        }
    }
    return setup;
}

void AllowlistActions::ask_and_add(const std::vector<std::string>& ticked) {
    const std::optional<AllowlistRequest> request = options_.ask_entry(&window_, setup(ticked));
    if (!request) {
        return;
    }
    const UtcTime now = options_.now();
    const NewAllowlistEntry made = new_allowlist_entry(*request, now);
    if (!made.entry) {
        options_.present_message(&window_, {MessageKind::warning, QStringLiteral("Voce non valida"),
                                            to_qstring(made.problem)});
        return;
    }
    AllowlistEditor editor(allowlist_file_);
    const AllowlistEditor::Addition addition = editor.add(*made.entry, now);
    if (!addition.refused.empty()) {
        options_.present_message(&window_, {MessageKind::warning, QStringLiteral("Attenzione"),
                                            to_qstring(addition.refused)});
        return;
    }
    if (const auto warning = window_support::kept_copy_warning(allowlist_file_, addition.update)) {
        options_.present_message(&window_, *warning);
    }
    if (!addition.update.written) {
        options_.present_message(&window_, {MessageKind::error, QStringLiteral("Errore"),
                                            to_qstring(addition.update.error)});
        return;
    }
    const QString description = to_qstring(entry_description(*made.entry));
    if (options_.ask_question(&window_, kAddedTitle, kScanAgainText.arg(description))) {
        scan_again_();
    }
}

}  // namespace tavrion::scanner::window
