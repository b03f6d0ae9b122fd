// The dump tool's read/write controller against the stand-in unit, over UDP and over the
// serial framing on a pseudo-terminal, with the program's own transports and logs. The
// window is replaced by a handler that records the controller's reports.
#include "DeviceSilence.h"
#include "HolliskRes.h"
#include "MainFrameController.h"

#include "LiftUnit.h"
#include "support/TestHome.h"
#include "support/V7Packets.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <wx/app.h>
#include <wx/init.h>

namespace {

using namespace std::chrono_literals;
using Op = MainFrameController::OperationType;

// One event from the controller. The meaning of value follows type: 0 for a status, the percentage
// for progress, and 1 or 0 for a finished operation that succeeded or failed.
struct Report
{
    wxEventType type;
    int op;
    int value;
    std::string text;
};

// Stands where the window would be and stores the controller's three event types in order of
// arrival. Nothing is recorded until the application processes pending events, so tests call
// Drain() before looking.
class Recorder : public wxEvtHandler
{
public:
    Recorder()
    {
        Bind(EVT_NVRAM_STATUS, [this](wxThreadEvent& e) { Add(e, 0); });
        Bind(EVT_NVRAM_PROGRESS, [this](wxThreadEvent& e) { Add(e, e.GetInt()); });
        Bind(EVT_NVRAM_OPERATION_FINISHED, [this](wxThreadEvent& e) { Add(e, e.GetInt()); });
    }
    void Add(wxThreadEvent& e, int v)
    {
        // The payload must be the operation as an int, since GetPayload needs the very type that
        // the sender stored.
        reports.push_back({e.GetEventType(), e.GetPayload<int>(), v, e.GetString().utf8_string()});
    }
    std::vector<std::string> Statuses() const
    {
        std::vector<std::string> s;
        for (auto& r : reports)
            if (r.type == EVT_NVRAM_STATUS)
                s.push_back(r.text);
        return s;
    }
    std::vector<int> Progress() const
    {
        std::vector<int> s;
        for (auto& r : reports)
            if (r.type == EVT_NVRAM_PROGRESS)
                s.push_back(r.value);
        return s;
    }
    // Returns the first finish, not the latest, so a test that starts a second operation clears
    // reports first. The pointer leads into the vector and dies with the next push_back or clear.
    const Report* Finished() const
    {
        for (auto& r : reports)
            if (r.type == EVT_NVRAM_OPERATION_FINISHED)
                return &r;
        return nullptr;
    }
    std::vector<Report> reports;
};

std::string T(unsigned short id) { return _S_(id).ToStr(); }

// Holds a unit, both kinds of link and one controller in a single process. A test calls Make() to
// pick the link, starts an operation, and then either waits on the real clock with WaitFinished()
// or moves a clock of its own and calls CheckTimeout().
class HolliskController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        // English is needed because some expectations are literal, such as "Read block 1/16".
        g_StringENU = true;
        TAVRLibENU_rc();
        HolliskENU_rc();
        devsilence::Tables_rc();
        tavrtest::WriteTestKeys();
        m_Bad.Open("C", "log");
        m_Dat.Open("C", "log");
    }
    void TearDown() override
    {
        // The controller goes first because it works on the transports, the pool and the logs. The
        // links stop before the pool that they were built on, and the logs close last so that
        // lines written while stopping still have somewhere to go.
        m_Ctl.reset();
        // Empty when a test ended before Make() built the unit.
        if (m_Unit)
            m_Unit->Stop();
        m_Port.Close();
        m_Send.CSendV7::Stop();
        m_Recv.Stop();
        m_Pool.Stop();
        m_Dat.Close();
        m_Bad.Close();
        g_StringENU = false;
    }
    // The unit and the controller over UDP or the serial line.
    void Make(bool serial)
    {
        CLiftUnitOptions o;
        o.node = 4321;
        o.pty = serial;
        // Keeps the restart after a write well inside the 5000 ms that the write test waits for
        // it.
        o.restartMs = 300;
        m_Unit = std::make_unique<CLiftUnit>(o);
        m_Unit->Start();
        std::vector<unsigned char> image(2048);
        // The factor 7 is odd, so 256 neighbouring bytes are all different: offset 0 holds 3,
        // offset 36 holds 255, offset 37 wraps to 6. Blocks 128 apart differ too, as 128 * 7
        // leaves 128 modulo 256, so a block stored one place off shows up.
        for (int i = 0; i < 2048; ++i)
            image[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + 3);
        m_Unit->Memory().SetImage(image);
        // Sender and receiver need each other, so they are tied both ways before a read or a
        // detection starts them.
        m_Recv.SetSender(m_Send);
        m_Send.SetReceiver(m_Recv);
        m_Recv.m_Key.SetDefault();
        if (serial) {
            m_Transport = &m_Port;
            m_Request.port = m_Unit->PtyName();
        } else {
            // Node, address and port go both into the link description and into the sender below.
            // The timeout texts name the same values, so the two must agree.
            NetworkLink net{&m_Recv, &m_Send, 4321, in6addr_loopback, m_Unit->Port(), DBString()};
            m_Send.m_AddrLU = in6addr_loopback;
            m_Send.m_PortLU = m_Unit->Port();
            m_Send.m_Ident.Set(4321, 0);
            // m_Ctx was built before this assignment and still has to see it, so the context
            // refers to m_Transport and does not hold a copy.
            m_Transport = net;
            m_Request.port = "network";
        }
        m_Ctl = std::make_unique<MainFrameController>(m_Ctx, m_Rec);
    }
    // Plays the part of the window's loop: delivers events, then lets the controller check its own
    // timeout. True means that a finish was reported, not that it succeeded, so callers look at
    // value as well. A silent unit ends here after the controller's five seconds, long before the
    // 20 s limit.
    bool WaitFinished(std::chrono::milliseconds limit = 20s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            Drain();
            if (m_Rec.Finished() != nullptr)
                return true;
            m_Ctl->CheckTimeout();
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    void Drain()
    {
        // The application processes the handlers' queues; an event may queue another.
        for (;;) {
            // A pass that adds no report ends the loop; one that adds some is followed by another,
            // for events queued by the handlers meanwhile.
            const std::size_t n = m_Rec.reports.size();
            wxTheApp->ProcessPendingEvents();
            if (n == m_Rec.reports.size())
                break;
        }
    }
    // The error log as written so far (closing it writes every queued line).
    std::string Log()
    {
        m_Bad.Close();
        std::string text = tavrtest::ReadFile(m_Home.Path() + "/bad/C0000001.log");
        // Opened again at once, since the controller may still have lines to write.
        m_Bad.Open("C", "log");
        return text;
    }

    // The order of the members matters. The home comes first because the log paths are made from
    // it, the logs and the pool come before the transports that use them, and the controller is
    // declared after the context and the recorder that it works with. Destruction runs the other
    // way round.
    tavrtest::ScopedHome m_Home;
    // Creates the wxTheApp that Drain() uses, without a window or an event loop.
    wxInitializer m_Wx;
    ErrorLogger m_Bad{m_Home.Path() + "/bad"};
    ComPortLogger m_Dat{m_Home.Path() + "/dat"};
    PoolThread m_Pool{"Hollisk", &m_Bad};
    ComPort m_Port{m_Pool, m_Bad, m_Dat};
    ReceiveNet m_Recv{m_Pool, m_Bad, m_Dat};
    SendNet m_Send{m_Pool, m_Bad, m_Dat};
    Transport m_Transport{&m_Port};
    NVRAM m_Read, m_Dump;
    AppContext m_Ctx{m_Bad, m_Dat, m_Pool, m_Transport, m_Read, m_Dump};
    Recorder m_Rec;
    std::unique_ptr<CLiftUnit> m_Unit;
    std::unique_ptr<MainFrameController> m_Ctl;
    MainFrameController::Request m_Request;
};

