#pragma once

#include <QDateTime>
#include <QString>

#include "scanner/scan_outcome.h"

// A finished scan saved to a file, to be shared: PDF (Qt's own writer) and
// HTML with the log as an appendix, or JSON, exactly the object that
// `tavrion_scan --json` prints.
namespace tavrion::scanner::window {

enum class ExportFormat { pdf, html, json };

// The format a file name asks for by its suffix, PDF for any other.
ExportFormat export_format_of(const QString& path);

// "tavrion-<domain>-<yyyyMMdd-HHmmss>.pdf": the scanned domain, its
// characters other than letters, digits, "." and "-" as "_".
QString suggested_export_name(const ScanOutcome& outcome, const QDateTime& at);

// The report as an HTML document: address, score, verdict, findings with
// their evidence, the redirect chain, the verdict report as the window
// renders it, and the log. Every
// text is escaped: much of it comes from the scanned site.
QString export_html(const ScanOutcome& outcome, const QString& log);

// outcome_json on one line, with a final line break.
std::string export_json(const ScanOutcome& outcome);

// Writes the export; the system's reason when it could not, else empty.
QString write_export(const QString& path, const ScanOutcome& outcome, const QString& log);

}  // namespace tavrion::scanner::window
