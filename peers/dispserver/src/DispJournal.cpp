/*
 * Keeps an in-memory event journal and per-lift statistics series, filled by text commands or by
 * live events, and answers queries on them. A query runs in two steps: OpenLog or OpenStat stores
 * a selection under the session's name and returns its size, then EventLog or GetStat hands out
 * entries by their number from 1. Execute, the queries and the getters take the same mutex, while
 * the helpers that Execute and OpenLog call rely on their caller holding it. Records and
 * statistics entries can be held back on command, so that a client's handling of gaps can be
 * exercised.
 */
#include "DispJournal.h"

#include "disp/MesDisp.h"
#include "text/StringTable.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

namespace {

using Args = std::map<std::string, std::string>;

std::string Str(const Args& a, const char* key, const std::string& def = {})
{
    auto it = a.find(key);
    return it == a.end() ? def : it->second;
}

// Base 0 lets a command write 0x94 as well as 148, but a leading zero means octal, so 010 is 8.
// The default covers only an absent key: one that is present must hold a number, because stoll
// throws on other text.
long long Num(const Args& a, const char* key, long long def = 0)
{
    auto it = a.find(key);
    return it == a.end() ? def : std::stoll(it->second, nullptr, 0);
}

// Empty items are skipped, so "1,,3" gives 1 and 3, and an absent or empty value gives an empty
// list.
std::vector<int> List(const Args& a, const char* key)
{
    std::vector<int> out;
    std::stringstream ss(Str(a, key));
    std::string item;
    while (std::getline(ss, item, ','))
        if (!item.empty())
            out.push_back(static_cast<int>(std::stoll(item, nullptr, 0)));
    return out;
}

// "YYYY-MM-DD HH:MM:SS" (seconds optional); the empty time when it does not read.
DBTime ReadTime(const std::string& text)
{
    // Three fields read are enough, so a date alone means midnight of that day.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 3)
        return DBTime();
    return DBTime(y, mo, d, h, mi, s);
}

// Texts of generated records by event code, in the server's language (English with -e).
const wchar_t* GenText(int code)
{
    struct Row
    {
        int code;
        const wchar_t* rus;
        const wchar_t* enu;
    };
    static const Row rows[] = {
        {1, L"Запуск программы", L"Program start"},
        {44, L"Сообщение оператора", L"Operator message"},
        {0x94, L"Вызов диспетчера", L"Dispatcher call"},
        {0x85, L"Дверь шахты открыта", L"Shaft door open"},
        {0x90, L"Неисправность лифта", L"Lift fault"},
    };
    for (const Row& r : rows)
        if (r.code == code)
            return g_StringENU ? r.enu : r.rus;
    return g_StringENU ? L"Event" : L"Событие";
}

}  // namespace

// The lock is taken once here for the whole command, so the helpers below must not take it
// themselves. Any command, even an unknown one, turns on what LogEnabled reports.
std::string CDispJournal::Execute(const std::string& word, const Args& a)
{
    std::lock_guard lk(m_Mutex);
    m_Enabled = true;
    if (word == "record")
        return AddRecord(a);
    if (word == "records")
        return GenerateRecords(a);
    if (word == "owner")
    {
        m_Owners[static_cast<int>(Num(a, "lift"))] = {DBString(Str(a, "owner")), DBString(Str(a, "mehan"))};
        return "OK";
    }
    if (word == "journal")
    {
        if (a.count("clear"))
            m_Records.clear();
        // The list replaces the earlier one, so an empty "miss=" withholds nothing any more. The
        // numbers are positions in a session's selection, as EventLog counts them, not record
        // codes.
        if (a.count("miss"))
        {
            const std::vector<int> v = List(a, "miss");
            m_Miss = std::set<int>(v.begin(), v.end());
        }
        return "OK records=" + std::to_string(m_Records.size()) + " queries=" + std::to_string(m_LogQueries.size());
    }
    if (word == "stat")
        return SetStatistics(a);
    return "ERR unknown command " + word;
}