// Runs a test once for each kind of link: false is UDP and true is the serial line, and the value
// goes straight to Make().
class HolliskLink : public HolliskController, public ::testing::WithParamInterface<bool>
{
};
INSTANTIATE_TEST_SUITE_P(Links, HolliskLink, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Serial" : "Udp"; });

TEST_P(HolliskLink, ReadFillsTheDumpWithStatusesAndProgressInOrder)
{
    {
        Make(GetParam());
        // GoogleTest evaluates the streamed Log() only when the assertion fails, so a passing run
        // does not close and reopen the log here.
        ASSERT_TRUE(m_Ctl->StartRead(m_Request)) << Log();
        ASSERT_TRUE(WaitFinished()) << Log();
        const Report* f = m_Rec.Finished();
        EXPECT_EQ(f->value, 1);
        EXPECT_EQ(f->op, static_cast<int>(Op::Read));
        EXPECT_EQ(f->text, T(IDS_HK_READ_DONE));
        // Block 1 is announced twice, once right after detection and once in the loop below. The
        // sixteenth block has no status of its own, because the finish takes its place: 3 + 15 =
        // 18 texts.
        std::vector<std::string> want = {T(IDS_HK_READ_STARTED), T(IDS_HK_DETECTED), "Read block 1/16"};
        for (int i = 1; i <= 15; ++i)
            want.push_back("Read block " + std::to_string(i) + "/16");
        EXPECT_EQ(m_Rec.Statuses(), want);
        // Detection takes the bar to 16, and the 16 blocks share the other 84 in whole numbers:
        // after block k it stands at 16 + 84 * k / 16. Block 1 gives 21, block 4 gives 37, block
        // 15 gives 94 and block 16 gives 100. The finish repeats the 100.
        EXPECT_EQ(m_Rec.Progress(), (std::vector<int>{0, 15, 16, 21, 26, 31, 37, 42, 47, 52, 58, 63, 68, 73, 79, 84, 89,
                                                      94, 100, 100}));
        const std::vector<unsigned char> unit = m_Unit->Memory().Image();
        EXPECT_TRUE(m_Dump.IsAllRead());
        EXPECT_TRUE(std::equal(unit.begin(), unit.end(), m_Dump.Image()));
        // Closes the link, which a finished operation leaves open.
        m_Ctl->FinalizeOperation();
    }
}

TEST_P(HolliskLink, WriteSendsTheFifteenRangesThenRestarts)
{
    {
        Make(GetParam());
        NVRAM dump;
        std::vector<unsigned char> bytes(2048);
        // Runs from 255 down to 5 and starts again at offset 251. That period does not divide the
        // block size, so neighbouring blocks have different contents.
        for (int i = 0; i < 2048; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(255 - i % 251);
        dump.Set(0, bytes.data(), 2048);
        const std::string file = m_Home.Path() + "/unit.dmp";
        ASSERT_TRUE(Crypto::SaveEncrypted(file, dump));
        // Taken before the write, as the skipped ranges are compared with it afterwards.
        const std::vector<unsigned char> before = m_Unit->Memory().Image();
        m_Request.file = file;
        ASSERT_TRUE(m_Ctl->StartWrite(m_Request)) << Log();
        ASSERT_TRUE(WaitFinished()) << Log();
        const Report* f = m_Rec.Finished();
        EXPECT_EQ(f->value, 1) << f->text << Log();
        EXPECT_EQ(f->text, T(IDS_HK_WRITE_DONE));
        // The same pattern as in the read, with 15 ranges: the first is announced twice and the
        // last is not named.
        std::vector<std::string> want = {T(IDS_HK_WRITE_STARTED), T(IDS_HK_DETECTED), "Write block 1/15"};
        for (int i = 1; i <= 14; ++i)
            want.push_back("Write block " + std::to_string(i) + "/15");
        EXPECT_EQ(m_Rec.Statuses(), want);
        // After detection the 15 ranges share 69 points: range k ends at 16 + 69 * k / 15, so
        // range 1 gives 20, range 5 gives 39 and range 15 gives 85. The remaining steps to 86 and
        // 100 follow the last range.
        EXPECT_EQ(m_Rec.Progress(),
                  (std::vector<int>{0, 15, 16, 20, 25, 29, 34, 39, 43, 48, 52, 57, 62, 66, 71, 75, 80, 85, 86, 100}));
        std::vector<int> offsets, written;
        for (const auto& b : MainFrameController::WriteBlocks)
            offsets.push_back(b.offset);
        for (const auto& w : m_Unit->Memory().Writes())
            written.push_back(w.offset);
        // Compares order and count as well as places, so a range sent twice or out of turn fails
        // here.
        EXPECT_EQ(written, offsets);
        const std::vector<unsigned char> after = m_Unit->Memory().Image();
        for (int i = 0; i < 2048; ++i) {
            // The gaps between the write ranges, with the upper ends excluded: 256 + 32 + 11 + 10
            // = 309 bytes keep their old values and the other 1739 must come from the file.
            const bool skipped = (i >= 128 && i < 384) || (i >= 480 && i < 512) || (i >= 1024 && i < 1035) ||
                                 (i >= 1078 && i < 1088);
            ASSERT_EQ(after[static_cast<size_t>(i)], skipped ? before[static_cast<size_t>(i)] : bytes[static_cast<size_t>(i)])
                << "offset " << i;
        }
        // The finish may be reported before the unit has come back up, so the restart is waited
        // for separately.
        EXPECT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& s) { return s.restarts == 1; }, 5000));
        m_Ctl->FinalizeOperation();
    }
}

