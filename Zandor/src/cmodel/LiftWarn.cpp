// The warning list: lifts that need the dispatcher's attention, their blinking, ageing and
// the most urgent icon for the alert sounds.
#include "cmodel/CloudStrPult.h"

namespace {

constexpr int s_OldSeconds = 6;  // a state older than this is old information

bool CallEnded(const CLift* l)
{
    // A clear bit 10 means an ended call only while m_callMP is set; without that flag the bit is
    // not considered.
    return l->m_callMP && !l->m_Sost.tstBit(10);
}

// The icon a listed lift counts with for the sounds; 0 when it does not count.
int CountIcon(const CLift* l)
{
    if (CallEnded(l))
        return 0;
    if (l->IsSlotLift())
        return l->SlotFault() ? 3 : 0;
    // The lowest number wins in minIcon(), so 12 is ranked as 3 to keep it from losing to nearly
    // every other icon.
    if (l->m_numIcon == 12)
        return 3;
    return l->m_numIcon;
}

}  // namespace

bool CLiftWarn::OnlyCall(const CLift* lift) const
{
    return lift->m_onlyCall || CModelHost::Get().NewOnlyCall();
}

CLiftWarn::iterator CLiftWarn::TakeOut(iterator it, bool redrawIcon)
{
    // The lift is read before the erase, which invalidates the iterator. The following iterator is
    // returned so that loops can remove entries while walking the map.
    CLift* lift = it->second;
    CModelHost& h = CModelHost::Get();
    h.RemoveNewErr(lift);
    lift->m_sostIcon = CLift::sostRed;
    iterator next = m_Map.erase(it);
    h.DrawBookMark(true);
    if (redrawIcon)
        h.ReSetIcon(lift);
    return next;
}

void CLiftWarn::Insert(CLift* lift)
{
    if (lift == nullptr)
        return;
    CModelHost& h = CModelHost::Get();
    int icon = lift->Icon();
    // In call-only mode just icons 1 and 2 may enter the list. A lift already listed is not
    // removed here; Blik() does that.
    if (OnlyCall(lift) && icon != 1 && icon != 2)
    {
        h.ReSetIcon(lift);
        return;
    }
    lift->m_sostIcon = CLift::sostRed;
    if (m_Map.count(lift->m_IdDB) != 0)
    {
        h.InsertNewErr(lift);
        h.DrawBookMark(true);
        return;
    }
    m_Map.emplace(lift->m_IdDB, lift);
    h.DrawBookMark(true);
    h.InsertNewErr(lift);
    h.ReSetIcon(lift);
}

CLiftWarn::iterator CLiftWarn::InsertOnly(CLift* lift)
{
    lift->m_sostIcon = CLift::sostRed;
    auto r = m_Map.emplace(lift->m_IdDB, lift);
    // end() tells the caller that the id was already listed. Unlike Insert(), nothing is redrawn
    // or reported as a new error.
    return r.second ? r.first : m_Map.end();
}

bool CLiftWarn::Remove(CLift* lift, bool force)
{
    if (lift == nullptr)
        return true;
    // The one refusal: an unforced removal leaves icon 1 listed unless the address is 32. A lift
    // that is null or not listed still returns true.
    if (!force && lift->m_Addr != 32 && lift->Icon() == 1)
        return false;
    auto it = m_Map.find(lift->m_IdDB);
    // Another object listed under the same id is left alone.
    if (it == m_Map.end() || it->second != lift)
        return true;
    TakeOut(it, true);
    return true;
}

CLiftWarn::iterator CLiftWarn::Remove(iterator it)
{
    return TakeOut(it, false);
}

void CLiftWarn::Remove(CPunct* punct)
{
    for (auto it = m_Map.begin(); it != m_Map.end();)
    {
        if (it->second->Punct() == punct)
            it = TakeOut(it, true);
        else
            ++it;
    }
}

void CLiftWarn::Clear()
{
    // Goes through TakeOut() instead of clearing the map, so that each lift also leaves the new
    // errors and has its m_sostIcon reset.
    for (auto it = m_Map.begin(); it != m_Map.end();)
        it = TakeOut(it, false);
}

CLiftWarn::iterator CLiftWarn::Find(const CLift* lift)
{
    return lift ? m_Map.find(lift->m_IdDB) : m_Map.end();
}

bool CLiftWarn::IsExist(const CLift* lift) const
{
    return lift != nullptr && m_Map.count(lift->m_IdDB) != 0;
}

void CLiftWarn::Blik()
{
    m_Phase = m_Phase != 1 ? 1 : 0;
    for (auto it = m_Map.begin(); it != m_Map.end();)
    {
        CLift* l = it->second;
        if (CallEnded(l))
        {
            // Taken out on the dark step: the last picture drawn already shows variant 1.
            it = m_Phase == 0 ? TakeOut(it, false) : std::next(it);
            continue;
        }
        if (OnlyCall(l))
        {
            // A slot lift at address 32 goes whatever its icon; others stay only with icon 1 or 2.
            bool out = l->m_Addr == 32 && l->IsSlotLift() ? true : !(l->m_numIcon == 1 || l->m_numIcon == 2);
            it = out ? TakeOut(it, true) : std::next(it);
            continue;
        }
        ++it;
    }
}

void CLiftWarn::ClearOldInfo()
{
    const auto now = DBTime::CurDateTime().GetTime();
    for (auto it = m_Map.begin(); it != m_Map.end();)
    {
        CLift* l = it->second;
        // Strictly more than the limit: at 6 seconds a state is still current, at 7 it is old.
        bool old = now - l->m_TimeSost.GetTime() > s_OldSeconds;
        bool out = false;
        // Away from address 32, age matters only for icon 11; icon 0 goes at once and other icons
        // stay however old.
        if (l->m_Addr != 32)
            out = l->m_numIcon == 0 || (l->m_numIcon == 11 && old);
        else if (!l->IsSlotLift())
            out = l->m_numIcon == 0 || old;
        else
            out = !l->SlotFault() || old;
        it = out ? TakeOut(it, true) : std::next(it);
    }
}

int CLiftWarn::minIcon() const
{
    // 13 is the answer when nothing counts. Lifts without a slot showing icons 12, 5 and 0 give 3,
    // as 12 counts as 3 and 0 is skipped.
    int best = 13;
    for (const auto& e : m_Map)
    {
        int c = CountIcon(e.second);
        if (c > 0 && c < best)
            best = c;
    }
    return best;
}

int CLiftWarn::minIconFirst()
{
    int best = 13;
    for (auto& e : m_Map)
    {
        CLift* l = e.second;
        if (!l->m_newWarn)
            continue;
        // The flag is used up even if the lift counts as 0, so a second call passes over it until
        // m_newWarn is set again.
        l->m_newWarn = false;
        int c = CountIcon(l);
        if (c > 0 && c < best)
            best = c;
    }
    return best;
}
