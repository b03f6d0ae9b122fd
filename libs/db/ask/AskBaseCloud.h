#pragma once
// The queries through which the report program reads the dispatch database:
//  - the appendix reports 1 to 6: per lift the latest qualifying event before the period
//    (the "Frs" queries), the qualifying events within it (the "Msg" queries) and the fault
//    count of appendix 6;
//  - down time from recorded faults and from drive statistics, the drive statistics of a
//    lift, saved conversations, the users of the team, a service key by its number, and the
//    event journal with all its filters.
// Each derives from its table class and ReDirectDB, so every select runs on the program's
// connection or through the dispatch server.

#include "ask/ReDirectDB.h"
#include "tables/EventB.h"
#include "tables/LiftB.h"
#include "tables/PlaceB.h"
#include "tables/StatB.h"
#include "tables/UserB.h"
#include "tables/VoiceB.h"

#include "bus/SostDev.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace TAVRCloud {

// ---------------------------------------------------------------------------------------
// bases

// The time of the latest event of a lift that matches the class's condition (max of
// DataEvent); the record's DataEvent holds it after Find, empty when none matched.
class CEventFrs : public AskB<EventB>
{
public:
    explicit CEventFrs(ReportHost& host);
    void unLink() override;

    void group() override;

    // The same for many lifts in one select (grouped by lift): at[lift] for each lift of
    // `lifts` that has such an event. False when the select failed (RmtFailed tells).
    bool FindAll(const DBTime& beg, const std::vector<int32_t>& lifts, std::map<int32_t, DBTime>& at);

    DBTime m_Beg;
    int32_t m_Lift = 0;
    SDBDate m_Max;
    // The lifts of FindAll; empty for one lift.
    std::vector<int32_t> m_Lifts;

protected:
    // Cancel, InitSel, GetSel, Cancel; true when an event was found.
    bool FindFirst(const DBTime& beg, long lift);
    // "t.CodLift=[L] and t.DataEvent<[T]" (with the 30-day lower bound when asked).
    void LiftBefore(bool lookBack30);
};

// The lift condition of a query for one lift or for a set of them ("t.CodLift=[L]" or
// "t.CodLift in (...)", runs of consecutive codes as ranges); `column` may be an expression.
void LiftCondition(SDBOper& q, SDBField& column, int32_t lift, const std::vector<int32_t>& lifts);
void LiftCondition(SDBOper& q, const DBString& column, int32_t lift, const std::vector<int32_t>& lifts);

// The events of a lift within a period, in time order.
class CEventMsg : public AskB<EventB>
{
public:
    explicit CEventMsg(ReportHost& host) : AskB<EventB>(host, 0, L"t") { m_bDatesAsText = true; }
    void order() override;

    // Starts the select of the period's events of many lifts at once (the lifts' codes in
    // ascending order), ordered by lift, time and code; each row carries its CodLift. With
    // `part`, only the rows of those of the lifts.
    bool FindLifts(const DBTime& beg, const DBTime& end, const std::vector<int32_t>& lifts,
                   const std::vector<int32_t>& part = {});
    // Back to the select of one lift.
    void OneLift();

    DBTime m_Beg;
    DBTime m_End;
    int32_t m_Lift = 0;
    std::vector<int32_t> m_Lifts;
    // The lifts of m_Lifts whose rows the select reads; empty for all of them.
    std::vector<int32_t> m_Part;

protected:
    bool FindPeriod(const DBTime& beg, const DBTime& end, long lift);
    // "t.CodLift=[L] and t.DataEvent between [T1] and [T2]".
    void LiftBetween();
};

// ---------------------------------------------------------------------------------------
// appendix reports

class CPril1Frs : public CEventFrs
{
public:
    explicit CPril1Frs(ReportHost& host) : CEventFrs(host) {}
    bool Find(const DBTime& beg, long lift, bool flag);
    void filtr() override;
    bool m_Flag = false;
};

class CPril2Frs : public CEventFrs
{
public:
    explicit CPril2Frs(ReportHost& host) : CEventFrs(host) {}
    bool Find(const DBTime& beg, long lift) { return FindFirst(beg, lift); }
    void filtr() override;
};

class CPril3Frs : public CEventFrs
{
public:
    explicit CPril3Frs(ReportHost& host) : CEventFrs(host) {}
    bool Find(const DBTime& beg, long lift) { return FindFirst(beg, lift); }
    void filtr() override;
};

