// The link base classes report to the sink they are given, and a link given none keeps its
// texts visible on the standard error stream.

#include "base/DBTime.h"
#include "base/ErrorXML.h"
#include "base/InputDrops.h"
#include "base/LinkSink.h"
#include "base/PoolThread.h"
#include "base/SysErrorText.h"
#include "base/Utils.h"
#include "base/ToolLogs.h"
#include "disp/ReceivDisp.h"
#include "disp/ReceivDispTwin.h"
#include "disp/SendDisp.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class RecordingSink : public ILinkSink
{
public:
    void BadPut(const wchar_t* text) override { Add(L"put " + std::wstring(text)); }
    void BadPutErr(const wchar_t* text, int error) override
    {
        Add(L"err " + std::wstring(text) + L" " + std::to_wstring(error));
    }
    void BadPutMes(const wchar_t* text, const unsigned char*, int length) override
    {
        Add(L"mes " + std::wstring(text) + L" " + std::to_wstring(length));
    }
    void LogPut(typRec rec, const in6_addr&, int port, const unsigned char*, int length) override
    {
        Add(L"log " + std::to_wstring(rec) + L" " + std::to_wstring(port) + L" " + std::to_wstring(length));
    }

    std::vector<std::wstring> Lines()
    {
        std::lock_guard lk(m_Mutex);
        return m_Lines;
    }
    bool Has(const std::wstring& line)
    {
        for (const std::wstring& l : Lines())
            if (l == line)
                return true;
        return false;
    }

private:
    void Add(std::wstring line)
    {
        std::lock_guard lk(m_Mutex);
        m_Lines.push_back(std::move(line));
    }
    std::mutex m_Mutex;
    std::vector<std::wstring> m_Lines;
};

// Links that leave every report to their base.
class PlainSendV7 : public CSendV7
{
public:
    using CSendV7::CSendV7;
    void IsNoLink() override {}
    CReceivV7* GetReceiv() override { return nullptr; }
};

class PlainReceivV7 : public CReceivV7
{
public:
    using CReceivV7::CReceivV7;
    ~PlainReceivV7() override { Stop(); }
    void HandlingData(const CPackV7&, const CSendV7*) override {}
    CSendV7* GetSend(const CIdentV7&) override { return nullptr; }
};

class PlainSendDisp : public CSendDisp
{
public:
    explicit PlainSendDisp(BasePoolThread* pool) : CSendDisp(pool, in6addr_loopback, 1, 0, nullptr) {}
    void LogSend(const in6_addr&, int, const CPackDisp&) override {}
    void LogReceive(const in6_addr&, int, const CPackDisp&) override {}
    int Send(const u8*, int length, const in6_addr&, int) override { return length; }
    void Disconnect(const in6_addr&, int) override {}
    void HandlingData(CPackDisp&) override {}
};

class PlainReceivDisp : public CReceivDisp
{
public:
    PlainReceivDisp(BasePoolThread* pool, bool large) : CReceivDisp(pool, large) { m_BindAddr = in6addr_loopback; }
    ~PlainReceivDisp() override { Stop(); }
    CSendDisp* GetSendRemote(const in6_addr&, int) override { return nullptr; }
};

const unsigned char kBytes[3] = {1, 2, 3};

// Every report of one link base, made as its own code makes them (a V7 receiver's notice
// and a V7 link's packets with its node are, to a sink that keeps no such kind, a line and
// a packet as any other).
struct Case
{
    const char* name;
    std::function<void(BasePoolThread&, ILinkSink*)> report;
    std::vector<std::wstring> expected;
};

template <class Link>
void Reports(Link& link, ILinkSink* sink, const std::function<void(Link&)>& calls)
{
    if (sink != nullptr)
        link.SetSink(sink);
    calls(link);
}

