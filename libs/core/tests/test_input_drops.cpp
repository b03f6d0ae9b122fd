// The counting and filtering of refused datagrams, and the error log's one open box.

#include "base/DBTime.h"
#include "base/InputDrops.h"
#include "base/ToolLogs.h"
#include "base/UdpEndpoint.h"
#include "base/Utils.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

// A line per kind and host, then one per interval with how many came meanwhile; a sender
// changing its address for every datagram cannot grow the filter past its bound.
TEST(InputDropsTest, LinesPerKindAndHostAndTheFilterStaysBounded)
{
    CInputDrops drops(5);
    std::int64_t now = 1700000000;
    drops.Filter().SetClock([&] { return now; });

    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::1", L"empty"), L"empty");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::1", L"empty"), L"");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::1", L"empty"), L"");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropLong, "::1", L"long"), L"long");        // another kind
    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::1", L"empty", 7), L"empty");  // another reason
    now += 301;
    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::1", L"empty"),
              L"empty (3 datagrams of this sender dropped as empty since its last line)");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::2", L"empty"), L"empty");  // another host
    EXPECT_EQ(drops.Count(CInputDrops::dropEmpty), 6u);
    EXPECT_EQ(drops.Total(), 7u);

    int lines = 0;
    for (int i = 0; i < 100000; ++i)
        if (!drops.DropLine(CInputDrops::dropUndecodable, "10.0." + std::to_string(i), L"garbage").empty())
            ++lines;
    EXPECT_LE(drops.Filter().size(), CInputDrops::s_MaxHosts + 1);
    EXPECT_LE(lines, static_cast<int>(CInputDrops::s_MaxHosts) + 1);
    EXPECT_EQ(drops.Total(), 100007u);
}

// A crowd of strangers fills the filter's room for hosts: what the unit itself sends after
// that (from the address its good packets came from) still has lines of its own, each kind
// once, and a stranger past the bound still none of its own.
TEST(InputDropsTest, TheUnitsOwnAddressIsToldApartHoweverManyStrangersCameFirst)
{
    CInputDrops drops(5);
    std::int64_t now = 1700000000;
    drops.Filter().SetClock([&] { return now; });
    drops.Know("::1");
    for (std::size_t i = 0; i < 3 * CInputDrops::s_MaxHosts; ++i) {
        drops.DropLine(CInputDrops::dropUndecodable, "127.0." + std::to_string(i), L"garbage");
        drops.DropLine(CInputDrops::dropShort, "127.0." + std::to_string(i), L"short");
    }
    EXPECT_EQ(drops.DropLine(CInputDrops::dropUndecodable, "10.9.9.9", L"garbage"), L"");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropUndecodable, "::1", L"garbage from ::1"), L"garbage from ::1");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropShort, "::1", L"short from ::1"), L"short from ::1");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropShort, "::1", L"short from ::1"), L"");
    // The hosts known are bounded as well: the latest are kept.
    for (std::size_t i = 0; i < 2 * CInputDrops::s_KnownHosts; ++i)
        drops.Know("192.168.1." + std::to_string(i));
    EXPECT_EQ(drops.DropLine(CInputDrops::dropLong, "10.9.9.8", L"long"), L"long");  // the kind alone
    EXPECT_EQ(drops.DropLine(CInputDrops::dropLong, "::1", L"long from ::1"), L"");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropLong, "192.168.1.31", L"long"), L"long");
    EXPECT_LE(drops.Filter().size(), CInputDrops::s_MaxHosts + CInputDrops::s_KnownHosts + 2);
}

