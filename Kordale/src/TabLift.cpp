/*
 * Keeps the list of lifts, turns duplicates away and lays the lifts out as rectangles in rows.
 * CTabLift owns the lifts through m_Lifts, while the rows hold plain pointers that Place rebuilds
 * on each run. AddLift only appends, so a new lift gets its row, column and rectangle from the
 * next Place. ReLocate repeats Place with rising picture modes.
 */
#include "TabLift.h"

#include "LiftLink.h"
#include "LiftVoice.h"

#include "base/Utils.h"

#include <algorithm>

CLift::CLift() = default;
CLift::~CLift() = default;

void CTabLiftRow::Insert(CLift* lift)
{
    lift->Col = static_cast<int>(Lifts.size());
    Lifts.push_back(lift);
    MaxBottom();
}

void CTabLiftRow::Erase(CLift* lift)
{
    Lifts.erase(std::remove(Lifts.begin(), Lifts.end(), lift), Lifts.end());
    MaxBottom();
}

void CTabLiftRow::Clear()
{
    Lifts.clear();
    MaxBottomValue = 0;
    Base = 0;
}

int CTabLiftRow::MaxBottom()
{
    MaxBottomValue = 0;
    for (CLift* l : Lifts)
        MaxBottomValue = std::max(MaxBottomValue, l->Bottom());
    return MaxBottomValue;
}

// Inclusive right edge: x 15 and width 55 give 69. It relies on Place having set Rect, with the
// last lift in the rightmost column.
int CTabLiftRow::MaxRight() const
{
    return Lifts.empty() ? 0 : Lifts.back()->Rect.x + Lifts.back()->Rect.width - 1;
}

int CTabLiftRow::MaxTopLvl() const
{
    int top = 0;
    for (CLift* l : Lifts)
        top = std::max(top, l->Levels() - l->Bottom());
    return top;
}

// The lift already held picks the key: its Ident if set, else CodLift with the port, else the full
// address. A held lift with Ident 7 is thus compared by Ident alone, even if the CodLift values
// agree.
bool CTabLift::isExist(const KordaleParams& p) const
{
    for (const auto& l : m_Lifts) {
        const KordaleParams& q = l->P;
        DBString why;
        if (q.Ident > 0) {
            if (q.Ident != p.Ident)
                continue;
            why.Format(L"ID LU already in use %d", p.Ident);
        } else if (q.CodLift > 0) {
            if (q.PortDisp != p.PortDisp || q.CodLift != p.CodLift)
                continue;
            why.Format(L"CodLift already in use %d UDP Hubrik %d", p.CodLift, p.PortDisp);
        } else if (q.PortDisp != 0 && !isNulIPv6(q.AddrDisp)) {
            if (q.PortDisp != p.PortDisp || !isEqIPv6(q.AddrDisp, p.AddrDisp) || q.SubNet != p.SubNet || q.UM != p.UM ||
                q.Slot != p.Slot || q.Addr != p.Addr)
                continue;
            why.Format(L"Address LU already in use %d:%d:%d:%d IP:UDP TAVRServer", p.SubNet, p.UM, p.Slot, p.Addr);
            why += IPv6PortToStrW(p.AddrDisp, p.PortDisp);
        } else {
            // A held lift with none of the three keys matches nothing.
            continue;
        }
        if (m_Log)
            m_Log(why);
        return true;
    }
    return false;
}

CLift* CTabLift::AddLift(const KordaleParams& p, bool rowMode)
{
    if (isExist(p))
        return nullptr;
    auto lift = std::make_unique<CLift>();
    lift->P = p;
    lift->Index = Count();
    if (lift->P.TextLift.empty()) {
        if (p.Ident > 0)
            lift->P.TextLift.Format(L"%d", p.Ident);
        else if (p.CodLift > 0)
            lift->P.TextLift.Format(L"%d", p.CodLift);
        else
            lift->P.TextLift.Format(L"%d:%d:%d:%d", p.SubNet, p.UM, p.Slot, p.Addr);
    }
    lift->Label = lift->P.NameLift;
    lift->Label += L"\r\n";
    lift->Label += lift->P.TextLift;
    m_Lifts.push_back(std::move(lift));
    s_MaxBottom = 0;
    if (!rowMode)
        for (const auto& l : m_Lifts)
            s_MaxBottom = std::max(s_MaxBottom, l->Bottom());
    return m_Lifts.back().get();
}

