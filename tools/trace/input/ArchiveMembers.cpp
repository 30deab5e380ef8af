/*
 * Picks the members of an archive that are to be read, and their order, from names and the regular
 * flag alone. ChooseLogMembers looks for one main text, first by the name the archive itself gives
 * and then by the usual form of such names, and collects the persisted logs with their age. Only
 * when it finds neither does it take the regular members as plain logs. The results are indexes
 * into the caller's list, so they hold only for that same list.
 */
#include "ArchiveMembers.h"

#include <algorithm>

#include "lines/LineCursor.h"

namespace zemril_trace {
namespace {

constexpr std::string_view kPersistedLog = "FS/data/misc/logd/logcat";
constexpr std::string_view kMainPrefix = "bugreport";
constexpr std::string_view kMainSuffix = ".txt";

// Indexed by PartRole's value: the order here must follow the enum's.
constexpr const char* kRoleNames[] = {"log", "bug report", "persisted log"};

std::string_view Trimmed(std::string_view s) {
    // A newline left after the name in main_entry would keep it from equalling any member's name.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) {
        s.remove_suffix(1);
    }
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// A bug report's main text by its name: bugreport-<device>-<build>-<date>.txt, at the top.
bool IsMainTextName(std::string_view name) {
    // The strict size test asks for at least one character between prefix and suffix, so
    // "bugreport.txt" is refused, and it keeps the suffix's start from wrapping on short names.
    return name.find('/') == std::string_view::npos &&
           name.size() > kMainPrefix.size() + kMainSuffix.size() &&
           name.substr(0, kMainPrefix.size()) == kMainPrefix &&
           name.substr(name.size() - kMainSuffix.size()) == kMainSuffix;
}

// logcat, logcat.001, logcat.002: logd's newest file and those it rotated, the higher the
// number the older. -1 for none of them, 0 for the newest.
long PersistedAge(std::string_view name) {
    if (name.substr(0, kPersistedLog.size()) != kPersistedLog) return -1;
    std::string_view rest = name.substr(kPersistedLog.size());
    if (rest.empty()) return 0;
    if (rest.size() < 2 || rest[0] != '.') return -1;
    LineCursor c(rest.substr(1));
    int64_t n = 0;
    if (!c.Number(9, &n) || !c.AtEnd()) return -1;
    // The added 1 keeps a numbered file apart from the newest one's 0: logcat.000 gives 1,
    // logcat.001 gives 2.
    return static_cast<long>(n) + 1;
}

}  // namespace

const char* PartRoleName(PartRole role) { return kRoleNames[static_cast<size_t>(role)]; }

std::vector<ChosenMember> ChooseLogMembers(const std::vector<ArchiveMember>& members,
                                           std::string_view main_entry) {
    const std::string_view named = Trimmed(main_entry);
    // members.size() stands for "none found"; both searches stop at their first match, and the
    // second runs only if the first found nothing.
    size_t main = members.size();
    for (size_t i = 0; i < members.size() && main == members.size(); ++i) {
        if (members[i].regular && !named.empty() && members[i].name == named) main = i;
    }
    for (size_t i = 0; i < members.size() && main == members.size(); ++i) {
        if (members[i].regular && IsMainTextName(members[i].name)) main = i;
    }
    std::vector<std::pair<long, size_t>> persisted;
    for (size_t i = 0; i < members.size(); ++i) {
        const long age = members[i].regular ? PersistedAge(members[i].name) : -1;
        if (age >= 0) persisted.emplace_back(age, i);
    }
    std::vector<ChosenMember> chosen;
    if (main == members.size() && persisted.empty()) {
        for (size_t i = 0; i < members.size(); ++i) {
            if (members[i].regular) chosen.push_back({i, PartRole::kLog});
        }
        return chosen;
    }
    // The oldest first; of two members with one name, the archive's order.
    std::stable_sort(persisted.begin(), persisted.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Ages 3, 2 and 0 come out as logcat.002, logcat.001, logcat, so that the text read runs
    // forward in time.
    for (const auto& p : persisted) chosen.push_back({p.second, PartRole::kPersistedLog});
    if (main < members.size()) chosen.push_back({main, PartRole::kBugReport});
    return chosen;
}

}  // namespace zemril_trace