// A line's count is its own sender's: a flood from a stranger is not told as the unit's,
// nor the other way round; the counts of senders the filter has forgotten (their interval
// ran out, and the map of counts met its bound) are told with the next line of their kind.
TEST(InputDropsTest, ACountIsItsOwnSendersAndForgottenCountsAreToldLater)
{
    CInputDrops drops(5);
    std::int64_t now = 1700000000;
    drops.Filter().SetClock([&] { return now; });
    const std::wstring stranger = L"from 10.0.0.9", unit = L"from ::1";
    EXPECT_EQ(drops.DropLine(CInputDrops::dropUndecodable, "10.0.0.9", stranger), stranger);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(drops.DropLine(CInputDrops::dropUndecodable, "10.0.0.9", stranger), L"");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropUndecodable, "::1", unit), unit);  // the unit's first
    EXPECT_EQ(drops.DropLine(CInputDrops::dropUndecodable, "::1", unit), L"");
    now += 301;
    EXPECT_EQ(drops.DropLine(CInputDrops::dropUndecodable, "::1", unit),
              unit + L" (2 datagrams of this sender dropped as undecodable since its last line)");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropUndecodable, "10.0.0.9", stranger),
              stranger + L" (51 datagrams of this sender dropped as undecodable since its last line)");

    // Senders that each send twice and are then forgotten: past the bound their counts are
    // folded together, and a later line of the kind tells them; nothing is told twice.
    std::uint64_t sent = 0, told = 0;
    bool others = false;
    const auto drop = [&](const std::string& host) {
        ++sent;
        const std::wstring line = drops.DropLine(CInputDrops::dropShort, host, L"short");
        if (line.empty())
            return;
        ++told;
        unsigned long long n = 0;
        if (const size_t at = line.find(L" datagrams of this sender"); at != std::wstring::npos) {
            std::swscanf(line.c_str() + line.rfind(L" (", at), L" (%llu", &n);
            told += n - 1;
        }
        if (const size_t at = line.find(L"more dropped as too short from senders no longer told apart");
            at != std::wstring::npos) {
            others = true;
            const size_t open = line.rfind(L" (", at);
            std::swscanf(line.c_str() + open, L" (%llu", &n);
            told += n;
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < CInputDrops::s_MaxHosts; ++i) {
            const std::string host = "10.1." + std::to_string(round) + "." + std::to_string(i);
            drop(host);
            drop(host);
        }
        now += 301;
    }
    EXPECT_TRUE(others);
    EXPECT_LE(told, sent);
    EXPECT_GT(told, sent / 2);
    EXPECT_EQ(drops.Count(CInputDrops::dropShort), sent);
}

namespace {

// The drops of one filter on a hand clock, in English.
class UntoldDrops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = g_StringENU;
        if (LoadStringFromResourceENU(43952).rfind(L"ENU", 0) == 0)
            TAVRLibENU_rc();
        g_StringENU = true;
        m_Drops.Filter().SetClock([this] { return m_Now; });
    }
    void TearDown() override { g_StringENU = m_Saved; }
    // `n` datagrams of `kind` from `host`; the lines they gave.
    int Drop(CInputDrops::typDrop kind, const std::string& host, int n, int reason = 0)
    {
        int lines = 0;
        for (int i = 0; i < n; ++i)
            lines += !m_Drops.DropLine(kind, host, L"line", reason).empty();
        return lines;
    }
    // The time as the summary writes it.
    static std::wstring At(std::int64_t t)
    {
        DBString s = DBTime(static_cast<std::time_t>(t)).DatTimString();
        return s.substr(0, s.size() - 1);
    }

    std::int64_t m_Now = 1700000000;
    CInputDrops m_Drops{5};
    bool m_Saved = false;
};

}  // namespace

// A flood that stops inside the interval: what came after its first line is told when the
// socket stops, one line per sender with each kind's count, from the first datagram not
// told; nothing is told twice, and a sender that dropped nothing more is not named.
TEST_F(UntoldDrops, TheRestOfARunIsToldAtStopOncePerSender)
{
    EXPECT_TRUE(m_Drops.Untold(true).empty());  // nothing dropped
    EXPECT_EQ(Drop(CInputDrops::dropUndecodable, "127.0.0.2", 1), 1);
    EXPECT_EQ(Drop(CInputDrops::dropShort, "127.0.0.2", 1), 1);
    EXPECT_EQ(Drop(CInputDrops::dropLong, "::1", 1), 1);  // its only one: nothing untold
    const std::int64_t start = m_Now;
    m_Now += 2;
    EXPECT_EQ(Drop(CInputDrops::dropUndecodable, "127.0.0.2", 40), 0);
    EXPECT_EQ(Drop(CInputDrops::dropRefused, "127.0.0.2", 3, 43300), 1);  // the first of its reason
    m_Now += 1;
    EXPECT_EQ(Drop(CInputDrops::dropShort, "127.0.0.2", 9), 0);
    EXPECT_EQ(Drop(CInputDrops::dropShort, "::2", 1), 1);
    EXPECT_EQ(Drop(CInputDrops::dropShort, "::2", 5), 0);

    const std::vector<std::wstring> lines = m_Drops.Untold(true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"51 more datagrams dropped from 127.0.0.2 since " + At(start + 2) +
                            L" (too short: 9, undecodable: 40, refused: 2)");
    EXPECT_EQ(lines[1], L"5 more datagrams dropped from ::2 since " + At(start + 3) + L" (too short: 5)");
    EXPECT_TRUE(m_Drops.Untold(true).empty());  // told once
    // Within the interval the filter still holds the sender: what it drops now waits for
    // the next summary, from its own first datagram.
    m_Now += 10;
    EXPECT_EQ(Drop(CInputDrops::dropUndecodable, "127.0.0.2", 2), 0);
    EXPECT_EQ(m_Drops.Untold(true),
              std::vector<std::wstring>{L"2 more datagrams dropped from 127.0.0.2 since " + At(m_Now) +
                                        L" (undecodable: 2)"});
    EXPECT_EQ(m_Drops.Count(CInputDrops::dropUndecodable), 43u);
}

