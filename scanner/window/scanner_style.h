#pragma once

#include <string_view>

#include <QString>

// The scanner window's flat dark theme.
namespace tavrion::scanner::window {

// Label colours besides those of the verdicts.
namespace colour {
inline constexpr std::string_view kText = "#CFCFCF";
inline constexpr std::string_view kUnknown = "#CBA6F7";  // the verdict before any scan
inline constexpr std::string_view kRunning = "#89B4FA";  // the verdict while a scan runs
}  // namespace colour

// The style sheet of the main window; the widgets are styled by their object
// names (url_entry, log_text, ...).
QString scanner_style_sheet();

// A label's own text colour, on top of the window's style sheet.
QString text_colour_style(std::string_view colour);

}  // namespace tavrion::scanner::window
