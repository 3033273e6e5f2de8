#include "control_panel/panel_blacklist.h"

#include <algorithm>
#include <utility>

namespace tavrion::control_panel {
namespace {

using storage::Json;

bool lists(const Json& entries, const Json& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

}  // namespace

PanelBlacklist::PanelBlacklist(std::filesystem::path file, const Json& entries)
    : writer_(std::move(file), storage::kBlacklistDocument, entries) {}

PanelBlacklist::Presence PanelBlacklist::check(const Json& entry) {
    const bool was_listed = lists(entries(), entry);
    writer_.refresh();
    if (!lists(entries(), entry)) {
        return Presence::absent;
    }
    return was_listed ? Presence::listed : Presence::added_elsewhere;
}

storage::DocumentUpdate PanelBlacklist::add(const Json& entry) {
    return writer_.append(entry);
}

storage::DocumentUpdate PanelBlacklist::remove_at(std::size_t index) {
    return writer_.remove_first_equal(entries().at(index));
}

storage::DocumentUpdate PanelBlacklist::apply() {
    return writer_.rewrite();
}

}  // namespace tavrion::control_panel