TEST_F(HolliskController, AnEchoThatDiffersEndsTheWriteWithoutRestart)
{
    Make(false);
    // With the unit silent, the answers made below are the ones that decide the outcome.
    m_Unit->SetSilent(true);
    // A fresh image is 0xFF throughout, which is why the echo below is filled with 0xFF.
    NVRAM dump;
    const std::string file = m_Home.Path() + "/unit.dmp";
    ASSERT_TRUE(Crypto::SaveEncrypted(file, dump));
    m_Request.file = file;
    ASSERT_TRUE(m_Ctl->StartWrite(m_Request));
    auto answer = [](int kind, std::vector<unsigned char> data) {
        // Kind 0 answers the identification and kind 1 carries a block of memory.
        CPackV7 p;
        p.SetAsk(CPackV7::typAskCmd, kind, 0, data.data(), static_cast<int>(data.size()));
        return p;
    };
    // Ends the detection, so that the controller sends its first range and expects an echo.
    m_Ctl->OnPacketReceived(answer(0, std::vector<unsigned char>(17, 0)));
    // Four header bytes come before the data: offset, then length, both with the low byte first.
    // Here they say offset 0 and length 128.
    std::vector<unsigned char> echo(4 + 128, 0xFF);
    echo[0] = 0;
    echo[1] = 0;
    echo[2] = 128;
    echo[3] = 0;
    echo[4 + 77] = 0xFE;  // one byte the unit stored wrongly
    m_Ctl->OnPacketReceived(answer(1, echo));
    Drain();
    ASSERT_NE(m_Rec.Finished(), nullptr);
    EXPECT_EQ(m_Rec.Finished()->value, 0);
    EXPECT_EQ(m_Rec.Finished()->text, T(IDS_HK_ECHO_DIFFERS));
    // The restart follows a complete write, so its name must be absent from the log.
    EXPECT_EQ(Log().find("SendRestart"), std::string::npos);
}

