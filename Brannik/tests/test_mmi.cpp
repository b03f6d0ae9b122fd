// The MMI line: the frame reader's rules fed byte by byte, then the senders' idents,
// acknowledgements, resends and drops over a pseudo-terminal, with the reply list's clock
// and the send window's tick driven by the test.
#include "DeviceSilence.h"
#include "MMI.h"
#include "support/PtyLine.h"

#include "base/PoolThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace brantest;

namespace
{
class RecPort;

// One pool for every test: it outlives the ports and senders that run on it.
BasePoolThread& TestPool()
{
    static auto* pool = new BasePoolThread("test");
    return *pool;
}

class RecSender : public SendMMI
{
public:
    RecSender(BasePoolThread& pool, int address, RecPort& port) : SendMMI(pool, address), m_Port(port)
    {
        window.m_ManualTick = true;
        replies.m_Now = [this] { return m_Now.load(); };
    }
    ~RecSender() override { Stop(); }
    void IsNoLink() override { ++m_NoLink; }
    ReceivMMI& GetReceiv() override;
    void HandlingData(CPackMes& packet) override
    {
        std::lock_guard lk(m_Mutex);
        m_Handled.push_back(packet);
    }
    void OnSilence(bool silent, const DBString&) override { m_Silences.push_back(silent); }
    // Every change told to the program: true lost, false heard again.
    std::vector<bool> m_Silences;
    int Handled()
    {
        std::lock_guard lk(m_Mutex);
        return static_cast<int>(m_Handled.size());
    }

    // Read by the port's reader, moved on by the test.
    std::atomic<std::time_t> m_Now{1000};
    int m_NoLink = 0;

private:
    RecPort& m_Port;
    std::mutex m_Mutex;
    std::vector<CPackMes> m_Handled;
};

class RecPort : public ReceivMMI
{
public:
    explicit RecPort(BasePoolThread& pool) : ReceivMMI(pool), m_Pool(pool)
    {
        m_BackoffUs = [] { return 0; };
        SetSink(&m_ReportSink);
    }
    ~RecPort() override
    {
        Stop();
        m_Senders.clear();
    }
    SendMMI* GetSend(int address) override { return &Sender(address); }
    RecSender& Sender(int address)
    {
        std::lock_guard lk(m_Mutex);
        auto& s = m_Senders[address];
        if (!s)
        {
            s = std::make_unique<RecSender>(m_Pool, address, *this);
            s->SetSink(&m_ReportSink);
            s->Start();
        }
        return *s;
    }
    bool HasSender(int address)
    {
        std::lock_guard lk(m_Mutex);
        return m_Senders.count(address) != 0;
    }
    // The frames given to the sink's packet log, each with its direction.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> Logged()
    {
        std::lock_guard lk(m_SinkMutex);
        return m_Logged;
    }
    // Reports that contain `text`.
    int Reports(const std::wstring& text)
    {
        std::lock_guard lk(m_SinkMutex);
        int n = 0;
        for (auto& r : m_Reports)
            n += r.find(text) != std::wstring::npos;
        return n;
    }
    std::vector<std::wstring> Opens()
    {
        std::lock_guard lk(m_SinkMutex);
        std::vector<std::wstring> v;
        for (auto& r : m_Reports)
            if (r.rfind(L"ReceivMMI::Open", 0) != 0 && r.rfind(L"ReceivMMI::Close", 0) != 0)
                v.push_back(r);
        return v;
    }

    BasePoolThread& m_Pool;

private:
    std::mutex m_Mutex;
    // What the sink was told has a lock of its own: a sender reports under its window's lock,
    // and the senders are made under m_Mutex (one lock for both made a cycle).
    std::mutex m_SinkMutex;
    std::vector<std::wstring> m_Reports;
    std::vector<std::pair<int, std::vector<std::uint8_t>>> m_Logged;
    std::map<int, std::unique_ptr<RecSender>> m_Senders;

