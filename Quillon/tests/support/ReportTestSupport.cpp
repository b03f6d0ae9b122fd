/*
 * Feeds the report code from vectors in memory instead of a database and prepares what surrounds a
 * run. For events, a factory pairs the list with two predicates, one for the look-back and one for
 * the period. A reader then works as a cursor: First finds one earlier time, Select fills and
 * sorts a buffer and rewinds it, and Next hands out rows until it returns false. Readers hold
 * references to the caller's data, which must outlive them. ModelCore supplies the lifts, RunFile
 * ties them to an output file, and the text helpers read the result back for comparison.
 */
#include "support/ReportTestSupport.h"

#include "seed/SeedStructure.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace TAVRCloud;

namespace qtest {

namespace {

constexpr int kKeyCode = 128;  // the event code of state bit 0, the service key

bool Has(const EventA& e, int mask)
{
    return (e.Flags & mask) == mask;
}
// Not the negation of Has when the mask has several bits: with flags 2 and mask 6, both Has and
// Lacks return false.
bool Lacks(const EventA& e, int mask)
{
    return (e.Flags & mask) == 0;
}
bool StateHasAny(const EventA& e, std::initializer_list<int> bits)
{
    for (int b : bits)
        if (e.Sost.tstBit(b))
            return true;
    return false;
}
// Looks at the event's whole state, not at the bit its Num names, so an event that tells of one
// bit still counts when another fault bit is present.
bool HasFault(const EventA& e)
{
    for (int b = 0; b <= 42; ++b)
        if (CSostDev::IsError(static_cast<CSostDev::bitLB>(b)) && e.Sost.tstBit(b))
            return true;
    return false;
}

// Joins the MemRows bodies to a wider row interface. The forwarding overrides settle on one final
// version of each method inherited from both sides, so a call through Base reaches MemRows too.
template <class Base>
class MemOf : public MemRows, public Base
{
public:
    using MemRows::MemRows;
    bool First(const DBTime& beg, int32_t lift, DBTime& at) override { return MemRows::First(beg, lift, at); }
    bool Select(const DBTime& from, const DBTime& to, int32_t lift) override { return MemRows::Select(from, to, lift); }
    bool Next(EventA& row) override { return MemRows::Next(row); }
    bool Failed() const override { return false; }
};

class Pril6M : public MemOf<rpt::Pril6Rows>
{
public:
    using MemOf::MemOf;
    // Scans the full event list and leaves m_Rows and m_Next alone, so it can be called between
    // two Next calls. Both ends of the period count, flags 2 and 4 must both be set, and an event
    // with several fault bits adds one.
    long long Faults(const DBTime& from, const DBTime& to, int32_t lift) override
    {
        long long n = 0;
        for (const EventA& raw : m_Events) {
            const EventA e = Stored(raw);
            if (e.CodLift == lift && from <= e.DataEvent && e.DataEvent <= to && Lacks(e, 1) && Has(e, 6) && HasFault(e))
                ++n;
        }
        return n;
    }
};

class IdleM : public MemOf<rpt::IdleRows>
{
public:
    using MemOf::MemOf;
    // The lower bound is an event code and is exclusive, so the event whose code is passed does
    // not match itself. The upper bound is a time and is inclusive. The cursor of Select and Next
    // is not touched.
    bool Pulse(long long after, const DBTime& until, int32_t lift, CSostDev::bitLB bit) override
    {
        for (const EventA& raw : m_Events) {
            const EventA e = Stored(raw);
            if (e.CodEvent > after && e.CodLift == lift && e.DataEvent <= until && Lacks(e, 1) && Has(e, 16) &&
                e.Sost.tstBit(bit))
                return true;
        }
        return false;
    }
};

}  // namespace

// Keeps a reference to the events but its own copies of the predicates, so events added to the
// vector later are seen by the next First or Select.
MemRows::MemRows(const std::vector<EventA>& events, Pred first, Pred select, bool lookBack30)
    : m_Events(events), m_First(std::move(first)), m_Select(std::move(select)), m_LookBack30(lookBack30)
{}

EventA MemRows::Stored(const EventA& e)
{
    EventA r;
    r.Clear();
    r.CodEvent = e.CodEvent;
    r.CodLift = e.CodLift;
    r.CodUser = e.CodUser;
    r.DataEvent = e.DataEvent;
    unsigned char st[10];
    // A count of zero or less becomes an empty state, so SetData never receives a negative length.
    const int n = e.Sost.GetData(st, 10);
    r.Sost.SetData(st, n > 0 ? n : 0);
    r.Tbl = e.Tbl;
    r.KeySrv = e.KeySrv;
    r.Flags = e.Flags;
    r.Num = e.Num;
    r.Icon = e.Icon;
    r.Name = e.Name;
    r.Mode = e.Mode;
    r.Floor = e.Floor;
    // Comes last because the fields and state bytes must be in place before they are unpacked.
    r.Unpack();
    return r;
}

bool MemRows::First(const DBTime& beg, int32_t lift, DBTime& at)
{
    // Both bounds are exclusive. For beg 1 March 2024 00:00 the lower one is 31 January 00:00: an
    // event at exactly that second is left out when m_LookBack30 is set, one a second later is
    // admitted.
    const DBTime low = beg - DBTimeSpan(30, 0, 0, 0);
    DBTime best;
    for (const EventA& raw : m_Events) {
        // Lift and time are tested on the raw event, so only candidates pay for the copy in
        // Stored.
        if (raw.CodLift != lift || !(raw.DataEvent < beg) || (m_LookBack30 && !(low < raw.DataEvent)))
            continue;
        const EventA e = Stored(raw);
        if (m_First(e) && best < e.DataEvent)
            best = e.DataEvent;
    }
    // An empty best means nothing was admitted; the caller's at then keeps its value.
    if (best.IsEmpty())
        return false;
    at = best;
    return true;
}

// Replaces the rows of any earlier selection and rewinds the cursor. Both ends are inclusive, and
// a period without events still returns true, so the caller learns of it from the first Next.
bool MemRows::Select(const DBTime& from, const DBTime& to, int32_t lift)
{
    m_Rows.clear();
    m_Next = 0;
    std::vector<const EventA*> chosen;
    for (const EventA& raw : m_Events)
        if (raw.CodLift == lift && from <= raw.DataEvent && raw.DataEvent <= to)
            chosen.push_back(&raw);
    // Sorted by reference and copied once: assigning an event over another keeps the
    // longer of the two states.
    std::stable_sort(chosen.begin(), chosen.end(), [](const EventA* a, const EventA* b) {
        // The event code breaks ties, so events of the same second come out in a fixed order
        // whatever their order in the list.
        return a->DataEvent != b->DataEvent ? a->DataEvent < b->DataEvent : a->CodEvent < b->CodEvent;
    });
    for (const EventA* raw : chosen) {
        EventA e = Stored(*raw);
        if (m_Select(e))
            m_Rows.push_back(e);
    }
    return true;
}

bool MemRows::Next(EventA& row)
{
    if (m_Next >= m_Rows.size())
        return false;
    // Like a fetch: a row that does not name a state bit keeps the previous row's number.
    const int32_t bit = row.BitSost;
    // Since assignment keeps the longer state, a row reused by the caller has to be emptied first,
    // or state left from the previous event could survive into this one.
    row.Clear();
    row = m_Rows[m_Next++];
    // Num 128 contains this bit, so the row keeps the BitSost from Stored; Num 5 does not, so the
    // number the caller's row came in with is put back.
    if ((row.Num & 128) == 0)
        row.BitSost = bit;
    return true;
}

// With quiet, the service key is left out of both predicates, and the look-back also admits
// clearing events because it does not ask for flag 2. Without quiet, code 128 is included and the
// look-back needs flag 2. For example, flags 22 with Num 128 pass only when quiet is false.
std::unique_ptr<rpt::EventRows> Pril1Mem(const std::vector<EventA>& ev, bool quiet)
{
    return std::make_unique<MemRows>(
        ev,
        [quiet](const EventA& e) {
            return Lacks(e, 1) && Has(e, 16) && (quiet ? Lacks(e, 4) && e.Num > kKeyCode : Has(e, 2) && e.Num >= kKeyCode);
        },
        [quiet](const EventA& e) { return Lacks(e, 1) && Has(e, 16) && (quiet ? e.Num > kKeyCode : e.Num >= kKeyCode); },
        false);
}

std::unique_ptr<rpt::EventRows> Pril2Mem(const std::vector<EventA>& ev)
{
    return std::make_unique<MemRows>(
        ev, [](const EventA& e) { return Lacks(e, 1) && Has(e, 2 | 16); },
        [](const EventA& e) { return Lacks(e, 1) && Has(e, 16); }, false);
}

// The look-back wants flags 2 and 4 together, while the period takes key events with or without
// them, so the report also receives the events that end a visit.
std::unique_ptr<rpt::EventRows> Pril3Mem(const std::vector<EventA>& ev)
{
    return std::make_unique<MemRows>(
        ev, [](const EventA& e) { return Lacks(e, 1) && Has(e, 6) && e.Num == kKeyCode; },
        [](const EventA& e) { return Lacks(e, 1) && e.Num == kKeyCode; }, true);
}

// Unlike the other event factories here, neither predicate looks at flag 1, so events carrying it
// are delivered as well.
std::unique_ptr<rpt::EventRows> Pril4Mem(const std::vector<EventA>& ev, int code)
{
    return std::make_unique<MemRows>(
        ev, [code](const EventA& e) { return Has(e, 2) && e.Num == code; },
        [code](const EventA& e) { return e.Num == code; }, true);
}

// The look-back judges the whole state, so an event about some other bit qualifies while bit 7, 9,
// 11 or 14 is present. The period is not narrowed to these bits.
std::unique_ptr<rpt::EventRows> Pril5Mem(const std::vector<EventA>& ev)
{
    return std::make_unique<MemRows>(
        ev, [](const EventA& e) { return Lacks(e, 1) && Has(e, 16) && Lacks(e, 4) && StateHasAny(e, {7, 9, 11, 14}); },
        [](const EventA& e) { return Lacks(e, 1) && Has(e, 16); }, true);
}

// The key narrows only the look-back. Select delivers the key events of every KeySrv value, and
// telling them apart is left to the reader of the rows.
std::unique_ptr<rpt::Pril6Rows> Pril6Mem(const std::vector<EventA>& ev, int key)
{
    return std::make_unique<Pril6M>(
        ev, [key](const EventA& e) { return Lacks(e, 1) && Has(e, 6) && e.Num == kKeyCode && e.KeySrv == key; },
        [](const EventA& e) { return Lacks(e, 1) && e.Num == kKeyCode; }, true);
}

// The options shape only the look-back; the period's rows come without regard to them. They are
// captured by value, so the caller's IdleOptions need not outlive the reader.
std::unique_ptr<rpt::IdleRows> IdleMem(const std::vector<EventA>& ev, const IdleOptions& o)
{
    return std::make_unique<IdleM>(
        ev,
        [o](const EventA& e) {
            if (!Lacks(e, 1) || !Has(e, 16))
                return false;
            if (o.IgnoreSK && !Lacks(e, 4))
                return false;
            if (o.IgnoreASK && e.Sost.tstBit(CSostDev::bitCall))
                return false;
            if (o.IgnoreSTOP && e.Sost.tstBit(CSostDev::bitStopClamped))
                return false;
            // Two flags separate "nothing chosen" from "chosen but absent". With no SelError entry
            // set, any is false and the event passes; with only entry 7 set, it passes only if
            // state bit 7 is on.
            bool any = false, hit = false;
            for (int b = 0; b <= 42; ++b)
                if (o.SelError[static_cast<size_t>(b)]) {
                    any = true;
                    hit = hit || e.Sost.tstBit(b);
                }
            return !any || hit;
        },
        [](const EventA& e) { return Lacks(e, 1) && Has(e, 16); }, false);
}

namespace {

// Same cursor protocol as MemRows, but without predicates: lift and time alone decide, and the
// look-back is limited to 30 days in every case.
class StatM : public rpt::StatRows
{
public:
    explicit StatM(const std::vector<StatDrivA>& rows) : m_All(rows) {}
    bool First(const DBTime& beg, int32_t lift, DBTime& at) override
    {
        const DBTime low = beg - DBTimeSpan(30, 0, 0, 0);
        DBTime best;
        for (const StatDrivA& s : m_All)
            if (s.CodLift == lift && low < s.DataRec && s.DataRec < beg && best < s.DataRec)
                best = s.DataRec;
        if (best.IsEmpty())
            return false;
        at = best;
        return true;
    }
    bool Select(const DBTime& from, const DBTime& to, int32_t lift) override
    {
        m_Rows.clear();
        m_Next = 0;
        for (const StatDrivA& s : m_All)
            if (s.CodLift == lift && from <= s.DataRec && s.DataRec <= to)
                m_Rows.push_back(s);
        // Equal times fall back to CodRec, which keeps the order independent of the source vector.
        std::stable_sort(m_Rows.begin(), m_Rows.end(), [](const StatDrivA& a, const StatDrivA& b) {
            return a.DataRec != b.DataRec ? a.DataRec < b.DataRec : a.CodRec < b.CodRec;
        });
        return true;
    }
    bool Next(StatDrivA& row) override
    {
        if (m_Next >= m_Rows.size())
            return false;
        row = m_Rows[m_Next++];
        return true;
    }

private:
    const std::vector<StatDrivA>& m_All;
    std::vector<StatDrivA> m_Rows;
    size_t m_Next = 0;
};

// Holds two separate cursors, one over conversations and one over the frames of a single
// conversation, so Frames and NextFrame can run between two Next calls without losing the place.
class VoiceM : public rpt::VoiceRows
{
public:
    explicit VoiceM(const SeedData& d) : m_D(d) {}
    bool Select(const DBTime& from, const DBTime& to, int32_t lift, int seconds) override
    {
        m_Hdr.clear();
        m_Next = 0;
        // Integer division rounds the bound down: 10 seconds give 10000 / 120 = 83, so a
        // conversation with TotFrame 83 is listed and one with 82 is not. Zero seconds give 0.
        const int minRows = seconds * 1000 / 120;
        for (const HdrVoiceA& h : m_D.Conversations) {
            if (h.CodLift != lift || h.DatBeg < from || to < h.DatBeg || h.TotFrame < minRows)
                continue;
            // The query joins the user table: a conversation without its user is not listed.
            // The table holds a row 0 without a name for the conversations of no user.
            const UserA* u = nullptr;
            // The search goes through to the end, so if a user code occurs twice the last entry
            // supplies the name.
            for (const UserA& x : m_D.Users)
                if (x.CodUser == h.CodUser)
                    u = &x;
            if (u != nullptr)
                m_Hdr.emplace_back(h, u->Name);
            else if (h.CodUser == 0)
                m_Hdr.emplace_back(h, DBString());
        }
        std::stable_sort(m_Hdr.begin(), m_Hdr.end(), [](const auto& a, const auto& b) {
            return a.first.DatBeg != b.first.DatBeg ? a.first.DatBeg < b.first.DatBeg
                                                    : a.first.CodHdrVoice < b.first.CodHdrVoice;
        });
        return true;
    }
    bool Next(HdrVoiceA& row, DBString& user) override
    {
        if (m_Next >= m_Hdr.size())
            return false;
        row = m_Hdr[m_Next].first;
        user = m_Hdr[m_Next].second;
        ++m_Next;
        return true;
    }
    // Replaces the previously loaded frames. An unknown conversation gives an empty list and still
    // returns true.
    bool Frames(int32_t conversation) override
    {
        m_Frames.clear();
        m_NextFrame = 0;
        for (const FrameVoiceA& f : m_D.Frames)
            if (f.CodHdrVoice == conversation)
                m_Frames.push_back(f);
        std::stable_sort(m_Frames.begin(), m_Frames.end(),
                         [](const FrameVoiceA& a, const FrameVoiceA& b) { return a.NumFrame < b.NumFrame; });
        return true;
    }
    bool NextFrame(FrameVoiceA& row) override
    {
        if (m_NextFrame >= m_Frames.size())
            return false;
        row = m_Frames[m_NextFrame++];
        return true;
    }

private:
    const SeedData& m_D;
    std::vector<std::pair<HdrVoiceA, DBString>> m_Hdr;
    size_t m_Next = 0;
    std::vector<FrameVoiceA> m_Frames;
    size_t m_NextFrame = 0;
};

}  // namespace

std::unique_ptr<rpt::StatRows> StatMem(const std::vector<StatDrivA>& rows)
{
    return std::make_unique<StatM>(rows);
}

std::unique_ptr<rpt::VoiceRows> VoiceMem(const SeedData& data)
{
    return std::make_unique<VoiceM>(data);
}

// Builds an event whose Num comes from the same bit conversion the program uses, so the factories'
// code comparisons apply to it.
EventA StateEvent(int lift, const DBTime& at, int bit, int flags, const CSostDev& state, int key)
{
    // Shared by all calls in the process, so codes rise in order of creation and do not restart
    // for each test. Events built for the same second therefore sort in the order they were built.
    static int64_t code = 0;
    EventA e;
    e.CodEvent = ++code;
    e.CodLift = lift;
    e.DataEvent = at;
    e.Num = EventA::ConvNum(static_cast<CSostDev::bitLB>(bit));
    e.Flags = flags;
    e.KeySrv = key;
    e.Sost = state;
    e.Name.Format(L"Событие %d", bit);
    return e;
}

// m_Home is declared before m_Core, so KeysHome is set up before TestCore is constructed and is
// destroyed after it.
ModelCore::ModelCore(const SeedData& data) : m_Core(std::make_unique<TestCore>())
{
    m_Core->m_Cloud.XMLLoadDispStructStr(SeedStructure(data).c_str());
}

// The names used here appear in the records that tests compare, so changing one changes the
// expected texts: lift 1 is written as "Пульт,Ленина,5,Лифт 1".
ModelCore::ModelCore(int lifts) : m_Core(std::make_unique<TestCore>())
{
    std::string x = "<PULT Name=\"Тест\" IdDB=\"1\" CRC=\"5\"><DISP Name=\"Пульт\" SpeakGDP=\"1\"><STREET Name=\"Ленина\">"
                    "<HOME Name=\"5\">";
    // Numbers start at 1 and serve as IdDB, the same numbers the test events carry as their lift.
    // Owners alternate: of three lifts, 1 and 3 get "Север" and 2 gets "Юг".
    for (int i = 1; i <= lifts; ++i)
        x += "<LIFT Name=\"Лифт " + std::to_string(i) + "\" ID=\"L-" + std::to_string(i) + "\" IdDB=\"" +
             std::to_string(i) + "\" Owner=\"" + (i % 2 ? "Север" : "Юг") + "\"/>";
    x += "</HOME></STREET></DISP></PULT>";
    m_Core->m_Cloud.XMLLoadDispStructStr(x.c_str());
}

ModelCore::~ModelCore() = default;

void ModelCore::Load(const SeedData& data)
{
    // The structure from the constructor is dropped first, so the new one does not join it.
    m_Core->m_Cloud.Clear();
    m_Core->m_Cloud.XMLLoadDispStructStr(SeedStructure(data).c_str());
}

// Relies on a fixed depth: team, control room, street, house, lift. The casts are unchecked, so a
// structure with a level more or less would be read as the wrong types.
std::vector<CLiftB*> ModelCore::Lifts()
{
    std::vector<CLiftB*> r;
    for (CNodeB* p : TeamOf().m_Child)
        for (CNodeB* s : static_cast<CNodeTreeB*>(p)->m_Child)
            for (CNodeB* h : static_cast<CNodeTreeB*>(s)->m_Child)
                for (CNodeB* l : static_cast<CNodeTreeB*>(h)->m_Child)
                    r.push_back(static_cast<CLiftB*>(l));
    return r;
}

CLiftB* ModelCore::Lift(int id)
{
    return TeamOf().FindLift(id);
}

// R receives pointers to this object's own Abort and Out, so the object must stay where it was
// built for as long as R is used. A test can set Abort after construction and the run sees it.
RunFile::RunFile(std::vector<CLiftB*> lifts, const DBTime& beg, const DBTime& endDate)
{
    R.Lifts = std::move(lifts);
    R.Beg = beg;
    // The end date is expected at midnight: 3 March 00:00:00 becomes 3 March 23:59:59, which makes
    // the whole last day part of the period.
    R.End = endDate + DBTimeSpan(0, 23, 59, 59);
    R.Abort = &Abort;
    R.Out = &Out;
}

std::string RunFile::Text()
{
    // Closing comes before reading, so output still held by the stream reaches the file first.
    Out.Close();
    return ReadText(Out.Path());
}

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the generator through the shell with its output discarded; the quotes keep a path with
// spaces in one argument. The result is read whatever the status, so check status before trusting
// an empty text.
std::string BlankText(const std::string& dataFile, const std::string& blank, int& status, const std::string& dir)
{
    const std::string out = dataFile + ".txt";
    const std::string cmd = std::string("'") + QUILLON_TEST_BLANKGEN + "' '-i" + dataFile + "' '-o" + out + "' '-p" +
                            dir + "' '-b" + blank + "' -fParDisp.Dat >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    // Only a normal exit has an exit code; a shell ended by a signal, or one that could not be
    // started, gives -1.
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return ReadText(out);
}

// Expects valid UTF-8, since the lead byte alone decides how many bytes are taken.
std::u32string Chars(const std::string& utf8)
{
    std::u32string s;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. For "Л", bytes D0 9B, D0 gives 0x10, and shifting by 6 and adding 0x1B gives
        // 0x41B.
        char32_t v = n == 1 ? c : c & (0x3F >> (n - 1));
        // The size check stops a sequence cut off at the end of the text from reading past it.
        for (int k = 1; k < n && i + static_cast<size_t>(k) < utf8.size(); ++k)
            v = (v << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        s += v;
        i += static_cast<size_t>(n);
    }
    return s;
}

// Positions count characters from 0, so columns line up across lines with Cyrillic text: in "Юг|"
// the bar is at 2, though it is byte 4 in UTF-8.
std::vector<size_t> Bars(const std::u32string& line)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == U'|')
            at.push_back(i);
    return at;
}

}  // namespace qtest