TEST_F(HolliskController, RefusalsReportThemselves)
{
    Make(false);
    struct Case
    {
        std::string file;
        unsigned short text;
    } cases[] = {{"", IDS_HK_NO_FILE}, {m_Home.Path() + "/missing.dmp", IDS_HK_LOAD_FAILED}};
    for (const Case& c : cases) {
        // Finished() returns the first finish, so the one from the case before has to go.
        m_Rec.reports.clear();
        m_Request.file = c.file;
        // A refusal both returns false and queues a finish event, which the recorder sees only
        // after Drain().
        EXPECT_FALSE(m_Ctl->StartWrite(m_Request));
        Drain();
        ASSERT_NE(m_Rec.Finished(), nullptr);
        EXPECT_EQ(m_Rec.Finished()->text, T(c.text));
        EXPECT_EQ(m_Rec.Finished()->op, static_cast<int>(Op::Write));
    }
    // The serial port without a device, and one that does not open.
    m_Transport = &m_Port;
    // A new controller for the serial transport. It is built before the assignment destroys the
    // old one.
    m_Ctl = std::make_unique<MainFrameController>(m_Ctx, m_Rec);
    // The first element names its type in full, because the list's type cannot be deduced from a
    // bare brace pair.
    for (auto [port, text] : {std::pair<std::string, unsigned short>{"", IDS_HK_NO_PORT},
                              {m_Home.Path() + "/no-such-tty", IDS_HK_PORT_FAILED}}) {
        m_Rec.reports.clear();
        EXPECT_FALSE(m_Ctl->StartRead({port, ""}));
        Drain();
        ASSERT_NE(m_Rec.Finished(), nullptr);
        EXPECT_EQ(m_Rec.Finished()->text, T(text));
        EXPECT_EQ(m_Rec.Finished()->op, static_cast<int>(Op::Read));
    }
    EXPECT_NE(Log().find("StartRead rejected: COM port is not selected"), std::string::npos);
    EXPECT_NE(Log().find("StartRead failed: COM port(" + m_Home.Path() + "/no-such-tty) open error"), std::string::npos);
}

