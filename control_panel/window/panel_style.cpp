#include "control_panel/window/panel_style.h"

#include <string>

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QPalette>
#include <QStringList>

namespace tavrion::control_panel::panel_style {
namespace {

// The fonts the suite is designed with, then what a Linux desktop has.
constexpr const char* kUiFamilies = R"("Segoe UI", "DejaVu Sans", sans-serif)";
constexpr const char* kCodeFamilies = R"(Consolas, "DejaVu Sans Mono", monospace)";

std::string font(const char* families, int points, bool bold = false) {
    return std::string("font-family: ") + families + "; font-size: " + std::to_string(points) +
           "pt; font-weight: " + (bold ? "bold" : "normal") + ";";
}

std::string named(const char* widget, const char* style) {
    return std::string(widget) + "[" + kStyleProperty + "=\"" + style + "\"]";
}

std::string rule(const std::string& selector, const std::string& declarations) {
    return selector + " { " + declarations + " }\n";
}

std::string colours(const char* background, const char* text) {
    return std::string("background-color: ") + background + "; color: " + text + ";";
}

std::string background(const char* colour) {
    return std::string("background-color: ") + colour + "; border: none;";
}

std::string plain_button(const char* name, const char* colour, int points, const char* padding) {
    return rule(std::string("QPushButton#") + name, colours(colour, "white") +
                                                        " border: none; padding: " + padding +
                                                        "; " + font(kUiFamilies, points, true));
}

}  // namespace

QString style_sheet() {
    std::string sheet;
    sheet += rule("QMainWindow, QWidget#container", background(bg_dark));
    sheet += rule(named("QFrame", kSidebar), background(bg_dark));
    sheet +=
        rule(named("QFrame", kMain) + ", " + named("QStackedWidget", kMain), background(bg_panel));
    sheet += rule(named("QFrame", kSeparator), background(bg_panel));
    sheet += rule(named("QFrame", kHeaderLine), background(bg_dark));
    sheet += rule(named("QFrame", kCard), background(bg_dark));

    sheet +=
        rule(named("QLabel", kHeader), colours(bg_dark, text_light) + font(kUiFamilies, 16, true));
    sheet +=
        rule(named("QLabel", kSubHeader), colours(bg_dark, accent) + font(kUiFamilies, 10, true));
    sheet += rule(named("QLabel", kContentTitle),
                  colours(bg_panel, text_light) + font(kUiFamilies, 18, true));
    sheet +=
        rule(named("QLabel", kContentDesc), colours(bg_panel, text_dim) + font(kUiFamilies, 10));
    sheet +=
        rule(named("QLabel", kField), colours(bg_panel, text_light) + font(kUiFamilies, 10, true));
    sheet += rule(named("QLabel", kFieldDescription),
                  colours(bg_panel, text_dim) + font(kUiFamilies, 8));
    sheet +=
        rule(named("QLabel", kCardValue), colours(bg_dark, accent) + font(kUiFamilies, 24, true));
    sheet +=
        rule(named("QLabel", kCardCaption), colours(bg_dark, text_dim) + font(kUiFamilies, 10));

    sheet += rule(named("QPushButton", kNav),
                  colours(bg_dark, text_dim) + " border: none; padding: 10px; text-align: left; " +
                      font(kUiFamilies, 11));
    sheet += rule(named("QPushButton", kNav) + ":hover", colours(bg_panel, text_light));

    sheet += rule(named("QLineEdit", kFieldInput), colours(bg_dark, text_light) +
                                                       " border: none; padding: 5px 6px; " +
                                                       font(kCodeFamilies, 11));

    sheet += plain_button(kApplyButton, success, 11, "10px 0px");
    sheet += plain_button(kAddButton, accent, 10, "0px 15px");
    sheet += plain_button(kRemoveButton, danger, 10, "0px 15px");

    const std::string list = std::string("QListWidget#") + kBlacklistList;
    sheet += rule(list, colours(bg_dark, danger) + " border: none; outline: none; " +
                            font(kCodeFamilies, 11));
    sheet += rule(list + "::item", "padding: 3px 6px;");
    sheet += rule(list + "::item:selected", colours(accent, "white"));
    // A dark scroll bar, so the list does not end in a light strip.
    sheet += rule(list + " QScrollBar:vertical", background(bg_dark) + " width: 12px;");
    sheet += rule(list + " QScrollBar::handle:vertical",
                  background(bg_panel) + " min-height: 24px; margin: 2px;");
    sheet +=
        rule(list + " QScrollBar::add-line:vertical, " + list + " QScrollBar::sub-line:vertical",
             "height: 0px;");
    sheet += rule(
        std::string("QLineEdit#") + kBlacklistEntry,
        colours(bg_dark, text_light) + " border: none; padding: 6px; " + font(kCodeFamilies, 12));
    // The widget that has the keyboard shows it, so that Tab can be followed.
    sheet +=
        rule(named("QLineEdit", kFieldInput) + ":focus, QLineEdit#" + std::string(kBlacklistEntry) +
                 ":focus, " + list + ":focus, " + named("QPushButton", kNav) +
                 ":focus, QPushButton#" + kApplyButton + ":focus, QPushButton#" + kAddButton +
                 ":focus, QPushButton#" + kRemoveButton + ":focus",
             std::string("border: 1px solid ") + text_light + ";");
    return QString::fromStdString(sheet);
}

void style_combo_box(QComboBox& combo_box) {
    // Colours through the palette rather than the style sheet, so that the
    // theme still draws the drop-down arrow. Black text on the dark field
    // would be unreadable; the field reads like the text fields.
    QPalette palette = combo_box.palette();
    for (const auto role : {QPalette::Base, QPalette::Button, QPalette::Window}) {
        palette.setColor(role, QColor(QString::fromLatin1(bg_dark)));
    }
    for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
        palette.setColor(role, QColor(QString::fromLatin1(text_light)));
    }
    palette.setColor(QPalette::Highlight, QColor(QString::fromLatin1(accent)));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    combo_box.setPalette(palette);

    QFont font;
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(11);
    combo_box.setFont(font);
}

}  // namespace tavrion::control_panel::panel_style
