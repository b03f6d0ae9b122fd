// Requests and text transfers of the Disp session, answered by hand-made packets.

#include "support/DispTestSupport.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <future>

using namespace disptest;

namespace {

const unsigned char kKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

class DispAskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Session = std::make_unique<TestSession>(&m_Pool, LocalHostIPv6(), 4000);
        m_Session->UseKey(kKey);
        m_Session->Window().m_HandTicks = true;
        m_Session->Start();
    }
    void TearDown() override
    {
        m_Session.reset();
        m_Pool.Stop();
    }

    // A packet from the server holding these messages.
    void Deliver(std::initializer_list<CMesDisp> messages)
    {
        CPackDisp p;
        for (const CMesDisp& m : messages)
            ASSERT_TRUE(p.AddMes(m));
        p.SetIdent(m_Ident++);
        m_Session->Receive(p);
    }
    // Runs a request on its own thread; the result is "ok" or the text thrown.
    std::future<std::wstring> Run(std::function<void()> request)
    {
        return std::async(std::launch::async, [request] {
            try {
                request();
            } catch (const ErrorXML& e) {
                return std::wstring(e.m_Text);
            }
            return std::wstring(L"ok");
        });
    }
    // Messages the session sent of one type, in order.
    std::vector<CMesDisp> SentOf(int type)
    {
        std::vector<CMesDisp> out;
        for (CPackDisp& p : m_Session->Sent()) {
            CMesDisp m;
            p.BegGet();
            while (p.GetMes(m))
                if (m.TypMes() == type)
                    out.push_back(m);
        }
        return out;
    }
    bool WaitSentOf(int type, size_t n)
    {
        return WaitUntil([&] { return SentOf(type).size() >= n; });
    }

    BasePoolThread m_Pool{"test"};
    ManualDispClock m_StillClock;  // outlives the session, whichever case gave it
    std::unique_ptr<TestSession> m_Session;
    int m_Ident = 1;
};

TEST_F(DispAskTest, AnswerMatchesOnlyItsKeyAndServesEveryWaiter)
{
    int s1 = -1, s2 = -1;
    auto r1 = Run([&] { m_Session->GetGroupErr(5, s1); });
    auto r2 = Run([&] { m_Session->GetGroupErr(5, s2); });
    ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetGroupErr, 2));
    CMesDisp other, right;
    other.Create_GroupErr(6, 99);
    right.Create_GroupErr(5, 42);
    Deliver({other});
    EXPECT_EQ(r1.wait_for(100ms), std::future_status::timeout);
    Deliver({right});
    EXPECT_EQ(r1.get(), L"ok");
    EXPECT_EQ(r2.get(), L"ok");
    EXPECT_EQ(s1, 42);
    EXPECT_EQ(s2, 42);
}

TEST_F(DispAskTest, OpeningAnswerWithAResultFailsTheRequest)
{
    int count = -1;
    auto r = Run([&] { m_Session->OpenLog(count, DBTime(2026, 1, 1, 0, 0, 0), DBTime(2026, 1, 2, 0, 0, 0), 0, -1, 0, 0, 0, 0, L"", L"", L""); });
    ASSERT_TRUE(WaitSentOf(CMesDisp::mesOpenLog, 1));
    CMesDisp a;
    a.Create_StateOpenLog(3, 10);
    Deliver({a});
    EXPECT_EQ(r.get(), L"Not receive StateOpenLog");
    EXPECT_EQ(count, -1);
}

TEST_F(DispAskTest, NextStateEndFlagGivesTheResult)
{
    struct Case
    {
        int end;
        bool more;
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        int group = 0;
        DBString name;
        CSostDev::bitLB bit{};
        bool more = !c.more;
        size_t before = SentOf(CMesDisp::mesGetNextState).size();
        auto r = Run([&] { more = m_Session->NextSost(11, group, name, bit); });
        ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetNextState, before + 1));
        CMesDisp a;
        a.Create_NextState(11, c.end, 6, 2, L"Дверь");
        Deliver({a});
        EXPECT_EQ(r.get(), L"ok");
        EXPECT_EQ(more, c.more);
        EXPECT_EQ(group, 2);
        EXPECT_EQ(bit, CSostDev::bitCabinDoor);
        EXPECT_EQ(name, L"Дверь");
    }
}