std::vector<Case> Cases()
{
    return {
        {"CSendV7",
         [](BasePoolThread& pool, ILinkSink* sink) {
             PlainSendV7 link(&pool);
             Reports<CSendV7>(link, sink, [](CSendV7& l) {
                 l.Sink().BadPut(L"a");
                 l.Sink().BadPutErr(L"b", EPIPE);
                 l.Sink().BadPutMes(L"c", kBytes, 3);
                 l.Sink().LogPutOf(ILinkSink::recSent, &l.m_Ident, in6addr_loopback, 4000, kBytes, 3);
             });
         },
         {L"put a", L"err b " + std::to_wstring(EPIPE), L"mes c 3", L"log 2 4000 3"}},
        {"CReceivV7",
         [](BasePoolThread& pool, ILinkSink* sink) {
             PlainReceivV7 recv(&pool);
             Reports<CReceivV7>(recv, sink, [](CReceivV7& r) {
                 r.Sink().BadPutNotice(L"a");
                 r.Sink().BadPutErr(L"b", EPIPE);
                 r.Sink().BadPutMes(L"c", kBytes, 3);
                 r.Sink().LogPutOf(ILinkSink::recReceived, nullptr, in6addr_loopback, 4001, kBytes, 3);
             });
         },
         {L"put a", L"err b " + std::to_wstring(EPIPE), L"mes c 3", L"log 1 4001 3"}},
        {"CSendDisp",
         [](BasePoolThread& pool, ILinkSink* sink) {
             PlainSendDisp link(&pool);
             Reports<CSendDisp>(link, sink, [](CSendDisp& l) {
                 l.Sink().BadPut(L"a");
                 l.Sink().BadPutErr(L"b", EPIPE);
                 l.Sink().BadPutMes(L"c", kBytes, 3);
             });
         },
         {L"put a", L"err b " + std::to_wstring(EPIPE), L"mes c 3"}},
        {"CReceivDisp",
         [](BasePoolThread& pool, ILinkSink* sink) {
             PlainReceivDisp recv(&pool, false);
             Reports<CReceivDisp>(recv, sink, [](CReceivDisp& r) {
                 r.Sink().BadPut(L"a");
                 r.Sink().BadPutErr(L"b", EPIPE);
                 r.Sink().BadPutMes(L"c", kBytes, 3);
                 r.Sink().LogPut(ILinkSink::recReceived, in6addr_loopback, 4002, kBytes, 3);
             });
         },
         {L"put a", L"err b " + std::to_wstring(EPIPE), L"mes c 3", L"log 1 4002 3"}},
    };
}

TEST(LinkSink, EachLinkBaseReportsToTheSinkItIsGiven)
{
    BasePoolThread pool("sink");
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        c.report(pool, &sink);
        EXPECT_EQ(sink.Lines(), c.expected);
    }
    pool.Stop();
}

TEST(LinkSink, ALinkGivenNoSinkWritesItsTextsToStandardErrorAndLogsNoPackets)
{
    BasePoolThread pool("sink");
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        c.report(pool, nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("a\n", 0), 0u) << err;
        EXPECT_NE(err.find("\nb"), std::string::npos) << err;
        EXPECT_NE(err.find("\nc"), std::string::npos) << err;
        EXPECT_NE(err.find("01 02 03"), std::string::npos) << err;
        EXPECT_EQ(err.find("4000"), std::string::npos) << err;
        EXPECT_EQ(err.find("4001"), std::string::npos) << err;
        EXPECT_EQ(err.find("4002"), std::string::npos) << err;
    }
    pool.Stop();
}

// The receivers' own failures take the same way: a port already taken is reported with the
// receiver's text and the system's error number, and the large buffers are told as lines.
TEST(LinkSink, AReceiverThatCannotBindReportsThroughItsSink)
{
    BasePoolThread pool("sink");
    RecordingSink sink;

    PlainReceivDisp first(&pool, true);
    first.SetSink(&sink);
    first.Start();
    EXPECT_FALSE(sink.Lines().empty());
    EXPECT_EQ(sink.Lines().front().rfind(L"put CReceivUser::Bind(): SO_RCVBUF ", 0), 0u);

    PlainReceivDisp disp(&pool, false);
    disp.SetSink(&sink);
    disp.m_Port = first.BoundPort();
    EXPECT_THROW(disp.Start(), ErrorXML);
    EXPECT_TRUE(sink.Has(L"err CReceivDisp::Bind(): bind() " + std::to_wstring(EADDRINUSE)));

    PlainReceivV7 v7(&pool);
    v7.SetSink(&sink);
    v7.m_BindAddr = in6addr_loopback;
    v7.m_Port = first.BoundPort();
    EXPECT_THROW(v7.Start(), ErrorXML);
    EXPECT_TRUE(sink.Has(L"err CReceivV7::Bind(): bind() " + std::to_wstring(EADDRINUSE)));

    first.Stop();
    pool.Stop();
}