    // The port's reports and its senders', each a text of m_Reports.
    class Lines final : public CNullLinkSink
    {
    public:
        explicit Lines(RecPort& port) : m_Port(port) {}
        void BadPut(const wchar_t* text) override
        {
            std::lock_guard lk(m_Port.m_SinkMutex);
            m_Port.m_Reports.push_back(text);
        }
        void BadPutErr(const wchar_t* text, int) override { BadPut(text); }
        void BadPutMes(const wchar_t* text, const unsigned char*, int) override { BadPut(text); }
        void LogPut(typRec rec, const in6_addr&, int, const unsigned char* data, int length) override
        {
            std::lock_guard lk(m_Port.m_SinkMutex);
            m_Port.m_Logged.push_back({rec, std::vector<std::uint8_t>(data, data + length)});
        }

    private:
        RecPort& m_Port;
    };
    Lines m_ReportSink{*this};
};

ReceivMMI& RecSender::GetReceiv()
{
    return m_Port;
}

// Modem lines whose DSR never rises.
class DeadLines : public CMMILines
{
public:
    void ClrDTR(int) override { ++m_Clr; }
    void SetDTR(int) override {}
    bool IsDSR(int) override { return false; }
    int m_Clr = 0;
};

std::vector<std::uint8_t> Framed(CPackMes p)
{
    p.CalcCrc();
    std::vector<std::uint8_t> f{0xFF};
    for (int i = 0; i <= p.m_Len; ++i)
        f.push_back(p.m_Buf[i]);
    f.push_back(0xFF);
    f.push_back(0x00);
    return f;
}

// A state report of slot 3 of unit 0 to the node tool, with an ident when given.
CPackMes StateFrom3(int ident = 0)
{
    const unsigned char sost[5] = {0, 0, 1, 0, 0};
    CPackMes p(3, 8, 0);
    p.AddMes(CMes(0, 8, 0, 3, CMes::mesStateCLB, sost, 5));
    if (ident)
        p.SetIdent(ident);
    p.CalcCrc();
    return p;
}

bool HasByte(const std::vector<std::uint8_t>& frame, std::uint8_t b)
{
    for (std::size_t i = 1; i + 1 < frame.size(); ++i)
        if (frame[i] == b)
            return true;
    return false;
}
}  // namespace

TEST(MmiReader, FramesAreCheckedAndDroppedByTheLineRules)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const wchar_t* report;  // expected report, or null for none
        bool ackReaches3;       // sender 3 saw a sign of life
    };
    std::vector<std::uint8_t> overLong{0xFF};
    overLong.insert(overLong.end(), 100, 0x01);
    // The byte after 101 collected ones empties the buffer, even a start marker; what follows
    // until the next start marker is dropped with it.
    for (std::uint8_t b : {0xFF, 0x38, 0x41, 0x17, 0xFF})
        overLong.push_back(b);
    const std::vector<Case> cases = {
        {"ack of ident 1 from slot 3", {0xFF, 0x38, 0x41, 0x17, 0xFF}, nullptr, true},
        {"wrong check byte", {0xFF, 0x38, 0x42, 0x17, 0xFF}, L"Bad CRC -", false},
        {"too short", {0xFF, 0x00, 0xFF}, nullptr, false},
        {"bad structure", {0xFF, 0x38, 0x03, static_cast<std::uint8_t>(CPackMes::CalcCrc((const unsigned char*)"\x38\x03", 2) & 0x7F), 0xFF},
         L"Bad pack -", false},
        {"own echo", {0xFF, 0x83, 0x41, static_cast<std::uint8_t>(CPackMes::CalcCrc((const unsigned char*)"\x83\x41", 2) & 0x7F), 0xFF},
         nullptr, false},
        {"between other stations", {0xFF, 0x35, 0x41, static_cast<std::uint8_t>(CPackMes::CalcCrc((const unsigned char*)"\x35\x41", 2) & 0x7F), 0xFF},
         nullptr, false},
        {"over-long frame", overLong, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecPort port(TestPool());
        port.Feed(c.bytes.data(), static_cast<int>(c.bytes.size()));
        if (c.report)
            EXPECT_EQ(port.Reports(c.report), 1);
        else
            EXPECT_TRUE(port.Opens().empty()) << "unexpected report";
        EXPECT_EQ(port.HasSender(3) && port.Sender(3).window.LinkUp(), c.ackReaches3);
        EXPECT_FALSE(port.HasSender(8)) << "own frames never reach a sender";
        if (port.HasSender(3))
        {
            EXPECT_EQ(port.Sender(3).Handled(), 0);
        }
    }
}

