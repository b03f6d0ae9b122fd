#include "intercom/IntercomRules.h"

#include "model/Tables.h"
#include "text/NumberText.h"
#include "text/StringTable.h"

#include <cwchar>

using namespace TAVRCloud;

namespace {

DBString WithNumber(unsigned short id, int n)
{
    DBString s = _S_(id);
    s.AppendFormat(L" %d", n);
    return s;
}

}  // namespace

bool CIntercomPlan::Offered(int a)
{
    return a == 254 || a == 253 || a == 252 || (a >= 188 && a <= 251) || (a >= 61 && a <= 63);
}

DBString CIntercomPlan::Description(int a)
{
    if (a == 254)
        return _S_(30254);
    if (a == 253)
        return _S_(30255);
    if (a == 252)
        return _S_(30250);
    if (a >= 188 && a <= 251)
        return WithNumber(30256, 252 - a);
    if (a >= 61 && a <= 63)
        return WithNumber(30257, a);
    if (a == 0)
        return _S_(30258);
    return DBString();
}

DBString CIntercomPlan::ShortName(int a, const DBString& full)
{
    if (a == 254)
        return _S_(30259);
    if (a == 253)
        return _S_(30260);
    if (a == 252)
        return _S_(30261);
    if (a >= 188 && a <= 251)
        return WithNumber(30262, 252 - a);
    if (a >= 61 && a <= 63)
        return WithNumber(30263, a);
    return full;
}

std::vector<DBString> CIntercomPlan::NewItems(const std::set<int>& used)
{
    std::vector<DBString> items;
    for (int a = 254; a >= 61; --a)
    {
        if (!Offered(a) || used.count(a) != 0)
            continue;
        DBString s;
        s.Format(L"%3d ", a);
        items.push_back(s + Description(a));
    }
    // The unit's own address is offered only while it is free: one device an address.
    if (used.count(0) == 0)
        items.push_back(DBString(L"000 ") + _S_(30258));
    return items;
}

int CIntercomPlan::ItemAddress(const DBString& item)
{
    DBString head = item.Left(3);
    head.Trim();
    if (head.empty())
        return -1;
    wchar_t* end = nullptr;
    const long v = std::wcstol(head.c_str(), &end, 10);
    return *end == L'\0' ? static_cast<int>(v) : -1;
}

DBString CIntercomPlan::ItemText(const DBString& item)
{
    return item.size() > 4 ? item.SubStr(4) : DBString();
}

int CIntercomPlan::FirstFree(const std::set<int>& used)
{
    const std::vector<DBString> items = NewItems(used);
    return items.empty() ? -1 : ItemAddress(items.front());
}

std::set<int> CIntercomPlan::Used(const CTabTermDevB& table)
{
    std::set<int> used;
    for (const auto& [address, entry] : table)
        if (entry != nullptr)
            used.insert(address);
    return used;
}

std::string CIntercomText::Format(const CTabTermDevB& table)
{
    DBString text;
    for (const auto& [address, entry] : table)
    {
        if (entry == nullptr)
            continue;
        text.AppendFormat(L"%d", entry->m_Address);
        text += L"^" + entry->m_Short + L"^" + entry->m_Name + L"\r\n";
    }
    return text.ToStr();
}

CIntercomText::typParse CIntercomText::Parse(const std::string& utf8, std::vector<Line>& lines, int& bad,
                                             DBString* badText)
{
    lines.clear();
    bad = 0;
    const DBString text(utf8);
    std::set<int> seen;
    size_t pos = 0;
    bool any = false;
    while (pos <= text.size())
    {
        // Lines end in "\r\n" as copied, but the desktop's clipboard may hand the text back
        // with line feeds only: either ending closes a line.
        size_t end = text.find(L'\n', pos);
        const bool last = end == std::wstring::npos;
        DBString line = text.SubStr(static_cast<int>(pos), last ? -1 : static_cast<int>(end - pos));
        pos = last ? text.size() + 1 : end + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (line.empty())
            continue;
        any = true;
        // Exactly three fields; an empty field counts as a field.
        std::vector<DBString> f;
        size_t from = 0;
        for (;;)
        {
            const size_t caret = line.find(L'^', from);
            if (caret == std::wstring::npos)
            {
                f.push_back(line.SubStr(static_cast<int>(from)));
                break;
            }
            f.push_back(line.SubStr(static_cast<int>(from), static_cast<int>(caret - from)));
            from = caret + 1;
        }
        if (f.size() != 3)
            return parseMalformed;
        Line l;
        DBString a = f[0];
        a.Trim();
        const std::wstring_view field(a.c_str(), a.size());
        // No number at all is the field's 0; a sign or a digit in front makes it a number
        // to be read whole.
        const size_t digit = !field.empty() && (field[0] == L'-' || field[0] == L'+') ? 1 : 0;
        const bool numeric = digit < field.size() && field[digit] >= L'0' && field[digit] <= L'9';
        if (numeric && !ReadNumber(field, 0, 255, l.address))
        {
            if (badText != nullptr)
                *badText = a;
            return NumberPastRange(a.ToStr(), 0) ? parseRange : parseNumber;
        }
        if (!seen.insert(l.address).second)
        {
            bad = l.address;
            return parseDuplicate;
        }
        // A name is one line of text: a control character (a stray carriage return, a tab)
        // would be saved with the lift and come back from the server.
        for (const DBString* name : {&f[1], &f[2]})
            for (const wchar_t c : *name)
                if (c < L' ' || c == 0x7F)
                {
                    bad = l.address;
                    return parseControl;
                }
        l.shortName = f[1];
        l.fullName = f[2];
        lines.push_back(std::move(l));
    }
    return any ? parseOk : parseMalformed;
}
