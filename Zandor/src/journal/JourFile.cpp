// The console's in-memory journal: its records, their order and the hand-over of a restart.
#include "journal/JourFile.h"

#include "cmodel/CloudStrPult.h"
#include "common/EventQueue.h"
#include "text/StringTable.h"

#include <algorithm>
#include <cstdint>

// ------------------------------------------------------------------ journal record

DBString CJour::MesRec() const
{
    // The order decides: the console's own row wins over the operator flag, and the lift is asked
    // last.
    if (m_Own)
        return _S_(36850);
    if (m_Event.Flags & 1)
        return _S_(33122);
    if (m_Lift != nullptr)
        return TAVRCloud::CLiftB::nameTypDev(m_Lift->m_TypLift);
    return _S_(42000);
}

DBString CJour::LiftID() const
{
    if (m_Lift == nullptr)
        return UnknownLift(m_Event.CodLift);
    const CTeam* team = m_Lift->TeamZ();
    if (team != nullptr && team->AdrLift != 0)
        return m_Lift->RAdr();
    return m_Lift->m_ID;
}

DBString CJour::Message() const
{
    if (m_Away == awayNone)
        return m_Event.Name;
    DBString text = _S_(m_Away == awayLate ? 36798 : 36792);
    text += m_Event.Name;
    return text;
}

bool CJour::IsKeyServ() const
{
    // A key of 1 to 65279 counts, and then only with bit 0 of the state set.
    return m_Event.Sost.tstBit(static_cast<CSostDev::bitLB>(0)) && m_Event.KeySrv != 0 && m_Event.KeySrv <= 65279;
}

// ------------------------------------------------------------------ journal

void CJourFile::SetTeam(CTeam* team)
{
    std::lock_guard lk(m_Mutex);
    m_Team = team;
    // Records of an earlier model would point into freed lifts: they take the new model's
    // (the rows a restart handed over came before any model).
    for (CJour& r : m_Records)
        r.m_Lift = team != nullptr && r.m_Event.CodLift != 0 ? static_cast<CLift*>(team->FindLift(r.m_Event.CodLift))
                                                             : nullptr;
    // The record last read by Get is a copy outside m_Records and may hold a lift of the old model
    // too.
    m_Lift = nullptr;
}

void CJourFile::SetLimit(int limit)
{
    std::lock_guard lk(m_Mutex);
    // Nothing is dropped here; a lower limit takes effect at the next Put.
    m_Limit = limit;
}

bool CJourFile::Put(const EventPult& rec)
{
    return Put(rec.Event, rec.Away, rec.Own);
}

bool CJourFile::Put(const TAVRCloud::EventA& event, int away)
{
    return Put(event, away, false);
}

bool CJourFile::Put(const TAVRCloud::EventA& event, int away, bool own)
{
    std::lock_guard lk(m_Mutex);
    // Trimming comes before the insert and stops at the limit, so a full journal holds one record
    // more: 5001 with a limit of 5000.
    while (static_cast<int>(m_Records.size()) > m_Limit)
        m_Records.pop_front();
    CJour rec(event, away);
    rec.m_Own = own;
    // Without a team the lift stays null until SetTeam looks it up by the event's code.
    if (event.CodLift != 0 && m_Team != nullptr)
        rec.m_Lift = static_cast<CLift*>(m_Team->FindLift(event.CodLift));
    // Nearly always the newest: the search runs from the end.
    auto before = [&event](const TAVRCloud::EventA& other) {
        if (event.DataEvent < other.DataEvent)
            return true;
        if (!(event.DataEvent == other.DataEvent))
            return false;
        // The console's own rows carry no key: the server's rows of their second go ahead.
        return event.CodEvent != 0 && (other.CodEvent == 0 || event.CodEvent < other.CodEvent);
    };
    auto at = m_Records.end();
    // Walks back past the records that belong after the new one. If a second holds keys 5 and 9
    // and a row without a key, an event with key 7 passes the keyless row and 9 and stops behind
    // 5. A key already held is not looked for: the repeated record goes in behind the first.
    while (at != m_Records.begin() && before(std::prev(at)->m_Event))
        --at;
    m_Records.insert(at, std::move(rec));
    return true;
}