// The summary's count and its word agree, in either language (Russian has three forms:
// 1, 21 датаграмма; 2-4, 22 датаграммы; 5-20, 25 датаграмм); a line that ends in its
// sender ends there, not in a blank.
TEST_F(UntoldDrops, WordsAgreeWithTheirCounts)
{
    struct Row
    {
        int count;
        bool english;
        const wchar_t* head;  // the summary up to its sender
    };
    const Row rows[] = {
        {1, true, L"1 more datagram dropped from "},
        {2, true, L"2 more datagrams dropped from "},
        {5, true, L"5 more datagrams dropped from "},
        {1, false, L"Ещё 1 датаграмма отброшена, от "},
        {2, false, L"Ещё 2 датаграммы отброшены, от "},
        {5, false, L"Ещё 5 датаграмм отброшено, от "},
        {11, false, L"Ещё 11 датаграмм отброшено, от "},
        {12, false, L"Ещё 12 датаграмм отброшено, от "},
        {21, false, L"Ещё 21 датаграмма отброшена, от "},
        {22, false, L"Ещё 22 датаграммы отброшены, от "},
        {111, false, L"Ещё 111 датаграмм отброшено, от "},
    };
    if (LoadStringFromResource(43952).rfind(L"RUS", 0) == 0)
        TAVRLib_rc();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.count) + (row.english ? " ENU" : " RUS"));
        g_StringENU = row.english;
        CInputDrops drops(5);
        drops.Filter().SetClock([this] { return m_Now; });
        // The first is told by its own line; the rest is the summary's.
        EXPECT_EQ(drops.DropLine(CInputDrops::dropShort, "127.0.0.2", L"first from 127.0.0.2|4996  "),
                  L"first from 127.0.0.2|4996");
        for (int i = 0; i < row.count; ++i)
            EXPECT_TRUE(drops.DropLine(CInputDrops::dropShort, "127.0.0.2", L"line").empty());
        const std::vector<std::wstring> lines = drops.Untold(true);
        ASSERT_EQ(lines.size(), 1u);
        const std::wstring since = row.english ? L" since " : L" с ";
        const std::wstring tail = std::wstring(_S_(43957)) + L": " + std::to_wstring(row.count) + L")";
        EXPECT_EQ(lines[0], row.head + std::wstring(L"127.0.0.2") + since + At(m_Now) + L" (" + tail);
    }
}

// A datagram's size in its line: "1 byte", else "N bytes".
TEST(InputDrops, SizeWordAgreesWithItsCount)
{
    EXPECT_EQ(CInputDrops::Bytes(1), L"1 byte");
    EXPECT_EQ(CInputDrops::Bytes(0), L"0 bytes");
    EXPECT_EQ(CInputDrops::Bytes(3), L"3 bytes");
}

