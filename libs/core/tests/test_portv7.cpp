// The serial V7 port against a pseudo-terminal: the test holds the master side and plays the
// unit, the port opens the slave through a TAVR_SERIAL_DIR folder of links, as it would open
// a USB adapter under /dev/serial/by-id/.

#include "base/ErrorXML.h"
#include "base/PoolThread.h"
#include "port/PortV7.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 5s)
{
    auto end = Clock::now() + limit;
    while (Clock::now() < end)
    {
        if (pred())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return pred();
}

class TestPort final : public CPortV7
{
public:
    explicit TestPort(BasePoolThread* pool) : CPortV7(pool) {}
    ~TestPort() { Close(); }

    void PutLog(const std::string& text) override
    {
        std::lock_guard lk(m_Mutex);
        m_Logs.push_back(text);
    }
    void PutErr(const wchar_t* text, int code) override
    {
        std::lock_guard lk(m_Mutex);
        m_Errs.emplace_back(text);
        m_Codes.push_back(code);
    }
    void PutLogInp(const unsigned char* bytes, int length) override
    {
        std::lock_guard lk(m_Mutex);
        m_LogInp.emplace_back(bytes, bytes + length);
    }
    void PutLogOut(const unsigned char* bytes, int length) override
    {
        std::lock_guard lk(m_Mutex);
        m_LogOut.emplace_back(bytes, bytes + length);
    }
    void MngPack(CPackV7& packet) override
    {
        std::lock_guard lk(m_Mutex);
        m_Packs.push_back(packet);
    }

    size_t Packs()
    {
        std::lock_guard lk(m_Mutex);
        return m_Packs.size();
    }
    CPackV7 Pack(size_t i)
    {
        std::lock_guard lk(m_Mutex);
        return m_Packs.at(i);
    }
    std::vector<std::wstring> Errs()
    {
        std::lock_guard lk(m_Mutex);
        return m_Errs;
    }
    std::vector<int> Codes()
    {
        std::lock_guard lk(m_Mutex);
        return m_Codes;
    }

    std::mutex m_Mutex;
    std::vector<CPackV7> m_Packs;
    std::vector<std::wstring> m_Errs;
    std::vector<int> m_Codes;
    std::vector<std::string> m_Logs;
    std::vector<Bytes> m_LogInp, m_LogOut;
};

// A data packet of class 4 whose coded form is exactly `coded` bytes long (L on the line).
CPackV7 PacketOfCoded(int coded, unsigned char fill = 0x5A)
{
    CPackV7 p(CIdentV7(1234, 1), CIdentV7(5678, 2));
    const int payload = coded - 3 - CPackV7::s_Header;
    Bytes data(static_cast<size_t>(payload), fill);
    EXPECT_TRUE(p.SetLink(5, data.data(), payload));
    EXPECT_EQ(p.Len() + 3, coded);
    return p;
}

CPackV7 SmallPacket(unsigned char tag)
{
    CPackV7 p(CIdentV7(1000 + tag, 0), CIdentV7(2000, 3));
    const unsigned char data[] = {tag, 0x01, 0x02, 0xFF, 0x00, 0xFE};
    EXPECT_TRUE(p.SetData(CPackV7::typMes, data, sizeof data));
    return p;
}

// The frame of a packet as the unit puts it on the line.
Bytes Frame(CPackV7 p)
{
    unsigned char coded[1100];
    auto key = CPackV7::DefaultKey();
    int n = p.ChanCod(coded, sizeof coded, key.data());
    EXPECT_GT(n, 0);
    Bytes f{0xFF, static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n & 0xFF)};
    f.insert(f.end(), coded, coded + n);
    return f;
}

// Payload bytes of a packet, for comparisons.
Bytes PayloadOf(const CPackV7& p)
{
    return Bytes(p.Payload(), p.Payload() + p.PayloadLen());
}