// Every frame read reaches the port log as received (a bad one too, before it is checked),
// every frame written as sent: the port's sink has them with their direction.
TEST(MmiReader, FramesReadAndWrittenReachTheSinkWithTheirDirection)
{
    SerialDir dir;
    PtyLine line(dir.Path(), "usb-stm-bus");
    RecPort port(TestPool());
    const std::vector<std::uint8_t> good{0xFF, 0x38, 0x41, 0x17, 0xFF};
    const std::vector<std::uint8_t> bad{0xFF, 0x38, 0x42, 0x17, 0xFF};
    port.Feed(good.data(), static_cast<int>(good.size()));
    port.Feed(bad.data(), static_cast<int>(bad.size()));
    ASSERT_TRUE(port.Open("usb-stm-bus", 0));
    ASSERT_TRUE(port.Put(StateFrom3()));
    const auto written = line.Frames(1);
    ASSERT_EQ(written.size(), 1u);
    port.Close();
    const auto logged = port.Logged();
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].first, ILinkSink::recReceived);
    EXPECT_EQ(logged[1].first, ILinkSink::recReceived);
    EXPECT_EQ(logged[2].first, ILinkSink::recSent);
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<std::uint8_t>& fed = i == 0 ? good : bad;
        EXPECT_EQ(logged[i].second, std::vector<std::uint8_t>(fed.begin(), fed.end() - 1)) << i;
    }
    EXPECT_FALSE(logged[2].second.empty());
}

