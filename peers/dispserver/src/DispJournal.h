#pragma once
// The stand-in server's permanent journal and drive statistics.
//
// Journal: every event the server sends to consoles and every event a console sends
// (operator messages, with the console's login) is kept; a scenario adds records of its own
// ("journal add ...", "journal gen ..."). Once a scenario has used a "journal" command,
// OpenLog selects from these records by period, lift, event code, flag mask and value, key
// number, substring, owner and serviceman (the lifts' owners and servicemen as the scenario
// gives them), and GetEventLog serves the selection one record at a time; records named by
// "journal miss=" are never answered (the console's request times out).
//
// Drive statistics: "stat lift= period= last= days=" gives a lift a series of cumulative
// drive counters recorded every `period` seconds for `days` days up to `last`. For such a
// lift ParamStatict answers the time of the latest record and the period, OpenStatist
// selects the records of the span, and GetStatist serves them all (record 0) or one; the
// numbers named by "stat miss=" are left out of the first answer of all records, so the
// console has to ask for them again. Every statistics query is kept for the tests.
//
// Commands:
//   record lift= code= [time="YYYY-MM-DD HH:MM:SS" | ago=seconds] [flags=] [icon=] [key=]
//          [text=] [user=]                             one record of the journal
//   records count= [days=7] [seed=1] [lifts=a,b,..]    random records over the last days
//   owner lift= [owner=] [mehan=]                      a lift's owner and serviceman
//   journal [miss=n,..] [clear=1]                      -> OK records=N queries=Q
//   stat lift= period= [last="YYYY-MM-DD HH:MM:SS"] [days=3] [none=1]   a lift's series
//                                                      (none: no record yet)
//   stat [miss=n,..]                                   -> OK queries=Q
// Each of them switches the journal on.

#include "base/DBTime.h"
#include "bus/SostDev.h"
#include "text/DBString.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CMesDisp;

class CDispJournal
{
public:
    struct Record
    {
        DBTime m_Time;
        int m_Lift = 0;
        int m_Flags = 0;
        int m_Num = 0;   // event code (message number or state code)
        int m_Icon = 0;
        int m_Key = 0;
        int m_Extra = 0;
        unsigned long long m_Cod = 0;
        CSostDev m_Sost;
        DBString m_Text;
        std::string m_User;  // the console that wrote it (operator records), else empty
    };
    struct LogQuery
    {
        DBTime m_From, m_To;
        int m_Lift = 0, m_Code = -1, m_Mask = 0, m_Value = 0, m_Key = 0, m_Reserved = 0;
        DBString m_Owner, m_Mehan, m_Substring;
        std::string m_Session;
        // The lifts whose records the session's user may see (empty: every lift); called
        // under the journal's lock, so it must take no lock of the server's.
        std::function<bool(int)> m_Sees;
    };
    struct StatQuery
    {
        int m_Lift = 0;
        DBTime m_From, m_To;
    };

    // A "journal" or "stat" command; the reply starts with "OK" or "ERR".
    std::string Execute(const std::string& word, const std::map<std::string, std::string>& args);

    // Keeps an Event message the server sent (user empty) or a console sent.
    void Add(CMesDisp event, const std::string& user);
    bool LogEnabled();
    // Selects for a session; the number of records.
    int OpenLog(const LogQuery& q);
    // Record n of the session's selection as an Event message; false when there is none or
    // it is withheld.
    bool EventLog(const std::string& session, int n, CMesDisp& out);

    bool HasSeries(int lift);
    bool Param(int lift, DBTime& last, double& period);
    int OpenStat(const std::string& session, int lift, const DBTime& from, const DBTime& to);
    // Record n (0: all but the ones withheld the first time) of the session's selection.
    std::vector<CMesDisp> GetStat(const std::string& session, int n, int lift);

    std::vector<Record> Records();
    std::vector<LogQuery> LogQueries();
    std::vector<StatQuery> StatQueries();
    // The lift ids "journal gen" spreads its records over when none are given.
    void SetLifts(const std::vector<int>& lifts);

private:
    struct StatRecord
    {
        DBTime m_Time;
        int m_NumOnMain = 0, m_TimOnMain = 0, m_NumOnDoor = 0, m_TimOnDoor = 0;
    };
    struct Series
    {
        int m_Period = 0;
        std::vector<StatRecord> m_Records;
    };
    bool Matches(const Record& r, const LogQuery& q) const;
    using Args = std::map<std::string, std::string>;
    // The commands, under the journal's lock.
    std::string AddRecord(const Args& a);
    std::string GenerateRecords(const Args& a);
    std::string SetStatistics(const Args& a);
    // A lift's drive counters every period over the days up to last (none when empty).
    static Series MakeSeries(int lift, int period, int days, const DBTime& last, bool empty);

    std::mutex m_Mutex;
    bool m_Enabled = false;
    std::vector<Record> m_Records;
    std::map<int, std::pair<DBString, DBString>> m_Owners;  // lift: owner, serviceman
    std::set<int> m_Miss;
    std::map<std::string, std::vector<size_t>> m_LogSel;   // by session
    std::vector<LogQuery> m_LogQueries;
    std::map<int, Series> m_Series;
    std::set<int> m_StatMiss;
    std::map<std::string, std::pair<int, std::vector<StatRecord>>> m_StatSel;  // lift, records
    std::map<std::string, std::set<int>> m_StatWithheld;  // numbers already left out once
    std::vector<StatQuery> m_StatQueries;
    std::vector<int> m_Lifts;
};
