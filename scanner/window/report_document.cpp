/*
 * Renders a verdict report through QTextDocument, into the caller's document or as an HTML
 * fragment cut from a temporary one. Both ways use render_report, so they follow the same Markdown
 * rules.
 */
#include "scanner/window/report_document.h"

#include <QTextDocument>

#include "scanner/report_markdown.h"
#include "window_support/qt_text.h"

namespace tavrion::scanner::window {
namespace {

const QTextDocument::MarkdownFeatures kReportMarkdown{QTextDocument::MarkdownDialectCommonMark |
                                                      QTextDocument::MarkdownNoHTML};

}  // namespace

void render_report(QTextDocument& document, const std::string& report) {
    document.setMarkdown(window_support::to_qstring(report_markdown(report)), kReportMarkdown);
}

QString report_html_fragment(const std::string& report) {
    QTextDocument document;
    render_report(document, report);
    // Qt writes a whole page; the fragment is what its body holds.
    const QString page = document.toHtml();
    const qsizetype body = page.indexOf(QStringLiteral("<body"));
    // The body tag can carry attributes, so the fragment starts after its closing bracket, not at
    // a fixed offset.
    const qsizetype begin = body < 0 ? -1 : page.indexOf(QLatin1Char('>'), body);
    const qsizetype end = page.lastIndexOf(QStringLiteral("</body>"));
    // If either tag is missing, the report goes out as escaped plain text instead.
    if (begin < 0 || end <= begin) {
        return QStringLiteral("<pre>") + window_support::to_qstring(report).toHtmlEscaped() +
               QStringLiteral("</pre>");
    }
    return page.mid(begin + 1, end - begin - 1);
}

}  // namespace tavrion::scanner::window