// A sender quiet for s_QuietSeconds has its rest told at the next look, whichever sender's
// datagram makes it; one still sending is not told; a rest told is not told again with the
// sender's next line.
TEST_F(UntoldDrops, AQuietSendersRestIsToldAtTheNextLook)
{
    EXPECT_EQ(Drop(CInputDrops::dropUndecodable, "10.0.0.9", 31), 1);
    EXPECT_EQ(Drop(CInputDrops::dropUndecodable, "::1", 11), 1);
    const std::int64_t start = m_Now;
    EXPECT_TRUE(m_Drops.Untold(false).empty());
    m_Now += CInputDrops::s_QuietSeconds - 1;
    EXPECT_EQ(Drop(CInputDrops::dropUndecodable, "::1", 1), 0);  // ::1 goes on
    EXPECT_TRUE(m_Drops.Untold(false).empty());                   // 10.0.0.9 not quiet long enough yet
    m_Now += 1;
    const std::vector<std::wstring> lines = m_Drops.Untold(false);
    EXPECT_EQ(lines, std::vector<std::wstring>{L"30 more datagrams dropped from 10.0.0.9 since " + At(start) +
                                               L" (undecodable: 30)"});
    m_Now += CInputDrops::s_QuietSeconds - 2;
    EXPECT_TRUE(m_Drops.Untold(false).empty());  // ::1's latest is 59 s old
    m_Now += 1;
    EXPECT_EQ(m_Drops.Untold(false), std::vector<std::wstring>{L"11 more datagrams dropped from ::1 since " +
                                                               At(start) + L" (undecodable: 11)"});
    m_Now += 301;
    // The interval ran out: the next line of each sender counts only what was not told.
    EXPECT_EQ(m_Drops.DropLine(CInputDrops::dropUndecodable, "10.0.0.9", L"line"), L"line");
    EXPECT_TRUE(m_Drops.Untold(true).empty());
}

// Thousands of strangers flood the filter, their datagrams in bursts or in rounds, of one
// kind or two: each stranger has at most one first line of a kind, its own while the
// filter has room for it and then for as long as the filter holds it, else its kind's; the
// unit's own address is still told apart, and what no line told is told at stop, so every
// datagram is told once.
TEST_F(UntoldDrops, EachStrangerOfAFloodHasOneFirstLineOfAKind)
{
    struct Row
    {
        const char* name;
        int each;    // datagrams of each kind per stranger
        bool burst;  // a stranger's datagrams one after another, else one of each stranger per round
        std::vector<CInputDrops::typDrop> kinds;
    };
    const Row rows[] = {
        {"bursts of two", 2, true, {CInputDrops::dropUndecodable}},
        {"rounds of one", 3, false, {CInputDrops::dropUndecodable}},
        {"bursts of two kinds", 2, true, {CInputDrops::dropShort, CInputDrops::dropUndecodable}},
        {"rounds of two kinds", 2, false, {CInputDrops::dropShort, CInputDrops::dropUndecodable}},
    };
    const int strangers = 3000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CInputDrops drops(5);
        drops.Filter().SetClock([this] { return m_Now; });
        drops.Know("::1");
        std::vector<std::map<int, int>> lines(strangers);  // of each stranger, by kind
        std::uint64_t sent = 0, told = 0;
        const auto drop = [&](int who, CInputDrops::typDrop kind) {
            ++sent;
            if (!drops.DropLine(kind, "10.0." + std::to_string(who / 256) + "." + std::to_string(who % 256), L"line")
                     .empty()) {
                ++lines[who][kind];
                ++told;
            }
        };
        const int rounds = row.burst ? 1 : row.each;
        for (int round = 0; round < rounds; ++round)
            for (int who = 0; who < strangers; ++who)
                for (int i = 0; i < (row.burst ? row.each : 1); ++i)
                    for (CInputDrops::typDrop kind : row.kinds)
                        drop(who, kind);
        int apart = 0;
        for (int who = 0; who < strangers; ++who) {
            for (const auto& [kind, n] : lines[who])
                ASSERT_EQ(n, 1) << "stranger " << who + 1 << ", " << CInputDrops::Name(CInputDrops::typDrop(kind));
            apart += !lines[who].empty();
        }
        // The filter's room, and the one stranger that opened its kinds' line.
        EXPECT_LE(apart, static_cast<int>(CInputDrops::s_MaxHosts) + 1);
        EXPECT_LE(drops.Filter().size(), CInputDrops::s_MaxHosts + row.kinds.size());
        for (CInputDrops::typDrop kind : row.kinds) {
            EXPECT_EQ(drops.DropLine(kind, "::1", L"own"), L"own");
            ++sent;
            ++told;
        }

        for (const std::wstring& line : drops.Untold(true)) {
            unsigned long long n = 0;
            ASSERT_EQ(std::swscanf(line.c_str(), L"%llu more datagrams dropped from ", &n), 1) << line;
            told += n;
        }
        EXPECT_EQ(told, sent);
    }
}

