#pragma once

#include <QString>

class QComboBox;

// The control panel's colours and its one style sheet. Widgets take a named
// style through the `kStyleProperty` property, or are styled by object name
// when there is only one of them.
namespace tavrion::control_panel::panel_style {

inline constexpr const char* bg_dark = "#1c212b";
inline constexpr const char* bg_panel = "#2d3443";
inline constexpr const char* accent = "#3b82f6";
inline constexpr const char* text_light = "#f8fafc";
inline constexpr const char* text_dim = "#94a3b8";
inline constexpr const char* success = "#10b981";
inline constexpr const char* danger = "#ef4444";

inline constexpr const char* kStyleProperty = "panelStyle";

// Named styles.
inline constexpr const char* kSidebar = "Sidebar.TFrame";
inline constexpr const char* kMain = "Main.TFrame";
inline constexpr const char* kHeader = "Header.TLabel";
inline constexpr const char* kSubHeader = "SubHeader.TLabel";
inline constexpr const char* kNav = "Nav.TButton";
inline constexpr const char* kContentTitle = "ContentTitle.TLabel";
inline constexpr const char* kContentDesc = "ContentDesc.TLabel";
inline constexpr const char* kField = "Field.TLabel";
inline constexpr const char* kFieldDescription = "FieldDescription";
inline constexpr const char* kSeparator = "Separator";
inline constexpr const char* kHeaderLine = "HeaderLine";
inline constexpr const char* kCard = "Card";
inline constexpr const char* kCardValue = "CardValue";
inline constexpr const char* kCardCaption = "CardCaption";
inline constexpr const char* kFieldInput = "FieldInput";

// Object names of the widgets styled one by one.
inline constexpr const char* kApplyButton = "apply_button";
inline constexpr const char* kBlacklistList = "blacklist_listbox";
inline constexpr const char* kBlacklistEntry = "blacklist_entry";
inline constexpr const char* kAddButton = "add_button";
inline constexpr const char* kRemoveButton = "remove_button";

// The style sheet of the whole window.
QString style_sheet();

// The editable combo boxes: dark field, light text, monospace font.
void style_combo_box(QComboBox& combo_box);

}  // namespace tavrion::control_panel::panel_style
