#include "control_panel/panel_blacklist.h"

#include <algorithm>
#include <utility>

#include "control_panel/panel_text.h"

namespace tavrion::control_panel {
namespace {

using storage::Json;

bool lists(const Json& entries, const Json& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

}  // namespace

PanelBlacklist::PanelBlacklist(std::filesystem::path file, const Json& entries)
    : writer_(std::move(file), entries) {
    remember_listed();
}

bool PanelBlacklist::holds(const Json& entry) const {
    return lists(entries(), entry) || lists(writer_.entries_now(), entry);
}

void PanelBlacklist::add(const Json& entry) {
    writer_.append(entry);
    remember_listed();
}

void PanelBlacklist::remove_at(std::size_t index) {
    writer_.remove_first_equal(entries().at(index));
    remember_listed();
}

void PanelBlacklist::apply() {
    Json merged = entries();
    if (const auto document = storage::read_blacklist(writer_.file())) {
        for (const Json& entry : *document) {
            if (!seen_.contains(compact_json_text(entry))) {
                merged.push_back(entry);
            }
        }
    }
    writer_.write_list(std::move(merged));
    remember_listed();
}

void PanelBlacklist::remember_listed() {
    for (const Json& entry : entries()) {
        seen_.insert(compact_json_text(entry));
    }
}

}  // namespace tavrion::control_panel
