#include "control_panel/window/tavrion_enterprise_panel.h"

#include <chrono>

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>

#include "control_panel/dashboard_state.h"
#include "control_panel/panel_text.h"
#include "control_panel/window/panel_style.h"
#include "storage/platform.h"
#include "window_support/document_messages.h"
#include "window_support/qt_text.h"
#include "window_support/window_startup.h"

namespace tavrion::control_panel {
namespace {

namespace style = panel_style;
using window_support::to_qstring;

constexpr const char* kWindowTitle = "Tavrion - Enterprise Management Suite";
constexpr int kWindowWidth = 1100;
constexpr int kWindowHeight = 700;
constexpr int kMinimumWidth = 900;
constexpr int kMinimumHeight = 600;
constexpr int kSidebarWidth = 250;
constexpr int kLabelColumnWidth = 300;
constexpr int kDescriptionWrapWidth = 280;
constexpr int kSeparatorHeight = 1;
constexpr int kHeaderLineHeight = 2;

// Outer margins and inner paddings in pixels, horizontal and vertical.
struct Gap {
    int x;
    int y;
};
constexpr Gap kContentMargin{20, 20};
constexpr Gap kLogoPadding{20, 20};
constexpr Gap kSeparatorMargin{20, 10};
constexpr Gap kNavButtonMargin{10, 2};
constexpr Gap kApplyButtonMargin{20, 20};
constexpr Gap kPagePadding{30, 25};  // keeps the texts off the content area's edges
constexpr Gap kCardRowMargin{0, 10};
constexpr Gap kCardMargin{10, 0};
constexpr Gap kCardPadding{20, 20};
constexpr Gap kFormRowMargin{0, 10};
constexpr Gap kFieldMargin{20, 0};
constexpr Gap kComboBoxPadding{0, 3};
constexpr Gap kListRowMargin{0, 5};
constexpr Gap kControlRowMargin{0, 15};
constexpr Gap kAddButtonMargin{5, 0};
// Space below the page title, the page description and the header line, and
// above a field description.
constexpr int kTitleGap = 5;
constexpr int kDescriptionGap = 20;
constexpr int kHeaderLineGap = 20;
constexpr int kFieldDescriptionGap = 2;

constexpr const char* kManagerProgram = "tavrion_manager" TAVRION_EXECUTABLE_SUFFIX;
constexpr const char* kNavBullet = "\u2022  ";

constexpr const char* kDeployTitle = "Deploy Completato";
constexpr const char* kDeployText =
    "L'intera suite Tavrion è stata aggiornata con le nuove regole aziendali in produzione.";
// The closing box of an apply that did not save everything: one line for
// each of the four places written, saved or not.
constexpr const char* kNotAllSavedTitle = "Deploy non completato";
constexpr const char* kNotAllSavedText = "Non tutto è stato salvato:";
constexpr const char* kSettingsSaved = "✔ Impostazioni salvate in %1.";
constexpr const char* kSettingsNotSaved = "✘ Impostazioni NON salvate in %1: %2";
constexpr const char* kBlacklistSaved = "✔ Blacklist salvata in %1.";
constexpr const char* kBlacklistNotSaved = "✘ Blacklist NON salvata in %1: %2";
constexpr const char* kAllowlistSaved = "✔ Allowlist salvata in %1.";
constexpr const char* kAllowlistNotSaved = "✘ Allowlist NON salvata in %1: %2";
constexpr const char* kAllowlistCaption = "Allowlist: siti attendibili (falsi positivi corretti)";
constexpr const char* kKeysSaved = "✔ Chiavi API salvate nell'archivio delle credenziali.";
constexpr const char* kKeysNotSavedText =
    "✘ Le chiavi API non sono state salvate: l'archivio delle credenziali del sistema non è "
    "raggiungibile. Nessuna chiave è stata scritta nel file delle impostazioni.";
constexpr const char* kDetails = "Dettagli: ";

constexpr const char* kWriteFailedTitle = "Errore";
constexpr const char* kDuplicateTitle = "Attenzione";
constexpr const char* kAddedElsewhereText =
    "Il sito è già presente: un altro programma lo ha aggiunto alla blacklist.";

QString document_line(const storage::DocumentUpdate& update, const std::filesystem::path& file,
                      const char* saved, const char* not_saved) {
    return update.written ? to_qstring(saved).arg(to_qstring(file))
                          : to_qstring(not_saved).arg(to_qstring(file), to_qstring(update.error));
}

QString keys_line(const KeyApplyOutcome& keys) {
    if (keys.all_saved) {
        return to_qstring(kKeysSaved);
    }
    QString line = to_qstring(kKeysNotSavedText);
    if (!keys.reason.empty()) {
        line += QLatin1Char(' ') + to_qstring(kDetails) + to_qstring(keys.reason);
    }
    return line;
}

template <typename Widget>
Widget* styled(Widget* widget, const char* style_name) {
    widget->setProperty(style::kStyleProperty, QString::fromLatin1(style_name));
    return widget;
}

QLabel* label(const QString& text, const char* style_name) {
    return styled(new QLabel(text), style_name);
}

QFrame* line(int height, const char* style_name) {
    auto* frame = styled(new QFrame, style_name);
    frame->setFixedHeight(height);
    return frame;
}

// Adds `widget` with outer margins, like a packed widget with padx and pady.
void add_with_margins(QBoxLayout* layout, QWidget* widget, Gap margin, int stretch = 0) {
    auto* margins = new QHBoxLayout;
    margins->setContentsMargins(margin.x, margin.y, margin.x, margin.y);
    margins->addWidget(widget);
    layout->addLayout(margins, stretch);
}

template <typename Layout>
Layout* bare_layout(QWidget* owner) {
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QLineEdit* entry_field() {
    auto* field = new QLineEdit;
    field->setFrame(false);
    return field;
}

QPushButton* plain_button(const char* text, const char* object_name) {
    auto* button = new QPushButton(to_qstring(text));
    // As high as the row, so a button beside an entry field lines up with it.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    button->setObjectName(to_qstring(object_name));
    button->setFlat(true);
    button->setAutoDefault(false);
    return button;
}

// The system's own time zone rules, at that instant: a sync of a summer day
// is shown in summer time.
std::chrono::seconds local_utc_offset_at(std::chrono::sys_seconds at) {
    return std::chrono::seconds{
        QDateTime::fromSecsSinceEpoch(at.time_since_epoch().count()).offsetFromUtc()};
}

QString card_value(CardValue value, const DashboardState& state) {
    switch (value) {
        case CardValue::ai_key:
            return to_qstring(ai_key_card_value(state));
        case CardValue::stored_keys:
            return to_qstring(stored_keys_card_value(state));
        case CardValue::blacklist_count:
            break;
    }
    // Counted once, at start: adds, removes and applies leave it as it is.
    return QString::number(state.blacklist_entries);
}

QString card_object_name(CardValue value) {
    switch (value) {
        case CardValue::ai_key:
            return QStringLiteral("ai_key_state");
        case CardValue::stored_keys:
            return QStringLiteral("stored_keys");
        case CardValue::blacklist_count:
            break;
    }
    return QStringLiteral("blacklist_count");
}

// An empty field keeps the scanner's default in force, so the default shows
// where the field is empty.
void show_default_and_hint(const FieldSpec& field, QLineEdit& line) {
    if (field.default_value != nullptr) {
        line.setPlaceholderText(to_qstring(field.default_value));
    }
    if (field.hint != nullptr) {
        line.setToolTip(to_qstring(field.hint));
    }
}

}  // namespace

PanelOptions default_panel_options(storage::DataPaths paths) {
    PanelOptions options;
    options.paths = std::move(paths);
    options.program_folder = storage::platform::executable_folder();
    return options;
}

QString TavrionEnterprisePanel::Input::text() const {
    return line_edit != nullptr ? line_edit->text() : combo_box->currentText();
}

void TavrionEnterprisePanel::Input::set_text(const QString& text) const {
    if (line_edit != nullptr) {
        line_edit->setText(text);
    } else {
        combo_box->setEditText(text);
    }
}

TavrionEnterprisePanel::TavrionEnterprisePanel(QMainWindow& root, PanelOptions options)
    : root_(root),
      options_(std::move(options)),
      settings_db_(options_.paths.settings_file),
      blacklist_db_(options_.paths.blacklist_file, Json::array(), storage::kBlacklistDocument) {
    if (options_.key_store) {
        key_store_ = *options_.key_store;
    } else {
        own_store_.emplace();
        key_store_ = access_to(*own_store_);
    }
    root_.setWindowTitle(to_qstring(kWindowTitle));
    window_support::set_window_icon(root_);
    root_.resize(kWindowWidth, kWindowHeight);
    root_.setMinimumSize(kMinimumWidth, kMinimumHeight);

    settings_db_.load();
    blacklist_db_.load();

    _setup_styles();
    _build_layout();
    _load_settings_data();
    _load_blacklist_data();
    show_frame(PageId::dashboard);
}

TavrionEnterprisePanel::~TavrionEnterprisePanel() = default;

void TavrionEnterprisePanel::_setup_styles() {
    // A flat theme that takes the panel's colours on every platform.
    QApplication::setStyle(QStringLiteral("Fusion"));
    root_.setStyleSheet(style::style_sheet());
}

void TavrionEnterprisePanel::_build_layout() {
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("container"));
    auto* columns = bare_layout<QHBoxLayout>(container);
    columns->addWidget(build_sidebar());