class PortV7Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        if (LoadStringFromResourceENU(41098).rfind(L"ENU", 0) == 0)
            TAVRLibENU_rc();
        m_OldENU = g_StringENU;
        g_StringENU = true;

        ASSERT_EQ(::openpty(&m_Master, &m_Slave, nullptr, nullptr, nullptr), 0);
        ::fcntl(m_Master, F_SETFL, ::fcntl(m_Master, F_GETFL) | O_NONBLOCK);
        m_SlavePath = ::ttyname(m_Slave);

        // The folder of device links, as /dev/serial/by-id/ holds them.
        m_Dir = m_Home.Path() + "/serial";
        ::mkdir(m_Dir.c_str(), 0700);
        m_Link = m_Dir + "/usb-TAVR_LU7_0001-if00";
        ASSERT_EQ(::symlink(m_SlavePath.c_str(), m_Link.c_str()), 0);
        ::setenv("TAVR_SERIAL_DIR", m_Dir.c_str(), 1);
    }
    void TearDown() override
    {
        m_Port.Close();
        m_Pool.Stop();
        if (m_Slave >= 0)
            ::close(m_Slave);
        if (m_Master >= 0)
            ::close(m_Master);
        ::unsetenv("TAVR_SERIAL_DIR");
        g_StringENU = m_OldENU;
    }

    std::string PortPath() const { return CPortV7::SerialDir() + "usb-TAVR_LU7_0001-if00"; }

    void Write(const Bytes& b)
    {
        size_t off = 0;
        while (off < b.size())
        {
            ssize_t w = ::write(m_Master, b.data() + off, b.size() - off);
            if (w > 0)
                off += static_cast<size_t>(w);
            else
                std::this_thread::sleep_for(1ms);
        }
    }

    // Reads bytes from the line into m_Line until `pred` holds or the time runs out.
    bool ReadUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 3s)
    {
        auto end = Clock::now() + limit;
        while (!pred())
        {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{m_Master, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            unsigned char buf[2048];
            ssize_t n = ::read(m_Master, buf, sizeof buf);
            if (n > 0)
                m_Line.insert(m_Line.end(), buf, buf + n);
        }
        return true;
    }

    // Takes one whole frame off the front of what the line carried; false when none came.
    bool ReadFrame(Bytes& frame, std::chrono::milliseconds limit = 3s)
    {
        auto complete = [&] {
            return m_Line.size() >= 3 &&
                   m_Line.size() >= 3u + ((m_Line[1] << 8) | m_Line[2]);
        };
        if (!ReadUntil(complete, limit))
            return false;
        size_t len = 3u + ((m_Line[1] << 8) | m_Line[2]);
        frame.assign(m_Line.begin(), m_Line.begin() + static_cast<long>(len));
        m_Line.erase(m_Line.begin(), m_Line.begin() + static_cast<long>(len));
        return true;
    }

    tavrtest::ScopedHome m_Home;
    bool m_OldENU = false;
    int m_Master = -1, m_Slave = -1;
    std::string m_SlavePath, m_Dir, m_Link;
    Bytes m_Line;
    BasePoolThread m_Pool{"PortTest"};
    TestPort m_Port{&m_Pool};
};

TEST_F(PortV7Test, SerialDirFollowsTheEnvironment)
{
    EXPECT_EQ(CPortV7::SerialDir(), m_Dir + "/");
    ::unsetenv("TAVR_SERIAL_DIR");
    EXPECT_EQ(CPortV7::SerialDir(), "/dev/serial/by-id/");
}

TEST_F(PortV7Test, OpenSetsTheLineRawAndExclusive)
{
    m_Port.Speed = B57600;
    m_Port.Open(PortPath().c_str());
    ASSERT_TRUE(m_Port.IsOpened());
    EXPECT_EQ(m_Port.GetPath(), PortPath());

    termios t{};
    ASSERT_EQ(::tcgetattr(m_Port.GetFd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B57600));
    EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B57600));
    EXPECT_EQ(t.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXANY | IXOFF), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(t.c_lflag & (ISIG | ICANON | ECHO | ECHOE | ECHONL | IEXTEN), 0u);
    EXPECT_EQ(t.c_cc[VTIME], 1);
    EXPECT_EQ(t.c_cc[VMIN], 255);
    int excl = 0;
    ASSERT_EQ(::ioctl(m_Port.GetFd(), TIOCGEXCL, &excl), 0);
    EXPECT_NE(excl, 0);

    m_Port.Stop();
    EXPECT_FALSE(m_Port.IsOpened());
    EXPECT_EQ(m_Port.GetFd(), -1);
}

TEST_F(PortV7Test, OpenFailuresNameThePathAndCause)
{
    const std::string missing = CPortV7::SerialDir() + "usb-absent";
    try
    {
        m_Port.Open(missing.c_str());
        FAIL() << "opened a missing device";
    }
    catch (ErrorXML& e)
    {
        EXPECT_EQ(e.m_Text, DBString(missing) + " - error open USB port");
        EXPECT_EQ(e.m_Code, ENOENT);
    }
    EXPECT_FALSE(m_Port.IsOpened());
    EXPECT_EQ(m_Port.GetFd(), -1);

    // A plain file is no line: it cannot be set up.
    const std::string plain = m_Home.Path() + "/plain";
    tavrtest::WriteFile(plain, "x");
    EXPECT_THROW(m_Port.Open(plain.c_str()), ErrorXML);
    EXPECT_FALSE(m_Port.IsOpened());
}

