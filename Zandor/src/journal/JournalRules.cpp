/*
 * Decisions for the journal's windows, worked out from the arguments with no window and no state
 * kept between calls. Saved column widths are read from text and then fitted to the pane, record
 * flags and icon numbers become pictures and states, and the comparisons return a sign for
 * sorting. For a query, the chosen source and status become a mask and a value. EventCode reads
 * back the number that EventChoices puts at the front of its entries, so the number has to stay
 * the first word there.
 */
#include "journal/JournalRules.h"

#include "bus/EventA.h"
#include "bus/SostDev.h"
#include "cmodel/CloudStrPult.h"
#include "model/MessageCatalogue.h"
#include "text/NumberText.h"
#include "text/StringTable.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwchar>

// ---- on-line journal list --------------------------------------------------------------

void CColLog::Parse(const DBString& text, int widths[s_Columns])
{
    for (int i = 0; i < s_Columns; ++i)
        widths[i] = s_Default[i];
    // The leading widths that are numbers of a column's width, each read whole.
    int read[s_Columns] = {};
    // A shorter text replaces the leading widths alone: "100,200" gives 100, 200, 90, 340.
    const int n = ReadNumbers(text.ToStr(), ',', 0, 32767, read, s_Columns);
    for (int i = 0; i < n; ++i)
        widths[i] = read[i];
}

DBString CColLog::Format(const int widths[s_Columns])
{
    DBString text;
    text.Format(L"%d,%d,%d,%d", widths[0], widths[1], widths[2], widths[3]);
    return text;
}

void CColLog::Fit(int widths[s_Columns], int client)
{
    // A pane without a width gives nothing to fit to, so the widths stay.
    if (client <= 0)
        return;
    auto before = [&] { return widths[0] + widths[1] + widths[2]; };
    // Date first (its default is wider than a date), then lift, then source: the message
    // matters most, its lift next.
    for (int c : {0, 1, 2})
    {
        // Default widths in a pane of 700: 570 + 340 - 700 is 210 too much, so the date goes from
        // 240 to its least, 170. The lift, 140 over, goes from 240 to 110, and the source, 10
        // over, from 90 to 80. That leaves the message 340.
        const int over = before() + s_Default[3] - client;
        if (over <= 0)
            break;
        widths[c] = std::min(widths[c], std::max(s_Min[c], widths[c] - over));
    }
    // The message takes the rest of the line, however wide the pane.
    widths[3] = std::max(s_MinMessage, client - before());
}

int CLogImages::StateOfEntry(int entry)
{
    static const int states[s_Entries] = {1, 2, 0};
    return entry >= 0 && entry < s_Entries ? states[entry] : 0;
}

int CLogImages::RowImage(int flags, int icon, int variant)
{
    if (flags & LogEvent::s_FlagOper)
        return Index(0, 0, 0);
    // Icon 4 with variant 2 gives 14. The number runs on into the second set: icon 13 with variant
    // 0 is 39, the same as Index(1, 0, 0).
    const long index = 3L * icon + variant;
    return index >= 0 && index < s_Total ? static_cast<int>(index) : -1;
}

CLogSync CLogSync::Step(int records, int rows)
{
    CLogSync s;
    // With 3 records and 5 rows the list is cleared and set to 3; with no records it is cleared
    // and `count` stays -1. Equal counts still scroll to the end, since a full journal takes new
    // records without growing.
    if (records < rows)
    {
        s.clear = true;
        if (records > 0)
            s.count = records;
    }
    else if (records > rows)
        s.count = records;
    s.toEnd = records > 0;
    return s;
}

// ---- unviewed-faults window --------------------------------------------------------------

int CNewErrRules::Compare(const Entry& a, const Entry& b)
{
    if (!a.lift && !b.lift)
        return 0;
    // Lifts come first as long as their icon numbers stay below 100.
    if (!a.lift)
        return 100 - b.icon;
    if (!b.lift)
        return a.icon - 100;
    if (a.icon != b.icon)
        return a.icon - b.icon;
    return a.address > b.address ? 1 : -1;
}

std::vector<int> CNewErrRules::Menu(bool hit, bool withLift, int count, bool imageKnown)
{
    if (!hit)
        return {s_MenuClose};
    if (!withLift)
        return {};
    std::vector<int> v{s_MenuRemove};
    // With a single entry, removing it and removing all would be the same, so the wider choices
    // are left out.
    if (count > 1)
    {
        if (imageKnown)
            v.push_back(s_MenuRemoveLike);
        v.push_back(s_MenuRemoveAll);
    }
    v.push_back(0);
    v.push_back(s_MenuClose);
    return v;
}