TEST_F(HolliskController, TimeOutsAfterFiveSecondsOfTheControllersClock)
{
    Make(false);
    // The time is shared between the test and the lambda, so moving *now moves the controller's
    // clock without sleeping. The clock is set before an operation starts, so that start and check
    // use the same time.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    m_Ctl->SetClock([now] { return *now; });
    m_Unit->SetSilent(true);

    // Detection: the callback runs later, on the handler's turn, and the link is closed.
    std::optional<std::pair<bool, std::string>> detected;
    // The callback writes to a local by reference, so it has to run before the test returns;
    // Drain() below sees to that.
    m_Ctl->ConnectDevice([&](bool ok, std::optional<std::string> t) { detected = {ok, t.value_or("")}; });
    EXPECT_FALSE(detected.has_value());
    EXPECT_TRUE(m_Recv.IsRunning());
    // A read while the detection waits is refused as busy, reported for no operation.
    EXPECT_FALSE(m_Ctl->StartRead(m_Request));
    Drain();
    ASSERT_EQ(m_Rec.reports.size(), 1u);
    EXPECT_EQ(m_Rec.reports[0].text, T(IDS_HK_BUSY));
    EXPECT_EQ(m_Rec.reports[0].op, static_cast<int>(Op::None));
    *now += 4999ms;
    // One millisecond short of the limit, nothing may happen. The next step reaches exactly 5000
    // ms, and that already counts as a timeout.
    m_Ctl->CheckTimeout();
    Drain();
    EXPECT_FALSE(detected.has_value());
    *now += 1ms;
    m_Ctl->CheckTimeout();
    Drain();
    ASSERT_TRUE(detected.has_value());
    EXPECT_EQ(*detected, std::make_pair(false, std::string("Device response timeout")));
    // A failed detection closes the link itself, so the read below has to open it again.
    EXPECT_FALSE(m_Recv.IsRunning());

    // An operation: the transport stays open until the window finalises.
    m_Rec.reports.clear();
    ASSERT_TRUE(m_Ctl->StartRead(m_Request));
    *now += 5s;
    m_Ctl->CheckTimeout();
    Drain();
    ASSERT_NE(m_Rec.Finished(), nullptr);
    // The text is the timeout's own words followed by who was silent, put together from the node,
    // address and port of the network link.
    EXPECT_EQ(m_Rec.Finished()->text, T(IDS_HK_DEVICE_TIMEOUT) + ": the LU 4321 (::1, port " +
                                          std::to_string(m_Unit->Port()) +
                                          ") did not answer: check the address, port and key");
    EXPECT_TRUE(m_Recv.IsRunning());
    m_Ctl->FinalizeOperation();
    EXPECT_FALSE(m_Recv.IsRunning());
    EXPECT_NE(Log().find("CheckTimeout: device response timeout"), std::string::npos);
}