bool CTabLift::DeleteLift(const CLift* lift)
{
    // Compared by address only, so a null or foreign pointer just gives false.
    auto it = std::find_if(m_Lifts.begin(), m_Lifts.end(), [&](const auto& l) { return l.get() == lift; });
    if (it == m_Lifts.end())
        return false;
    // The rows must drop their pointer before m_Lifts destroys the lift.
    for (CTabLiftRow& row : m_Rows)
        row.Erase(it->get());
    m_Lifts.erase(it);
    for (int i = 0; i < Count(); ++i)
        m_Lifts[i]->Index = i;
    return true;
}

CLift* CTabLift::GetLift(int n) const { return n < 0 || n >= Count() ? nullptr : m_Lifts[n].get(); }

int CTabLift::MaxHigh() const
{
    if (m_Lifts.empty())
        return 0;
    int top = 0, bottom = 0;
    for (const auto& l : m_Lifts) {
        top = std::max(top, l->Levels() - l->Bottom());
        bottom = std::max(bottom, l->Bottom());
    }
    // The two extremes may come from different lifts: 10 levels with Bottom 0 beside 6 levels with
    // Bottom 3 give 10 + 3 = 13.
    return top + bottom;
}

int CTabLift::MaxBottom(int row, bool rowMode) const
{
    if (rowMode)
        return row < 0 || row >= Rows ? 0 : m_Rows[row].MaxBottomValue;
    int bottom = 0;
    for (const auto& l : m_Lifts)
        bottom = std::max(bottom, l->Bottom());
    return bottom;
}

// Mode 2 is the last tried; if it does not fit either, its clamped layout stays.
void CTabLift::ReLocate(CLayoutGeometry& g, bool rowMode)
{
    while (!Place(g, rowMode) && g.ModePic < 2)
        g.SetMode(g.ModePic + 1);
}

bool CTabLift::Place(CLayoutGeometry& g, bool rowMode)
{
    for (CTabLiftRow& row : m_Rows)
        row.Clear();
    for (const auto& l : m_Lifts)
        for (int r = 0; r < Rows; ++r) {
            const int n = static_cast<int>(m_Rows[r].Lifts.size());
            // First row with room wins: with WidthLift 100, WidthDisp 350 and a small MinWidth,
            // three lifts fit and the fourth tries the next row.
            if (std::max(g.WidthLift * (n + 1), g.MinWidth) <= g.WidthDisp) {
                l->Row = r;
                m_Rows[r].Insert(l.get());
                break;
            }
        }
    int base = g.HeightDisp;
    bool fit = true;
    for (CTabLiftRow& row : m_Rows) {
        row.Base = base;
        for (CLift* l : row.Lifts) {
            const int h = l->Levels() * g.StepLvl + 15;
            const int depth = rowMode ? row.MaxBottomValue : s_MaxBottom;
            // Shallower lifts are raised so that ground levels align: with StepLvl 10 and depth 2,
            // a lift of Bottom 0 ends 20 above one of Bottom 2.
            int y = row.Base - h - g.HeightMode - (depth - l->Bottom()) * g.StepLvl;
            if (y < 0) {
                y = 0;
                fit = false;
            }
            l->Rect = {l->Col * g.WidthLift + 15, y, g.WidthLift - 45, h};
            // Only the next row starts from this; the current row keeps row.Base, so its lifts
            // share one baseline.
            if (y < base)
                base = y - 32;
        }
    }
    return fit;
}
