// How the failures that nobody asked about reach the screen: few notices, plain words for
// a datagram that cannot be sent, whatever the network or the links' threads throw at the
// program.
#include "KordaleNotices.h"
#include "KordaleRes.h"

#include "base/AppStart.h"
#include "base/BaseLog.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <thread>
#include <vector>

using namespace tavrtest;

namespace {

// However many reports the links' threads hand over at once, a few distinct texts wait and
// the window thread is called once for all of them.
TEST(KordaleNotices, ManyThreadsReportingCallTheWindowThreadOnce)
{
    CNoticeQueue queue;
    std::atomic<int> calls{0};
    constexpr int Threads = 4, Each = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < Each; ++i) {
                // The same fault again and again, and texts that differ every time.
                const DBString text = i % 2 ? DBString(L"fault") : DBString(std::to_string(t * Each + i));
                if (queue.Put(text))
                    ++calls;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(calls, 1);
    const std::vector<DBString> taken = queue.Take();
    EXPECT_LE(taken.size(), CNoticeQueue::MaxWaiting);
    EXPECT_EQ(std::set<DBString>(taken.begin(), taken.end()).size(), taken.size()) << "no text twice";
    EXPECT_EQ(queue.Dropped() + taken.size(), uint64_t(Threads * Each));
    // Taken: the next report calls the window thread again.
    EXPECT_TRUE(queue.Put(L"later"));
    EXPECT_FALSE(queue.Put(L"later still"));
    EXPECT_EQ(queue.Take().size(), 2u);
}

TEST(KordaleNotices, ATextIsShownOnceInItsIntervalAndOnlyAFewAreOpen)
{
    CNoticeGate gate;
    const int64_t t0 = 1'000'000;
    EXPECT_TRUE(gate.Offer(L"no link", 0, t0));
    EXPECT_FALSE(gate.Offer(L"no link", 0, t0 + 1)) << "the same fault again: already said";
    EXPECT_FALSE(gate.Offer(L"no link", 0, t0 + CNoticeGate::RepeatSeconds - 1));
    EXPECT_TRUE(gate.Offer(L"no link", 0, t0 + CNoticeGate::RepeatSeconds));
    // With the open notices at their limit another text is only in the log, and can still
    // be shown once a window has gone.
    EXPECT_FALSE(gate.Offer(L"other", CNoticeGate::MaxOpen, t0));
    EXPECT_TRUE(gate.Offer(L"other", CNoticeGate::MaxOpen - 1, t0));
    // Texts that differ every time (a peer's bytes in them) do not make it remember without end.
    for (int i = 0; i < 100000; ++i)
        gate.Offer(DBString(std::to_string(i)), 0, t0);
    EXPECT_LE(gate.Remembered(), CNoticeGate::MaxRemembered);
}

// The network layer's reports of a datagram that cannot be sent are one notice in plain
// words, whichever socket and address said it; other reports stay as they are.
TEST(KordaleNotices, ADatagramThatCannotBeSentIsSaidInPlainWords)
{
    ScopedHome home;
    ResetStringTables();
    CAppStart::FillLibTables();
    Kordale_rc();
    KordaleENU_rc();
    for (bool enu : {false, true}) {
        g_StringENU = enu;
        const DBString reason = CBaseLog::CnvErr(L"", EINVAL).substr(2);
        const DBString plain = DBString(_S_(IDS_SEND_FAILED)) + L" " + reason;
        EXPECT_EQ(NoticeText(CBaseLog::CnvErr(L"CSendDisp::SendSocket: Send()", EINVAL)), plain);
        EXPECT_EQ(NoticeText(CBaseLog::CnvErr(L"CReceivDisp::Send sendto() aLen=98, IP:Port= ::1|0 ", EINVAL)), plain);
        EXPECT_EQ(NoticeText(CBaseLog::CnvErr(L"CReceivV7::Send sendto()", EINVAL)), plain);
        EXPECT_EQ(NoticeText(L"Not lint with device LB 7 Lift"), DBString(L"Not lint with device LB 7 Lift"));
    }
    for (int id : {IDS_NO_LIFT, IDS_BAD_PEER, IDS_SEND_FAILED}) {
        g_StringENU = false;
        EXPECT_NE(DBString(_S_(id)).find_first_of(L"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"), DBString::npos) << id;
        g_StringENU = true;
        const DBString en = _S_(id);
        EXPECT_FALSE(en.empty()) << id;
        EXPECT_EQ(en.find_first_of(L"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"), DBString::npos) << id;
    }
    g_StringENU = false;
}

// A box's text in lines the screen takes: broken at blanks, a word longer than a line on
// its own line, line ends and other blanks kept.
TEST(KordaleNotices, BoxTextIsBrokenAtBlanksIntoLinesTheScreenTakes)
{
    struct Case
    {
        const wchar_t* text;
        size_t width;
        const wchar_t* lines;
    };
    const Case cases[] = {
        {L"short", 10, L"short"},
        {L"one two three four", 9, L"one two\nthree\nfour"},
        {L"a /very/long/path/of/a/file b", 8, L"a\n/very/long/path/of/a/file\nb"},
        {L"first\nsecond line here", 11, L"first\nsecond line\nhere"},
        {L"two  blanks", 20, L"two  blanks"},
        {L"", 8, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxLines(c.text, c.width), DBString(c.lines)) << DBString(c.text).ToStr();
    const DBString refusal = L"Ключ установки DispMask: нет ни файла /tmp/tavr-home-SaoOlq/TAVR/etc/TAVRKeys.xml, ни "
                             L"файла /etc/TAVR/TAVRKeys.xml";
    const DBString lines = BoxLines(refusal);
    for (size_t at = 0, end = 0; at <= lines.size(); at = end + 1) {
        end = std::min(lines.find(L'\n', at), lines.size());
        EXPECT_LE(end - at, 64u);
    }
}

}  // namespace
