/*
 * Saves a scan's outcome to a file in the format its suffix asks for. write_export is the entry
 * point: HTML and PDF share the page built by export_html, which the PDF path lays out with
 * QTextDocument, while JSON comes from outcome_json and leaves the log out. The small helpers
 * build HTML by joining strings, so each text must be escaped exactly once on its way in. The
 * writers return an empty string for success and a reason otherwise.
 */
#include "scanner/window/scan_export.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

#include "scanner/verdict.h"
#include "scanner/window/report_document.h"
#include "text/json_text_writer.h"
#include "window_support/qt_text.h"

namespace tavrion::scanner::window {
namespace {

using window_support::to_qstring;

const QString kTitle = QStringLiteral("Tavrion Enterprise Scanner Pro - Rapporto di analisi");
const QString kFindingsHeading = QStringLiteral("Rilevamenti");
const QString kRedirectsHeading = QStringLiteral("Catena dei redirect");
const QString kReportHeading = QStringLiteral("Tavrion AI: Verdetto Critico e Threat Intelligence");
const QString kLogHeading = QStringLiteral("Appendice: Log di Rilevamento");
constexpr int kPdfResolution = 300;

QString escaped(const std::string& text) {
    return to_qstring(text).toHtmlEscaped();
}

// Takes finished HTML and does not escape it, so that the line breaks between evidence items
// survive; callers escape the texts first.
QString cell(const QString& html) {
    return QStringLiteral("<td>") + html + QStringLiteral("</td>");
}

// The headings go in unescaped, so pass only literals without markup characters, encoded as UTF-8.
QString heading_row(std::initializer_list<const char*> headings) {
    QString row = QStringLiteral("<tr>");
    for (const char* heading : headings) {
        row += QStringLiteral("<th>") + QString::fromUtf8(heading) + QStringLiteral("</th>");
    }
    return row + QStringLiteral("</tr>");
}

QString summary_lines(const ScanOutcome& outcome) {
    QString lines = QStringLiteral("<p>URL: ") + escaped(outcome.url) + QStringLiteral("</p>");
    // An unreachable site gets its verdict label and no score line, even if the outcome holds a
    // score.
    if (outcome.ending == Ending::unreachable) {
        return lines + QStringLiteral("<p>") + to_qstring(kUnreachableVerdict.label) +
               QStringLiteral("</p>");
    }
    // Without a score only the address is shown, since there is nothing to derive a verdict from.
    if (outcome.score) {
        lines += QStringLiteral("<p>Risk Score: ") + to_qstring(format_points(*outcome.score)) +
                 QStringLiteral("/100</p><p>") +
                 to_qstring(scan_verdict(*outcome.score, outcome.allowance).label) +
                 QStringLiteral("</p>");
    }
    return lines;
}

// With no findings the table still has its heading row.
QString findings_table(const Findings& findings) {
    QString table = QStringLiteral("<table border='1' cellpadding='4'>") +
                    heading_row({"Metrica", "Impatto", "Evidenze"});
    for (const Finding& finding : heaviest_first(findings)) {
        QStringList evidence;
        for (const std::string& item : finding.evidence) {
            evidence.append(escaped(item));
        }
        table += QStringLiteral("<tr>") + cell(escaped(finding.name)) +
                 cell(escaped(finding.impact)) + cell(evidence.join(QStringLiteral("<br>"))) +
                 QStringLiteral("</tr>");
    }
    return table + QStringLiteral("</table>");
}

QString redirects_table(const RedirectChain& hops) {
    QString table = QStringLiteral("<table border='1' cellpadding='4'>") +
                    heading_row({"URL", "Stato", "Location", "Indirizzo"});
    for (const net::ResponseHop& hop : hops) {
        // A hop without a Location header gets an empty cell, which keeps the columns aligned.
        table += QStringLiteral("<tr>") + cell(escaped(hop.url)) +
                 cell(QString::number(hop.status)) + cell(escaped(hop.location.value_or(""))) +
                 cell(escaped(hop.address)) + QStringLiteral("</tr>");
    }
    return table + QStringLiteral("</table>");
}

// Escapes its argument itself, so hand it raw text, unlike cell and section.
QString pre(const QString& text) {
    return QStringLiteral("<pre>") + text.toHtmlEscaped() + QStringLiteral("</pre>");
}

QString section(const QString& heading, const QString& body) {
    return QStringLiteral("<h2>") + heading + QStringLiteral("</h2>") + body;
}

QString write_pdf(const QString& path, const QString& html) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(kPdfResolution);
    writer.setTitle(kTitle);
    writer.setCreator(QStringLiteral("Tavrion Enterprise Scanner Pro"));
    QTextDocument document;
    document.setHtml(html);
    // The document has no page size of its own, so print breaks it into pages that fit the
    // writer's A4 format.
    document.print(&writer);
    return QFileInfo(path).size() > 0 ? QString()
                                      : QStringLiteral("il file PDF non è stato scritto");
}

QString write_text(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The checks run in order and stop at the first failure, whose reason errorString then gives.
    // The flush belongs to them because QFile buffers writes, so a full disk may show only there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        return file.errorString();
    }
    return {};
}

}  // namespace

