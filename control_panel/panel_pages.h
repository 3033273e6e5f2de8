#pragma once

#include <span>

// What the control panel shows on its pages: the pages in sidebar order, the
// settings fields of each page in form order and the dashboard's cards. Pure
// data, free of widgets; the window builds each page by its id, so the order
// of the tables is the order on screen and nothing else.
namespace tavrion::control_panel {

enum class PageId { dashboard, api_gateway, ai_scoring, network, blacklist };

struct PageSpec {
    PageId id;
    const char* name;  // object name of the page, and of its button after "nav_"
    const char* nav_label;
    const char* title;
    const char* description;
};

enum class FieldKind {
    text,
    masked,   // an API key: the credential store's, shown as placeholders
    choices,  // an editable combo box
    list      // a list of texts, typed separated by commas
};

struct FieldSpec {
    const char* label;
    const char* key;          // the flat key, also the object name of its editor
    const char* description;  // nothing on the network page
    FieldKind kind;
    std::span<const char* const> choices;
    // What the scanner uses while the field is empty, shown as the field's
    // placeholder: an empty field, written as "", keeps it in force. Nothing
    // for the fields no program reads.
    const char* default_value = nullptr;
    // A further word on the field's values, shown as its tooltip.
    const char* hint = nullptr;
};

enum class CardValue {
    ai_key,           // whether the Google AI key is stored
    stored_keys,      // how many of the API keys are stored, "N / 4"
    blacklist_count,  // the number of blacklist entries at start
};

struct DashboardCard {
    CardValue value;
    const char* caption;
};

// The pages in the order of the sidebar's buttons.
std::span<const PageSpec> panel_pages();

// The settings fields of `page` in form order; none on the dashboard and the
// blacklist page.
std::span<const FieldSpec> page_fields(PageId page);

// The cards of the dashboard, left to right.
std::span<const DashboardCard> dashboard_cards();

}  // namespace tavrion::control_panel
