#include "WriteCheck.h"

#include "bus/Mes.h"
#include "ui/WxText.h"

#include <algorithm>
#include <vector>

namespace {

enum : unsigned short
{
    IDS_WORD = 25120,   // "word %d"
    IDS_BYTES = 25121,  // "bytes %d..%d"
};

}  // namespace

void CWriteCheck::ExpectWord(int word, unsigned short value, const wxString& name)
{
    m_Words[word] = {value, waiting};
    m_WordNames[word] = name;
}

void CWriteCheck::ExpectJob(int address, int count, const wxString& name)
{
    m_Jobs[address] = {count, waiting};
    m_JobNames[address] = name;
}

bool CWriteCheck::Take(const CMes& m)
{
    if (m.m_Typ == CMes::mesNVRAMWord)
    {
        int word = 0;
        unsigned short value = 0;
        if (!m.GetNVRAM(word, value))
            return false;
        auto it = m_Words.find(word);
        if (it == m_Words.end() || it->second.second == done)
            return false;
        // A word read before the write was taken may still be on its way: only the value
        // written counts as the confirmation.
        if (value == it->second.first)
            it->second.second = done;
        return true;
    }
    if (m.m_Typ == CMes::mesNVRAMRez)
    {
        // The result code stands before the data; a refused job carries its address too.
        const int address = m[0] | (m[1] << 6);
        auto it = m_Jobs.find(address);
        if (it == m_Jobs.end() || it->second.second == done)
            return false;
        it->second.second = m[3] == CMes::rezOK ? done : refused;
        return true;
    }
    return false;
}

bool CWriteCheck::Confirmed() const
{
    for (const auto& [w, v] : m_Words)
        if (v.second != done)
            return false;
    for (const auto& [a, v] : m_Jobs)
        if (v.second != done)
            return false;
    return true;
}

wxString CWriteCheck::List(bool confirmed) const
{
    // One value may take several writes (a link's record and its alternative addresses): it
    // is confirmed only when all of them are.
    std::vector<wxString> names, open;
    auto note = [&](const wxString& name, bool done) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
        if (!done && std::find(open.begin(), open.end(), name) == open.end())
            open.push_back(name);
    };
    for (const auto& [w, v] : m_Words)
    {
        const auto it = m_WordNames.find(w);
        note(it != m_WordNames.end() && !it->second.empty() ? it->second : wxString::Format(_W_(IDS_WORD), w),
             v.second == done);
    }
    for (const auto& [a, v] : m_Jobs)
    {
        const auto it = m_JobNames.find(a);
        note(it != m_JobNames.end() && !it->second.empty() ? it->second
                                                            : wxString::Format(_W_(IDS_BYTES), a, a + v.first - 1),
             v.second == done);
    }
    wxString s;
    for (const wxString& n : names)
        if ((std::find(open.begin(), open.end(), n) == open.end()) == confirmed)
            s += (s.empty() ? "" : ", ") + n;
    return s;
}

wxString CWriteCheck::Missing() const
{
    return List(false);
}

wxString CWriteCheck::Written() const
{
    return List(true);
}

bool CWriteCheck::Named() const
{
    auto named = [](const std::map<int, wxString>& names) {
        return std::all_of(names.begin(), names.end(), [](const auto& n) { return !n.second.empty(); });
    };
    return !Empty() && named(m_WordNames) && named(m_JobNames);
}
