// The page engine's rules with a scripted device behind a recording host: the row a
// descriptor gives, the acknowledgement rules of fragment writes, the tries of a request.
#include "IapPage.h"

#include "DeviceSilence.h"

#include "support/TestHome.h"
#include "testsupport/FirmwareImage.h"
#include "v7/PackV7.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace {

class Host : public CPageHost
{
public:
    bool IsV7() const override { return m_V7; }
    bool UnitMode() const override { return m_UnitMode; }
    bool TargetIap() override { return true; }
    bool Connected() override { return true; }
    int WaitMs() override { return 150; }
    int HorizonMs() override { return m_HorizonMs; }
    int AnswerMs() override { return m_AnswerMs; }
    // The engine asks what the link heard as each request goes and each time a wait runs
    // out. A test may hold it at one of these questions: what the unit does meanwhile (the
    // link hears from it, it answers) is there when the engine goes on, however late the
    // test's thread comes to it.
    unsigned long Heard() override
    {
        std::unique_lock lk(m_Mutex);
        ++m_HeardCalls;
        if (m_HeardCalls == m_HoldAt) {
            m_Held = true;
            m_HeardAsked.notify_all();
            m_HeardAsked.wait(lk, [&] { return !m_Held; });
        }
        return m_Heard;
    }
    // The engine is held at its n-th question (set before it gets there).
    void HoldAt(int n)
    {
        std::lock_guard lk(m_Mutex);
        m_HoldAt = n;
    }
    bool WaitHeld()
    {
        std::unique_lock lk(m_Mutex);
        return m_HeardAsked.wait_for(lk, std::chrono::seconds(10), [&] { return m_Held; });
    }
    // Lets the engine go on, to be held next at its n-th question (0: not again).
    void Release(int next = 0)
    {
        {
            std::lock_guard lk(m_Mutex);
            m_HoldAt = next;
            m_Held = false;
        }
        m_HeardAsked.notify_all();
    }
    int m_HeardCalls = 0, m_HoldAt = 0;
    bool m_Held = false;
    std::condition_variable m_HeardAsked;
    // The link hears from the unit as each request goes (its acknowledgement).
    std::atomic<bool> m_Acks{false};
    // The link's peer (a relay) falls silent once it has taken the request: the first
    // question as a wait runs out probes it, the next finds the probe given up.
    std::atomic<bool> m_PeerStops{false};
    std::atomic<int> m_Probes{0};
    bool PeerGone() override { return m_PeerStops && m_Probes++ > 0; }
    bool Batch() const override { return false; }
    bool SendIap(const unsigned char* r, int n) override
    {
        std::lock_guard lk(m_Mutex);
        m_Sent.emplace_back(r, r + n);
        if (m_Acks)
            ++m_Heard;
        return true;
    }
    void SendUnitQueries() override {}
    void SendFindQueries() override {}
    void SendSlotConfig() override {}
    bool WaitRestart(CPage&) override { return true; }
    int FragCap() override { return 31; }
    bool DeviceIdent(CDeviceIdent& d) override
    {
        std::lock_guard lk(m_Mutex);
        if (m_Told)
            d = m_Device;
        return m_Told;
    }
    void SendWho() override {}
    DBString Text(int id) override
    {
        if (id == 4108)
            return DBString("broken %d %d");
        if (id == 4171)
            return DBString("page %d");
        return DBString(std::to_string(id));
    }
    DBString NoAnswer(const DBString& text, bool heard) override
    {
        return text + DBString(heard ? " [device silent]" : " [link silent]");
    }
    DBString JobHead(int, int, const std::string&) override { return DBString(); }
    void LogErr(const DBString& t, int, bool) override
    {
        m_Error = t.ToStr();
        if (m_OnLogErr)
            m_OnLogErr();
    }
    void Log(const DBString& t, bool) override
    {
        if (m_V7)
            m_Error = t.ToStr();
    }
    void LogMes(const DBString& t, const unsigned char*, int n) override
    {
        std::lock_guard lk(m_Mutex);
        m_Mes.push_back({t.ToStr(), n});
    }
    void ShowErr(const DBString& t) override
    {
        std::lock_guard lk(m_Mutex);
        m_Shown.push_back(t.ToStr());
    }
    bool OnParam(CPage&) override { return true; }
    bool OnProc(CPage&, const unsigned char* d, int n, const unsigned char*, int) override
    {
        std::lock_guard lk(m_Mutex);
        m_Told = DecodeProcAnswer(d, n, m_Device);
        return true;
    }
    void JobEnded(CPage&, int, bool, bool failed) override
    {
        m_Failed = failed;
        m_Done = true;
        if (m_OnEnd)
            m_OnEnd();
    }
    std::optional<std::string> AskImageFile() override { return std::nullopt; }
    void PopupPageMenu(CPage&) override {}