TEST_F(HolliskController, AnOutOfOrderBlockIsLoggedAndTheWaitGoesOn)
{
    Make(false);
    auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    m_Ctl->SetClock([now] { return *now; });
    m_Unit->SetSilent(true);
    ASSERT_TRUE(m_Ctl->StartRead(m_Request));
    auto answer = [](int kind, std::vector<unsigned char> data) {
        CPackV7 p;
        p.SetAsk(CPackV7::typAskCmd, kind, 0, data.data(), static_cast<int>(data.size()));
        return p;
    };
    // Moves the controller from detection to reading, where block replies are expected.
    m_Ctl->OnPacketReceived(answer(0, std::vector<unsigned char>(17, 0)));
    std::vector<unsigned char> block(4 + 128, 0x11);
    block[0] = 0;
    block[1] = 0;
    block[2] = 128;
    block[3] = 0;
    // Offset 0 is the block asked for first, so it is taken and the controller goes on to offset
    // 128.
    m_Ctl->OnPacketReceived(answer(1, block));
    block[0] = 0;
    block[1] = 1;  // offset 256 while block 1 (offset 128) is expected
    m_Ctl->OnPacketReceived(answer(1, block));
    Drain();
    // The stray block neither ends the read nor counts as the missing one.
    EXPECT_EQ(m_Rec.Finished(), nullptr);
    EXPECT_NE(Log().find("OnPacketReceived: unexpected read reply"), std::string::npos);
    // A second identification answer changes the status, nothing else.
    m_Ctl->OnPacketReceived(answer(0, std::vector<unsigned char>(17, 0)));
    Drain();
    EXPECT_EQ(m_Rec.Statuses().back(), T(IDS_HK_DETECTED));
    *now += 5s;
    // The clock has stood still since the start, so five seconds are up whichever packet last
    // began the wait. Detection is over by now, hence the read's timeout text and not the
    // device's.
    m_Ctl->CheckTimeout();
    Drain();
    ASSERT_NE(m_Rec.Finished(), nullptr);
    EXPECT_EQ(m_Rec.Finished()->text, T(IDS_HK_READ_TIMEOUT) + ": the LU 4321 (::1, port " +
                                          std::to_string(m_Unit->Port()) +
                                          ") did not answer: check the address, port and key");
}

// Over the serial line the port is who fell silent, named as the user picked it.
TEST_F(HolliskController, ASilentUnitOnTheSerialLineNamesThePort)
{
    // Puts the pseudo-terminal's name into m_Request.port, which is the name the message must
    // repeat.
    Make(true);
    auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    m_Ctl->SetClock([now] { return *now; });
    m_Unit->SetSilent(true);
    ASSERT_TRUE(m_Ctl->StartRead(m_Request));
    *now += 5s;
    m_Ctl->CheckTimeout();
    Drain();
    ASSERT_NE(m_Rec.Finished(), nullptr);
    EXPECT_EQ(m_Rec.Finished()->text, T(IDS_HK_DEVICE_TIMEOUT) + ": the device on port " + m_Request.port +
                                          " did not answer: check the cable and the port");
    m_Ctl->FinalizeOperation();
}