    main_content_ = styled(new QStackedWidget, style::kMain);
    main_content_->setObjectName(QStringLiteral("main_content"));
    add_with_margins(columns, main_content_, kContentMargin, 1);
    root_.setCentralWidget(container);

    for (const PageSpec& entry : panel_pages()) {
        QFrame* page = _create_page(to_qstring(entry.title), to_qstring(entry.description));
        page->setObjectName(to_qstring(entry.name));
        frames_.emplace_back(entry.id, page);
        build_page_content(entry.id, page);
    }
}

void TavrionEnterprisePanel::build_page_content(PageId id, QFrame* page) {
    switch (id) {
        case PageId::dashboard:
            _build_dashboard(page);
            return;
        case PageId::api_gateway:
        case PageId::ai_scoring:
            _build_settings_form(page, page_fields(id));
            return;
        case PageId::network:
            _build_settings_form_mixed(page);
            return;
        case PageId::blacklist:
            _build_blacklist_manager(page);
            return;
    }
}

QWidget* TavrionEnterprisePanel::build_sidebar() {
    auto* sidebar = styled(new QFrame, style::kSidebar);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(kSidebarWidth);
    auto* stack = bare_layout<QVBoxLayout>(sidebar);

    auto* logo = styled(new QFrame, style::kSidebar);
    auto* logo_lines = bare_layout<QVBoxLayout>(logo);
    logo_lines->setContentsMargins(kLogoPadding.x, kLogoPadding.y, kLogoPadding.x, kLogoPadding.y);
    logo_lines->addWidget(label(QStringLiteral("TAVRION"), style::kHeader));
    logo_lines->addWidget(label(QStringLiteral("Enterprise Suite"), style::kSubHeader));
    stack->addWidget(logo);

    add_with_margins(stack, line(kSeparatorHeight, style::kSeparator), kSeparatorMargin);
    for (const PageSpec& entry : panel_pages()) {
        auto* button = styled(new QPushButton(to_qstring(kNavBullet) + to_qstring(entry.nav_label)),
                              style::kNav);
        button->setObjectName(QStringLiteral("nav_") + to_qstring(entry.name));
        button->setFlat(true);
        QObject::connect(button, &QPushButton::clicked, button,
                         [this, page = entry.id] { show_frame(page); });
        add_with_margins(stack, button, kNavButtonMargin);
    }
    add_with_margins(stack, line(kSeparatorHeight, style::kSeparator), kSeparatorMargin);
    stack->addStretch(1);

    auto* apply = plain_button("💾 Applica Tutto", style::kApplyButton);
    apply->setCursor(Qt::PointingHandCursor);
    QObject::connect(apply, &QPushButton::clicked, apply, [this] { save_all_settings(); });
    write_buttons_.append(apply);
    add_with_margins(stack, apply, kApplyButtonMargin);
    return sidebar;
}

QFrame* TavrionEnterprisePanel::_create_page(const QString& title, const QString& description) {
    auto* page = styled(new QFrame, style::kMain);
    auto* stack = bare_layout<QVBoxLayout>(page);
    stack->setContentsMargins(kPagePadding.x, kPagePadding.y, kPagePadding.x, kPagePadding.y);
    stack->addWidget(label(title, style::kContentTitle));
    stack->addSpacing(kTitleGap);
    stack->addWidget(label(description, style::kContentDesc));
    stack->addSpacing(kDescriptionGap);
    stack->addWidget(line(kHeaderLineHeight, style::kHeaderLine));
    stack->addSpacing(kHeaderLineGap);
    main_content_->addWidget(page);
    return page;
}

// Every value is read from the real state once, when the dashboard is built:
// the keys in the credential store, the blacklist, the feed cache and the
// record of the last feed sync.
void TavrionEnterprisePanel::_build_dashboard(QFrame* page) {
    const DashboardState state =
        read_dashboard_state(key_store_, blacklist_db_.content(), options_.paths.folder,
                             std::chrono::system_clock::now());
    auto* row = styled(new QFrame, style::kMain);
    auto* cards = bare_layout<QHBoxLayout>(row);
    for (const DashboardCard& entry : dashboard_cards()) {
        auto* card = styled(new QFrame, style::kCard);
        // The three cards share the width equally, whatever their texts.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* lines = bare_layout<QVBoxLayout>(card);
        lines->setContentsMargins(kCardPadding.x, kCardPadding.y, kCardPadding.x, kCardPadding.y);
        auto* value_label = label(card_value(entry.value, state), style::kCardValue);
        value_label->setObjectName(card_object_name(entry.value));
        auto* caption = label(to_qstring(entry.caption), style::kCardCaption);
        value_label->setAlignment(Qt::AlignCenter);
        caption->setAlignment(Qt::AlignCenter);
        lines->addWidget(value_label);
        lines->addWidget(caption);
        add_with_margins(cards, card, kCardMargin, 1);
    }
    auto* stack = static_cast<QVBoxLayout*>(page->layout());
    add_with_margins(stack, row, kCardRowMargin);
    auto* feeds = label(to_qstring(feed_cache_line(state)), style::kFieldDescription);
    feeds->setObjectName(QStringLiteral("feed_cache_state"));
    add_with_margins(stack, feeds, kCardRowMargin);
    // The record names its feeds itself: shown as plain text, whatever it holds.
    auto* last_sync =
        label(to_qstring(last_sync_line(state, local_utc_offset_at)), style::kFieldDescription);
    last_sync->setObjectName(QStringLiteral("last_sync_state"));
    last_sync->setTextFormat(Qt::PlainText);
    last_sync->setWordWrap(true);
    add_with_margins(stack, last_sync, kCardRowMargin);
    stack->addStretch(1);
}

void TavrionEnterprisePanel::_build_settings_form(QFrame* page, std::span<const FieldSpec> fields) {
    add_form(page, fields, true);
}

void TavrionEnterprisePanel::_build_settings_form_mixed(QFrame* page) {
    add_form(page, page_fields(PageId::network), false);
}

void TavrionEnterprisePanel::add_form(QFrame* page, std::span<const FieldSpec> fields,
                                      bool with_descriptions) {
    auto* form = styled(new QFrame, style::kMain);
    bare_layout<QVBoxLayout>(form);
    for (const FieldSpec& field : fields) {
        add_form_row(form, field, with_descriptions);
    }
    auto* stack = static_cast<QVBoxLayout*>(page->layout());
    stack->addWidget(form);
    stack->addStretch(1);
}

void TavrionEnterprisePanel::add_form_row(QFrame* form, const FieldSpec& field,
                                          bool with_description) {
    auto* row = styled(new QFrame, style::kMain);
    auto* cells = bare_layout<QHBoxLayout>(row);

    auto* label_column = new QWidget;
    label_column->setFixedWidth(kLabelColumnWidth);
    auto* label_lines = bare_layout<QVBoxLayout>(label_column);
    label_lines->addWidget(label(to_qstring(field.label), style::kField));
    if (with_description && field.description != nullptr) {
        label_lines->addSpacing(kFieldDescriptionGap);
        auto* description = label(to_qstring(field.description), style::kFieldDescription);
        description->setWordWrap(true);
        description->setMaximumWidth(kDescriptionWrapWidth);
        label_lines->addWidget(description);
    }
    cells->addWidget(label_column);

    Input input{field.key, field.kind == FieldKind::list};
    QWidget* editor = nullptr;
    if (field.kind == FieldKind::choices) {
        input.combo_box = new QComboBox;
        input.combo_box->setEditable(true);
        input.combo_box->setInsertPolicy(QComboBox::NoInsert);
        // What is typed is what is stored: no completion to a choice.
        input.combo_box->setCompleter(nullptr);
        style::style_combo_box(*input.combo_box);
        for (const char* choice : field.choices) {
            input.combo_box->addItem(to_qstring(choice));
        }
        // The theme draws the box, so its inner padding is extra height,
        // shared above and below the centred text.
        input.combo_box->setMinimumHeight(input.combo_box->sizeHint().height() +
                                          2 * kComboBoxPadding.y);
        editor = input.combo_box;
    } else {
        input.line_edit = styled(entry_field(), style::kFieldInput);
        if (field.kind == FieldKind::masked) {
            input.line_edit->setEchoMode(QLineEdit::Password);
        }
        editor = input.line_edit;
    }
    editor->setObjectName(to_qstring(field.key));
    show_default_and_hint(
        field, input.line_edit != nullptr ? *input.line_edit : *input.combo_box->lineEdit());
    add_with_margins(cells, editor, kFieldMargin, 1);
    inputs_.push_back(std::move(input));

    add_with_margins(static_cast<QVBoxLayout*>(form->layout()), row, kFormRowMargin);
}

void TavrionEnterprisePanel::_build_blacklist_manager(QFrame* page) {
    auto* stack = static_cast<QVBoxLayout*>(page->layout());

    auto* list_row = styled(new QFrame, style::kMain);
    auto* list_cells = bare_layout<QHBoxLayout>(list_row);
    blacklist_listbox_ = new QListWidget;
    blacklist_listbox_->setObjectName(to_qstring(style::kBlacklistList));
    blacklist_listbox_->setFrameShape(QFrame::NoFrame);
    blacklist_listbox_->setSelectionMode(QAbstractItemView::SingleSelection);
    blacklist_listbox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_cells->addWidget(blacklist_listbox_);
    add_with_margins(stack, list_row, kListRowMargin, 1);

    auto* controls = styled(new QFrame, style::kMain);
    auto* control_cells = bare_layout<QHBoxLayout>(controls);
    blacklist_entry_ = entry_field();
    blacklist_entry_->setObjectName(to_qstring(style::kBlacklistEntry));
    control_cells->addWidget(blacklist_entry_, 1);

    auto* add = plain_button("Aggiungi...", style::kAddButton);
    QObject::connect(add, &QPushButton::clicked, add, [this] { add_blacklist_item(); });
    write_buttons_.append(add);
    add_with_margins(control_cells, add, kAddButtonMargin);

    auto* remove = plain_button("Rimuovi Selezionato", style::kRemoveButton);
    QObject::connect(remove, &QPushButton::clicked, remove, [this] { remove_blacklist_item(); });
    write_buttons_.append(remove);
    control_cells->addWidget(remove);
    add_with_margins(stack, controls, kControlRowMargin);

    // The allowlist, read once at start like the blacklist.
    auto* caption = new QLabel(to_qstring(kAllowlistCaption));
    caption->setObjectName(QStringLiteral("allowlist_caption"));
    add_with_margins(stack, caption, kControlRowMargin);
    allowlist_ = std::make_unique<window_support::AllowlistList>(
        *page, scanner::AllowlistEditor(options_.paths.allowlist_file),
        window_support::AllowlistListOptions{.present_message = options_.present_message,
                                             .ask_entry = options_.ask_allowlist_entry});
    add_with_margins(stack, &allowlist_->widget(), kListRowMargin, 1);
}

void TavrionEnterprisePanel::_load_settings_data() {
    const FlatConfig& view = settings_db_.get_flat_config();
    for (Input& input : inputs_) {
        if (is_api_key(input.key)) {
            KeyFieldStart start = key_field_start(key_store_, input.key, view);
            input.store_answered = start.store_answered;
            input.set_text(to_qstring(start.text));
            continue;
        }
        const auto value = view.find(input.key);
        if (value == view.end()) {
            input.set_text(QString());
        } else {
            input.set_text(to_qstring(input.is_list ? list_field_text(value->second)
                                                    : field_text(value->second)));
        }
    }
}

void TavrionEnterprisePanel::_load_blacklist_data() {
    blacklist_.emplace(options_.paths.blacklist_file, blacklist_db_.content());
    refresh_list();
}

void TavrionEnterprisePanel::refresh_list() {
    blacklist_listbox_->clear();
    for (const Json& entry : blacklist_->entries()) {
        if (entry.is_string()) {
            blacklist_listbox_->addItem(to_qstring(entry.get_ref<const std::string&>()));
            continue;
        }
        // Entries the suite never adds itself (a "pattern" object, a number)
        // read as their JSON, dimmed, so they never pass for a typed domain.
        auto* item = new QListWidgetItem(to_qstring(compact_json_text(entry)), blacklist_listbox_);
        item->setForeground(QColor(to_qstring(style::text_dim)));
        QFont font = item->font();
        font.setItalic(true);
        item->setFont(font);
    }
}

void TavrionEnterprisePanel::save_all_settings() {
    // Nothing of the form, its keys included, is applied unless every
    // document can be written.
    write_unlocked(
        {settings_db_.file_path(), blacklist_->file(), allowlist_->editor().file()}, [this] {
            std::vector<KeyField> keys;
            for (const Input& input : inputs_) {
                std::string text = input.text().toStdString();
                if (is_api_key(input.key)) {
                    keys.push_back({input.key, std::move(text), input.store_answered});
                } else if (input.is_list) {
                    settings_db_.update_flat_value(input.key, list_field_value(text));
                } else {
                    settings_db_.update_flat_value(input.key, text);
                }
            }
            const KeyApplyOutcome keys_outcome =
                apply_api_keys(keys, key_store_, settings_db_.content());
            const storage::DocumentUpdate settings = settings_db_.save();
            const storage::DocumentUpdate blacklist = blacklist_->apply();
            const storage::DocumentUpdate allowlist = allowlist_->editor().rewrite();
            refresh_list();
            allowlist_->refresh();

            report_kept_copy(settings_db_.file_path(), settings);
            report_kept_copy(blacklist_->file(), blacklist);
            report_kept_copy(allowlist_->editor().file(), allowlist);
            if (settings.written && blacklist.written && allowlist.written &&
                keys_outcome.all_saved) {
                options_.present_message(
                    &root_, {window_support::MessageKind::information, to_qstring(kDeployTitle),
                             to_qstring(kDeployText)});
            } else {
                const QStringList lines{to_qstring(kNotAllSavedText),
                                        document_line(settings, settings_db_.file_path(),
                                                      kSettingsSaved, kSettingsNotSaved),
                                        document_line(blacklist, blacklist_->file(),
                                                      kBlacklistSaved, kBlacklistNotSaved),
                                        document_line(allowlist, allowlist_->editor().file(),
                                                      kAllowlistSaved, kAllowlistNotSaved),
                                        keys_line(keys_outcome)};
                options_.present_message(
                    &root_, {window_support::MessageKind::error, to_qstring(kNotAllSavedTitle),
                             lines.join(QStringLiteral("\n\n"))});
            }
            show_frame(PageId::dashboard);
        });
}

void TavrionEnterprisePanel::add_blacklist_item() {
    const std::string typed = normalized_blacklist_input(blacklist_entry_->text().toStdString());
    if (typed.empty()) {
        start_blacklist_manager();
        return;
    }
    const Json entry = blacklist_entry_for(typed);
    if (entry.get_ref<const std::string&>().empty()) {
        return;
    }
    switch (blacklist_->check(entry)) {
        case PanelBlacklist::Presence::listed:
            refresh_list();
            return;
        case PanelBlacklist::Presence::added_elsewhere:
            // The list did not show it: say why nothing is added.
            refresh_list();
            options_.present_message(
                &root_, {window_support::MessageKind::warning, to_qstring(kDuplicateTitle),
                         to_qstring(kAddedElsewhereText)});
            return;
        case PanelBlacklist::Presence::absent:
            break;
    }
    const QString field_text = blacklist_entry_->text();
    write_unlocked({blacklist_->file()}, [this, entry, field_text] {
        const storage::DocumentUpdate update = blacklist_->add(entry);
        refresh_list();
        // A failed add keeps the text, to try again, and so does one typed
        // while the write waited.
        if (report_write(update) && blacklist_entry_->text() == field_text) {
            blacklist_entry_->clear();
        }
    });
}

void TavrionEnterprisePanel::remove_blacklist_item() {
    const QList<QListWidgetItem*> selected = blacklist_listbox_->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    const auto row = static_cast<std::size_t>(blacklist_listbox_->row(selected.front()));
    write_unlocked({blacklist_->file()}, [this, row] {
        const storage::DocumentUpdate update = blacklist_->remove_at(row);
        refresh_list();
        report_write(update);
    });
}

void TavrionEnterprisePanel::write_unlocked(std::vector<std::filesystem::path> documents,
                                            std::function<void()> write) {
    window_support::write_when_unlocked(
        root_, std::move(documents), write_buttons_, std::move(write),
        [this](const std::filesystem::path& busy) {
            options_.present_message(&root_, window_support::busy_document_error(busy));
        },
        options_.lock_polling);
}

void TavrionEnterprisePanel::report_kept_copy(const std::filesystem::path& file,
                                              const storage::DocumentUpdate& update) const {
    if (const auto warning = window_support::kept_copy_warning(file, update)) {
        options_.present_message(&root_, *warning);
    }
}

bool TavrionEnterprisePanel::report_write(const storage::DocumentUpdate& update) const {
    report_kept_copy(blacklist_->file(), update);
    if (!update.written) {
        options_.present_message(&root_, {window_support::MessageKind::error,
                                          to_qstring(kWriteFailedTitle), to_qstring(update.error)});
    }
    return update.written;
}

void TavrionEnterprisePanel::show_frame(PageId shown) {
    for (const auto& [id, page] : frames_) {
        if (id == shown) {
            main_content_->setCurrentWidget(page);
        }
    }
}

void TavrionEnterprisePanel::start_blacklist_manager() const {
    // The absolute path of the program beside this one, never a PATH lookup:
    // a folder that could not be found starts nothing. A program that cannot
    // be started shows nothing either.
    const auto program = options_.program_folder / kManagerProgram;
    if (program.is_absolute()) {
        QProcess::startDetached(to_qstring(program), {});
    }
}

}  // namespace tavrion::control_panel