    // Called on the job's thread as its end is told (a batch hands on its next step there).
    std::function<void()> m_OnEnd;
    // Called on the job's thread as it logs its failure.
    std::function<void()> m_OnLogErr;
    // The requests sent so far.
    std::vector<std::vector<unsigned char>> Sent()
    {
        std::lock_guard lk(m_Mutex);
        return m_Sent;
    }
    std::mutex m_Mutex;
    std::vector<std::vector<unsigned char>> m_Sent;
    std::atomic<bool> m_Done{false}, m_Failed{false};
    std::string m_Error;
    std::vector<std::string> m_Shown;  // the error line, each time it is set
    // Each LogMes: its text and how many bytes went with it to the log.
    std::vector<std::pair<std::string, int>> m_Mes;
    bool m_V7 = false;
    bool m_UnitMode = false;
    int m_HorizonMs = devsilence::s_HorizonMs;
    int m_AnswerMs = 600;
    // What the link has heard from its peer (a test raises it as the peer acknowledges).
    std::atomic<unsigned long> m_Heard{0};
    // What the device has told of itself.
    CDeviceIdent m_Device;
    bool m_Told = false;
};

struct Fixture
{
    tavrtest::ScopedHome home;
    BasePoolThread pool{"test"};
    Host host;
    CPageShared shared;
    CPage page{pool, host, shared};
    // The loader's row, idle: it shows whatever general parameters the device reports.
    CPage page0{pool, host, shared};
    explicit Fixture(bool v7 = false)
    {
        host.m_V7 = v7;
        page.Init(2);
        page0.Init(0);
    }
    ~Fixture()
    {
        host.Release();
        pool.Stop();
    }
    // The device's answer to the page (what the window hands it).
    void Answer(int sub, int frag, bool err = false, int code = 0)
    {
        if (host.m_V7) {
            unsigned char b[64];
            const int n = iap::AnswerV7Bytes(b, sizeof b, sub, err, 2, frag, code, nullptr, 0);
            CPackV7 p;
            p.SetAsk(CPackV7::typAskCmd, 3, CPackV7::dirFromLU, b, n);
            page.MngAskServ(p);
            return;
        }
        unsigned char c[64];
        const int n = iap::Answer(c, sizeof c, sub, err, 2, frag, code, nullptr, 0);
        page.MngAskChars(c, n, true, c, n);
    }
    // An answer with data, handed to every row as the window does.
    void AnswerRows(int sub, int devPage, const std::vector<unsigned char>& data)
    {
        unsigned char c[64];
        const int n = iap::Answer(c, sizeof c, sub, false, devPage, 0, 0, data.data(), static_cast<int>(data.size()));
        page0.MngAskChars(c, n, true, c, n);
        page.MngAskChars(c, n, true, c, n);
    }
    // The unit has told its processors (a lift unit, processor 1 of variant 1).
    bool TellUnit()
    {
        host.m_Told = true;
        return DecodeProcAnswer(std::vector<unsigned char>{14, 0x10, 0x01, 0, 1, 1, 2, 1, 2, 3}.data(), 10,
                                host.m_Device);
    }
    bool WaitSent(size_t n)
    {
        for (int i = 0; i < 400; ++i) {
            if (host.Sent().size() >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool WaitDone()
    {
        for (int i = 0; i < 600 && !host.m_Done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return host.m_Done;
    }
    // Bytes that are no image.
    std::string File(int bytes)
    {
        const std::string path = home.Path() + "/fw.b00";
        std::ofstream(path, std::ios::binary) << std::string(static_cast<size_t>(bytes), 'x');
        return path;
    }
    std::string Image(const tooltest::ImageSpec& s) { return tooltest::WriteImage(home.Path() + "/fw.b05", s); }
    std::string Image(int bytes)
    {
        tooltest::ImageSpec s;
        s.size = bytes;
        return Image(s);
    }
    // The write requests sent so far: their first fragments.
    std::vector<int> Writes()
    {
        std::vector<int> out;
        for (const auto& r : host.Sent())
            if (host.m_V7 ? (r[0] & 0x7F) == iap::iapWrite : iap::GetHeader(r.data()).sub == iap::iapWrite)
                out.push_back(host.m_V7 ? r[2] | (r[3] << 8) : iap::GetHeader(r.data()).frag);
        return out;
    }
};

TEST(IapPage, DescriptorsBecomeRows)
{
    Fixture f;
    struct Case
    {
        std::vector<unsigned char> d;
        int sost;
        bool activ;
        std::string text, name;
    } cases[] = {
        {{0x55, 0, 0, 0, 5, 3, 0, 0}, 2, false, "4172", ""},
        {{0xAA, 0x55, 0x00, 0x10, 5, 3, 0xFF, 0, 'A', 'B', 'C', 0}, 3, true, "4096", "ABC"},
        {{0xAA, 0, 0x00, 0x00, 5, 3, 0x01, 0, 'N', 'A', 'M', 'E', '1', '2', '3', '4'}, 3, false, "65536", "NAME1234"},
        // Partly written, as the device says: not "Loading", which reads as a load running.
        {{0xBB}, 1, false, "4220", ""},
        {{0x12}, 1, false, "4157", ""},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> d = c.d;
        d.resize(20, 'z');  // bytes after the sixteenth are never part of the name
        f.page.DisplayIAPPage(d.data());
        EXPECT_EQ(f.page.m_Sost, c.sost);
        EXPECT_EQ(f.page.m_Activ, c.activ);
        EXPECT_EQ(f.page.m_TextSost.ToStr(), c.text);
        EXPECT_EQ(f.page.m_NameIFD.ToStr(), c.name);
        EXPECT_EQ(f.page.m_Hard, d[4]);
    }
}

TEST(IapPage, LateAcknowledgementsWaitAndOneTooFarBreaksTheWrite)
{
    Fixture f;
    f.page.m_FileName = f.Image(96);
    f.page.Ask(CPage::askLoad);
    ASSERT_TRUE(f.WaitSent(1));
    f.Answer(iap::iapWrite, 0);  // the fragment just sent, again: keep waiting
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(f.host.Sent().size(), 1u);
    f.Answer(iap::iapWrite, 1);
    ASSERT_TRUE(f.WaitSent(2));
    f.Answer(iap::iapWrite, 3);  // fragment 2 expected
    ASSERT_TRUE(f.WaitDone());
    EXPECT_TRUE(f.host.m_Failed);
    EXPECT_EQ(f.host.m_Error, "broken 2 3");
    EXPECT_EQ(f.page.m_Sost, 1) << "the page the write began needs clearing";
}

TEST(IapPage, ARequestIsSentFiveTimesThenTheJobFails)
{
    Fixture f;
    f.page.Ask(CPage::askClear);
    ASSERT_TRUE(f.WaitDone());
    EXPECT_TRUE(f.host.m_Failed);
    // Five clear requests, then the state request of the failure.
    const auto sent = f.host.Sent();
    ASSERT_GE(sent.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(iap::GetHeader(sent[i].data()).sub, iap::iapClear);
}

// A request nobody answers goes again only while its next wait still ends within the
// link's horizon: the window below has resent it already, and a sixth wait used to keep a job
// on a silent bus for 152 s.
TEST(IapPage, ARequestGoesAgainOnlyWithinTheHorizon)
{
    struct Case
    {
        const char* link;
        int waitMs;
        int sends;
        long long longest;
    };
    // One wait the window's give-up (the relay), 10 s (a V7 link), 2 s (a serial line, no
    // window below: five sends).
    const Case cases[] = {{"relay", devsilence::s_WindowGiveUpMs, 2, 21000},
                          {"V7", 10000, 2, 20000},
                          {"serial", 2000, 5, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        int sends = 1;
        while (devsilence::SendAgain(sends, c.waitMs, devsilence::s_HorizonMs))
            ++sends;
        EXPECT_EQ(sends, c.sends);
        EXPECT_EQ(devsilence::LongestWait(c.waitMs, devsilence::s_HorizonMs), c.longest);
    }
    EXPECT_EQ(devsilence::s_HorizonMs, 21000);
    EXPECT_LE(devsilence::LongestWait(devsilence::s_WindowGiveUpMs, devsilence::s_HorizonMs),
              devsilence::s_HorizonMs);

    // The engine keeps to it: twice within a horizon of two waits, then the job fails.
    Fixture f;
    f.host.m_HorizonMs = 300;
    f.page.Ask(CPage::askClear);
    ASSERT_TRUE(f.WaitDone());
    EXPECT_TRUE(f.host.m_Failed);
    const auto sent = f.host.Sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(iap::GetHeader(sent[0].data()).sub, iap::iapClear);
    EXPECT_EQ(iap::GetHeader(sent[1].data()).sub, iap::iapClear);
    EXPECT_NE(iap::GetHeader(sent[2].data()).sub, iap::iapClear) << "a third clear went out";

    // Replies the unit marks faulty are no silence: they are asked again up to five sends,
    // however short the horizon.
    Fixture g;
    g.host.m_HorizonMs = 300;
    g.page.Ask(CPage::askClear);
    for (size_t k = 1; k <= 4; ++k) {
        ASSERT_TRUE(g.WaitSent(k));
        unsigned char c[64];
        const int n = iap::Answer(c, sizeof c, iap::iapClear, false, 2, 0, 0, nullptr, 0);
        g.page.MngAskChars(c, n, false, c, n);
    }
    ASSERT_TRUE(g.WaitDone());
    int clears = 0;
    for (const auto& r : g.host.Sent())
        clears += iap::GetHeader(r.data()).sub == iap::iapClear ? 1 : 0;
    EXPECT_EQ(clears, 5);
}

// The device refuses a request with one of its error codes: the text told names the page
// and the act, then the code and the device's own words for it; the answer's bytes go to
// the log with it, never into the text (a box once showed a run of hex pairs).
TEST(IapPage, AnErrorAnswerNamesThePageAndTheActAndLeavesItsBytesToTheLog)
{
    struct Job
    {
        CPage::typAsk ask;
        int sub;
        int act;  // the text of the act refused
    };
    const Job jobs[] = {{CPage::askClear, iap::iapClear, 4149}, {CPage::askLoad, iap::iapWrite, 4150}};
    for (bool v7 : {false, true})
        for (const Job& j : jobs)
            for (int code = 1; code <= 12; ++code) {
                SCOPED_TRACE(std::string(v7 ? "V7" : "V5") + " act " + std::to_string(j.act) + " code " +
                             std::to_string(code));
                Fixture f(v7);
                f.shared.s_MaxTotFrag = 1;
                if (v7) {
                    ASSERT_TRUE(f.TellUnit());
                }
                f.page.m_FileName = f.Image(4 * 32);
                f.page.Ask(j.ask);
                // Answered once its request is out: a load clears nothing first.
                ASSERT_TRUE(f.WaitSent(1));
                for (int i = 0; i < 400; ++i) {
                    const auto sent = f.host.Sent();
                    const int sub = v7 ? (sent.back()[0] & 0x7F) : iap::GetHeader(sent.back().data()).sub;
                    if (sub == j.sub)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                f.Answer(j.sub, 1, true, code);
                ASSERT_TRUE(f.WaitDone());
                EXPECT_TRUE(f.host.m_Failed);
                std::lock_guard lk(f.host.m_Mutex);
                ASSERT_EQ(f.host.m_Mes.size(), 1u);
                const std::string words = std::to_string(iap::ErrorTextId(code));
                EXPECT_EQ(f.host.m_Mes[0].first,
                          "page 2: " + std::to_string(j.act) + " (" + std::to_string(code) + ") " + words);
                EXPECT_GT(f.host.m_Mes[0].second, 0);
                // The job ends with the refusal itself; a busy unit tells that another
                // program may be loading it, a write into the running page what that is.
                std::string end = f.host.m_Mes[0].first;
                if (code == 7)
                    end += ": " + devsilence::OtherTool().ToStr();
                else if (code == 3)
                    end += ": " + devsilence::ActivePage().ToStr();
                EXPECT_EQ(f.host.m_Error, end);
            }
}

// Silence and slowness told apart by what the link heard after the request went: a unit
// that took a request (its link acknowledged it) is waited for up to the answer wait and
// never sent the request again; one that took nothing is sent it again within the horizon,
// and the job ends naming the peer that was silent.
TEST(IapPage, ASlowUnitIsWaitedForAndASilentOneEndsWithinTheHorizon)
{
    struct Case
    {
        const char* unit;
        bool acks;         // the link hears from the unit as soon as the clear goes
        // The engine's questions to the link (the first as the clear goes, one as each wait
        // runs out, one with each resend) at which the unit says "previous request not done"
        // and then answers (0: it does not; both 0: it never answers).
        int busyAt, answerAt;
        bool failed;
        int clears;
        std::string end;   // the end's text after the request's own
        bool peerStops = false;  // the relay took the request and then fell silent itself
    };
    // Waits of 150 ms and a horizon of two. A unit that answers does so within an answer
    // wait far longer than the test; one that never does is given one of four waits.
    const Case cases[] = {
        {"answers after 1.2 waits (12 s)", true, 0, 2, false, 1, ""},
        {"answers after 3 waits, within the answer wait", true, 0, 4, false, 1, ""},
        {"silent from the start", false, 0, 0, true, 2, " [link silent]"},
        // Its questions: the clear, a wait in vain, the resend, the resend's wait.
        {"back after the resend", false, 0, 4, false, 2, ""},
        {"busy answer to the resend", false, 4, 5, false, 2, ""},
        {"took the request and never answers", true, 0, 0, true, 1, " [device silent]"},
        // Within the horizon, long before the answer wait, and not sent again.
        {"its relay took the request and stopped", true, 0, 0, true, 1, " [link silent]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        Fixture f;
        f.host.m_HorizonMs = 300;
        f.host.m_AnswerMs = c.answerAt > 0 || c.peerStops ? 600000 : 600;
        f.host.m_Acks = c.acks;
        f.host.m_PeerStops = c.peerStops;
        f.host.HoldAt(c.busyAt > 0 ? c.busyAt : c.answerAt);
        f.page.Ask(CPage::askClear);
        if (c.busyAt > 0) {
            ASSERT_TRUE(f.host.WaitHeld());
            // The unit is back: its link hears it from now on.
            f.host.m_Acks = true;
            ++f.host.m_Heard;
            f.Answer(iap::iapClear, 0, true, 7);
            f.host.Release(c.answerAt);
        }
        if (c.answerAt > 0) {
            ASSERT_TRUE(f.host.WaitHeld());
            if (!f.host.m_Acks) {
                f.host.m_Acks = true;
                ++f.host.m_Heard;
            }
            const size_t before = f.host.Sent().size();
            f.Answer(iap::iapClear, 0);
            f.host.Release();
            ASSERT_TRUE(f.WaitSent(before + 1));
            f.AnswerRows(iap::iapDescr, 2, {0x55, 0, 0, 0, 5, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        }
        ASSERT_TRUE(f.WaitDone());
        EXPECT_EQ(f.host.m_Failed, c.failed);
        int clears = 0;
        for (const auto& r : f.host.Sent())
            clears += iap::GetHeader(r.data()).sub == iap::iapClear ? 1 : 0;
        EXPECT_EQ(clears, c.clears);
        if (c.failed) {
            EXPECT_EQ(f.host.m_Error, "4120" + std::string("4118") + c.end);
        }
    }
}

// A failed job reads the page back from the unit; the unit's report is what the row shows
// afterwards, also when it comes while the job still tells its failure (it was dropped as
// a stray answer to a running job, and the row was left saying the page needs clearing).
TEST(IapPage, AFailedJobsReadBackIsShownThoughItComesBeforeTheJobHasGone)
{
    Fixture f;
    f.host.m_UnitMode = true;
    f.shared.m_PausePercent = 1;
    std::vector<unsigned char> current = {0xAA, 0x55, 0x00, 0x10, 5, 3, 0xFF, 0, 'A', 'B', 'C', 0};
    current.resize(16);
    f.host.m_OnLogErr = [&] { f.AnswerRows(iap::iapDescr, 2, current); };
    f.page.Ask(CPage::askClear);
    ASSERT_TRUE(f.WaitSent(1));
    f.Answer(iap::iapClear, 0, true, 8);  // the current page cannot be cleared
    ASSERT_TRUE(f.WaitDone());
    EXPECT_TRUE(f.host.m_Failed);
    ASSERT_GE(f.host.Sent().size(), 3u);
    EXPECT_EQ(iap::GetHeader(f.host.Sent().back().data()).sub, iap::iapDescr);
    EXPECT_EQ(f.page.m_Sost, 3);
    EXPECT_TRUE(f.page.m_Activ);
    EXPECT_EQ(f.page.m_NameIFD.ToStr(), "ABC");
}

TEST(IapPage, AFileOfTheWrongLengthIsRefusedBeforeAnyFragment)
{
    Fixture f;
    f.page.m_FileName = f.File(33);
    f.page.Ask(CPage::askLoad);
    ASSERT_TRUE(f.WaitDone());
    EXPECT_TRUE(f.host.m_Failed);
    for (const auto& r : f.host.Sent())
        EXPECT_NE(iap::GetHeader(r.data()).sub, iap::iapWrite);
}

// A device that repeats each answer until the job has gone on (a request sent again after
// a slow answer gets two): the repeats reach the rows on the window thread while the job
// reads what the first ones stored, and a repeat of the previous answer that arrives while
// the next request is being sent does not stand for the next answer. The thread sanitizer
// build runs this to catch the job reading the rows' texts and the page count without the
// lock they are written under.
TEST(IapPage, RepeatedAnswersDuringARefreshLeaveTheRowsAsTheDeviceReported)
{
    Fixture f;
    const std::vector<unsigned char> param = {7, 4, 2, 1};
    const std::vector<unsigned char> empty = {0x55, 0, 0, 0, 6, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<unsigned char> holds = {0xAA, 0x00, 0x00, 0x02, 5, 3, 0, 0, 'F', 'W', 0, 0, 0, 0, 0, 0};
    auto repeat = [&f](int sub, int devPage, const std::vector<unsigned char>& data, const std::function<bool()>& on) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!on()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            f.AnswerRows(sub, devPage, data);
        }
        return true;
    };
    auto sent = [&f](size_t n) { return [&f, n] { return f.host.Sent().size() >= n; }; };
    f.page.Ask(CPage::askRefresh);
    ASSERT_TRUE(f.WaitSent(1));
    ASSERT_TRUE(repeat(iap::iapState, 0, {}, sent(2)));
    ASSERT_TRUE(repeat(iap::iapParam, 0, param, sent(3)));
    ASSERT_TRUE(repeat(iap::iapDescr, 1, empty, sent(4)));
    ASSERT_TRUE(repeat(iap::iapDescr, 2, holds, [&f] { return f.host.m_Done.load(); }));
    EXPECT_FALSE(f.host.m_Failed);
    const auto requests = f.host.Sent();
    ASSERT_EQ(requests.size(), 4u);
    const int subs[] = {iap::iapState, iap::iapParam, iap::iapDescr, iap::iapDescr};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(iap::GetHeader(requests[i].data()).sub, subs[i]) << i;
        EXPECT_EQ(iap::GetHeader(requests[i].data()).page, i < 2 ? 0 : static_cast<int>(i) - 1) << i;
    }
    EXPECT_EQ(f.shared.s_TotlPage, 2);
    EXPECT_EQ(f.shared.s_CurrPage, 1);
    EXPECT_EQ(f.page0.m_Hard, 7);
    EXPECT_EQ(f.page0.m_Soft, 4);
    EXPECT_EQ(f.page.m_Sost, 3);
    EXPECT_EQ(f.page.m_TextSost.ToStr(), "512");
    EXPECT_EQ(f.page.m_NameIFD.ToStr(), "FW");
    EXPECT_EQ(f.page.m_Hard, 5);
}

// An intercom call while a fragment is on its way: the window marks the line busy and wakes
// every page. What the device answered meanwhile is taken once the call ends; only a
// fragment without an answer goes again.
TEST(IapPage, AnIntercomCallDuringAWriteSendsAgainOnlyWhatTheDeviceHasNotAnswered)
{
    for (bool answeredDuringCall : {true, false}) {
        Fixture f;
        f.page.m_FileName = f.Image(96);
        f.page.Ask(CPage::askLoad);
        ASSERT_TRUE(f.WaitSent(1));
        f.shared.SetIntercom(true);
        f.page.SetEventAsk();
        if (answeredDuringCall)
            f.Answer(iap::iapWrite, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(f.host.Sent().size(), 1u) << "nothing goes out while the call lasts";
        f.shared.SetIntercom(false);
        ASSERT_TRUE(f.WaitSent(2));
        const std::vector<int> want = answeredDuringCall ? std::vector<int>{0, 1} : std::vector<int>{0, 0};
        EXPECT_EQ(f.Writes(), want) << answeredDuringCall;
        f.page.Break(false);
    }
}

// A V7 device that names a fragment inside the request it was sent took the fragments
// before it: only the rest goes again, and the page is complete when it names the one
// after the last.
TEST(IapPage, AV7WriteWhoseLastFragmentWasLostSendsThatFragmentAlone)
{
    Fixture f(true);
    f.shared.s_MaxTotFrag = 31;
    ASSERT_TRUE(f.TellUnit());
    f.page.m_FileName = f.Image(35 * 32);  // two requests: 31 fragments, then 4
    f.page.Ask(CPage::askLoad);
    ASSERT_TRUE(f.WaitSent(1));
    f.Answer(iap::iapWrite, 31);
    ASSERT_TRUE(f.WaitSent(2));
    f.Answer(iap::iapWrite, 34);  // fragment 34, the last, did not arrive
    ASSERT_TRUE(f.WaitSent(3));
    const auto sent = f.host.Sent();
    EXPECT_EQ(f.Writes(), (std::vector<int>{0, 31, 34}));
    EXPECT_EQ(sent[2][0], 0x04) << "still the file's last request";
    EXPECT_EQ(sent[2].size(), 4u + 32u) << "one fragment";
    EXPECT_TRUE(std::equal(sent[2].begin() + 4, sent[2].end(), sent[1].begin() + 4 + 3 * 32));
    f.Answer(iap::iapWrite, 35);
    ASSERT_TRUE(f.WaitSent(4));
    EXPECT_EQ(f.host.Sent()[3][0], iap::iapState) << "the page is read back";
    f.page.Break(false);
}

// After a job that failed or was cancelled the row shows the page as the device holds it,
// with that state's button (not the job's progress and its Cancel), and the device is asked
// for the page again; the error line is emptied when the next job starts.
TEST(IapPage, AFailedLoadLeavesTheRowAsTheDeviceHoldsThePage)
{
    struct Case
    {
        const char* name;
        int answered;  // write requests the device answers before it falls silent
    };
    for (const Case& c : {Case{"silent at once", 0}, Case{"silent after a request", 1}}) {
        Fixture f(true);
        f.shared.s_MaxTotFrag = 1;
        ASSERT_TRUE(f.TellUnit());
        // The page was reported empty before the load.
        std::vector<unsigned char> empty(16, 0);
        empty[0] = 0x55;
        f.page.DisplayIAPPage(empty.data());
        ASSERT_EQ(f.page.m_Sost, 2);
        f.page.m_FileName = f.Image(4 * 32);
        f.page.Ask(CPage::askLoad);
        for (int i = 0; i < c.answered; ++i) {
            ASSERT_TRUE(f.WaitSent(static_cast<size_t>(i + 1)));
            f.Answer(iap::iapWrite, i + 1);
        }
        ASSERT_TRUE(f.WaitDone()) << c.name;
        EXPECT_TRUE(f.host.m_Failed) << c.name;
        EXPECT_EQ(f.page.m_Sost, 1) << c.name << ": partly written, it needs clearing";
        EXPECT_EQ(f.page.m_TextSost.ToStr(), "4220") << c.name;
        const auto sent = f.host.Sent();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[sent.size() - 2][0], iap::iapState) << c.name << ": the page is asked for again";
        EXPECT_EQ(sent.back()[0], iap::iapDescr) << c.name;
        ASSERT_FALSE(f.host.m_Shown.empty());
        EXPECT_EQ(f.host.m_Shown.front(), "") << "the job's start empties the error line";
        EXPECT_NE(f.host.m_Shown.back(), "") << c.name << ": the failure is told";
    }
}

// A cancel during a write waits for the device's answer to it before the page is erased.
TEST(IapPage, ACancelledWriteIsAnsweredBeforeThePageIsErased)
{
    Fixture f(true);
    f.shared.s_MaxTotFrag = 1;
    ASSERT_TRUE(f.TellUnit());
    f.page.m_FileName = f.Image(4 * 32);
    f.page.Ask(CPage::askLoad);
    ASSERT_TRUE(f.WaitSent(1));
    std::thread cancel([&] { f.page.Break(false); });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    auto erased = [&] {
        for (const auto& r : f.host.Sent())
            if ((r[0] & 0x7F) == iap::iapClear)
                return true;
        return false;
    };
    EXPECT_FALSE(erased()) << "the erase waits for the write in flight";
    f.Answer(iap::iapWrite, 1);
    cancel.join();
    EXPECT_TRUE(erased());
    EXPECT_FALSE(f.host.m_Failed) << "a cancel is no failure";
}

// Before the first fragment the file must name the device: an image without a descriptor
// (cut short, say) or built for another device is refused with its reason.
TEST(IapPage, AnImageThatDoesNotNameTheDeviceIsRefusedBeforeAnyFragment)
{
    struct Case
    {
        tooltest::ImageSpec spec;
        const char* error;
    } cases[5];
    cases[0].spec.descriptor = false;
    cases[0].error = "4192";
    cases[1].spec.badCrc = true;
    cases[1].error = "4191";
    cases[2].spec.typ = 0x1002;
    cases[2].error = "4210";
    cases[3].spec.local = 3;
    cases[3].error = "4194";
    cases[4].spec.typProc = 5;
    cases[4].error = "4195";
    for (const Case& c : cases) {
        Fixture f;
        f.host.m_Told = true;
        ASSERT_TRUE(DecodeProcAnswer(std::vector<unsigned char>{14, 0x10, 0x01, 0, 1, 1, 2, 1, 2, 3}.data(), 10,
                                     f.host.m_Device));
        f.page.m_FileName = f.Image(c.spec);
        f.page.Ask(CPage::askLoad);
        ASSERT_TRUE(f.WaitDone());
        EXPECT_TRUE(f.host.m_Failed);
        EXPECT_EQ(f.host.m_Error.substr(0, 4), c.error);
        EXPECT_TRUE(f.Writes().empty()) << c.error;
    }
}

// A batch hands its next step on from the end of the job before it; the window thread may
// ask for it before that job's thread has gone back to the pool. The next job runs all the
// same: here the first job's thread stays in its end until the window's ask has returned, or
// for half a second, which an ask that waits for that thread's return needs.
TEST(IapPage, AJobAskedForAtTheEndOfTheOneBeforeRuns)
{
    for (const bool v7 : {false, true}) {
        Fixture f(v7);
        f.page.m_FileName = f.File(33);  // each load is refused at once
        std::mutex m;
        std::condition_variable cv;
        int ended = 0;
        bool asked = false;
        std::thread window;
        f.host.m_OnEnd = [&] {
            std::unique_lock lk(m);
            if (++ended > 1) {
                cv.notify_all();
                return;
            }
            window = std::thread([&] {
                f.page.Ask(CPage::askLoad);
                std::lock_guard g(m);
                asked = true;
                cv.notify_all();
            });
            cv.wait_for(lk, std::chrono::milliseconds(500), [&] { return asked; });
        };
        f.page.Ask(CPage::askLoad);
        std::unique_lock lk(m);
        const bool second = cv.wait_for(lk, std::chrono::seconds(30), [&] { return ended == 2; });
        lk.unlock();
        if (window.joinable())
            window.join();
        EXPECT_TRUE(second) << (v7 ? "V7" : "bus") << ": the second job never ran";
    }
}

}  // namespace

// An intercom session whose end alert never comes: the row's error line says the job waits
// for the line, and past the link's horizon the job ends with that cause.
TEST(IapPage, AnIntercomSessionLeftOnIsToldAndEndsTheJobPastTheHorizon)
{
    Fixture f;
    f.host.m_HorizonMs = 300;
    f.shared.SetIntercom(true);
    f.page.Ask(CPage::askClear);
    ASSERT_TRUE(f.WaitDone());
    EXPECT_TRUE(f.host.m_Failed);
    EXPECT_TRUE(f.host.Sent().empty() || iap::GetHeader(f.host.Sent()[0].data()).sub != iap::iapClear)
        << "nothing went out while the line was held";
    std::lock_guard lk(f.host.m_Mutex);
    EXPECT_NE(std::find(f.host.m_Shown.begin(), f.host.m_Shown.end(), devsilence::IntercomWait().ToStr()),
              f.host.m_Shown.end());
    EXPECT_EQ(f.host.m_Error, devsilence::IntercomHeld(1).ToStr());
}

// The unit took the activation and then says nothing after its restart: the job ends within
// the horizon, and neither the end nor the row says the image is not loaded; it may run.
TEST(IapPage, AUnitSilentAfterItsRestartLeavesTheActivationUnconfirmed)
{
    Fixture f(true);
    f.host.m_HorizonMs = 300;
    f.page.Ask(CPage::askActiv);
    ASSERT_TRUE(f.WaitSent(1));
    f.Answer(iap::iapActiv, 0);
    const auto answered = std::chrono::steady_clock::now();
    ASSERT_TRUE(f.WaitDone());
    EXPECT_LT(std::chrono::steady_clock::now() - answered, std::chrono::milliseconds(2000));
    EXPECT_TRUE(f.host.m_Failed);
    int params = 0;
    for (const auto& r : f.host.Sent())
        params += (r[0] & 0x7F) == iap::iapParam ? 1 : 0;
    EXPECT_EQ(params, 2) << "the general parameters, once more within the horizon";
    EXPECT_EQ(f.host.m_Error, devsilence::ActivUnconfirmed(2, DBString("4109 [link silent]")).ToStr());
    EXPECT_EQ(f.page.m_TextSost.ToStr(), devsilence::UnconfirmedRow().ToStr());
}
