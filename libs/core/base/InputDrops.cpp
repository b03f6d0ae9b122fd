#include "base/InputDrops.h"

#include "base/DBTime.h"
#include "text/DBString.h"
#include "text/StringTable.h"

#include <algorithm>

#include <cstdio>

CInputDrops::CInputDrops(int minutes) : m_Filter(minutes) {}

bool CInputDrops::Drop(typDrop kind, const std::string& host, std::uint64_t& since, int reason)
{
    std::uint64_t others = 0;
    return Drop(kind, host, since, others, reason);
}

bool CInputDrops::Drop(typDrop kind, const std::string& host, std::uint64_t& since, std::uint64_t& others,
                       int reason)
{
    ++m_Count[kind];
    std::lock_guard lk(m_Mutex);
    std::string key = std::to_string(static_cast<int>(kind)) + '/' + std::to_string(reason);
    const std::string own = key + ' ' + host;
    // Hosts are told apart while the filter has room (it forgets a host once its interval
    // has run out); past that, a sender that keeps changing its address falls together with
    // the others under its kind alone, so the filter cannot grow without end. A sender the
    // filter holds keeps its own line until the filter forgets it: were it to fall to its
    // kind once the room is taken (by later senders, or by the kind's own line), its next
    // datagram would be a first line again, under the kind.
    const bool apart = m_Filter.count(own) != 0 || m_Filter.size() < s_MaxHosts ||
                       std::find(m_Known.begin(), m_Known.end(), host) != m_Known.end();
    if (apart)
        key = own;
    // What a line counts is what its own sender (or, past the bound, its kind alone) sent
    // since that sender's last line: another sender's datagrams are no part of it.
    const std::int64_t now = m_Filter.Time();
    Pending& pending = m_Since[key];
    if (pending.count == 0) {
        pending.first = now;
        pending.kind = kind;
        pending.host = apart ? host : std::string();
    }
    ++pending.count;
    pending.last = now;
    if (!m_Filter.IsNeedToPut(key)) {
        // A count whose sender the filter forgot (its interval ran out without another
        // datagram) waits for that sender's next line; past twice the filter's bound the
        // forgotten counts fall together under their kind and reason, told with the next
        // line of that kind and reason, whoever sends it.
        if (m_Since.size() > 2 * s_MaxHosts)
            FoldForgotten();
        return false;
    }
    since = pending.count;
    m_Since.erase(key);
    others = 0;
    if (const auto other = m_Others.find({kind, reason}); other != m_Others.end()) {
        others = other->second.count;
        m_Others.erase(other);
    }
    return true;
}

void CInputDrops::FoldForgotten()
{
    for (auto it = m_Since.begin(); it != m_Since.end();) {
        if (m_Filter.count(it->first) != 0) {
            ++it;
            continue;
        }
        // The key is "<kind>/<reason>[ <host>]".
        int kind = 0, reason = 0;
        std::sscanf(it->first.c_str(), "%d/%d", &kind, &reason);
        it->second.host.clear();
        m_Others[{kind, reason}].Add(it->second);
        it = m_Since.erase(it);
    }
}

void CInputDrops::Pending::Add(const Pending& other)
{
    if (count == 0) {
        *this = other;
        return;
    }
    count += other.count;
    first = std::min(first, other.first);
    last = std::max(last, other.last);
}

namespace {

// The word of the summary for a kind of drop (text ids 43954 to 43959); 0 for a kind it
// does not tell.
int KindText(int kind)
{
    switch (kind) {
    case CInputDrops::dropForeign: return 43954;
    case CInputDrops::dropEmpty: return 43955;
    case CInputDrops::dropLong: return 43956;
    case CInputDrops::dropShort: return 43957;
    case CInputDrops::dropUndecodable: return 43958;
    case CInputDrops::dropRefused: return 43959;
    default: return 0;
    }
}

}  // namespace

