#include "base/InputDrops.h"

#include "text/DBString.h"

CInputDrops::CInputDrops(int minutes) : m_Filter(minutes) {}

bool CInputDrops::Drop(typDrop kind, const std::string& host, std::uint64_t& since, int reason)
{
    ++m_Count[kind];
    std::lock_guard lk(m_Mutex);
    std::uint64_t& pending = m_Since[{kind, reason}];
    ++pending;
    std::string key = std::to_string(static_cast<int>(kind)) + '/' + std::to_string(reason);
    // Hosts are told apart while the filter has room (it forgets a host once its interval
    // has run out); past that, a sender that keeps changing its address falls together with
    // the others under its kind alone, so the filter cannot grow without end.
    if (m_Filter.size() < s_MaxHosts) {
        key += ' ';
        key += host;
    }
    const bool put = m_Filter.IsNeedToPut(key);
    if (!put)
        return false;
    since = pending;
    pending = 0;
    return true;
}

std::wstring CInputDrops::DropLine(typDrop kind, const std::string& host, const std::wstring& text, int reason)
{
    std::uint64_t since = 0;
    if (!Drop(kind, host, since, reason))
        return {};
    if (since <= 1)
        return text;
    DBString line(text);
    line.AppendFormat(L" (%llu datagrams dropped as %ls since the last line)", static_cast<unsigned long long>(since),
                      Name(kind));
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