TEST(MmiReader, AFrameSplitOverReadsAndSilenceIsAssembled)
{
    SerialDir dir;
    PtyLine line(dir.Path(), "usb-node-if00");
    RecPort port(TestPool());
    ASSERT_TRUE(port.Open("usb-node-if00", 0));
    const auto f = Framed(StateFrom3());
    line.Write({f.begin(), f.begin() + 3});
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // longer than the 100 ms idle
    line.Write({f.begin() + 3, f.end()});
    for (int i = 0; i < 200 && !(port.HasSender(3) && port.Sender(3).Handled() == 1); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(port.HasSender(3));
    EXPECT_EQ(port.Sender(3).Handled(), 1);
    port.Close();
}

TEST(MmiReader, OpenReportsSpeedAndAClosedPortWritesNothing)
{
    SerialDir dir;
    PtyLine line(dir.Path(), "usb-node-if00");
    RecPort port(TestPool());
    EXPECT_FALSE(port.Put(StateFrom3()));
    ASSERT_TRUE(port.Open("usb-node-if00", 2));
    port.Close();
    EXPECT_TRUE(port.Open("usb-node-if00", 3));
    EXPECT_EQ(port.Reports(L"Bad speed USB port, must 0 (9600) or 1 (19200) or 2 (38400))"), 1);
    EXPECT_EQ(port.SpeedIndex(), 2);
    port.Close();
    EXPECT_FALSE(port.Open("no-such-adapter", 0));
    EXPECT_EQ(port.Reports(L"Error open hjn "), 1);
    EXPECT_TRUE(line.Read(1, 100).empty());
}

TEST(MmiReader, AnMmiAdapterWithoutDsrIsNotWrittenAndOthersAre)
{
    SerialDir dir;
    PtyLine mmi(dir.Path(), "usb-MMI-bus");
    PtyLine plain(dir.Path(), "usb-stm-bus");
    for (auto [name, granted] : {std::pair{"usb-MMI-bus", false}, std::pair{"usb-stm-bus", true}})
    {
        SCOPED_TRACE(name);
        RecPort port(TestPool());
        auto lines = std::make_unique<DeadLines>();
        DeadLines* dead = lines.get();
        port.m_Lines = std::move(lines);
        ASSERT_TRUE(port.Open(name, 0));
        EXPECT_EQ(port.Put(StateFrom3()), granted);
        EXPECT_EQ(port.Reports(L"Failed output in USB port -"), granted ? 0 : 1);
        EXPECT_EQ(dead->m_Clr, granted ? 1 : ReceivMMI::s_LineTries);
        port.Close();
    }
    EXPECT_TRUE(mmi.Read(1, 100).empty());
    EXPECT_EQ(plain.Frames(1).size(), 1u);
}

TEST(MmiSender, IdentsRunFromOneTo63AndNeverZero)
{
    RecPort port(TestPool());
    RecSender& s = port.Sender(3);
    std::vector<int> got;
    for (int i = 0; i < 64; ++i)
        got.push_back(s.NextIdent());
    EXPECT_EQ(got.front(), 1);
    EXPECT_EQ(got[62], 63);
    EXPECT_EQ(got[63], 1);
}

TEST(MmiSender, RepeatedIdentsAreAcknowledgedAgainButHandledOnce)
{
    SerialDir dir;
    PtyLine line(dir.Path(), "usb-node-if00");
    RecPort port(TestPool());
    ASSERT_TRUE(port.Open("usb-node-if00", 1));
    RecSender& s = port.Sender(3);

    const auto with5 = Framed(StateFrom3(5));
    line.Write(with5);
    ASSERT_EQ(line.Frames(1).size(), 1u);
    line.Write(with5);
    auto frames = line.Frames(2);
    ASSERT_EQ(frames.size(), 2u);
    for (auto& f : frames)
    {
        EXPECT_EQ(f[1], 0x83) << "from the node tool to slot 3";
        EXPECT_TRUE(HasByte(f, 0x45)) << "acknowledgement of ident 5";
    }
    EXPECT_EQ(s.Handled(), 1);

    // More than 60 s later the same ident is a new packet.
    s.m_Now += 61;
    line.Write(with5);
    line.Frames(3);
    EXPECT_EQ(s.Handled(), 2);

    // Two idents are remembered: a third forgets the oldest.
    line.Write(Framed(StateFrom3(6)));
    line.Frames(4);
    line.Write(Framed(StateFrom3(7)));
    line.Frames(5);
    EXPECT_EQ(s.Handled(), 4);
    line.Write(with5);
    line.Frames(6);
    EXPECT_EQ(s.Handled(), 5);
    port.Close();
}

TEST(MmiWindow, AnUnacknowledgedPacketIsWrittenFiveTimesTwoSecondsApartThenDropped)
{
    SerialDir dir;
    PtyLine line(dir.Path(), "usb-node-if00");
    RecPort port(TestPool());
    ASSERT_TRUE(port.Open("usb-node-if00", 2));
    RecSender& s = port.Sender(3);

    PackMMI p(StateFrom3(), true);
    ASSERT_TRUE(s.window.Put(p));
    ASSERT_EQ(line.Frames(1).size(), 1u);
    const std::uint8_t ident = line.Frames(1)[0][2];
    EXPECT_EQ(ident, 0x81);
    for (int write = 2; write <= 5; ++write)
    {
        for (int t = 0; t < 9; ++t)
            s.window.Tick();
        EXPECT_EQ(line.Frames(write, 150).size(), static_cast<size_t>(write - 1)) << "resent too early";
        s.window.Tick();
        auto frames = line.Frames(write);
        ASSERT_EQ(frames.size(), static_cast<size_t>(write));
        EXPECT_EQ(frames.back()[2], ident) << "a resend keeps its ident";
    }
    EXPECT_EQ(s.window.InFlight(), 1);
    s.window.Tick();
    EXPECT_EQ(s.window.InFlight(), 0);
    EXPECT_EQ(line.Frames(6, 150).size(), 5u);
    port.Close();
}

TEST(MmiWindow, AcknowledgementFreesTheWindowAndLetsAWaitingPutGoOn)
{
    SerialDir dir;
    PtyLine line(dir.Path(), "usb-node-if00");
    RecPort port(TestPool());
    ASSERT_TRUE(port.Open("usb-node-if00", 2));
    RecSender& s = port.Sender(3);

    PackMMI first(StateFrom3(), true);
    ASSERT_TRUE(s.window.Put(first));
    auto second = std::async(std::launch::async, [&] {
        PackMMI p(StateFrom3(), true);
        return s.window.Put(p);
    });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // An acknowledgement of another ident changes nothing but is a sign of life.
    const unsigned char other = 9;
    s.MngReply(&other, 1);
    EXPECT_TRUE(s.window.LinkUp());
    EXPECT_EQ(s.window.InFlight(), 1);
    const unsigned char one = 1;
    s.MngReply(&one, 1);
    EXPECT_TRUE(second.get());
    auto frames = line.Frames(2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1][2], 0x82);

    // Without an ident a packet passes once, with no ident byte, and is not kept.
    s.MngReply(frames.empty() ? nullptr : &frames[1][2], 0);
    const unsigned char two = 2;
    s.MngReply(&two, 1);
    PackMMI plain(StateFrom3(), false);
    ASSERT_TRUE(s.window.Put(plain));
    frames = line.Frames(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2][2] & 0xC0, 0) << "no ident byte";
    EXPECT_EQ(s.window.InFlight(), 0);
    port.Close();
}