// Another program holds the line exclusively. Root passes over that lock, so the opening
// side runs as an unprivileged user in a child process.
TEST_F(PortV7Test, OpenOfAnExclusivelyHeldLineSaysBusy)
{
    ASSERT_EQ(::ioctl(m_Slave, TIOCEXCL), 0);
    ::fchmod(m_Slave, 0666);
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        ::close(pipefd[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        std::string text = "opened";
        {
            BasePoolThread pool("child");
            TestPort port(&pool);
            try
            {
                port.Open(m_SlavePath.c_str());
            }
            catch (ErrorXML& e)
            {
                text = e.m_Text.ToStr() + "|" + std::to_string(e.m_Code);
            }
        }
        [[maybe_unused]] auto w = ::write(pipefd[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipefd[1]);
    std::string got;
    char buf[512];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0)
        got.append(buf, static_cast<size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(got, m_SlavePath + " - USB port is busy|" + std::to_string(EBUSY));
}

TEST_F(PortV7Test, FramesTravelBothWays)
{
    m_Port.Open(PortPath().c_str());

    // Out: the ident goes to 0, the frame is 0xFF, BE16 length, the coded packet.
    CPackV7 out = SmallPacket(7);
    out.SetIdent(0x55);
    ASSERT_TRUE(m_Port.PutPort(out));
    Bytes f;
    ASSERT_TRUE(ReadFrame(f));
    ASSERT_EQ(f[0], 0xFF);
    EXPECT_EQ(static_cast<int>(f.size()), out.Len() + 3 + 3);
    EXPECT_EQ((f[1] << 8) | f[2], out.Len() + 3);
    CPackV7 seen;
    auto key = CPackV7::DefaultKey();
    ASSERT_TRUE(seen.ChanDecod(f.data() + 3, static_cast<int>(f.size()) - 3, key.data()));
    EXPECT_EQ(seen.Ident(), 0);
    EXPECT_EQ(seen.Repl(), 0);
    EXPECT_EQ(seen.Src().GetNode(), 1007);
    EXPECT_EQ(PayloadOf(seen), PayloadOf(out));
    {
        std::lock_guard lk(m_Port.m_Mutex);
        ASSERT_EQ(m_Port.m_LogOut.size(), 1u);
        EXPECT_EQ(m_Port.m_LogOut[0], Bytes(out.Data(), out.Data() + out.Len()));
    }

    // In: two frames in one write, then one byte at a time.
    Bytes two = Frame(SmallPacket(1));
    Bytes second = Frame(SmallPacket(2));
    two.insert(two.end(), second.begin(), second.end());
    Write(two);
    for (unsigned char b : Frame(SmallPacket(3)))
        Write({b});
    ASSERT_TRUE(WaitUntil([&] { return m_Port.Packs() == 3; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_Port.Pack(static_cast<size_t>(i)).Src().GetNode(), 1001 + i);
    std::lock_guard lk(m_Port.m_Mutex);
    ASSERT_EQ(m_Port.m_LogInp.size(), 3u);
    EXPECT_EQ(m_Port.m_LogInp[2][0], m_Port.m_Packs[2].Data()[0]);
    EXPECT_TRUE(m_Port.m_Errs.empty());
}

// Bytes the unit side puts on the line and what the port must make of them.
TEST_F(PortV7Test, ParserSkipsJunkAndRejectsBadHeads)
{
    m_Port.Open(PortPath().c_str());
    const Bytes pad(1100, 0x00);  // lets a reject swallow nothing that follows

    struct Case
    {
        const char* what;
        Bytes line;
        size_t delivered;  // packets expected after this case, counting from the start
    };
    Bytes junk{0x00, 0x17};
    Bytes a = Frame(SmallPacket(1));
    junk.insert(junk.end(), a.begin(), a.end());

    Bytes longHead{0xFF, 0x07, 0xD0, 0x11};  // announces 2000 bytes
    Bytes b = Frame(SmallPacket(2));
    longHead.insert(longHead.end(), b.begin(), b.end());

    Bytes max = Frame(PacketOfCoded(1022));
    Bytes over = Frame(PacketOfCoded(1024));
    over.insert(over.end(), pad.begin(), pad.end());
    Bytes c = Frame(SmallPacket(3));
    over.insert(over.end(), c.begin(), c.end());

    Bytes broken = Frame(SmallPacket(4));
    broken[10] ^= 0x40;  // fails its check
    broken.insert(broken.end(), pad.begin(), pad.end());
    Bytes d = Frame(SmallPacket(5));
    broken.insert(broken.end(), d.begin(), d.end());

    Bytes empty{0xFF, 0x00, 0x00};  // L = 0: nothing to decode
    Bytes e = Frame(SmallPacket(6));
    empty.insert(empty.end(), e.begin(), e.end());

    const Case cases[] = {
        {"junk before a frame", junk, 1},
        {"head over 1024", longHead, 2},
        {"L = 1022, the longest delivered", max, 3},
        {"L = 1024, dropped before its end", over, 4},
        {"frame that does not decode", broken, 5},
        {"empty frame", empty, 6},
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE(tc.what);
        Write(tc.line);
        ASSERT_TRUE(WaitUntil([&] { return m_Port.Packs() >= tc.delivered; }));
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(m_Port.Packs(), tc.delivered);
    }
    EXPECT_EQ(m_Port.Pack(0).Src().GetNode(), 1001);
    EXPECT_EQ(m_Port.Pack(1).Src().GetNode(), 1002);
    EXPECT_EQ(m_Port.Pack(2).Len(), 1019);
    EXPECT_EQ(PayloadOf(m_Port.Pack(2)), Bytes(1006, 0x5A));
    EXPECT_EQ(m_Port.Pack(3).Src().GetNode(), 1003);
    EXPECT_EQ(m_Port.Pack(4).Src().GetNode(), 1005);
    EXPECT_EQ(m_Port.Pack(5).Src().GetNode(), 1006);
}

TEST_F(PortV7Test, FrameInterruptedForThreeSecondsIsDropped)
{
    m_Port.Open(PortPath().c_str());
    Bytes f = Frame(SmallPacket(1));
    const size_t half = f.size() / 2;
    Write(Bytes(f.begin(), f.begin() + static_cast<long>(half)));
    std::this_thread::sleep_for(3s);
    Write(Bytes(f.begin() + static_cast<long>(half), f.end()));
    Write(Bytes(1100, 0x00));
    Write(Frame(SmallPacket(2)));
    ASSERT_TRUE(WaitUntil([&] { return m_Port.Packs() >= 1; }));
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(m_Port.Packs(), 1u);
    EXPECT_EQ(m_Port.Pack(0).Src().GetNode(), 1002);

    // A pause under two seconds inside a frame is harmless.
    Write(Bytes(f.begin(), f.begin() + static_cast<long>(half)));
    std::this_thread::sleep_for(1s);
    Write(Bytes(f.begin() + static_cast<long>(half), f.end()));
    ASSERT_TRUE(WaitUntil([&] { return m_Port.Packs() == 2; }));
    EXPECT_EQ(m_Port.Pack(1).Src().GetNode(), 1001);
}

TEST_F(PortV7Test, SenderWaitsForTheAnswer)
{
    m_Port.Open(PortPath().c_str());
    Bytes f;

    // The unit answers: the next packet goes at once.
    CPackV7 p = SmallPacket(1);
    ASSERT_TRUE(m_Port.PutPort(p));
    m_Port.WaitResponse();
    ASSERT_TRUE(ReadFrame(f));
    Write(Frame(SmallPacket(9)));
    ASSERT_TRUE(WaitUntil([&] { return m_Port.Packs() == 1; }));
    auto t0 = Clock::now();
    ASSERT_TRUE(m_Port.PutPort(p));
    EXPECT_LT(Clock::now() - t0, 300ms);
    ASSERT_TRUE(ReadFrame(f));

    // No answer, and the line kept busy by a frame that trickles in: the sender gives up
    // waiting after 512 ms and sends anyway.
    std::atomic<bool> trickle{true};
    std::thread unit([&] {
        Write({0xFF, 0x03, 0xE8});
        while (trickle)
        {
            Write({0x00});
            std::this_thread::sleep_for(50ms);
        }
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(m_Port.WaitResponse());  // the arriving frame already holds the line
    t0 = Clock::now();
    ASSERT_TRUE(m_Port.PutPort(p));
    auto waited = Clock::now() - t0;
    trickle = false;
    unit.join();
    EXPECT_GE(waited, 480ms);
    EXPECT_LT(waited, 1500ms);
    ASSERT_TRUE(ReadFrame(f));

    // No answer on a silent line: sent once the line has been quiet for 500 ms at most.
    std::this_thread::sleep_for(2100ms);  // the trickled frame goes stale
    m_Port.WaitResponse();
    t0 = Clock::now();
    ASSERT_TRUE(m_Port.PutPort(p));
    EXPECT_LT(Clock::now() - t0, 700ms);

    // EnableOut releases the sender at once.
    m_Port.WaitResponse();
    m_Port.EnableOut();
    t0 = Clock::now();
    ASSERT_TRUE(m_Port.PutPort(p));
    EXPECT_LT(Clock::now() - t0, 300ms);
}

TEST_F(PortV7Test, PutPortReportsWhatWasNotSent)
{
    // Never opened.
    CPackV7 p = SmallPacket(1);
    EXPECT_FALSE(m_Port.PutPort(p));
    ASSERT_EQ(m_Port.Errs().size(), 1u);
    EXPECT_NE(m_Port.Errs()[0].find(L"not open"), std::wstring::npos);

    // The unit side is gone: the frame cannot be written.
    m_Port.Open(PortPath().c_str());
    ::close(m_Master);
    m_Master = -1;
    EXPECT_FALSE(m_Port.PutPort(p));
    auto errs = m_Port.Errs();
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_NE(errs[1].find(L"frame not written whole (0 of"), std::wstring::npos) << errs[1];
    EXPECT_NE(m_Port.Codes()[1], 0);

    // Stopped.
    m_Port.Stop();
    EXPECT_FALSE(m_Port.PutPort(p));
    EXPECT_EQ(m_Port.Errs().size(), 3u);
}

CPackV7 RestartPacket()
{
    CPackV7 p(CIdentV7(0, 0), CIdentV7(1234, 0));
    EXPECT_TRUE(p.SetAsk(CPackV7::typAskCmd, CPackV7::askRestart, CPackV7::dirToLU, nullptr, 0));
    EXPECT_TRUE(p.IsRestart());
    return p;
}

TEST_F(PortV7Test, RestartClosesAndReopensSevenSecondsLater)
{
    m_Port.Open(PortPath().c_str());
    CPackV7 r = RestartPacket();
    auto t0 = Clock::now();
    ASSERT_TRUE(m_Port.PutPort(r));
    Bytes f;
    ASSERT_TRUE(ReadFrame(f));
    ASSERT_TRUE(WaitUntil([&] { return !m_Port.IsOpened(); }, 1s));

    // Closed meanwhile: a send is refused and reported.
    CPackV7 p = SmallPacket(1);
    EXPECT_FALSE(m_Port.PutPort(p));
    EXPECT_EQ(m_Port.Errs().size(), 1u);

    m_Port.WaitReOpen();
    auto took = Clock::now() - t0;
    EXPECT_GE(took, 6900ms);
    EXPECT_LT(took, 9s);
    ASSERT_TRUE(m_Port.IsOpened());

    // Frames flow again both ways on the same path.
    Write(Frame(SmallPacket(4)));
    ASSERT_TRUE(WaitUntil([&] { return m_Port.Packs() == 1; }));
    EXPECT_TRUE(m_Port.PutPort(p));
    m_Line.clear();
    ASSERT_TRUE(ReadFrame(f));
    EXPECT_EQ(f[0], 0xFF);
}

TEST_F(PortV7Test, CloseCancelsAPendingReopen)
{
    m_Port.Open(PortPath().c_str());
    CPackV7 r = RestartPacket();
    ASSERT_TRUE(m_Port.PutPort(r));
    std::this_thread::sleep_for(1s);
    auto t0 = Clock::now();
    m_Port.Close();
    EXPECT_LT(Clock::now() - t0, 2s);
    EXPECT_FALSE(m_Port.IsOpened());
    m_Port.WaitReOpen();  // nothing left to wait for
    EXPECT_FALSE(m_Port.IsOpened());
    EXPECT_EQ(m_Port.GetFd(), -1);
}

TEST_F(PortV7Test, FailedReopenIsReportedAndLeavesThePortClosed)
{
    m_Port.Open(PortPath().c_str());
    CPackV7 r = RestartPacket();
    ASSERT_TRUE(m_Port.PutPort(r));
    ASSERT_TRUE(WaitUntil([&] { return !m_Port.IsOpened(); }, 1s));
    ::unlink(m_Link.c_str());  // the adapter does not come back
    m_Port.WaitReOpen();
    EXPECT_FALSE(m_Port.IsOpened());
    auto errs = m_Port.Errs();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0], DBString(PortPath()) + " - error open USB port");
    EXPECT_EQ(m_Port.Codes()[0], ENOENT);
}

}  // namespace