bool CJourFile::Get(int n)
{
    std::lock_guard lk(m_Mutex);
    if (n < 0 || n >= static_cast<int>(m_Records.size()))
        return false;
    // Copies the record into this object's CJour part, and Unpack then works on the copy, so the
    // held record stays as it was put. That part is shared by all callers: a thread that needs it
    // unchanged holds Lock over Get and the reading, which the recursive mutex allows. An index
    // out of range leaves the previous record there.
    static_cast<CJour&>(*this) = m_Records[static_cast<size_t>(n)];
    m_Event.Unpack();
    return true;
}

int CJourFile::TotRecord()
{
    std::lock_guard lk(m_Mutex);
    return static_cast<int>(m_Records.size());
}

void CJourFile::Clear()
{
    std::lock_guard lk(m_Mutex);
    m_Records.clear();
}

// ------------------------------------------------------------------ journal hand-over

namespace {

// TakeHandOver compares this head byte for byte and refuses a text that starts otherwise.
constexpr std::string_view s_HandOverHead = "ZandorJournal 1\n";
// Fourteen numbers, then the state and the name in hex.
constexpr int s_HandOverFields = 16;
constexpr size_t s_SostBytes = 12;

// Two digits a byte, the high half first: 0x3f becomes "3f". In this form a tab or newline within
// a name cannot break up the line.
void Hex(std::string& out, const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i)
    {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
}

// Takes lower-case digits alone, as Hex writes them. On false `out` may hold the bytes read so
// far.
bool FromHex(std::string_view text, std::string& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (size_t i = 0; i < text.size(); i += 2)
    {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi << 4 | lo);
    }
    return true;
}

// A signed whole number, all digits, well within 64 bits.
bool Number(std::string_view text, long long& n)
{
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    // Eighteen digits stay below the largest 64-bit value, about 9.2e18, so the sum cannot
    // overflow. A lone minus sign has become empty by now and is refused.
    if (text.empty() || text.size() > 18)
        return false;
    n = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    n = negative ? -n : n;
    return true;
}

}  // namespace

std::string CJourFile::HandOverText()
{
    std::lock_guard lk(m_Mutex);
    std::string out(s_HandOverHead);
    for (const CJour& r : m_Records)
    {
        const TAVRCloud::EventA& e = r.m_Event;
        // The position here is the index into `v` in TakeHandOver: 0 the away mark, 2 the key, 5
        // the time. The two orders have to change together.
        const long long values[] = {r.m_Away, r.m_Own ? 1 : 0, static_cast<long long>(e.CodEvent), e.CodLift,
                                    e.CodUser, static_cast<long long>(e.DataEvent.GetTime()), e.Tbl, e.KeySrv,
                                    e.Flags, e.Num, e.Icon, e.Extra, e.Mode, e.Floor};
        std::string line;
        for (long long v : values)
            line += std::to_string(v) + "\t";
        // The state as it is held: its length, its eight bytes, the information's length
        // and its two bytes.
        unsigned char sost[s_SostBytes] = {static_cast<unsigned char>(e.Sost.m_Len)};
        std::copy(e.Sost.m_Data, e.Sost.m_Data + 8, sost + 1);
        sost[9] = static_cast<unsigned char>(e.Sost.m_Info.m_Len);
        std::copy(e.Sost.m_Info.m_Data, e.Sost.m_Info.m_Data + 2, sost + 10);
        Hex(line, sost, sizeof(sost));
        line += "\t";
        const std::string name = e.Name.ToStr();
        // One byte is kept for the newline, and a byte of the name takes two digits. With 95
        // characters already in the line, (4096 - 1 - 95) / 2 = 2000 bytes of the name fit, and
        // the newline lands at 4095, which the reader still accepts.
        const size_t room = line.size() < s_HandOverLine ? (s_HandOverLine - 1 - line.size()) / 2 : 0;
        // Cut on a letter's first byte: what is handed stays UTF-8.
        size_t take = std::min(name.size(), room);
        // Bytes of the form 10xxxxxx continue a letter. If the cut falls between D0 and 96, `take`
        // steps back to D0 and the letter is dropped whole.
        while (take < name.size() && take > 0 && (static_cast<unsigned char>(name[take]) & 0xC0) == 0x80)
            --take;
        Hex(line, reinterpret_cast<const unsigned char*>(name.data()), take);
        out += line;
        out += "\n";
    }
    return out;
}