TEST_F(DispAskTest, ExecutionEndsEveryWaitingRequest)
{
    // Each request has its own outputs: the two run on threads of their own.
    DBString type, name;
    DBTime first, second;
    auto r1 = Run([&] { m_Session->TypLU(1, type); });
    auto r2 = Run([&] { m_Session->StateCar(2, name, first, second); });
    ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetStateCar, 1));
    ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetTypLU, 1));
    CMesDisp ex;
    ex.Create_Execution();
    Deliver({ex});
    EXPECT_EQ(r1.get(), L"Not receive TypLU");
    EXPECT_EQ(r2.get(), L"Not receive StateCar");
}

TEST_F(DispAskTest, RequestWaitsFifteenSecondsOnTheSessionClock)
{
    ManualDispClock clock;
    m_Session->SetClock(&clock);
    DBString type;
    // Answered after 14 s: taken.
    auto r = Run([&] { m_Session->TypLU(4, type); });
    ASSERT_TRUE(WaitUntil([&] { return m_Session->m_Dispatch > 0; }));
    for (int i = 0; i < 28; ++i) {
        clock.Advance(500);
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(r.wait_for(20ms), std::future_status::timeout);
    CMesDisp a;
    a.Create_TypLU(4, L"УЛ-7");
    Deliver({a});
    EXPECT_EQ(r.get(), L"ok");
    EXPECT_EQ(type, L"УЛ-7");

    // No answer: still waiting at 15.5 s, failed by 16.5 s.
    m_Session->m_Dispatch = 0;
    auto r2 = Run([&] { m_Session->TypLU(5, type); });
    ASSERT_TRUE(WaitUntil([&] { return m_Session->m_Dispatch > 0; }));
    for (int i = 0; i < 31; ++i) {
        clock.Advance(500);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(r2.wait_for(50ms), std::future_status::timeout);
    clock.Advance(1000);
    ASSERT_EQ(r2.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(r2.get(), L"Not receive TypLU");
    // The program's event loop is kept turning about every 500 ms of the wait.
    EXPECT_GE(m_Session->m_Dispatch, 5);
    m_Session->SetClock(nullptr);
}

// The session's wall clock stepped back five minutes under a waiting request: the wait
// counts on from the step, never by the step's minutes longer.
TEST_F(DispAskTest, ARequestsWaitIsNotStretchedByAWallClockSteppedBack)
{
    // Seconds set by hand; each slice of the wait a moment of real time.
    struct SteppedClock : CDispClock
    {
        std::atomic<time_t> now{1700000000};
        time_t Time() override { return now; }
        void WaitFor(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, int,
                     const std::function<bool()>& done) override
        {
            if (!done())
                cv.wait_for(lk, 1ms);
        }
    } clock;
    m_Session->SetClock(&clock);
    DBString type;
    auto r = Run([&] { m_Session->TypLU(6, type); });
    ASSERT_TRUE(WaitUntil([&] { return m_Session->m_Dispatch > 0; }));
    const auto seen = [&](time_t t) {
        clock.now = t;
        const int dispatched = m_Session->m_Dispatch;
        // The wait has looked at the clock since.
        EXPECT_TRUE(WaitUntil([&] { return m_Session->m_Dispatch > dispatched + 1; }));
    };
    seen(1700000005);
    seen(1700000005 - 300);
    seen(1700000005 - 300 + 15);
    EXPECT_EQ(r.wait_for(20ms), std::future_status::timeout) << "given up before its time";
    clock.now = 1700000005 - 300 + 16;
    ASSERT_EQ(r.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(r.get(), L"Not receive TypLU");
    m_Session->SetClock(nullptr);
}

// ---- text transfers

TEST_F(DispAskTest, ConfigPartsOutOfOrderAreAskedForAndAssembled)
{
    struct Case
    {
        std::vector<int> arrive;  // parts delivered first
        std::vector<int> asked;   // numbers asked for again
    } cases[] = {{{1, 3}, {2}}, {{3}, {1, 2}}, {{2, 2, 3}, {1}}};
    for (const Case& c : cases) {
        m_Session->m_Frags.clear();
        size_t before = SentOf(CMesDisp::mesGetConfig).size();
        DBString text;
        auto r = Run([&] { m_Session->GetConfig(text); });
        ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetConfig, before + 1));
        const wchar_t* texts[] = {L"", L"<a>", L"<b/>", L"</a>"};
        for (int part : c.arrive) {
            CMesDisp m;
            m.Create_Config(part, 3, texts[part]);
            Deliver({m});
        }
        ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetConfig, before + 1 + c.asked.size()));
        auto asked = SentOf(CMesDisp::mesGetConfig);
        ASSERT_EQ(asked.size(), before + 1 + c.asked.size());
        for (size_t i = 0; i < c.asked.size(); ++i) {
            int part = 0;
            ASSERT_TRUE(asked[before + 1 + i].Parse_GetConfig(part));
            EXPECT_EQ(part, c.asked[i]);
        }
        EXPECT_EQ(r.wait_for(50ms), std::future_status::timeout);
        for (int part : c.asked) {
            CMesDisp m;
            m.Create_Config(part, 3, texts[part]);
            Deliver({m});
        }
        EXPECT_EQ(r.get(), L"ok");
        EXPECT_EQ(text, L"<a><b/></a>");
        EXPECT_EQ(m_Session->m_Frags.size(), c.arrive.size() + c.asked.size());
    }
}