// A UDP socket on 127.0.0.1, closed with the scope.
struct Ipv4Socket
{
    Ipv4Socket() : fd(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t n = sizeof sa;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &n);
        port = ntohs(sa.sin_port);
    }
    ~Ipv4Socket() { ::close(fd); }
    void Send(const unsigned char* data, int length, int to) const
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(static_cast<std::uint16_t>(to));
        ::sendto(fd, data, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    int fd;
    int port = 0;
};

// The twin of a receiver has no sink of its own: its failures and the datagrams it takes
// reach the sink the receiver has when they come, given after the twin was made.
TEST(LinkSink, AReceiversTwinReportsToTheReceiversSink)
{
    BasePoolThread pool("sink");
    {
        // 127.0.0.1 taken on the port: the twin cannot bind there.
        Ipv4Socket taken;
        PlainReceivDisp main(&pool, false);
        CReceivDispTwin twin(&pool, main);
        RecordingSink sink;
        main.SetSink(&sink);
        EXPECT_THROW(twin.StartBoth(taken.port), ErrorXML);
        EXPECT_TRUE(sink.Has(L"err CReceivDisp::Bind(): bind() " + std::to_wstring(EADDRINUSE)));
    }
    PlainReceivDisp main(&pool, false);
    CReceivDispTwin twin(&pool, main);
    RecordingSink sink;
    main.SetSink(&sink);
    twin.StartBoth();
    Ipv4Socket peer;
    peer.Send(kBytes, 3, twin.BoundPort());
    const std::wstring line = L"log 1 " + std::to_wstring(peer.port) + L" 3";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!sink.Has(line) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(sink.Has(line));
    twin.StopBoth();
    pool.Stop();
}

std::time_t FixedClock() { return 1700000000; }

class BoxLog : public CToolErrorLog
{
public:
    explicit BoxLog(const std::string& dir) : CToolErrorLog(dir, 3) {}
    std::vector<std::string> boxes;

protected:
    void ShowBox(const DBString& text) override { boxes.push_back(text.ToStr()); }
};