// Lines are parsed into local lists first, and the journal is touched after the last one has
// passed, so a bad line leaves the records as they were and `keys` empty.
bool CJourFile::TakeHandOver(std::string_view text, std::vector<HandedKey>& keys)
{
    keys.clear();
    if (text.substr(0, s_HandOverHead.size()) != s_HandOverHead)
        return false;
    text.remove_prefix(s_HandOverHead.size());
    std::vector<CJour> rows;
    std::vector<HandedKey> handed;
    int limit = 0;
    {
        std::lock_guard lk(m_Mutex);
        limit = m_Limit;
    }
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        // Refuses a last line without its newline and a line longer than HandOverText writes. The
        // row count is tested before the new row is added, so limit + 1 rows pass, as many as Put
        // lets a journal hold.
        if (end == std::string_view::npos || end >= s_HandOverLine || rows.size() > static_cast<size_t>(limit))
            return false;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        std::string_view fields[s_HandOverFields];
        int count = 0;
        while (count < s_HandOverFields)
        {
            const size_t tab = line.find('\t');
            fields[count++] = line.substr(0, tab);
            if (tab == std::string_view::npos)
            {
                line = {};
                break;
            }
            line.remove_prefix(tab + 1);
            // A tab was found after the sixteenth field, so a seventeenth follows.
            if (count == s_HandOverFields)
                return false;  // more fields than a record has
        }
        if (count != s_HandOverFields)
            return false;
        long long v[s_HandOverFields - 2] = {};
        for (int i = 0; i < s_HandOverFields - 2; ++i)
            if (!Number(fields[i], v[i]))
                return false;
        std::string sost, name;
        // The lengths are checked against the 8 and 2 bytes that the state and its information
        // hold, before they are stored as such.
        if (v[0] < CJour::awayNone || v[0] > CJour::awayLate || (v[1] != 0 && v[1] != 1) || v[5] < 0 ||
            !FromHex(fields[14], sost) || sost.size() != s_SostBytes || static_cast<unsigned char>(sost[0]) > 8 ||
            static_cast<unsigned char>(sost[9]) > 2 || !FromHex(fields[15], name))
            return false;
        // The fields from index 3 on are stored in 32 bits, except the time at 5; a larger number
        // is refused and not cut down. The key at 2 keeps its 64 bits.
        const auto fits = [](long long n) { return n >= INT32_MIN && n <= INT32_MAX; };
        for (int i = 3; i < s_HandOverFields - 2; ++i)
            if (i != 5 && !fits(v[i]))
                return false;
        CJour r;
        r.m_Away = static_cast<int>(v[0]);
        r.m_Own = v[1] != 0;
        TAVRCloud::EventA& e = r.m_Event;
        e.Clear();
        e.CodEvent = v[2];
        e.CodLift = static_cast<int32_t>(v[3]);
        e.CodUser = static_cast<int32_t>(v[4]);
        e.DataEvent = v[5] > 0 ? DBTime(static_cast<std::time_t>(v[5])) : DBTime();
        e.Tbl = static_cast<int32_t>(v[6]);
        e.KeySrv = static_cast<int32_t>(v[7]);
        e.Flags = static_cast<int32_t>(v[8]);
        e.Num = static_cast<int32_t>(v[9]);
        e.Icon = static_cast<int32_t>(v[10]);
        e.Extra = static_cast<int32_t>(v[11]);
        e.Mode = static_cast<int32_t>(v[12]);
        e.Floor = static_cast<int32_t>(v[13]);
        e.Sost.m_Len = static_cast<unsigned char>(sost[0]);
        std::copy(sost.begin() + 1, sost.begin() + 9, e.Sost.m_Data);
        e.Sost.m_Info.m_Len = static_cast<unsigned char>(sost[9]);
        std::copy(sost.begin() + 10, sost.begin() + 12, e.Sost.m_Info.m_Data);
        e.Name = DBString(name);
        // The console's own rows have no key, so there is nothing to report as seen.
        if (e.CodEvent != 0)
            handed.push_back({static_cast<unsigned long long>(e.CodEvent), static_cast<std::time_t>(v[5])});
        rows.push_back(std::move(r));
    }
    // Put sorts the rows in among those held, looks up their lifts in the present team and trims
    // to the limit, so the oldest may drop out again.
    for (const CJour& r : rows)
        Put(r.m_Event, r.m_Away, r.m_Own);
    keys = std::move(handed);
    return true;
}
