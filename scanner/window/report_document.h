#pragma once

#include <string>

#include <QString>

class QTextDocument;

// The verdict report rendered as the window shows it: its Markdown, HTML off,
// so that a server's or a message's markup quoted in it stays text.
namespace tavrion::scanner::window {

// Replaces what `document` holds by the rendered report.
void render_report(QTextDocument& document, const std::string& report);

// The rendered report as an HTML fragment, for a page of one's own.
QString report_html_fragment(const std::string& report);

}  // namespace tavrion::scanner::window