// An explicit time wins over "ago", which counts seconds back from now. The record goes to the end
// whatever its time, so the journal keeps the order of insertion until GenerateRecords sorts it.
std::string CDispJournal::AddRecord(const Args& a)
{
    Record r;
    r.m_Lift = static_cast<int>(Num(a, "lift"));
    r.m_Num = static_cast<int>(Num(a, "code"));
    r.m_Flags = static_cast<int>(Num(a, "flags", 2));
    r.m_Icon = static_cast<int>(Num(a, "icon", 0));
    r.m_Key = static_cast<int>(Num(a, "key", 0));
    r.m_Text = DBString(Str(a, "text"));
    r.m_User = Str(a, "user");
    r.m_Time = a.count("time") ? ReadTime(Str(a, "time"))
                               : DBTime::CurDateTime() - DBTimeSpan(static_cast<std::int64_t>(Num(a, "ago", 0)));
    if (r.m_Time.IsEmpty())
        return "ERR bad time";
    r.m_Cod = m_Records.size() + 1;
    m_Records.push_back(r);
    return "OK";
}

// The same seed and arguments give the same codes, lifts, flags and ages, though the times move
// with the current clock. This depends on the order and number of draws: code 1 draws no lift, and
// codes 44 and 1 draw no flags, so an added or moved draw changes every record after it.
std::string CDispJournal::GenerateRecords(const Args& a)
{
    const int count = static_cast<int>(Num(a, "count"));
    const int days = static_cast<int>(Num(a, "days", 7));
    std::vector<int> lifts = List(a, "lifts");
    if (lifts.empty())
        lifts = m_Lifts;
    if (lifts.empty() || days < 1)
        return "ERR no lifts or days";
    std::mt19937 random(static_cast<unsigned>(Num(a, "seed", 1)));
    static const int codes[] = {0x94, 0x85, 0x90, 44, 1};
    const DBTime now = DBTime::CurDateTime();
    for (int i = 0; i < count; ++i)
    {
        Record r;
        const int code = codes[random() % 5];
        r.m_Num = code;
        r.m_Lift = code == 1 ? 0 : lifts[random() % lifts.size()];
        // Bit 0 marks an operator's record, hence 3 and 1 for codes 44 and 1. Of the others about
        // one in three gets 0 and the rest 2.
        r.m_Flags = code == 44 ? 3 : code == 1 ? 1 : (random() % 3 == 0 ? 0 : 2);
        r.m_Icon = code == 44 || code == 1 ? 11 : code == 0x94 ? 1 : code == 0x85 ? 6 : 9;
        r.m_Text = DBString(GenText(code));
        r.m_Time = now - DBTimeSpan(static_cast<std::int64_t>(random() % (static_cast<unsigned>(days) * 86400u)));
        r.m_Cod = m_Records.size() + 1;
        m_Records.push_back(r);
    }
    // The whole journal is sorted, earlier records included, and equal times keep their order. The
    // m_Cod values were given before the sort, so they need not rise with time.
    std::stable_sort(m_Records.begin(), m_Records.end(),
                     [](const Record& x, const Record& y) { return x.m_Time.GetTime() < y.m_Time.GetTime(); });
    return "OK";
}

std::string CDispJournal::SetStatistics(const Args& a)
{
    if (a.count("miss"))
    {
        const std::vector<int> v = List(a, "miss");
        m_StatMiss = std::set<int>(v.begin(), v.end());
    }
    if (a.count("lift"))
    {
        const int lift = static_cast<int>(Num(a, "lift"));
        const int period = static_cast<int>(Num(a, "period", 3600));
        const int days = static_cast<int>(Num(a, "days", 3));
        // MakeSeries divides by the period, so zero must be stopped here. Zero days is allowed and
        // gives a single record at the last time.
        if (period < 1 || days < 0)
            return "ERR bad period or days";
        DBTime last = a.count("last") ? ReadTime(Str(a, "last")) : DBTime::CurDateTime();
        if (last.IsEmpty())
            return "ERR bad time";
        // "none=1": the lift has statistics parameters but no record yet.
        m_Series[lift] = MakeSeries(lift, period, days, last, Num(a, "none", 0) != 0);
    }
    return "OK queries=" + std::to_string(m_StatQueries.size());
}

