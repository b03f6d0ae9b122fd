// The lift's state: storing a new state, the change and new-fault tests, and the lookup of
// the input and output definitions in force (the lift's own table before the team's).

#include "model/Lift.h"
#include "model/Team.h"

namespace TAVRCloud {

namespace {

// Working copy of a state for the change and fault tests: its own length and bytes,
// bit 22 cleared, and bit 21 cleared for lifts and hoists.
CSostDev WorkCopy(const CSostDev& s, bool escal)
{
    // The copy keeps the tests from altering the caller's state. The cleared bits therefore never
    // make two states differ, except bit 21 for an escalator, which NewErrorSost compares by
    // itself.
    CSostDev c;
    c.Clear();
    c = s;
    c.clrBit(CSostDev::bitReserved1);
    if (!escal)
        c.clrBit(CSostDev::bitMainDriveOn);
    return c;
}

// With either bit set, SostEQ and NewErrorSost leave the state bytes aside and go by m_Info.
bool OffBits(const CSostDev& s)
{
    return s.tstBit(CSostDev::bitNoInfo) || s.tstBit(CSostDev::bitNoLink);
}

int Byte(const CSostDev& s, int i)
{
    // Bytes past the length count as 0, so a 4-byte state equals an 8-byte one whose last four
    // bytes are 0.
    return i < s.m_Len ? s.m_Data[i] : 0;
}

}  // namespace

// An own entry without m_Define does not hide the team's: the search goes on there. Null means
// that neither table defines the bit, or that there is no team.
CStateB* CLiftB::FindUserState(CSostDev::bitLB bit) const
{
    CStateB* s = TabState().Find(bit);
    if (s != nullptr && s->m_Define)
        return s;
    if (CTeamB* t = Team())
    {
        s = t->m_TabState.Find(bit);
        if (s != nullptr && s->m_Define)
            return s;
    }
    return nullptr;
}

// Follows the same fallback as FindUserState, by output number.
COutB* CLiftB::FindUserOut(int number) const
{
    COutB* o = TabOut().Find(number);
    if (o != nullptr && o->m_Define)
        return o;
    if (CTeamB* t = Team())
    {
        o = t->m_TabOut.Find(number);
        if (o != nullptr && o->m_Define)
            return o;
    }
    return nullptr;
}

bool CLiftB::tstBit(CSostDev::bitLB bit) const
{
    // A disabled definition hides the bit from callers, while m_Sost keeps it as stored.
    CStateB* d = FindUserState(bit);
    if (d != nullptr && d->m_Disabl != 0)
        return false;
    return m_Sost.tstBit(bit);
}

bool CLiftB::SostEQ(const CSostDev& sost) const
{
    // When only one of the two states is off, they are unequal whatever their bytes hold.
    bool offCur = OffBits(m_Sost), offNew = OffBits(sost);
    if (offCur || offNew)
        return offCur && offNew ? m_Sost.m_Info.EQ(sost.m_Info) : false;
    CSostDev a = WorkCopy(m_Sost, IsEscal()), b = WorkCopy(sost, IsEscal());
    for (int i = 0; i < 8; ++i)
        if (Byte(a, i) != Byte(b, i))
            return false;
    return true;
}

bool CLiftB::NewErrorSost(const CSostDev& before, const CSostDev& after) const
{
    CSostDev a = WorkCopy(before, IsEscal()), b = WorkCopy(after, IsEscal());
    // User bits whose definition has m_Pulsar 0 or is disabled are taken out of both copies, so
    // they cannot raise a new fault. A user bit with no definition in force stays in the test.
    for (int n = CSostDev::bitUser1; n <= CSostDev::bitUser4; ++n)
    {
        CStateB* d = FindUserState(static_cast<CSostDev::bitLB>(n));
        if (d != nullptr && (d->m_Pulsar == 0 || d->m_Disabl != 0))
        {
            a.clrBit(n);
            b.clrBit(n);
        }
    }
    bool offB = OffBits(before), offA = OffBits(after);
    // Going into or out of the off condition counts as new in both directions.
    if (offB || offA)
        return offB && offA ? before.m_Info.NewError(after.m_Info) : true;
    // Only bits that appear count here: 0x05 to 0x07 leaves 0x02 and is new, 0x07 to 0x05 leaves 0
    // and is not.
    for (int i = 0; i < 8; ++i)
        if ((Byte(b, i) & ~Byte(a, i)) != 0)
            return true;
    if (IsEscal() && (a.tstBit(CSostDev::bitMainDriveOn) != b.tstBit(CSostDev::bitMainDriveOn) ||
                      a.tstBit(CSostDev::bitStopClamped) != b.tstBit(CSostDev::bitStopClamped)))
        return true;
    // Unlike the bits above, idle counts when it goes as well as when it comes.
    return a.tstBit(CSostDev::bitIdle) != b.tstBit(CSostDev::bitIdle);
}

void CLiftB::StoreSost(const CSostDev& sost)
{
    if (sost.m_Len == 0)
        m_Sost.Clear();
    m_Sost = sost;
    // Outside V6 the stored length is 4 whatever length came in, so Byte gives 0 for bytes 4 to 7.
    if (!IsV6())
        m_Sost.m_Len = 4;
}

bool CLiftB::SetSost(CSostDev& sost)
{
    // Must be asked before m_TimeSost is set below, since IsKnovSost judges by that time.
    bool first = !IsKnovSost();
    m_Reset = false;
    DBTime now = DBTime::CurDateTime();
    m_TimeSost = now;
    if (sost.IsError())
        m_TimeErr = now;
    // The caller's idle bit is overwritten with the one already stored, or cleared when idle is
    // disabled. An incoming state thus cannot switch idle on, and the caller sees the change in
    // its own object.
    CStateB* idle = FindUserState(CSostDev::bitIdle);
    if ((idle != nullptr && idle->m_Disabl != 0) || !m_Sost.tstBit(CSostDev::bitIdle))
        sost.clrBit(CSostDev::bitIdle);
    else
        sost.setBit(CSostDev::bitIdle);
    // Compare before storing; afterwards m_Sost would be compared with itself.
    bool eq = SostEQ(sost);
    StoreSost(sost);
    // The first state is reported as a change even if it equals the initial contents.
    if (!first && eq)
        return false;
    m_SostChanged1 = m_SostChanged2 = true;
    return true;
}

bool CLiftB::IsKnovSost() const
{
    return m_TimeSost.GetTime() != NoStateTime().GetTime();
}

bool CLiftB::IsKeyServ() const
{
    // The bit alone is not enough: a key number of 0 or above 0xFEFF gives false.
    return m_Sost.tstBit(CSostDev::bitKeyServ) && m_NumKeyServ != 0 && m_NumKeyServ <= 0xFEFF;
}

}  // namespace TAVRCloud