namespace {

// A log whose boxes stay open until the test closes them.
class GatedLog : public CToolErrorLog
{
public:
    explicit GatedLog(const std::string& dir) : CToolErrorLog(dir, 3) {}
    std::vector<std::string> shown;
    std::function<void()> close;

protected:
    void ShowBox(const DBString& text) override
    {
        std::function<void()> closed = TakeBox();
        if (!closed)
            return;
        shown.push_back(text.ToStr());
        close = closed;
    }
};

}  // namespace

// While one box is open, further failures are written, counted and not shown; once it
// closes, the next failure is shown again.
TEST(InputDropsTest, TheErrorLogStacksNoBoxOnAnOpenOne)
{
    tavrtest::ScopedHome home;
    GatedLog log(home.Path() + "/bad");
    log.Put(DBString(L"first"), true);
    log.Put(DBString(L"second"), true);
    log.PutErr(L"third", 5, true);
    EXPECT_EQ(log.shown, std::vector<std::string>{"first"});
    EXPECT_EQ(log.BoxesHeld(), 2u);
    log.close();
    log.Put(DBString(L"fourth"), true);
    EXPECT_EQ(log.shown, (std::vector<std::string>{"first", "fourth"}));
}

namespace {

// An endpoint that never binds: what its receive step would do with a good packet's
// sender and a refused datagram, called directly.
class KnowingEndpoint : public CUdpEndpoint
{
public:
    KnowingEndpoint() : CUdpEndpoint(nullptr, "KnowingEndpoint", "know", nullptr, nullptr) {}
    void Good(const in6_addr& from) { KnowSender(from); }
    void Refused(const in6_addr& from) { Drop(CInputDrops::dropShort, from, L"short"); }
    std::vector<std::wstring> lines;

private:
    void ReportSendError(int, int, const in6_addr&, int) override {}
    void DropPut(const wchar_t* text, const unsigned char*, int) override { lines.emplace_back(text); }
};

}  // namespace

// The peer's address is named to the drops once for its run of good packets, not for each;
// whatever else the drops came to know meanwhile, its next good packet makes it the latest
// known again, so a crowd of strangers never hides what it sends.
TEST(InputDropsTest, AnEndpointsPeerStaysKnownThroughItsRunOfGoodPackets)
{
    struct Case
    {
        const char* what;
        bool othersBetween;  // other hosts named known between the peer's good packets
    };
    const Case cases[] = {{"the peer alone", false}, {"others known between its packets", true}};
    for (const Case& c : cases)
    {
        KnowingEndpoint e;
        std::int64_t now = 1700000000;
        e.Drops().Filter().SetClock([&] { return now; });
        const in6_addr peer = IP6FromStr("::ffff:127.0.0.2");
        for (int i = 0; i < 3; ++i)
        {
            e.Good(peer);
            if (c.othersBetween)
                for (std::size_t k = 0; k < 2 * CInputDrops::s_KnownHosts; ++k)
                    e.Drops().Know("192.168.7." + std::to_string(k));
        }
        e.Good(peer);
        const std::uint64_t changes = e.Drops().KnownChanges();
        for (int i = 0; i < 1000; ++i)
            e.Good(peer);
        EXPECT_EQ(e.Drops().KnownChanges(), changes) << c.what << ": a run of one sender's packets changes nothing";
        for (std::size_t i = 0; i < 3 * CInputDrops::s_MaxHosts; ++i)
            e.Refused(IP6FromStr("2001:db8::" + std::to_string(i + 1)));
        e.lines.clear();
        e.Refused(peer);
        ASSERT_EQ(e.lines.size(), 1u) << c.what << ": the peer's own first line";
        EXPECT_NE(e.lines[0].find(L"short"), std::wstring::npos) << c.what;
        e.Refused(IP6FromStr("2001:db8::ffff"));
        EXPECT_EQ(e.lines.size(), 1u) << c.what << ": a stranger past the bound has none of its own";
    }
}