// Thousands of parts in a shuffled order, some lost until the last part has come and the
// rest asked for again, those then arriving backwards and twice: each missing number is
// asked for once, in order, and the text comes out whole, every part once and in place.
TEST_F(DispAskTest, ManyConfigPartsInAnyOrderAreAssembledInPlace)
{
    const int parts = 3000;
    std::vector<int> order(parts - 1);
    for (int i = 0; i < parts - 1; ++i)
        order[static_cast<size_t>(i)] = i + 1;
    std::mt19937 rng(11);
    std::shuffle(order.begin(), order.end(), rng);
    // Five lost: the request and the five asked again fit the send window, which nothing
    // here acknowledges, whether they leave together or one by one.
    const std::vector<int> lost(order.end() - 5, order.end());
    order.resize(order.size() - 5);
    order.push_back(parts);
    auto text = [](int part) { return DBString(std::to_wstring(part) + L";"); };
    std::wstring whole;
    for (int part = 1; part <= parts; ++part)
        whole += text(part);

    m_Session->m_Frags.clear();
    const size_t before = SentOf(CMesDisp::mesGetConfig).size();
    DBString got;
    auto r = Run([&] { m_Session->GetConfig(got); });
    ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetConfig, before + 1));
    for (int part : order) {
        CMesDisp m;
        m.Create_Config(part, parts, text(part).c_str());
        Deliver({m});
    }
    ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetConfig, before + 1 + lost.size()));
    std::vector<int> asked;
    for (size_t i = before + 1; i < SentOf(CMesDisp::mesGetConfig).size(); ++i) {
        int part = 0;
        ASSERT_TRUE(SentOf(CMesDisp::mesGetConfig)[i].Parse_GetConfig(part));
        asked.push_back(part);
    }
    std::vector<int> want = lost;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(asked, want);
    EXPECT_EQ(r.wait_for(50ms), std::future_status::timeout);
    // Each but the last to come twice, the second copy with another text; the last once,
    // since the request is over when it has come.
    for (auto it = want.rbegin(); it != want.rend(); ++it)
        for (int copy = 0; copy < (it + 1 == want.rend() ? 1 : 2); ++copy) {
            CMesDisp m;
            m.Create_Config(*it, parts, copy == 0 ? text(*it).c_str() : L"repeated");
            Deliver({m});
        }
    ASSERT_EQ(r.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(r.get(), L"ok");
    EXPECT_EQ(got, whole);
    EXPECT_EQ(m_Session->m_Frags.size(), order.size() + 2 * lost.size() - 1);
}

// A count that contradicts itself is a faulty download; a part numbered 0 or above its
// count, or a count of 0, is what a configuration of more than 65,535 parts looks like once
// the 16-bit fields wrap (and how the stand-in server refuses one): that is said with the
// limit, never as a configuration that did not come.
// The core texts, in both languages, and the limit's text in each names the limit.
void LoadCoreTexts()
{
    if (g_StringLocale.count(43970) == 0)
        TAVRLib_rc();
    if (g_StringLocaleENU.count(43970) == 0)
        TAVRLibENU_rc();
    const bool old = g_StringENU;
    for (bool english : {false, true})
        for (bool download : {true, false}) {
            g_StringENU = english;
            const DBString text = CSendDisp::OverLimitText(download);
            EXPECT_NE(text.Find(L"65535"), -1) << text.ToStr();
            EXPECT_NE(text.Find(L"241"), -1) << text.ToStr();
        }
    g_StringENU = old;
}