std::vector<std::wstring> CInputDrops::Untold(bool all)
{
    struct Sender
    {
        std::array<std::uint64_t, dropCount> counts{};
        std::uint64_t total = 0;
        std::int64_t first = 0;
        std::int64_t last = 0;
    };
    std::map<std::string, Sender> senders;
    std::vector<std::wstring> lines;
    std::lock_guard lk(m_Mutex);
    const std::int64_t now = m_Filter.Time();
    if (!all && now - m_LastLook < 1)
        return lines;
    m_LastLook = now;
    const auto gather = [&](const Pending& p) {
        if (KindText(p.kind) == 0 || p.count == 0)
            return;
        Sender& s = senders[p.host];
        s.first = s.total == 0 ? p.first : std::min(s.first, p.first);
        s.last = s.total == 0 ? p.last : std::max(s.last, p.last);
        s.counts[p.kind] += p.count;
        s.total += p.count;
    };
    for (const auto& [key, p] : m_Since)
        gather(p);
    for (const auto& [key, p] : m_Others)
        gather(p);
    for (auto it = senders.begin(); it != senders.end();) {
        if (!all && now - it->second.last < s_QuietSeconds) {
            it = senders.erase(it);
            continue;
        }
        const Sender& s = it->second;
        DBString kinds;
        for (int k = 0; k < dropCount; ++k) {
            if (s.counts[k] == 0)
                continue;
            if (!kinds.empty())
                kinds += L", ";
            kinds.AppendFormat(L"%ls: %llu", _S_(static_cast<unsigned short>(KindText(k))).c_str(),
                               static_cast<unsigned long long>(s.counts[k]));
        }
        DBString since = DBTime(static_cast<std::time_t>(s.first)).DatTimString();
        while (!since.empty() && since.back() == L' ')
            since.pop_back();
        const DBString who = it->first.empty() ? _S_(43953) : DBString(it->first);
        DBString line;
        const DBString dropped = _S_(CountFormId(s.total, 43980, 43981, 43982));
        line.Format(_S_(43952).c_str(), static_cast<unsigned long long>(s.total), dropped.c_str(), who.c_str(),
                    since.c_str(), kinds.c_str());
        lines.push_back(line);
        ++it;
    }
    // What was told here is not told again; a sender that drops more starts a new count.
    const auto told = [&](const Pending& p) { return KindText(p.kind) != 0 && senders.count(p.host) != 0; };
    std::erase_if(m_Since, [&](const auto& entry) { return told(entry.second); });
    std::erase_if(m_Others, [&](const auto& entry) { return told(entry.second); });
    return lines;
}

void CInputDrops::Know(const std::string& host)
{
    std::lock_guard lk(m_Mutex);
    if (!m_Known.empty() && m_Known.front() == host)
        return;
    std::erase(m_Known, host);
    m_Known.insert(m_Known.begin(), host);
    if (m_Known.size() > s_KnownHosts)
        m_Known.pop_back();
    m_KnownChanges.fetch_add(1, std::memory_order_release);
}

std::wstring CInputDrops::DropLine(typDrop kind, const std::string& host, const std::wstring& text, int reason)
{
    std::uint64_t since = 0, others = 0;
    if (!Drop(kind, host, since, others, reason))
        return {};
    // A text that ends in its sender (" 127.0.0.2|4996 ") ends there, not in a blank.
    DBString line(text.substr(0, text.find_last_not_of(L' ') + 1));
    if (since <= 1 && others == 0)
        return line;
    if (since > 1)
        line.AppendFormat(L" (%llu datagrams of this sender dropped as %ls since its last line)",
                          static_cast<unsigned long long>(since), Name(kind));
    if (others > 0)
        line.AppendFormat(L" (%llu more dropped as %ls from senders no longer told apart)",
                          static_cast<unsigned long long>(others), Name(kind));
    return line;
}

std::uint64_t CInputDrops::Total() const
{
    std::uint64_t total = 0;
    for (int k = 0; k < reportAddress; ++k)
        total += m_Count[k].load();
    return total;
}

const wchar_t* CInputDrops::Name(typDrop kind)
{
    switch (kind) {
    case dropForeign: return L"foreign sender";
    case dropEmpty: return L"empty";
    case dropLong: return L"too long";
    case dropShort: return L"too short";
    case dropUndecodable: return L"undecodable";
    case dropRefused: return L"refused";
    case reportAddress: return L"address change";
    case dropCount: break;
    }
    return L"?";
}

bool CFaultNotice::Fault(int kind)
{
    if (m_Last.exchange(kind) == kind)
        return false;
    if (!m_Filter.IsNeedToPut(std::to_string(kind)))
        return false;
    ++m_Told;
    return true;
}

std::wstring CInputDrops::Bytes(int n)
{
    return std::to_wstring(n) + (n == 1 ? L" byte" : L" bytes");
}