// Only the part after the last dot counts, in any letter case: "scan.HTM" gives HTML, while "scan"
// and "scan.txt" give PDF.
ExportFormat export_format_of(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("html") || suffix == QStringLiteral("htm")) {
        return ExportFormat::html;
    }
    if (suffix == QStringLiteral("json")) {
        return ExportFormat::json;
    }
    return ExportFormat::pdf;
}

QString suggested_export_name(const ScanOutcome& outcome, const QDateTime& at) {
    QString domain = to_qstring(outcome.url);
    if (const qsizetype scheme_end = domain.indexOf(QStringLiteral("://")); scheme_end >= 0) {
        domain = domain.mid(scheme_end + 3);
    }
    // Cuts the path, query and fragment but keeps a port: "host:8080/x?y=1" becomes "host:8080",
    // and the next step turns that into "host_8080".
    domain = domain.section(QRegularExpression(QStringLiteral("[/?#]")), 0, 0);
    domain.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")), QStringLiteral("_"));
    if (domain.isEmpty()) {
        domain = QStringLiteral("scansione");
    }
    return QStringLiteral("tavrion-%1-%2.pdf")
        .arg(domain, at.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString export_html(const ScanOutcome& outcome, const QString& log) {
    QString body = QStringLiteral("<h1>") + kTitle.toHtmlEscaped() + QStringLiteral("</h1>") +
                   summary_lines(outcome);
    body += section(kFindingsHeading, findings_table(outcome.findings));
    // A scan without recorded hops gets no redirect section, whereas the other sections are always
    // present.
    if (!outcome.redirects.empty()) {
        body += section(kRedirectsHeading, redirects_table(outcome.redirects));
    }
    // The fragment is already HTML, so escaping it here would show its tags as text.
    body += section(kReportHeading, report_html_fragment(outcome.report));
    body += section(kLogHeading, pre(log));
    return QStringLiteral("<!DOCTYPE html>\n<html lang='it'><head><meta charset='utf-8'><title>") +
           kTitle.toHtmlEscaped() + QStringLiteral("</title></head><body>") + body +
           QStringLiteral("</body></html>\n");
}

std::string export_json(const ScanOutcome& outcome) {
    return text::write_json_text(outcome_json(outcome), text::kSingleLineStyle) + "\n";
}

QString write_export(const QString& path, const ScanOutcome& outcome, const QString& log) {
    switch (export_format_of(path)) {
        case ExportFormat::html:
            // The bytes must be UTF-8, as the page's meta tag declares.
            return write_text(path, export_html(outcome, log).toUtf8());
        case ExportFormat::json: {
            const std::string json = export_json(outcome);
            // The explicit size copies the whole string, whatever bytes it holds.
            return write_text(path, QByteArray(json.data(), static_cast<qsizetype>(json.size())));
        }
        // PDF leaves the switch and is written by the final return, so every path returns a value.
        case ExportFormat::pdf:
            break;
    }
    return write_pdf(path, export_html(outcome, log));
}

}  // namespace tavrion::scanner::window