TEST(MmiWindow, LostContactIsReportedOnceAfterElevenDropsAndClearedWhenHeardAgain)
{
    devsilence::Tables_rc();
    RecPort port(TestPool());
    RecSender& s = port.Sender(4);
    // A closed port fails every write: a packet in flight needs a successful first write, so
    // put packets through a stub line that takes them.
    SerialDir dir;
    PtyLine line(dir.Path(), "usb-node-if00");
    ASSERT_TRUE(port.Open("usb-node-if00", 2));
    s.MngReply(nullptr, 0);  // the address has answered
    auto dropOne = [&] {
        PackMMI p(StateFrom3(), true);
        ASSERT_TRUE(s.window.Put(p));
        for (int t = 0; t < 41; ++t)
            s.window.Tick();
        ASSERT_EQ(s.window.InFlight(), 0);
    };
    // The shared words: the node and its port, and what to check.
    const std::wstring lost = devsilence::Node(4, "usb-node-if00").c_str();
    ASSERT_NE(lost.find(L"usb-node-if00"), std::wstring::npos) << lost;
    for (int i = 0; i < 10; ++i)
        dropOne();
    EXPECT_EQ(port.Reports(lost), 0);
    EXPECT_TRUE(s.m_Silences.empty());
    dropOne();
    EXPECT_EQ(port.Reports(lost), 1);
    EXPECT_EQ(s.m_Silences, std::vector<bool>{true});
    for (int i = 0; i < 11; ++i)
        dropOne();
    EXPECT_EQ(port.Reports(lost), 1) << "once per loss of contact";
    EXPECT_EQ(s.m_Silences, std::vector<bool>{true});
    // Heard again: cleared once, however often it answers; a new loss is told again.
    s.MngReply(nullptr, 0);
    s.MngReply(nullptr, 0);
    EXPECT_EQ(s.m_Silences, (std::vector<bool>{true, false}));
    for (int i = 0; i < 11; ++i)
        dropOne();
    EXPECT_EQ(port.Reports(lost), 2);
    EXPECT_EQ(s.m_Silences, (std::vector<bool>{true, false, true}));
    port.Close();
}