// Builds running totals, oldest first, with the final record exactly at the last time. With a
// period of 3600 and 3 days, n is 259200 / 3600 = 72, so 73 records run from 72 hours before that
// time up to it.
CDispJournal::Series CDispJournal::MakeSeries(int lift, int period, int days, const DBTime& last, bool empty)
{
    Series s;
    s.m_Period = period;
    const std::int64_t span = static_cast<std::int64_t>(days) * 86400;
    const std::int64_t n = span / period;
    StatRecord sum;
    for (std::int64_t k = 0; k <= n && !empty; ++k)
    {
        // The counters grow by a little every period, more by day than by night.
        const DBTime t = last - DBTimeSpan((n - k) * period);
        // The step depends only on k, the lift and the hour, so a series can be repeated. For lift
        // 1 and k = 0 it is 1 + 1 = 2 by night and 5 from 7:00 to 21:59.
        const int busy = 1 + static_cast<int>((k * 7 + lift) % 5) + (t.Hour() >= 7 && t.Hour() < 22 ? 3 : 0);
        sum.m_Time = t;
        sum.m_NumOnMain += busy;
        sum.m_TimOnMain += 20 * busy;
        sum.m_NumOnDoor += 2 * busy + 1;
        sum.m_TimOnDoor += 8 * busy;
        s.m_Records.push_back(sum);
    }
    return s;
}

void CDispJournal::SetLifts(const std::vector<int>& lifts)
{
    std::lock_guard lk(m_Mutex);
    m_Lifts = lifts;
}

// An event that does not parse is dropped. The user is stored because Matches compares it with the
// session of a query.
void CDispJournal::Add(CMesDisp event, const std::string& user)
{
    Record r;
    int record = 0;
    if (!event.Parse_Event(record, r.m_Cod, r.m_Lift, r.m_Time, r.m_Flags, r.m_Extra, r.m_Icon, r.m_Num, record,
                           r.m_Key, r.m_Sost, r.m_Text))
        return;
    r.m_User = user;
    std::lock_guard lk(m_Mutex);
    m_Records.push_back(r);
}

bool CDispJournal::LogEnabled()
{
    std::lock_guard lk(m_Mutex);
    return m_Enabled;
}

// Every condition must hold; lift 0, code -1, key 0, empty texts and an unset m_Sees leave theirs
// out. Both ends of the time range are included. An operator record without a user, such as a
// generated one, passes the console check for every session.
bool CDispJournal::Matches(const Record& r, const LogQuery& q) const
{
    const std::time_t t = r.m_Time.GetTime();
    if (t < q.m_From.GetTime() || t > q.m_To.GetTime())
        return false;
    if (q.m_Lift != 0 && r.m_Lift != q.m_Lift)
        return false;
    if (q.m_Sees && !q.m_Sees(r.m_Lift))
        return false;
    if (q.m_Code != -1 && r.m_Num != q.m_Code)
        return false;
    // The flag bits the mask names must have the query's values (bit 0 set: an operator's
    // record); bit 31 of the mask is not a flag but "all dispatchers", below.
    const unsigned mask = static_cast<unsigned>(q.m_Mask) & 0x7FFFFFFFu;
    // For example, mask 0x80000001 with value 0 leaves mask 1, so only records with bit 0 clear
    // pass.
    const unsigned flags = static_cast<unsigned>(r.m_Flags);
    if ((flags & mask) != (static_cast<unsigned>(q.m_Value) & mask))
        return false;
    // Without "all dispatchers" only this console's own operator records are listed.
    if ((static_cast<unsigned>(q.m_Mask) & 0x80000000u) == 0 && (r.m_Flags & 1) != 0 && !r.m_User.empty() &&
        r.m_User != q.m_Session)
        return false;
    if (q.m_Key != 0 && r.m_Key != q.m_Key)
        return false;
    if (!q.m_Substring.empty() && r.m_Text.find(q.m_Substring) == DBString::npos)
        return false;
    // A lift with no owner entry fails as soon as either name is asked for.
    if (!q.m_Owner.empty() || !q.m_Mehan.empty())
    {
        auto it = m_Owners.find(r.m_Lift);
        if (it == m_Owners.end())
            return false;
        if (!q.m_Owner.empty() && it->second.first != q.m_Owner)
            return false;
        if (!q.m_Mehan.empty() && it->second.second != q.m_Mehan)
            return false;
    }
    return true;
}