// At an address the system refuses to send to (the broadcast address) nothing reached the
// unit: the detection's box and a read's end tell the refusal alone, without the timeout's
// words (the unit was never asked, so it cannot have been slow to answer).
TEST_F(HolliskController, RefusedSendsAreToldAloneWithoutATimeout)
{
    Make(false);
    in6_addr broadcast{};
    // The IPv4 broadcast address in its IPv6-mapped form, as the link keeps addresses in in6_addr.
    // The message shows it as plain IPv4.
    ASSERT_EQ(inet_pton(AF_INET6, "::ffff:255.255.255.255", &broadcast), 1);
    // Replaces the loopback address from Make() in the sender and, below, in the link description,
    // so that both again name one target.
    m_Send.m_AddrLU = broadcast;
    m_Send.m_PortLU = 5000;
    m_Transport = NetworkLink{&m_Recv, &m_Send, 4321, broadcast, 5000, DBString()};
    auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    m_Ctl->SetClock([now] { return *now; });
    const std::string refused = "Nothing reached 255.255.255.255, port 5000: the system refused to send "
                                "(permission denied); check the address and the firewall";
    auto sendRefused = [this] {
        in6_addr to{};
        int port = 0, error = 0;
        // The refusal is noted in the background, so it is polled for up to 5000 rounds of 1 ms.
        // It has to be known before the clock moves, or the timeout would be told in its ordinary
        // words.
        for (int i = 0; i < 5000 && !m_Recv.LastSendRefused(to, port, error); ++i)
            std::this_thread::sleep_for(1ms);
        return m_Recv.LastSendRefused(to, port, error);
    };

    std::optional<bool> detected;
    m_Ctl->ConnectDevice([&](bool ok, std::optional<std::string>) { detected = ok; });
    ASSERT_TRUE(sendRefused()) << Log();
    *now += 5s;
    m_Ctl->CheckTimeout();
    Drain();
    ASSERT_EQ(detected, std::optional<bool>(false));
    // The timeout's words are handed in, and the refusal comes back in their place and not added
    // to them.
    EXPECT_EQ(m_Ctl->Silent(wxString::FromUTF8(T(IDS_HK_DEVICE_TIMEOUT))).utf8_string(), refused);

    ASSERT_TRUE(m_Ctl->StartRead(m_Request));
    *now += 5s;
    m_Ctl->CheckTimeout();
    Drain();
    ASSERT_NE(m_Rec.Finished(), nullptr);
    EXPECT_EQ(m_Rec.Finished()->text, refused);
    m_Ctl->FinalizeOperation();
}

}  // namespace

// The dump tool's UDP link to the unit, once a read has opened it, against copies of what
// the unit sends and of every acknowledgement, from another port, another IPv4 port and
// another address, and of the unit's packets to other programs from its own address: each
// is dropped and the link stays with the unit. The unit answering from a new port is
// followed once it acknowledges there what the link sent there.
TEST_F(HolliskController, CopiesNeverMoveTheUnitLinkItsAcknowledgementFromANewPortDoes)
{
    Make(false);
    ASSERT_TRUE(m_Ctl->StartRead(m_Request)) << Log();
    ASSERT_TRUE(WaitFinished()) << Log();
    // FinalizeOperation() has not been called yet, so the link is still open for the packets that
    // follow.
    ASSERT_TRUE(m_Recv.IsRunning());
    // The same default key as the receiver's, so the copies are well enciphered and are not
    // dropped merely for a wrong key.
    CKeySys key;
    key.SetDefault();
    // Runs on the real clock with a limit of 10 s, since the packets travel over real sockets.
    const tavrtest::WaitUntil wait = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    };
    // Reads both identities at the moment of the call, and the mark tells one packet from the
    // other.
    auto packet = [&](unsigned char mark) { return tavrtest::UnitStatePacket(m_Send.m_Ident, m_Recv.m_Ident, key, mark); };
    tavrtest::ExpectCopiesDropped(m_Recv, m_Send, packet(1), key, wait,
                                  [&](const std::vector<unsigned char>& d) { m_Unit->SendRaw(d); });
    // Checked before the next step, which moves the link to another port on purpose.
    EXPECT_EQ(tavrtest::LinkPort(m_Send), m_Unit->Port());
    tavrtest::ExpectTheUnitFollowedOnceItAcknowledges(m_Recv, m_Send, packet(2), key, wait);
    m_Ctl->FinalizeOperation();
}
