// Side tables of the link objects, kept outside the class so that its layout stays as installed.
#include "ctrl_zol/link_event_tag.h"

#include <map>
#include <mutex>
#include <utility>

namespace ctrl_zol {
namespace {

// Guards both tables below. The mutex and the maps are function-local statics, so each is built on
// first use, whatever order other static objects start in.
std::mutex& TableMutex() {
    static std::mutex m;
    return m;
}
std::map<const CZOL_Net*, LPARAM>& Tags() {
    static std::map<const CZOL_Net*, LPARAM> t;
    return t;
}
std::map<const CZOL_Net*, std::pair<int, int>>& Identities() {
    static std::map<const CZOL_Net*, std::pair<int, int>> t;
    return t;
}

} // namespace

void SetLinkEventTag(const CZOL_Net& net, LPARAM tag) {
    std::lock_guard<std::mutex> lock(TableMutex());
    Tags()[&net] = tag;
}

// Uses find rather than operator[], so asking about an unknown link gives 0 and adds no entry.
LPARAM LinkEventTag(const CZOL_Net& net) {
    std::lock_guard<std::mutex> lock(TableMutex());
    const auto it = Tags().find(&net);
    return it == Tags().end() ? 0 : it->second;
}

// The -1 that ReConnect stores before it tries counts as no identity, so the outputs are filled
// only after a board has answered. Either pointer may be null.
bool LastReconnectIdentity(const CZOL_Net& net, int* id, int* style) {
    std::lock_guard<std::mutex> lock(TableMutex());
    const auto it = Identities().find(&net);
    if (it == Identities().end() || it->second.first < 0) return false;
    if (id) *id = it->second.first;
    if (style) *style = it->second.second;
    return true;
}

void NoteReconnectIdentity(const CZOL_Net& net, int id, int style) {
    std::lock_guard<std::mutex> lock(TableMutex());
    Identities()[&net] = {id, style};
}

} // namespace ctrl_zol
