/*
 * Holds the window's whole look as one Qt style sheet and hands it out as text, next to a helper
 * that makes a one-property sheet for a single label. Type rules give the defaults; rules with an
 * object name, such as QLabel#score_lbl, are more specific and win wherever they stand. That is
 * why log_text and ai_text have focus rules of their own: their named "border: none" would
 * otherwise beat the general focus border. A widget whose object name changes in the window code
 * falls back to the type rules without any error.
 */
#include "scanner/window/scanner_style.h"

namespace tavrion::scanner::window {
namespace {

// Fonts are named as on the office desktops the scanner is made for; where a
// family is missing, Qt takes the platform's nearest match.
const QString kStyleSheet = QStringLiteral(R"css(
QWidget {
    background-color: #1E1E2E;
    color: #CFCFCF;
    font-family: "Segoe UI";
    font-size: 10pt;
    font-weight: normal;
    font-style: normal;
}
QLabel {
    background-color: #1E1E2E;
    color: #CFCFCF;
}
QLabel#header_label {
    color: #A6E3A1;
    font-size: 16pt;
    font-weight: bold;
}
QLabel#status_line {
    font-size: 9pt;
    font-style: italic;
}
QLabel#score_lbl {
    font-size: 16pt;
    font-weight: bold;
}
QLabel#verdict_lbl {
    font-size: 13pt;
}
QPushButton {
    background-color: #313244;
    color: #CFCFCF;
    font-weight: bold;
    border: none;
    padding: 6px;
}
QPushButton:hover, QPushButton:pressed {
    background-color: #45475A;
}
QPushButton:disabled {
    color: #6C7086;
}
QPushButton:focus, QLineEdit#url_entry:focus, QPlainTextEdit:focus, QTextEdit:focus, QTreeWidget:focus {
    border: 1px solid #89B4FA;
}
QProgressBar {
    background-color: #313244;
    border: none;
    min-height: 15px;
    max-height: 15px;
}
QProgressBar::chunk {
    background-color: #89B4FA;
}
QGroupBox {
    background-color: #1E1E2E;
    color: #CFCFCF;
    border: 2px solid #45475A;
    margin-top: 12px;
    font-size: 11pt;
    font-weight: bold;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 10px;
    color: #F9E2AF;
    background-color: #1E1E2E;
}
QLineEdit#url_entry {
    background-color: #313244;
    color: #FFFFFF;
    font-size: 11pt;
    border: none;
    padding: 5px 4px;
    selection-background-color: #45475A;
}
QPlainTextEdit#log_text {
    background-color: #11111B;
    color: #A6E3A1;
    font-family: "Consolas";
    font-size: 10pt;
    border: none;
    selection-background-color: #45475A;
}
QTextEdit#ai_text {
    background-color: #1E1E2E;
    color: #F9E2AF;
    font-family: "Consolas";
    font-size: 10pt;
    border: none;
    selection-background-color: #45475A;
}
QPlainTextEdit#log_text:focus, QTextEdit#ai_text:focus {
    border: 1px solid #89B4FA;
}
QTreeWidget#details_tree {
    background-color: #1E1E2E;
    alternate-background-color: #1E1E2E;
    color: #CFCFCF;
    border: 1px solid #313244;
    selection-background-color: #45475A;
    selection-color: #FFFFFF;
}
QHeaderView::section {
    background-color: #313244;
    color: #CFCFCF;
    border: none;
    border-right: 1px solid #1E1E2E;
    padding: 3px 2px;
}
QSplitter::handle {
    background-color: #1E1E2E;
}
QSplitter::handle:hover, QSplitter::handle:pressed {
    background-color: #45475A;
}
QScrollBar:vertical {
    background-color: #1E1E2E;
    width: 12px;
    margin: 0;
}
QScrollBar:horizontal {
    background-color: #1E1E2E;
    height: 12px;
    margin: 0;
}
QScrollBar::handle {
    background-color: #45475A;
    border-radius: 4px;
    margin: 2px;
}
QScrollBar::handle:vertical {
    min-height: 24px;
}
QScrollBar::handle:horizontal {
    min-width: 24px;
}
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0;
    height: 0;
}
QScrollBar::add-page, QScrollBar::sub-page {
    background: none;
}
)css");

}  // namespace

// The text is not duplicated, since QString shares its data between copies. The sheet decides the
// font sizes, so it has to be set on the window before anything is measured in those fonts.
QString scanner_style_sheet() {
    return kStyleSheet;
}

// For the colour #89B4FA the result is "color: #89B4FA;". Nothing but the colour is set, so size
// and weight still come from the window's sheet. The length goes along with the pointer because a
// string_view need not end in a null character.
QString text_colour_style(std::string_view colour) {
    return QStringLiteral("color: %1;")
        .arg(QLatin1String(colour.data(), static_cast<qsizetype>(colour.size())));
}

}  // namespace tavrion::scanner::window