TEST_F(DispAskTest, ConfigWithAbsurdOrInconsistentCountsIsRefused)
{
    LoadCoreTexts();
    const DBString notReceived = L"Not receive configuration";
    const DBString limit = CSendDisp::OverLimitText(true);
    ASSERT_NE(limit.Find(L"65535"), -1) << limit.ToStr();
    struct Case
    {
        std::vector<std::pair<int, int>> parts;  // part, parts
        const DBString& text;
    } cases[] = {
        {{{1, 3}, {3, 5}}, notReceived},
        {{{7, 3}}, limit},
        {{{0, 0}}, limit},
        {{{0, 65535}}, limit},
        // 70,000 parts: the count reads 4,464, and part 4,465 comes before the last.
        {{{1, 4464}, {4465, 4464}}, limit},
        // 65,536 parts: the count reads 0.
        {{{1, 0}}, limit},
    };
    for (const Case& c : cases) {
        size_t before = m_Session->SentCount();
        DBString text;
        auto r = Run([&] { m_Session->GetConfig(text); });
        ASSERT_TRUE(m_Session->WaitSent(before + 1));
        for (auto [part, parts] : c.parts) {
            CMesDisp m;
            m.Create_Config(part, parts, L"x");
            Deliver({m});
        }
        ASSERT_EQ(r.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(r.get(), std::wstring(c.text));
        std::this_thread::sleep_for(20ms);
        // Nothing asked again: only the request and the acknowledgements left.
        for (size_t i = before + 1; i < m_Session->SentCount(); ++i)
            EXPECT_FALSE(m_Session->Sent()[i].HasMessages());
        EXPECT_FALSE(m_Session->Bad().empty());
    }
}

// A structure or profile of more parts than the count carries is refused before anything
// is sent (the server would take the first parts for the whole); one of 65,535 parts goes.
TEST_F(DispAskTest, UploadOfMorePartsThanTheCountCarriesIsRefused)
{
    LoadCoreTexts();
    const DBString limit = CSendDisp::OverLimitText(false);
    ASSERT_NE(limit.Find(L"65535"), -1) << limit.ToStr();
    const std::wstring over(static_cast<size_t>(CSendDisp::s_MaxParts) * CSendDisp::s_PartChars + 1, L'x');
    for (bool structure : {true, false}) {
        const size_t before = m_Session->SentCount();
        auto r = Run([&] {
            int result = 0;
            if (structure)
                m_Session->SaveStruct(over.c_str(), result);
            else
                m_Session->SaveProfile(1, over.c_str(), result);
        });
        // Cutting sixteen million characters into parts is real work: under a sanitizer on a
        // loaded machine it takes longer than a request's answer would.
        ASSERT_EQ(r.wait_for(60s), std::future_status::ready);
        EXPECT_EQ(r.get(), std::wstring(limit)) << structure;
        EXPECT_EQ(m_Session->SentCount(), before) << structure;
    }
    EXPECT_EQ(CSendDisp::CutParts(DBString(std::wstring(over.size() - 1, L'x'))).size(),
              static_cast<size_t>(CSendDisp::s_MaxParts));
}

// A structure of 50,000 lifts comes in about 47,000 parts when the bulk channel cannot take
// it: every count the 16-bit field carries is taken. The request's wait runs on a clock that
// stands still: on a loaded machine handing over the parts one by one takes longer than the
// wait, which is not what this case is about (the pace of a fetch is the benchmark's).
TEST_F(DispAskTest, ConfigOfFiftyThousandPartsIsAssembled)
{
    m_Session->SetClock(&m_StillClock);
    DBString text;
    auto r = Run([&] { m_Session->GetConfig(text); });
    ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetConfig, 1));
    const int parts = 50000;
    for (int part = 1; part <= parts; ++part) {
        CMesDisp m;
        m.Create_Config(part, parts, part == parts ? L"z" : L"x");
        Deliver({m});
    }
    ASSERT_EQ(r.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(r.get(), L"ok");
    ASSERT_EQ(text.size(), static_cast<size_t>(parts));
    EXPECT_EQ(text.c_str()[parts - 1], L'z');
    EXPECT_TRUE(m_Session->Bad().empty());
}