class CPril4Frs : public CEventFrs
{
public:
    explicit CPril4Frs(ReportHost& host) : CEventFrs(host) {}
    bool Find(const DBTime& beg, long lift, int num);
    void filtr() override;
    int32_t m_NumEvent = 0;
};

class CPril5Frs : public CEventFrs
{
public:
    explicit CPril5Frs(ReportHost& host) : CEventFrs(host) {}
    bool Find(const DBTime& beg, long lift) { return FindFirst(beg, lift); }
    void filtr() override;
};

class CPril6Frs : public CEventFrs
{
public:
    explicit CPril6Frs(ReportHost& host) : CEventFrs(host) {}
    bool Find(const DBTime& beg, long lift, int key);
    void filtr() override;
    int32_t m_KeySrvNum = 0;
};

class CPril1Msg : public CEventMsg
{
public:
    explicit CPril1Msg(ReportHost& host);
    bool Find(const DBTime& beg, const DBTime& end, long lift, bool flag);
    void filtr() override;
    bool m_Flag = false;
};

class CPril2Msg : public CEventMsg
{
public:
    explicit CPril2Msg(ReportHost& host);
    bool Find(const DBTime& beg, const DBTime& end, long lift) { return FindPeriod(beg, end, lift); }
    void filtr() override;
};

class CPril3Msg : public CEventMsg
{
public:
    explicit CPril3Msg(ReportHost& host);
    bool Find(const DBTime& beg, const DBTime& end, long lift) { return FindPeriod(beg, end, lift); }
    void filtr() override;
};

class CPril4Msg : public CEventMsg
{
public:
    explicit CPril4Msg(ReportHost& host);
    bool Find(const DBTime& beg, const DBTime& end, long lift, int num);
    void filtr() override;
    int32_t m_NumEvent = 0;
};

class CPril5Msg : public CEventMsg
{
public:
    explicit CPril5Msg(ReportHost& host);
    bool Find(const DBTime& beg, const DBTime& end, long lift) { return FindPeriod(beg, end, lift); }
    void filtr() override;
};

class CPril6Msg : public CEventMsg
{
public:
    explicit CPril6Msg(ReportHost& host);
    bool Find(const DBTime& beg, const DBTime& end, long lift) { return FindPeriod(beg, end, lift); }
    void filtr() override;
};

// The fault events of a lift within the period set with a service key inserted; runs on
// connection 1 while the appendix-6 events are read on connection 0.
class CPril6Err : public AskB<EventB>
{
public:
    explicit CPril6Err(ReportHost& host);
    // The count; 0 on failure as for a lift without faults (RmtFailed() tells them apart).
    long long Find(const DBTime& beg, const DBTime& end, long lift);
    void filtr() override;

    DBTime m_Beg;
    DBTime m_End;
    int32_t m_Lift = 0;
    SDBCount m_Count;
};

// The fault events that CPril6Err counts, of many lifts at once and as rows (their lift
// and time, ordered by lift, time and code), on connection 1: appendix 6 counts the faults
// of each visit from them as they stream instead of asking once per visit.
class CPril6Faults : public CEventMsg
{
public:
    explicit CPril6Faults(ReportHost& host);
    void filtr() override;
};

// ---------------------------------------------------------------------------------------
// down time

// The down-time report's choices that the look-back query reads.
struct IdleOptions
{
    std::array<unsigned char, 43> SelError{};  // one flag per state bit 0..42: the faults chosen
    bool IgnoreSK = false;                     // leave out events set while a service key was in
    bool IgnoreASK = false;                    // leave out events of a dispatcher call
    bool IgnoreSTOP = false;                   // leave out events of the STOP button
};

class CIdleFrs : public CEventFrs
{
public:
    CIdleFrs(ReportHost& host, const IdleOptions& options) : CEventFrs(host), m_Options(options) {}
    bool Find(const DBTime& beg, long lift) { return FindFirst(beg, lift); }
    void filtr() override;
    IdleOptions m_Options;
};

class CIdleMsg : public CEventMsg
{
public:
    explicit CIdleMsg(ReportHost& host);
    bool Find(const DBTime& beg, const DBTime& end, long lift) { return FindPeriod(beg, end, lift); }
    void filtr() override;
};

