/*
 * Builds and runs the selects on events, drive statistics, saved conversations, users and service
 * keys. A find method stores its limits in members, with times passed through ToServerTime, and
 * then starts the select; table, filtr, group and order write its text from those members, and
 * unLink copies fetched columns to the public fields. The members must therefore be set before the
 * select starts. The Frs classes look for the latest row before a moment, the Msg classes read the
 * rows of a period. Each filtr opens the where clause first, itself or through LiftBefore or
 * LiftBetween, and then adds its conditions.
 */
#include "ask/AskBaseCloud.h"

#include "sql/SDBApp.h"

#include <algorithm>

namespace TAVRCloud {

namespace {

// The event number of state bit 0 (service key inserted), which the conditions name.
DBString KeyNum()
{
    DBString t;
    t.Format(L"%d", EventA::ConvNum(CSostDev::bitKeyServ));
    return t;
}

DBTimeSpan Days30()
{
    return DBTimeSpan(30LL * 86400);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// bases

CEventFrs::CEventFrs(ReportHost& host)
    : AskB<EventB>(host, 0, L"t"), m_Max(L"", L"")
{
    m_Max.Init(L"", m_DataEvent.MaxFunc().c_str(), SQL_DATETIME, 1);
    m_Sel = {&m_Max};
}

// The select returns a maximum and not the plain column, so it is copied into DataEvent by hand.
// The lift code is in the select only while FindAll runs with its list, and is copied only then.
void CEventFrs::unLink()
{
    DataEvent = m_Max;
    if (!m_Lifts.empty())
        CodLift = m_CodLift;
}

// One maximum per lift needs the grouping. For a single lift there is none, and the select gives
// one row over all matching events.
void CEventFrs::group()
{
    if (m_Lifts.empty())
        return;
    BegGroup();
    *this << m_CodLift;
}

bool CEventFrs::FindFirst(const DBTime& beg, long lift)
{
    m_Beg = ToServerTime(beg);
    m_Lift = static_cast<int32_t>(lift);
    // A maximum without grouping gives a row even when no event matches, with an empty value in
    // it. A row alone is therefore no proof of an event, and the time is tested too.
    return FirstRow() && !DataEvent.IsEmpty();
}

// Finds the latest event before beg for many lifts in one select. The list must hold at least one
// lift, because group and LiftCondition switch to the form for many lifts by it. A lift without a
// matching event gets no row, so its entry in the map is left as it was.
bool CEventFrs::FindAll(const DBTime& beg, const std::vector<int32_t>& lifts, std::map<int32_t, DBTime>& at)
{
    m_Beg = ToServerTime(beg);
    m_Lifts = lifts;
    m_Sel = {&m_CodLift, &m_Max};
    Cancel();
    bool ok = InitSel();
    while (ok && GetSel())
        if (!DataEvent.IsEmpty())
            at[CodLift] = DataEvent;
    // The loop ends on any false from GetSel, so RmtFailed decides whether the rows were complete.
    // After a failure the map may already hold some of the lifts.
    ok = ok && !RmtFailed();
    Cancel();
    // Back to the state for one lift: a later FindFirst would otherwise still use this list and
    // this column set.
    m_Lifts.clear();
    m_Sel = {&m_Max};
    return ok;
}

void LiftCondition(SDBOper& q, SDBField& column, int32_t lift, const std::vector<int32_t>& lifts)
{
    LiftCondition(q, column.Name(), lift, lifts);
}

// Writes the condition for one lift, or for a list when it is not empty; lift is ignored in the
// second case. The codes 9, 3, 5, 4, 10, 5 are sorted to 3, 4, 5, 9, 10 and give "(column between
// 3 and 5 or column in (9,10))".
void LiftCondition(SDBOper& q, const DBString& column, int32_t lift, const std::vector<int32_t>& lifts)
{
    if (lifts.empty()) {
        q << column << L"=" << static_cast<int>(lift);
        return;
    }
    // Ranges of consecutive codes, then the single codes in one list.
    std::vector<int32_t> sorted(lifts);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<int32_t> single;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        // The codes are sorted and differ, so sorted[j] is below the next one and adding 1 cannot
        // overflow.
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        // A range needs at least three codes in a row; a run of one or two goes to the list.
        if (j - i >= 2)
            ranges.emplace_back(sorted[i], sorted[j]);
        else
            for (size_t k = i; k <= j; ++k)
                single.push_back(sorted[k]);
        i = j + 1;
    }
    // Callers add more conditions with "and", which binds tighter than "or". Without the brackets
    // those conditions would apply to the last term only.
    const bool several = ranges.size() + (single.empty() ? 0 : 1) > 1;
    if (several)
        q << L"(";
    bool first = true;
    for (const auto& [a, b] : ranges) {
        q << (first ? L"" : L" or ") << column << L" between " << static_cast<int>(a) << L" and " << static_cast<int>(b);
        first = false;
    }
    if (!single.empty()) {
        q << (first ? L"" : L" or ") << column << L" in (";
        for (size_t k = 0; k < single.size(); ++k)
            q << (k ? L"," : L"") << static_cast<int>(single[k]);
        q << L")";
    }
    if (several)
        q << L")";
}

// Starts the where clause for events strictly before m_Beg. LiftBetween includes its first moment,
// so an event exactly at the start belongs to the period and not to the time before it. With
// lookBack30 an event 30 days old or older is not found.
void CEventFrs::LiftBefore(bool lookBack30)
{
    BegWhere();
    LiftCondition(*this, m_CodLift, m_Lift, m_Lifts);
    if (lookBack30)
        *this << L" and " << m_DataEvent << L">" << (m_Beg - Days30());
    *this << L" and " << m_DataEvent << L"<" << m_Beg;
}

// With a list the rows of one lift come together, each lift in order of time. The event code
// settles the order of events with equal times.
void CEventMsg::order()
{
    BegOrder();
    if (!m_Lifts.empty())
        *this << m_CodLift << L",";
    *this << m_DataEvent << L"," << m_CodEvent;
}

bool CEventMsg::FindLifts(const DBTime& beg, const DBTime& end, const std::vector<int32_t>& lifts,
                          const std::vector<int32_t>& part)
{
    // An empty m_Lifts means the lift column is not yet selected, so repeated calls with a list
    // add it once. It goes to the end, where OneLift expects it.
    if (m_Lifts.empty())
        m_Sel.push_back(&m_CodLift);
    m_Lifts = lifts;
    m_Part = part;
    return FindPeriod(beg, end, lifts.empty() ? 0 : lifts.front());
}

// Undoes FindLifts before a search for one lift; without it FindPeriod would go on using the
// stored list. The pop removes the lift column that FindLifts added last, and the test for an
// empty list keeps a second call from removing a column of the class.
void CEventMsg::OneLift()
{
    m_Part.clear();
    if (m_Lifts.empty())
        return;
    m_Lifts.clear();
    m_Sel.pop_back();
}

// Only starts the select; the caller fetches the rows. Cancel comes first to end a select left
// open by an earlier search.
bool CEventMsg::FindPeriod(const DBTime& beg, const DBTime& end, long lift)
{
    m_Beg = ToServerTime(beg);
    m_End = ToServerTime(end);
    m_Lift = static_cast<int32_t>(lift);
    Cancel();
    return InitSel();
}

void CEventMsg::LiftBetween()
{
    BegWhere();
    LiftCondition(*this, m_CodLift, m_Lift, m_Lifts);
    // A part of the lifts is chosen by an expression of the code, which no index answers:
    // the database plans the select as it plans the one of all the lifts. A list of half of
    // a thousand lifts on the lift index would have it visit nearly every page of the table
    // through a bitmap, slower than the scan of the table it chooses for all of them.
    if (!m_Part.empty()) {
        *this << L" and ";
        // The 0 is not used, since m_Part is not empty here. This condition is added to the one on
        // m_Lifts, so a lift must be in both lists.
        LiftCondition(*this, L"(" + m_CodLift.Name() + L"+0)", 0, m_Part);
    }
    *this << L" and " << m_DataEvent << L" between " << m_Beg << L" and " << m_End;
}

// ---------------------------------------------------------------------------------------
// appendix reports

bool CPril1Frs::Find(const DBTime& beg, long lift, bool flag)
{
    m_Flag = flag;
    return FindFirst(beg, lift);
}

// The comparison decides about the event numbered KeyNum itself: with m_Flag true ">" leaves it
// out, otherwise ">=" takes it in. CPril1Msg makes the same choice for the period.
void CPril1Frs::filtr()
{
    LiftBefore(false);
    const DBString f = m_Flags.Name();
    *this << L" and ((" << f << L"&(1))=0)  and ((" << f << L"&(16))<>0)";
    if (m_Flag)
        *this << L" and ((" << f << L"&(4))=0)  and " << m_Num << L">" << KeyNum();
    else
        *this << L" and ((" << f << L"&(2))<>0)  and " << m_Num << L">=" << KeyNum();
}

void CPril2Frs::filtr()
{
    LiftBefore(false);
    const DBString f = m_Flags.Name();
    *this << L" and ((" << f << L"&(1))=0)  and ((" << f << L"&(2))<>0) and ((" << f << L"&(16))<>0)";
}

// Looks back 30 days at most, unlike CPril1Frs and CPril2Frs, which have no lower limit. An older
// event counts as not found.
void CPril3Frs::filtr()
{
    LiftBefore(true);
    const DBString f = m_Flags.Name();
    *this << L" and ((" << f << L"&(1))=0)  and ((" << f << L"&(2))<>0) and ((" << f << L"&(4))<>0) and " << m_Num
          << L"=" << KeyNum();
}

bool CPril4Frs::Find(const DBTime& beg, long lift, int num)
{
    // Stored before FindFirst, because filtr reads it while the select is being built.
    m_NumEvent = num;
    return FindFirst(beg, lift);
}

// Flag 1 is not tested here or in CPril4Msg, so rows pass whatever it holds.
void CPril4Frs::filtr()
{
    LiftBefore(true);
    *this << L" and ((" << m_Flags << L"&(2))<>0) and " << m_Num << L"=" << static_cast<int>(m_NumEvent);
}

void CPril5Frs::filtr()
{
    LiftBefore(true);
    const DBString f = m_Flags.Name();
    *this << L" and ((" << f << L"&(1))=0)  and ((" << f << L"&(16))<>0) and ((" << f << L"&(4))=0)";
    // Shaft penetration, safety chain open, safety chain short circuit, unauthorised
    // cabin movement.
    const unsigned char bits[] = {CSostDev::bitShaft, CSostDev::bitSafetyChain, CSostDev::bitChainShort,
                                  CSostDev::bitUnauthMove};
    unsigned a, b, c;
    // The 4 is the length of bits and has to change with it. The three masks belong together and
    // go on to AddFiltrSost in the same order.
    EventA::CalcMaskSost(bits, 4, a, b, c);
    AddFiltrSost(a, b, c);
}

bool CPril6Frs::Find(const DBTime& beg, long lift, int key)
{
    m_KeySrvNum = key;
    return FindFirst(beg, lift);
}

// The conditions of CPril3Frs, narrowed to one service key number.
void CPril6Frs::filtr()
{
    LiftBefore(true);
    const DBString f = m_Flags.Name();
    *this << L" and ((" << f << L"&(1))=0)  and ((" << f << L"&(2))<>0) and ((" << f << L"&(4))<>0) and " << m_Num
          << L"=" << KeyNum() << L" and " << m_KeySrv << L"=" << static_cast<int>(m_KeySrvNum);
}

CPril1Msg::CPril1Msg(ReportHost& host) : CEventMsg(host)
{
    // The lift code is left out of the selected columns here and in the other Msg constructors,
    // since FindLifts adds it when rows of several lifts have to be told apart.
    m_Sel = {&m_DataEvent, &m_Sost, &m_Flags, &m_Num};
}

bool CPril1Msg::Find(const DBTime& beg, const DBTime& end, long lift, bool flag)
{
    m_Flag = flag;
    return FindPeriod(beg, end, lift);
}

void CPril1Msg::filtr()
{
    LiftBetween();
    const DBString f = m_Flags.Name();
    *this << L" and ((" << f << L"&(1))=0)  and ((" << f << L"&(16))<>0) and " << m_Num << (m_Flag ? L">" : L">=")
          << KeyNum();
}

CPril2Msg::CPril2Msg(ReportHost& host) : CEventMsg(host)
{
    m_Sel = {&m_DataEvent, &m_Sost, &m_Num, &m_Name, &m_Flags};
}

void CPril2Msg::filtr()
{
    LiftBetween();
    const DBString f = m_Flags.Name();
    *this << L" and ((" << f << L"&(1))=0)  and ((" << f << L"&(16))<>0)";
}

CPril3Msg::CPril3Msg(ReportHost& host) : CEventMsg(host)
{
    m_Sel = {&m_DataEvent, &m_Name, &m_Flags};
}

// Flags 2 and 4 are not tested, unlike in CPril3Frs. Rows with either value come back, and the
// selected flags column shows which it was.
void CPril3Msg::filtr()
{
    LiftBetween();
    *this << L" and ((" << m_Flags << L"&(1))=0)  and " << m_Num << L"=" << KeyNum();
}

CPril4Msg::CPril4Msg(ReportHost& host) : CEventMsg(host)
{
    m_Sel = {&m_DataEvent, &m_Name, &m_Flags};
}

bool CPril4Msg::Find(const DBTime& beg, const DBTime& end, long lift, int num)
{
    m_NumEvent = num;
    return FindPeriod(beg, end, lift);
}

void CPril4Msg::filtr()
{
    LiftBetween();
    *this << L" and " << m_Num << L"=" << static_cast<int>(m_NumEvent);
}

CPril5Msg::CPril5Msg(ReportHost& host) : CEventMsg(host)
{
    m_Sel = {&m_DataEvent, &m_Sost, &m_Flags};
}

// There is no state filter as in CPril5Frs: rows come back whatever their state, with the state
// among the selected columns. The events that end such a state are therefore read too.
void CPril5Msg::filtr()
{
    LiftBetween();
    const DBString f = m_Flags.Name();
    *this << L" and ((" << f << L"&(1))=0)  and ((" << f << L"&(16))<>0)";
}

CPril6Msg::CPril6Msg(ReportHost& host) : CEventMsg(host)
{
    m_Sel = {&m_DataEvent, &m_KeySrv, &m_Flags};
}

void CPril6Msg::filtr()
{
    LiftBetween();
    *this << L" and ((" << m_Flags << L"&(1))=0)  and " << m_Num << L"=" << KeyNum();
}

CPril6Err::CPril6Err(ReportHost& host) : AskB<EventB>(host, 1, L"t")
{
    m_Sel = {&m_Count};
}

// Returns the number of matching events, both limits included. It is also 0 when the select gives
// no row.
long long CPril6Err::Find(const DBTime& beg, const DBTime& end, long lift)
{
    m_Beg = ToServerTime(beg);
    m_End = ToServerTime(end);
    m_Lift = static_cast<int32_t>(lift);
    return FirstRow() ? static_cast<int>(m_Count) : 0;
}

void CPril6Err::filtr()
{
    BegWhere();
    const DBString f = m_Flags.Name();
    *this << m_CodLift << L"=" << static_cast<int>(m_Lift) << L" and " << m_DataEvent << L" between " << m_Beg
          << L" and " << m_End << L" and ((" << f << L"&(1))=0)  and ((" << f << L"&(2))<>0) and ((" << f
          << L"&(4))<>0)";
    AddFiltrErr();
}

CPril6Faults::CPril6Faults(ReportHost& host) : CEventMsg(host)
{
    SetConnect(host.ReportConnect(1));
    m_Sel = {&m_DataEvent};
}

// The flag tests and AddFiltrErr have to stay equal to those of CPril6Err, or the rows read here
// and the count found there would no longer describe the same events.
void CPril6Faults::filtr()
{
    // The condition of CPril6Err, for the lifts of the select.
    LiftBetween();
    const DBString f = m_Flags.Name();
    *this << L" and ((" << f << L"&(1))=0)  and ((" << f << L"&(2))<>0) and ((" << f << L"&(4))<>0)";
    AddFiltrErr();
}

// ---------------------------------------------------------------------------------------
// down time

void CIdleFrs::filtr()
{
    // No lower time limit here: the last matching event counts however old it is.
    LiftBefore(false);
    const DBString f = m_Flags.Name();
    *this << L" and ((" << f << L"&(1))=0) and ((" << f << L"&(16))<>0)";
    if (m_Options.IgnoreSK)
        *this << L" and(" << L"(" << f << L"&(4))=0)";
    // Events whose stored state has the dispatcher call (bit 10) or the STOP button (bit 5)
    // set: the negated state filter of that one bit.
    auto leaveOut = [&](CSostDev::bitLB bit) {
        // CalcMaskSost reads an array of bytes, so the single bit is copied into a byte and passed
        // with length 1.
        const unsigned char b = static_cast<unsigned char>(bit);
        unsigned m1, m2, m3;
        EventA::CalcMaskSost(&b, 1, m1, m2, m3);
        AddFiltrNotSost(m1, m2, m3);
    };
    if (m_Options.IgnoreASK)
        leaveOut(CSostDev::bitCall);
    if (m_Options.IgnoreSTOP)
        leaveOut(CSostDev::bitStopClamped);
    // Collects the numbers of the chosen errors as state bits: with entries 0 and 5 set, chosen
    // holds 0 and 5 and its length is 2. With none chosen the masks stay 0.
    std::vector<unsigned char> chosen;
    for (int n = 0; n < 43; ++n)
        if (m_Options.SelError[static_cast<size_t>(n)])
            chosen.push_back(static_cast<unsigned char>(n));
    unsigned a = 0, b = 0, c = 0;
    if (!chosen.empty())
        EventA::CalcMaskSost(chosen.data(), static_cast<int>(chosen.size()), a, b, c);
    AddFiltrSost(a, b, c);
}

CIdleMsg::CIdleMsg(ReportHost& host) : CEventMsg(host)
{
    m_Sel = {&m_CodEvent, &m_DataEvent, &m_Sost, &m_Num, &m_Flags};
}

void CIdleMsg::filtr()
{
    LiftBetween();
    const DBString f = m_Flags.Name();
    *this << L" and ((" << f << L"&(1))=0)  and ((" << f << L"&(16))<>0)";
}

CIdlePulse::CIdlePulse(ReportHost& host) : AskB<EventB>(host, 1, L"t") {}

// Tells whether the lift has an event after the one with this code, up to and including limit,
// that passes the state filter for bit. The code is compared with ">", so the starting event never
// matches itself.
bool CIdlePulse::Find(long long code, const DBTime& limit, long lift, CSostDev::bitLB bit)
{
    m_Code = code;
    m_Limit = ToServerTime(limit);
    m_Lift = static_cast<int32_t>(lift);
    m_Bit = bit;
    return FirstRow();
}

void CIdlePulse::filtr()
{
    BegWhere();
    const DBString f = m_Flags.Name();
    *this << m_CodEvent << L">" << static_cast<long long>(m_Code) << L" and " << m_CodLift << L"="
          << static_cast<int>(m_Lift) << L" and " << m_DataEvent << L"<=" << m_Limit << L" and ((" << f
          << L"&(1))=0)  and ((" << f << L"&(16))<>0)";
    const unsigned char b = static_cast<unsigned char>(m_Bit);
    unsigned m1, m2, m3;
    EventA::CalcMaskSost(&b, 1, m1, m2, m3);
    AddFiltrSost(m1, m2, m3);
}

// ---------------------------------------------------------------------------------------
// drive statistics

StatDrivFrs::StatDrivFrs(ReportHost& host) : AskB<StatDrivB>(host, 0, L"t"), m_Max(L"", L"")
{
    m_Max.Init(L"", m_DataRec.MaxFunc().c_str(), SQL_DATETIME, 1);
    m_Sel = {&m_Max};
}

// As in CEventFrs, the maximum can come back empty, which means no record. Both time limits are
// strict, so a record exactly 30 days before beg is not found.
bool StatDrivFrs::Find(const DBTime& beg, long lift)
{
    m_Beg = ToServerTime(beg);
    m_Lift = static_cast<int32_t>(lift);
    return FirstRow() && !DataRec.IsEmpty();
}

void StatDrivFrs::filtr()
{
    BegWhere();
    *this << m_CodLift << L"=" << static_cast<int>(m_Lift) << L" and " << m_DataRec << L">" << (m_Beg - Days30())
          << L" and " << m_DataRec << L"<" << m_Beg;
}

void StatDrivFrs::unLink()
{
    DataRec = m_Max;
}

StatDrivSelect::StatDrivSelect(ReportHost& host) : AskB<StatDrivB>(host, 0, L"t")
{
    m_Sel = {&m_DataRec, &m_NumOnMain, &m_TimOnMain, &m_NumOnDoor, &m_TimOnDoor};
}

bool StatDrivSelect::Find(long lift, const DBTime& beg, const DBTime& end)
{
    m_Lift = static_cast<int32_t>(lift);
    m_Beg = ToServerTime(beg);
    m_End = ToServerTime(end);
    Cancel();
    return InitSel();
}

void StatDrivSelect::filtr()
{
    BegWhere();
    *this << m_CodLift << L"=" << static_cast<int>(m_Lift) << L" and " << m_DataRec << L" between " << m_Beg
          << L" and " << m_End;
}

// The record code gives records with the same time a fixed order.
void StatDrivSelect::order()
{
    BegOrder();
    *this << m_DataRec << L"," << m_CodRec;
}

// ---------------------------------------------------------------------------------------
// saved conversations

CSavedVoiceHdr::CSavedVoiceHdr(ReportHost& host)
    : AskB<HdrVoiceB>(host, 0, L"t"), m_UserB(host.ReportConnect(0), L"u")
{
    m_Sel = {&m_CodHdrVoice, &m_CodLift, &m_DatBeg, &m_TotFrame, &m_CodUser, &m_UserB.m_Name};
}

bool CSavedVoiceHdr::Find(const DBTime& beg, const DBTime& end, long lift, long user, int seconds)
{
    m_Beg = ToServerTime(beg);
    m_End = ToServerTime(end);
    m_Lift = static_cast<int32_t>(lift);
    m_User = static_cast<int32_t>(user);
    // Turns the shortest length into a number of frames, rounded down. Multiplying first keeps
    // precision: 10 seconds give 10000 / 120 = 83, while 1000 / 120 taken first would give 80.
    m_MinFrames = seconds * 1000 / 120;
    Cancel();
    return InitSel();
}

// Two tables separated by a comma give every pair of rows, so filtr must tie them by the user
// code. A conversation whose user has no row in the user table is not returned.
DBString CSavedVoiceHdr::table()
{
    return HdrVoiceB::table() + L"," + m_UserB.table();
}

void CSavedVoiceHdr::filtr()
{
    BegWhere();
    *this << m_CodLift << L"=" << static_cast<int>(m_Lift) << L" and " << m_CodUser << L"=" << m_UserB.m_CodUser
          << L" and " << m_DatBeg << L" between " << m_Beg << L" and " << m_End << L" and " << m_TotFrame << L">="
          << static_cast<int>(m_MinFrames);
    // User 0 stands for the conversations of all users.
    if (m_User != 0)
        *this << L" and " << m_CodUser << L"=" << static_cast<int>(m_User);
}

void CSavedVoiceHdr::order()
{
    BegOrder();
    *this << m_DatBeg << L"," << m_CodHdrVoice;
}

// Both tables have selected columns, so both copy their fields; the user's name would otherwise
// stay that of an earlier row.
void CSavedVoiceHdr::unLink()
{
    HdrVoiceB::unLink();
    m_UserB.unLink();
}

CSavedVoiceFrame::CSavedVoiceFrame(ReportHost& host) : AskB<FrameVoiceB>(host, 0, L"t")
{
    m_Sel = {&m_Frame};
}

bool CSavedVoiceFrame::Find(long code)
{
    m_Code = static_cast<int32_t>(code);
    Cancel();
    return InitSel();
}

void CSavedVoiceFrame::filtr()
{
    BegWhere();
    *this << m_CodHdrVoice << L"=" << static_cast<int>(m_Code);
}

// Without an order the database may return the frames in any sequence.
void CSavedVoiceFrame::order()
{
    BegOrder();
    *this << m_NumFrame;
}

// ---------------------------------------------------------------------------------------
// users, service keys, journal

UserSelect::UserSelect(ReportHost& host) : AskB<UserB>(host, 0, L"t")
{
    m_Sel = {&m_CodUser, &m_Name};
}

void UserSelect::filtr()
{
    BegWhere();
    *this << m_CodTeam << L"=" << static_cast<int>(Host().TeamCode());
}

// Returns the code of the key with this number, or 0 when there is none. The search is limited to
// the host's team, so an equal number in another team does not match.
long long FindSrvKeyByNum::Find(int number)
{
    m_KeyNumber = number;
    InitSel();
    if (!GetSel())
        return 0;
    // Only the first row is wanted, so the select is closed before the code is returned.
    Cancel();
    return CodKey;
}

void FindSrvKeyByNum::filtr()
{
    BegWhere();
    *this << m_Number << L"=" << static_cast<int>(m_KeyNumber) << L" and " << m_CodTeam << L"="
          << static_cast<int>(Host().TeamCode());
}

EventSelect::EventSelect(ReportHost& host)
    : AskB<EventB>(host, 0, L"t"),
      m_LiftB(host.ReportConnect(0), L"l"),
      m_UserB(host.ReportConnect(0), L"u"),
      m_HouseB(host.ReportConnect(0), L"h"),
      m_StreetB(host.ReportConnect(0), L"s"),
      m_PunctB(host.ReportConnect(0), L"p")
{
    m_Sel = {&m_UserB.m_Name, &m_CodEvent, &m_CodLift, &m_CodUser, &m_DataEvent, &m_Sost,  &m_Tbl,
             &m_KeySrv,       &m_Flags,    &m_Num,     &m_Icon,    &m_Name,      &m_Mode,  &m_Floor};
}

// Must name the same tables that filtr uses. The user table is always there, because the user's
// name is selected. All lifts (0) need the chain from lift to its team, and one lift needs the
// lift table only for the text conditions. A table named here but not tied in filtr would multiply
// the rows.
DBString EventSelect::table()
{
    DBString t = EventB::table() + L"," + m_UserB.table();
    if (m_Lift == 0)
        return t + L"," + m_LiftB.table() + L"," + m_HouseB.table() + L"," + m_StreetB.table() + L"," +
               m_PunctB.table();
    if (m_Lift > 0 && HasLiftTexts())
        return t + L"," + m_LiftB.table();
    return t;
}

// Puts a backslash before each character with a meaning in a like pattern, and before the
// backslash itself: 50%_a becomes 50\%\_a. It works only with the escape clause that filtr adds
// after the pattern.
DBString EventSelect::LikeLiteral(const DBString& text)
{
    DBString r;
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'%' || c == L'_' || c == L'[')
            r += L'\\';
        r += c;
    }
    return r;
}