// The console takes the structure as UTF-8, whole or handed on as it comes: the same bytes
// as the wide text's ToStr, with parts out of order, Cyrillic and a character UTF-8 cannot
// carry (the whole text is then the marker).
TEST_F(DispAskTest, ConfigAsUtf8IsTheWideTextsBytes)
{
    const std::vector<std::vector<std::wstring>> cases = {
        {L"<a N=\"Лифт №1\">", L"текст &amp; ", L"</a>"},
        {L"<a>", L"x\xD83D", L"</a>"},
        {L""},
    };
    for (const auto& parts : cases) {
        const int n = static_cast<int>(parts.size());
        // Both forms asked at once: the parts answer every waiter.
        const size_t before = SentOf(CMesDisp::mesGetConfig).size();
        DBString wide;
        std::string utf8;
        CTextFeed fed;
        auto r1 = Run([&] { m_Session->GetConfig(wide); });
        auto r2 = Run([&] { m_Session->GetConfig(utf8); });
        auto r3 = Run([&] { m_Session->GetConfig(fed); });
        ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetConfig, before + 3));
        // The first two swapped; the last part last, so that nothing is asked for again
        // (each request stays in the session's send window, which holds seven).
        for (int i = 1; i <= n; ++i) {
            const int part = n > 2 && i <= 2 ? 3 - i : i;
            CMesDisp m;
            m.Create_Config(part, n, parts[part - 1].c_str());
            Deliver({m});
        }
        ASSERT_EQ(r1.get(), L"ok");
        ASSERT_EQ(r2.get(), L"ok");
        ASSERT_EQ(r3.get(), L"ok");
        EXPECT_EQ(utf8, wide.ToStr());
        EXPECT_TRUE(fed.WaitEnd());
        EXPECT_EQ(fed.Take(), utf8);
        // Three requests a case, each maybe in a datagram of its own: the window is freed
        // for the next case.
        CPackDisp ack;
        for (const CPackDisp& p : m_Session->Sent())
            if (p.GetIdent() != 0) {
                const unsigned char id = static_cast<unsigned char>(p.GetIdent());
                if (ack.GetReplyCount() == 15)
                    ack.Clear();
                ack.AddReply(&id, 1);
            }
        m_Session->Receive(ack);
        if (wide.find(L'\xD83D') != std::wstring::npos) {
            EXPECT_EQ(utf8, "?utf-8?");
        }
    }
}

// Handed on as it comes: a reader has each part as soon as every part before it is there,
// never one after a gap; the text ends whole once the last gap is filled. A download that
// fails breaks the text for its readers, and fails as it always did.
TEST_F(DispAskTest, ConfigHandedOnAsItComesIsReadInOrderAndBreaksWithItsDownload)
{
    CTextFeed fed;
    auto r = Run([&] { m_Session->GetConfig(fed); });
    ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetConfig, 1));
    std::string read;
    long last = 1;
    auto reader = std::async(std::launch::async, [&] {
        char buf[64];
        while ((last = fed.Read(read.size(), buf, sizeof buf)) > 0)
            read.append(buf, static_cast<size_t>(last));
    });
    auto part = [&](int n, const wchar_t* text) {
        CMesDisp m;
        m.Create_Config(n, 3, text);
        Deliver({m});
    };
    part(1, L"<PULT Name=\"Ж\">");
    ASSERT_TRUE(WaitUntil([&] { return fed.Size() == std::string("<PULT Name=\"Ж\">").size(); }));
    part(3, L"</PULT>");
    // The last part makes the session ask for the second: the third waits behind the gap.
    ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetConfig, 2));
    EXPECT_EQ(fed.Size(), std::string("<PULT Name=\"Ж\">").size());
    EXPECT_EQ(r.wait_for(20ms), std::future_status::timeout);
    part(2, L"<DISP/>");
    ASSERT_EQ(r.get(), L"ok");
    reader.get();
    EXPECT_EQ(last, 0);
    EXPECT_EQ(read, "<PULT Name=\"Ж\"><DISP/></PULT>");
    EXPECT_TRUE(fed.WaitEnd());

    // One part of two, then the session stops: the reader fails, the download throws.
    CTextFeed broken;
    const size_t before = SentOf(CMesDisp::mesGetConfig).size();
    auto r2 = Run([&] { m_Session->GetConfig(broken); });
    ASSERT_TRUE(WaitSentOf(CMesDisp::mesGetConfig, before + 1));
    CMesDisp m;
    m.Create_Config(1, 2, L"<PULT>");
    Deliver({m});
    ASSERT_TRUE(WaitUntil([&] { return broken.Size() == 6; }));
    auto failing = std::async(std::launch::async, [&] {
        char buf[16];
        return broken.Read(6, buf, sizeof buf);
    });
    m_Session->Stop();
    EXPECT_EQ(r2.get(), L"Not receive configuration");
    EXPECT_EQ(failing.get(), -1);
    EXPECT_FALSE(broken.WaitEnd());
    EXPECT_EQ(broken.Take(), "");
}