// The session's former selection is replaced, and it holds positions in m_Records rather than
// copies. Events that Add appends later are not in it until the log is opened again.
int CDispJournal::OpenLog(const LogQuery& q)
{
    std::lock_guard lk(m_Mutex);
    m_LogQueries.push_back(q);
    std::vector<size_t>& sel = m_LogSel[q.m_Session];
    sel.clear();
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (Matches(m_Records[i], q))
            sel.push_back(i);
    return static_cast<int>(sel.size());
}

bool CDispJournal::EventLog(const std::string& session, int n, CMesDisp& out)
{
    std::lock_guard lk(m_Mutex);
    // A session that has opened no log gets an empty selection here, so every n fails the range
    // check.
    const std::vector<size_t>& sel = m_LogSel[session];
    if (n < 1 || n > static_cast<int>(sel.size()) || m_Miss.count(n))
        return false;
    const Record& r = m_Records[sel[static_cast<size_t>(n - 1)]];
    return out.Create_Event(n, r.m_Cod, r.m_Lift, r.m_Time, r.m_Flags, r.m_Extra, r.m_Icon, r.m_Num, 0, r.m_Key,
                            r.m_Sost, r.m_Text.c_str());
}

bool CDispJournal::HasSeries(int lift)
{
    std::lock_guard lk(m_Mutex);
    return m_Series.count(lift) != 0;
}

// A series without records still succeeds, with an empty last time; false means that the lift has
// no series at all.
bool CDispJournal::Param(int lift, DBTime& last, double& period)
{
    std::lock_guard lk(m_Mutex);
    auto it = m_Series.find(lift);
    if (it == m_Series.end())
        return false;
    last = it->second.m_Records.empty() ? DBTime() : it->second.m_Records.back().m_Time;
    period = it->second.m_Period;
    return true;
}

// The selection holds copies, so replacing the lift's series later does not change it. Clearing
// the withheld set makes the gaps appear afresh for each opened query. An unknown lift gives 0.
int CDispJournal::OpenStat(const std::string& session, int lift, const DBTime& from, const DBTime& to)
{
    std::lock_guard lk(m_Mutex);
    m_StatQueries.push_back({lift, from, to});
    auto& sel = m_StatSel[session];
    sel.first = lift;
    sel.second.clear();
    m_StatWithheld[session].clear();
    auto it = m_Series.find(lift);
    if (it != m_Series.end())
        for (const StatRecord& r : it->second.m_Records)
            if (r.m_Time.GetTime() >= from.GetTime() && r.m_Time.GetTime() <= to.GetTime())
                sel.second.push_back(r);
    return static_cast<int>(sel.second.size());
}

// n = 0 asks for all records and any other n for that one; a number out of range gives an empty
// list. With three records and 2 to be missed, the first request for all gives 1 and 3, a request
// for 2 gives it, and the next request for all gives 1, 2 and 3.
std::vector<CMesDisp> CDispJournal::GetStat(const std::string& session, int n, int lift)
{
    std::lock_guard lk(m_Mutex);
    std::vector<CMesDisp> out;
    const auto& sel = m_StatSel[session];
    std::set<int>& withheld = m_StatWithheld[session];
    const int count = static_cast<int>(sel.second.size());
    const int from = n == 0 ? 1 : n, to = n == 0 ? count : n;
    for (int k = std::max(from, 1); k <= std::min(to, count); ++k)
    {
        // Left out of the first answer of all records, given when asked for alone.
        if (n == 0 && m_StatMiss.count(k) && withheld.insert(k).second)
            continue;
        const StatRecord& r = sel.second[static_cast<size_t>(k - 1)];
        CMesDisp m;
        if (m.Create_Statist(k, lift, 0, r.m_Time, r.m_NumOnMain, r.m_TimOnMain, r.m_NumOnDoor, r.m_TimOnDoor))
            out.push_back(m);
    }
    return out;
}

// This getter and the two below return copies made under the lock, so a caller can walk them while
// other threads go on adding.
std::vector<CDispJournal::Record> CDispJournal::Records()
{
    std::lock_guard lk(m_Mutex);
    return m_Records;
}

std::vector<CDispJournal::LogQuery> CDispJournal::LogQueries()
{
    std::lock_guard lk(m_Mutex);
    return m_LogQueries;
}

std::vector<CDispJournal::StatQuery> CDispJournal::StatQueries()
{
    std::lock_guard lk(m_Mutex);
    return m_StatQueries;
}