void EventSelect::filtr()
{
    const DBString f = m_Flags.Name();
    const DBString u = m_CodUser.Name();
    BegWhere();
    // For -1 the rows have lift code 0, so the team is checked through the user. For 0 it is
    // checked through lift, house, street and place, together with the access mask. For one lift
    // neither team nor access is tested here.
    if (m_Lift == -1) {
        *this << m_CodLift << L"=0 and " << m_UserB.m_CodTeam << L"=" << static_cast<int>(Host().UserTeamCode());
    } else if (m_Lift == 0) {
        *this << m_CodLift << L"=" << m_LiftB.m_CodLift << L" and (" << m_LiftB.m_Flags << L"&(1073741824))!=0 and "
              << m_HouseB.m_CodHouse << L"=" << m_LiftB.m_CodHouse << L" and " << m_StreetB.m_CodStreet << L"="
              << m_HouseB.m_CodStreet << L" and " << m_PunctB.m_CodPunct << L"=" << m_StreetB.m_CodPunct << L" and "
              << m_PunctB.m_CodTeam << L"=" << static_cast<int>(Host().TeamCode()) << L" and (" << m_LiftB.m_Access
              << L"&(" << m_AccessMask << L"))!=0";
    } else {
        *this << m_CodLift << L"=" << static_cast<int>(m_Lift);
        if (HasLiftTexts())
            *this << L" and " << m_CodLift << L"=" << m_LiftB.m_CodLift;
    }
    *this << L" and " << u << L"=" << m_UserB.m_CodUser << L" and " << m_DataEvent << L" between " << m_From << L" and "
          << m_To;
    // The count is cut to s_MaxNums before m_Nums is read. With a count of 0 the condition is left
    // out, since an empty "in()" is not valid SQL.
    const int count = std::min(m_NumCount, s_MaxNums);
    if (count > 0) {
        *this << L" and " << m_Num << L" in(";
        for (int k = 0; k < count; ++k) {
            if (k)
                *this << L",";
            *this << static_cast<int>(m_Nums[static_cast<size_t>(k)]);
        }
        *this << L")";
    }
    if (!m_NameText.empty()) {
        // The text is searched for as it stands: no character of it works as a pattern.
        *this << L" and " << m_Name << L" like ";
        AddText(L"%" + LikeLiteral(m_NameText) + L"%");
        *this << L" escape N'\\'";
    }
    // The operator restricts only rows with flag 1 set. With optKind negated, just this operator's
    // rows of that kind remain; with optKind alone, the rows with flag 1 clear, whoever the
    // operator is. Without optKind both groups are returned.
    if (m_Operator != 0) {
        if (m_Options & optKind) {
            if (m_Negations & optKind) {
                *this << L" and (" << f << L"&(1))<>0 and " << u << L"=" << static_cast<int>(m_Operator);
            } else {
                *this << L" and (" << f << L"&(1))=0";
            }
        } else {
            *this << L" and ( ((" << f << L"&(1))=0) or ((" << f << L"&(1))<>0 and " << u << L"="
                  << static_cast<int>(m_Operator) << L") )";
        }
    } else if (m_Options & optKind) {
        *this << ((m_Negations & optKind) ? L" and(" + f + L"&(1)<>0)" : L" and(" + f + L"&(1)=0)");
    }
    if (m_Options & optState) {
        *this << ((m_Negations & optState) ? L" and(" + f + L"&(2)<>0)" : L" and(" + f + L"&(2)=0)");
        // optKey counts only together with optState; on its own it adds nothing.
        if (m_Options & optKey)
            *this << L" and(" << f << L"&(4)<>0)";
    }
    if (m_Options & optTbl) {
        *this << L" and(" << f << L"&(8)<>0)";
        // One value different from 0 is enough to compare both: a table value of 0 with key 5 asks
        // for exactly 0 and 5. With both 0 only flag 8 is tested.
        if (m_TblValue != 0 || m_KeyNum != 0)
            *this << L" and " << m_Tbl << L"=" << static_cast<int>(m_TblValue) << L" and " << m_KeySrv << L"="
                  << static_cast<int>(m_KeyNum);
    } else if (m_KeyNum != 0) {
        *this << L" and " << m_KeySrv << L"=" << static_cast<int>(m_KeyNum);
    }
    // The owner, mechanic and service texts are compared for equality, after a cut to 255
    // characters. They use the lift table, which table() does not name when m_Lift is -1, so they
    // must be empty then.
    if (!m_Owner.empty()) {
        *this << L" and " << m_LiftB.m_OwnerLift << L"=";
        AddText(m_Owner.Left(255));
    }
    if (!m_Mehan.empty()) {
        *this << L" and " << m_LiftB.m_Mehan << L"=";
        AddText(m_Mehan.Left(255));
    }
    if (!m_Service.empty()) {
        *this << L" and " << m_LiftB.m_ServBrig << L"=";
        AddText(m_Service.Left(255));
    }
}

// Only the event and user tables have selected columns. The others serve the conditions and have
// nothing to copy.
void EventSelect::unLink()
{
    EventB::unLink();
    m_UserB.unLink();
}

}  // namespace TAVRCloud