TEST_F(DispAskTest, StructUploadAnswersRequestsForPartsAndReturnsTheVerdict)
{
    DBString text(std::wstring(483, L'ж'));
    int result = -1;
    auto r = Run([&] { m_Session->SaveStruct(text.c_str(), result); });
    ASSERT_TRUE(WaitSentOf(CMesDisp::mesAcceptStruct, 1));
    int parts = 0;
    ASSERT_TRUE(SentOf(CMesDisp::mesAcceptStruct)[0].Parse_AcceptStruct(parts));
    EXPECT_EQ(parts, 3);

    struct Case
    {
        int asked;
        std::vector<int> sent;
    } cases[] = {{0, {1, 2, 3}}, {2, {2}}, {4, {}}};
    size_t seen = 0;
    for (const Case& c : cases) {
        CMesDisp get;
        get.Create_GetStruct(c.asked);
        Deliver({get});
        if (!c.sent.empty())
            ASSERT_TRUE(WaitSentOf(CMesDisp::mesStruct, seen + c.sent.size()));
        else
            std::this_thread::sleep_for(50ms);
        auto got = SentOf(CMesDisp::mesStruct);
        ASSERT_EQ(got.size(), seen + c.sent.size()) << "asked " << c.asked;
        for (size_t i = 0; i < c.sent.size(); ++i) {
            int part = 0;
            DBString t;
            ASSERT_TRUE(got[seen + i].Parse_Struct(part, t));
            EXPECT_EQ(part, c.sent[i]);
            EXPECT_EQ(t.size(), part == 3 ? 1u : 241u);
        }
        seen = got.size();
    }
    CMesDisp verdict;
    verdict.Create_StructAccepted(5);
    Deliver({verdict});
    EXPECT_EQ(r.get(), L"ok");
    EXPECT_EQ(result, 5);
}

TEST(DispText, TextsAreCutIntoPartsOf241Characters)
{
    struct Case
    {
        size_t len;
        size_t parts;
        size_t last;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {241, 1, 241}, {482, 2, 241}, {483, 3, 1}};
    for (const Case& c : cases) {
        auto parts = CSendDisp::CutParts(DBString(std::wstring(c.len, L'a')));
        ASSERT_EQ(parts.size(), c.parts) << c.len;
        EXPECT_EQ(parts.back().size(), c.last) << c.len;
    }
}

TEST(DispChangeUser, ProofDeciphersWithTheNewUsersKey)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    unsigned char block[CPackDisp::ImageSize];
    int n = CSendDisp::MakeChangeUserProof(L"", L"oper", L"", L"secret", block);
    EXPECT_GE(n, 8);
    EXPECT_LE(n, 11);
    DBString digest = DBString(L"secret").Md5Hash();
    CIdeaKey key;
    key.Set2(L"oper", L"", digest.c_str(), CSendDisp::Mask());
    CIdeaCtx ctx;
    ctx.Key(key.m_Key);
    unsigned char plain[8];
    ctx.Decrypt(block, plain, 1);
    const unsigned char expected[8] = {0x06, 0x00, 0x00, 0x10, 0x02, 0x00, 0xE0, 0xA8};
    EXPECT_EQ(0, std::memcmp(plain, expected, 8));
}

}  // namespace