int CNewErrRules::ImageOfIcon(int icon)
{
    // Icon 12 keeps its own picture, while 13 and above share picture 11.
    if (icon > 12)
        return 11;
    return icon < 0 ? 0 : icon;
}

CNewErrRules::typDrag CNewErrRules::Drag(int wx, int wy, int w, int h, int x, int y)
{
    // The right edge is tested first, so the bottom right corner widens. For a window at 100 that
    // is 300 wide the zone starts at x = 380, as 399 - 380 = 19.
    if (wx + w - 1 - x <= 19)
        return dragWiden;
    if (wy + h - 1 - y <= 39)
        return dragHeighten;
    return dragMove;
}

// ---- journal query -------------------------------------------------------------------------

void CSelEventRules::Filter(int source, int status, bool allDispatchers, uint32_t& mask, uint32_t& value)
{
    mask = 0;
    value = 0;
    // Bit 0 of a record's flags marks an operator's record (the operator message writes its
    // records with it set): "Lift" asks for it clear, "Operator" for it set.
    if (source == srcLift)
        mask |= 1;
    else if (source == srcOper)
    {
        mask |= 1;
        value |= 1;
    }
    // A bit in the mask but not in the value has to be clear, which is how stReset asks for bit 1.
    // stAppeared leaves bit 2 open and so also finds records with a service key.
    if (status == stAppeared)
    {
        mask |= 2;
        value |= 2;
    }
    else if (status == stAppearedKey)
    {
        mask |= 6;
        value |= 6;
    }
    else if (status == stReset)
        mask |= 2;
    if (allDispatchers)
    {
        mask |= 0x80000000u;
        value |= 0x80000000u;
    }
}

int CSelEventRules::EventCode(const std::string& textUtf8)
{
    // The entry's first word, read whole: "12x name" is no event 12.
    int code = 0;
    // Without a space find gives npos, and the whole text is the word. The failure result 0 stays
    // apart from the -1 of the "All" entry.
    if (!ReadNumber(std::string_view(textUtf8).substr(0, textUtf8.find(' ')), -1, INT_MAX, code))
        code = 0;
    return code;
}

std::vector<DBString> CSelEventRules::EventChoices(bool existNoPro)
{
    std::vector<DBString> v;
    v.push_back(DBString(L"-1  ") + _S_(35008));
    for (int bit = 0; bit <= 42; ++bit)
    {
        const auto b = static_cast<CSostDev::bitLB>(bit);
        DBString entry;
        entry.Format(L"%03d ", TAVRCloud::RootA::ConvNum(b));
        v.push_back(entry + CSostDev::naimSost(b));
    }
    CTabMessageB catalogue;
    catalogue.Load();
    for (int n = 1; n <= CTabMessageB::mesLast; ++n)
    {
        const auto m = static_cast<CTabMessageB::numMes>(n);
        if (!CTabMessageB::IsValid(m, existNoPro))
            continue;
        DBString entry;
        entry.Format(L"%03d ", n);
        const wchar_t* text = catalogue.Message(m);
        v.push_back(entry + (text != nullptr ? text : L""));
    }
    return v;
}

std::vector<DBString> CSelEventRules::Distinct(const std::vector<DBString>& texts)
{
    std::vector<DBString> v{DBString()};
    for (const DBString& t : texts)
    {
        if (t.empty())
            continue;
        bool seen = false;
        // Starts at 1 to pass over the empty entry put in front. The texts b, a, b give an empty
        // entry, b, a.
        for (size_t i = 1; i < v.size() && !seen; ++i)
            seen = v[i] == t;
        if (!seen)
            v.push_back(t);
    }
    return v;
}

int CSelEventRules::RowState(int flags)
{
    if (flags & LogEvent::s_FlagOper)
        return 1;
    if ((flags & 2) == 0)
        return 0;
    // Bit 2 counts only together with bit 1: flags 6 give 2, flags 2 give 1, and flags 4 have
    // already returned 0.
    return (flags & 4) != 0 ? 2 : 1;
}

namespace {

int CompareText(const DBString& a, const DBString& b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

int CSelEventRules::Compare(const LogEvent& a, const LogEvent& b, int column)
{
    switch (column)
    {
    case 0:
        return a.DataEvent.GetTime() < b.DataEvent.GetTime() ? -1 : a.DataEvent.GetTime() > b.DataEvent.GetTime() ? 1 : 0;
    case 1:
        return CompareText(a.LiftID(), b.LiftID());
    case 2:
        return CompareText(a.MesRec(), b.MesRec());
    case 3:
        return CompareText(a.Name, b.Name);
    // An unknown column makes all rows equal.
    default:
        return 0;
    }
}