// Whether a later event of the lift (a greater event code) up to a time limit repeats a
// fault bit; runs on connection 1 while CIdleMsg is read on connection 0.
class CIdlePulse : public AskB<EventB>
{
public:
    explicit CIdlePulse(ReportHost& host);
    bool Find(long long code, const DBTime& limit, long lift, CSostDev::bitLB bit);
    void filtr() override;

    int64_t m_Code = 0;
    DBTime m_Limit;
    int32_t m_Lift = 0;
    CSostDev::bitLB m_Bit = CSostDev::bitKeyServ;
};

// ---------------------------------------------------------------------------------------
// drive statistics

class StatDrivFrs : public AskB<StatDrivB>
{
public:
    explicit StatDrivFrs(ReportHost& host);
    bool Find(const DBTime& beg, long lift);
    void filtr() override;
    void unLink() override;

    DBTime m_Beg;
    int32_t m_Lift = 0;
    SDBDate m_Max;
};

class StatDrivSelect : public AskB<StatDrivB>
{
public:
    explicit StatDrivSelect(ReportHost& host);
    bool Find(long lift, const DBTime& beg, const DBTime& end);
    void filtr() override;
    void order() override;

    int32_t m_Lift = 0;
    DBTime m_Beg;
    DBTime m_End;
};

// ---------------------------------------------------------------------------------------
// saved conversations

class CSavedVoiceHdr : public AskB<HdrVoiceB>
{
public:
    explicit CSavedVoiceHdr(ReportHost& host);
    // The conversations of a lift within the period of at least `seconds` (120 ms a frame
    // row), of one user or of all (user 0).
    bool Find(const DBTime& beg, const DBTime& end, long lift, long user, int seconds);
    DBString table() override;
    void filtr() override;
    void order() override;
    void unLink() override;

    DBTime m_Beg;
    DBTime m_End;
    int32_t m_Lift = 0;
    int32_t m_User = 0;
    int32_t m_MinFrames = 0;
    UserB m_UserB;
};

class CSavedVoiceFrame : public AskB<FrameVoiceB>
{
public:
    explicit CSavedVoiceFrame(ReportHost& host);
    bool Find(long code);
    void filtr() override;
    void order() override;

    int32_t m_Code = 0;
};

// ---------------------------------------------------------------------------------------
// users, service keys, journal

class UserSelect : public AskB<UserB>
{
public:
    explicit UserSelect(ReportHost& host);
    void filtr() override;
};

class FindSrvKeyByNum : public AskB<SrvKeyB>
{
public:
    explicit FindSrvKeyByNum(ReportHost& host) : AskB<SrvKeyB>(host, 0, L"t") {}
    // The CodKey of the team's key with this number, 0 when there is none.
    long long Find(int number);
    void filtr() override;
    int32_t m_KeyNumber = 0;
};

class EventSelect : public AskB<EventB>
{
public:
    static constexpr int s_MaxNums = 1000;
    enum : int32_t
    {
        optKind = 1,   // test the record-kind bit (Flags 1)
        optState = 2,  // test the state bit (Flags 2)
        optKey = 4,    // with optState: the state was set with a service key inserted
        optTbl = 8,    // require Flags 8 and compare Tbl and KeySrv
    };

    explicit EventSelect(ReportHost& host);
    DBString table() override;
    void filtr() override;
    void unLink() override;

    DBTime m_From;
    DBTime m_To;
    int32_t m_Lift = 0;  // -1 events without a lift, 0 all lifts open to the user, else one lift
    DBString m_NameText;
    int32_t m_TblValue = 0;
    int32_t m_KeyNum = 0;
    int32_t m_Options = 0;
    int32_t m_Negations = 0;
    DBString m_Owner;
    DBString m_Mehan;
    DBString m_Service;
    uint32_t m_AccessMask = 0;
    int32_t m_Operator = 0;
    int32_t m_NumCount = 0;
    std::array<int32_t, s_MaxNums> m_Nums{};
    LiftB m_LiftB;
    UserB m_UserB;
    HouseB m_HouseB;
    StreetB m_StreetB;
    PunctB m_PunctB;

    // A text searched for as it stands inside a like pattern: the pattern characters and
    // the escape character itself escaped with a backslash.
    static DBString LikeLiteral(const DBString& text);

private:
    bool HasLiftTexts() const { return !m_Owner.empty() || !m_Mehan.empty() || !m_Service.empty(); }
};

}  // namespace TAVRCloud