// The error-log sink: every report a line; a plain text never in a box, an error, a report
// with bytes and a receiver's notice in one as the sink is set (the box without the bytes); the packets in
// the packet log when the sink has one. The unit link's pair shows the bytes only of what
// the link itself sent.
TEST(LinkSink, TheErrorLogSinkWritesLinesAndShowsBoxesAsItIsSet)
{
    DBTime::SetClockForTest(&FixedClock);
    const std::string t = DBTime(FixedClock()).DatTimStr();
    const unsigned char bytes[] = {0x0A, 0xFF};
    in6_addr peer{};
    inet_pton(AF_INET6, "::1", &peer);
    struct Row
    {
        const char* name;
        std::function<ILinkSink&(BoxLog&, CToolPacketLog*)> sink;
        bool packets;
        std::vector<std::string> boxes;
    };
    std::unique_ptr<CErrorLogSink> plain;
    std::unique_ptr<CUnitLinkSinks> pair;
    const std::vector<Row> rows = {
        {"no boxes",
         [&](BoxLog& l, CToolPacketLog*) -> ILinkSink& {
             plain = std::make_unique<CErrorLogSink>(l, nullptr, CErrorLogSink::Boxes{});
             return *plain;
         },
         false,
         {}},
        {"errors shown",
         [&](BoxLog& l, CToolPacketLog* p) -> ILinkSink& {
             plain = std::make_unique<CErrorLogSink>(l, p, CErrorLogSink::Boxes{.err = true});
             return *plain;
         },
         true,
         {"b"}},
        {"a receiver's notices shown",
         [&](BoxLog& l, CToolPacketLog*) -> ILinkSink& {
             plain = std::make_unique<CErrorLogSink>(l, nullptr, CErrorLogSink::Boxes{.notices = true});
             return *plain;
         },
         false,
         {"d"}},
        {"unit link's sender",
         [&](BoxLog& l, CToolPacketLog* p) -> ILinkSink& {
             pair = std::make_unique<CUnitLinkSinks>(l, p);
             return pair->send;
         },
         true,
         {"b", "c"}},
        {"unit link's receiver",
         [&](BoxLog& l, CToolPacketLog* p) -> ILinkSink& {
             pair = std::make_unique<CUnitLinkSinks>(l, p);
             return pair->recv;
         },
         true,
         {"b"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        tavrtest::ScopedHome home;
        BoxLog log(home.Path() + "/bad");
        CToolPacketLog packets(home.Path() + "/pro", CToolPacketLog::lineV7);
        ASSERT_TRUE(log.Open("C", "log"));
        ASSERT_TRUE(packets.Open("C", "log"));
        ILinkSink& sink = row.sink(log, &packets);
        sink.BadPut(L"a");
        sink.BadPutErr(L"b", 0);
        sink.BadPutMes(L"c", bytes, 2);
        sink.BadPutNotice(L"d");
        sink.LogPut(ILinkSink::recSent, peer, 48000, bytes, 2);
        sink.LogPutOf(ILinkSink::recReceived, nullptr, peer, 48000, bytes, 2);
        log.Close();
        packets.Close();
        EXPECT_EQ(tavrtest::ReadFile(home.Path() + "/bad/C0000001.log"),
                  t + "a\n" + t + "b\n" + t + "c 0A FF\n" + t + "d\n");
        EXPECT_EQ(log.boxes, row.boxes);
        const std::string logged = tavrtest::ReadFile(home.Path() + "/pro/C0000001.log");
        const std::string expected =
            row.packets
                ? packets.Line(2, peer, 48000, bytes, 2) + "\n" + packets.Line(1, peer, 48000, bytes, 2) + "\n"
                : "";
        EXPECT_EQ(logged, expected);
    }
    DBTime::SetClockForTest(nullptr);
}

// With a notice latch the sink shows a failure only when it is news: the same error again
// is a line only, another kind (a report with bytes counts as one kind) is shown unless it
// was told within the latch's interval, and a good packet makes the next one news. The latch
// is asked only for what the settings show, so a report with bytes kept from the box leaves
// the run of an error unbroken.
TEST(LinkSink, TheErrorLogSinkGivenANoticeShowsOnlyWhatTheLatchFindsNews)
{
    const unsigned char bytes[] = {0x0A};
    struct Row
    {
        const char* name;
        bool mes;
        std::vector<std::string> boxes;
    };
    const std::vector<Row> rows = {
        {"errors and bytes shown", true, {"e1", "m1", "e2", "m2", "e4"}},
        {"errors shown, bytes kept to the log", false, {"e1", "e4"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        tavrtest::ScopedHome home;
        BoxLog log(home.Path() + "/bad");
        ASSERT_TRUE(log.Open("C", "log"));
        CFaultNotice notice;
        std::int64_t now = FixedClock();
        notice.Filter().SetClock([&] { return now; });
        CErrorLogSink sink(log, nullptr, {.err = true, .mes = row.mes, .notice = &notice});
        sink.BadPutErr(L"e1", 0);
        sink.BadPutMes(L"m1", bytes, 1);
        now += 600;  // past the interval
        sink.BadPutErr(L"e2", 0);
        sink.BadPutMes(L"m2", bytes, 1);
        sink.BadPutErr(L"e3", 0);
        sink.BadPut(L"p");
        notice.Good();
        sink.BadPutErr(L"e4", EPIPE);
        log.Close();
        ASSERT_EQ(log.boxes.size(), row.boxes.size());
        for (size_t i = 0; i < row.boxes.size(); ++i)
            EXPECT_EQ(log.boxes[i].rfind(row.boxes[i], 0), 0u) << log.boxes[i];
        EXPECT_EQ(notice.Told(), row.boxes.size());
        const std::string logged = tavrtest::ReadFile(home.Path() + "/bad/C0000001.log");
        for (const char* line : {"e1", "m1 0A", "e2", "m2 0A", "e3", "p", "e4"})
            EXPECT_NE(logged.find(line), std::string::npos) << line;
    }
}

// A tool's unit link and its receiver share one latch: a send the system refuses with every
// datagram is one box however many datagrams fail, on either link; after a good packet from
// the unit the same failure is shown again once the latch's interval has passed.
TEST(LinkSink, TheUnitLinksPairShowsARunOfTheSameFailureOnce)
{
    tavrtest::ScopedHome home;
    BoxLog log(home.Path() + "/bad");
    ASSERT_TRUE(log.Open("C", "log"));
    CUnitLinkSinks pair(log, nullptr);
    std::int64_t now = FixedClock();
    pair.notice.Filter().SetClock([&] { return now; });
    for (int i = 0; i < 4; ++i)
        pair.send.BadPutErr(L"CReceivV7::Send sendto()", EACCES);
    pair.recv.BadPutErr(L"CReceivV7::Send sendto()", EACCES);
    EXPECT_EQ(log.boxes.size(), 1u);
    pair.notice.Good();
    pair.recv.BadPutErr(L"CReceivV7::Send sendto()", EACCES);
    EXPECT_EQ(log.boxes.size(), 1u) << "told within the interval";
    pair.notice.Good();
    now += 600;
    pair.send.BadPutErr(L"CReceivV7::Send sendto()", EACCES);
    pair.recv.BadPutErr(L"CReceivV7::Send sendto()", EACCES);
    log.Close();
    EXPECT_EQ(log.boxes.size(), 2u);
    const std::string logged = tavrtest::ReadFile(home.Path() + "/bad/C0000001.log");
    size_t lines = 0;
    for (size_t at = logged.find("sendto()"); at != std::string::npos; at = logged.find("sendto()", at + 1))
        ++lines;
    EXPECT_EQ(lines, 8u) << "every failure stays a line of the log";
}

// A send the system refuses is told at the box in the person's words, in the program's
// language, with the address (an IPv4 one as IPv4) and what to check; the log keeps the
// function, the address and the library's number for whoever reads it afterwards. A sink
// without a box of its own reports it as any other error.
TEST(LinkSink, ARefusedSendIsToldInThePersonsWordsAndLoggedWithTheFunctionAndNumber)
{
    if (g_StringLocale.count(43951) == 0)
        TAVRLib_rc();
    if (g_StringLocaleENU.count(43951) == 0)
        TAVRLibENU_rc();
    in6_addr broadcast{}, v6{};
    ASSERT_EQ(inet_pton(AF_INET6, "::ffff:255.255.255.255", &broadcast), 1);
    ASSERT_EQ(inet_pton(AF_INET6, "fd00::7", &v6), 1);
    const struct
    {
        bool english;
        const in6_addr* to;
        int port;
        int error;
        const char* box;
    } rows[] = {
        {false, &broadcast, 5000, EACCES,
         "Система не дала отправить данные на 255.255.255.255, порт 5000: нет прав доступа; проверьте адрес и "
         "межсетевой экран"},
        {true, &broadcast, 5000, EACCES,
         "The system refused to send to 255.255.255.255, port 5000: permission denied; check the address and the "
         "firewall"},
        {true, &v6, 47001, ENETUNREACH,
         "The system refused to send to fd00::7, port 47001: the network is unreachable; check the address and the "
         "firewall"},
    };
    const bool english = g_StringENU;
    for (const auto& row : rows) {
        g_StringENU = row.english;
        tavrtest::ScopedHome home;
        BoxLog log(home.Path() + "/bad");
        ASSERT_TRUE(log.Open("C", "log"));
        CUnitLinkSinks pair(log, nullptr);
        const DBString where = L"CReceivV7::Send sendto() to" + IPv6PortToUserStrW(*row.to, row.port);
        pair.recv.BadPutSend(where.c_str(), row.error, *row.to, row.port);
        log.Close();
        ASSERT_EQ(log.boxes.size(), 1u);
        EXPECT_EQ(log.boxes[0], row.box);
        EXPECT_EQ(SendRefusedShown(*row.to, row.port, row.error).ToStr(), row.box);
        const std::string logged = tavrtest::ReadFile(home.Path() + "/bad/C0000001.log");
        EXPECT_NE(logged.find(CBaseLog::CnvErr(where.c_str(), row.error).ToStr()), std::string::npos) << logged;
        EXPECT_NE(logged.find(": " + std::to_string(row.error) + " - "), std::string::npos) << logged;

        RecordingSink plain;
        plain.BadPutSend(where.c_str(), row.error, *row.to, row.port);
        EXPECT_EQ(plain.Lines(), std::vector<std::wstring>{L"err " + std::wstring(where.c_str()) + L" " +
                                                            std::to_wstring(row.error)});
    }
    g_StringENU = english;
}

}  // namespace

namespace {

// Which boxes a run of refused sends gives. A link whose owner tells a refused send in the
// silence its job ends on shows no box of it (the end's box says that nothing reached the
// peer and why, and the endpoint still has the refusal as its last send's state); a send
// that goes out since clears that state, so the end names the silent unit instead; a later
// failure of another kind is a box of its own either way. Every refused send is a line.
TEST(LinkSink, ARefusedSendIsOneBoxWhetherTheSinkOrTheJobsEndTellsIt)
{
    if (g_StringLocaleENU.count(43951) == 0)
        TAVRLibENU_rc();
    const bool english = g_StringENU;
    g_StringENU = true;
    in6_addr broadcast{};
    ASSERT_EQ(inet_pton(AF_INET6, "::ffff:255.255.255.255", &broadcast), 1);
    const unsigned char datagram[] = {4, 1, 0, 0};
    const std::string refusal = "The system refused to send to 255.255.255.255, port 5000";
    const std::string other = "CReceivV7::Receive recvmsg()";
    enum Step
    {
        refused,
        wentOut,
        otherFailure,
    };
    const struct
    {
        const char* name;
        bool silenceTells;
        std::vector<Step> steps;
        std::vector<std::string> boxes;  // their beginnings
        bool lastRefused;
    } rows[] = {
        {"the sink tells it", false, {refused, refused, refused}, {refusal}, true},
        {"the job's end tells it", true, {refused, refused, refused}, {}, true},
        {"cleared before the end", true, {refused, refused, wentOut}, {}, false},
        {"refused again after it cleared", true, {refused, wentOut, refused}, {}, true},
        {"a later other failure, the end telling the refusal", true, {refused, otherFailure, refused}, {other}, true},
        {"a later other failure, the sink telling the refusal", false, {refused, otherFailure}, {refusal, other},
         true},
    };
    BasePoolThread pool("sink");
    CNullLinkSink quiet;
    PlainReceivV7 peer(&pool);
    peer.m_BindAddr = in6addr_loopback;
    peer.SetSink(&quiet);
    peer.Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tavrtest::ScopedHome home;
        BoxLog log(home.Path() + "/bad");
        ASSERT_TRUE(log.Open("C", "log"));
        CUnitLinkSinks sinks(log, nullptr, row.silenceTells);
        PlainReceivV7 link(&pool);
        link.SetSink(&sinks.recv);
        link.Start();
        int refusedSends = 0;
        for (Step step : row.steps) {
            switch (step) {
            case refused:
                EXPECT_LT(link.Send(datagram, sizeof datagram, broadcast, 5000), 0);
                ++refusedSends;
                break;
            case wentOut:
                EXPECT_EQ(link.Send(datagram, sizeof datagram, in6addr_loopback, peer.BoundPort()),
                          static_cast<int>(sizeof datagram));
                break;
            case otherFailure:
                sinks.recv.BadPutErr(L"CReceivV7::Receive recvmsg()", ENETDOWN);
                break;
            }
        }
        in6_addr to{};
        int port = 0, error = 0;
        EXPECT_EQ(link.LastSendRefused(to, port, error), row.lastRefused);
        if (row.lastRefused) {
            EXPECT_EQ(IPv6ToUserStr(to), "255.255.255.255");
            EXPECT_EQ(port, 5000);
            EXPECT_EQ(error, EACCES);
        }
        link.Stop();
        log.Close();
        ASSERT_EQ(log.boxes.size(), row.boxes.size());
        for (size_t i = 0; i < row.boxes.size(); ++i)
            EXPECT_EQ(log.boxes[i].rfind(row.boxes[i], 0), 0u) << log.boxes[i];
        const std::string logged = tavrtest::ReadFile(home.Path() + "/bad/C0000001.log");
        int lines = 0;
        for (size_t at = logged.find("sendto() to"); at != std::string::npos; at = logged.find("sendto() to", at + 1))
            ++lines;
        EXPECT_EQ(lines, refusedSends) << logged;
    }
    peer.Stop();
    pool.Stop();
    g_StringENU = english;
}

}  // namespace
