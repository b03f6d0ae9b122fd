// The MMI bus node started as a program, as the demo starts it, and reached through the
// pseudo-terminal link it makes: frames written out here from the line's layout (0xFF, the
// bus packet, its check byte, 0xFF 0x00) and its answers compared byte for byte.
#include "GoldenBytes.h"
#include "support/PeerProcess.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

using peertest::Bytes;
using peertest::Cat;
using peertest::Hex;
using peertest::WithCheck;

Bytes Frame(const Bytes& packet)
{
    return Cat({{0xFF}, WithCheck(packet), {0xFF, 0x00}});
}

class MmiNodeProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Node = std::make_unique<tavrtest::PeerProcess>(std::string(TAVR_BINARY_DIR) + "/peers/mminode/mminode",
                                                          std::vector<std::string>{m_Home.Path(), "node", "0:1:39", "0:2:5:b"});
        const std::string path = m_Node->ReadLine();
        ASSERT_EQ(path, m_Home.Path() + "/node") << m_Node->ErrorText();
        m_Fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(m_Fd, 0);
        termios t{};
        ::tcgetattr(m_Fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_Fd, TCSANOW, &t);
    }
    void TearDown() override
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
        // It runs until it is interrupted, and then ends cleanly.
        if (m_Node) {
            EXPECT_EQ(m_Node->Stop(SIGTERM), 0);
        }
    }

    // The bytes the node writes within `ms`, until a frame's 0xFF 0x00 ends them.
    Bytes Read(int ms = 3000)
    {
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (got.size() >= 4 && got[got.size() - 2] == 0xFF && got.back() == 0x00)
                break;
            pollfd p{m_Fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            unsigned char b[256];
            const ssize_t n = ::read(m_Fd, b, sizeof b);
            if (n > 0)
                got.insert(got.end(), b, b + n);
        }
        return got;
    }
    void Write(const Bytes& b) { ASSERT_EQ(::write(m_Fd, b.data(), b.size()), static_cast<ssize_t>(b.size())); }

    tavrtest::ScopedHome m_Home;
    std::unique_ptr<tavrtest::PeerProcess> m_Node;
    int m_Fd = -1;
};

// The node tool's messages come from 0:8 (characters 00 08) to the slot at 0:1 (00 01);
// its packets from slot 8 to slot 1 (address byte 81), the answers the other way (18).
const Bytes kToSlot = {0x00, 0x08, 0x00, 0x01, 0x00};
const Bytes kFromSlot = {0x00, 0x01, 0x00, 0x08, 0x00};

TEST_F(MmiNodeProcess, AnswersTheConfigurationAndAcknowledgesTheIdent)
{
    Write(Frame(Cat({{0x81, 0x85, 0x08}, kToSlot, {0x28, 0x00}})));
    // The configuration reply: the tool's address, device code 39, firmware 1.7; the
    // reply byte 0x45 for ident 5.
    EXPECT_EQ(Hex(Read()), Hex(Frame(Cat({{0x18, 0x0C}, kFromSlot, {0x08, 0x00, 0x08, 0x27, 0x01, 0x07, 0x45}}))));
}

// Regression: the node tool asks the configuration again on every state that carries the
// restart bit; the node never cleared it, so the tool's port log grew for ever.
TEST_F(MmiNodeProcess, ReportsItsRestartUntilTheToolTakesNoteOfIt)
{
    const std::pair<unsigned char, Bytes> steps[] = {
        {0x00, {0x01, 0x02, 0x03, 0x04, 0x05}},
        {0x07, {0x00, 0x02, 0x03, 0x04, 0x05}},
        {0x00, {0x00, 0x02, 0x03, 0x04, 0x05}},
    };
    for (const auto& [value, state] : steps) {
        Write(Frame(Cat({{0x81, 0x08}, kToSlot, {0x38, value}})));
        EXPECT_EQ(Hex(Read()), Hex(Frame(Cat({{0x18, 0x0C}, kFromSlot, {0x18}, state}))));
    }
}

// Regression: no slot had a battery test, so the battery test started from the node tool
// could only say that the device does not support it.
TEST_F(MmiNodeProcess, ASlotWithTheBatteryTestRunsItAndTheNodeSaysWhatItReceived)
{
    const Bytes toSlot2 = {0x00, 0x08, 0x00, 0x02, 0x00};
    const Bytes fromSlot2 = {0x00, 0x02, 0x00, 0x08, 0x00};
    // Its state (type 24) carries the battery test bit (8) in byte 3.
    Write(Frame(Cat({{0x82, 0x08}, toSlot2, {0x38, 0x00}})));
    EXPECT_EQ(Hex(Read()), Hex(Frame(Cat({{0x28, 0x0C}, fromSlot2, {0x18, 0x01, 0x02, 0x03, 0x0C, 0x05}}))));
    // Service 4 (type 46) with command 1 starts the test, command 0 asks; each is answered
    // (type 14: 4, 0, then the 33-byte record Ucur 200, Uzar 190, Ustart 200, Ufinish 0,
    // minutes left, state 1 running, period 3, packed six bits a character, low bits first).
    const std::pair<unsigned char, Bytes> steps[] = {
        {0x01, {0x08, 0x3B, 0x0B, 0x32, 0x00, 0x14, 0x10, 0x00, 0x03}},  // 5 minutes left
        {0x00, {0x08, 0x3B, 0x0B, 0x32, 0x00, 0x10, 0x10, 0x00, 0x03}},  // 4 minutes left
    };
    for (const auto& [command, record] : steps) {
        Write(Frame(Cat({{0x82, 0x09}, toSlot2, {0x2E, 0x04, command}})));
        EXPECT_EQ(Hex(Read()), Hex(Frame(Cat({{0x28, 0x35}, fromSlot2, {0x0E, 0x04, 0x00}, record, Bytes(35, 0)}))));
    }
    // The slot without the test does not answer service 4, and its state has no such bit.
    Write(Frame(Cat({{0x81, 0x09}, kToSlot, {0x2E, 0x04, 0x00}})));
    EXPECT_TRUE(Read(500).empty());
    // Interrupted, it says what it received: four packets, four messages, two of them
    // battery commands of a slot with the test.
    EXPECT_EQ(m_Node->Stop(SIGTERM), 0);
    EXPECT_EQ(m_Node->ReadLine(), "packets 4 messages 4 battery 2");
}

TEST_F(MmiNodeProcess, AFrameWithABadCheckGetsNoAnswer)
{
    Bytes f = Frame(Cat({{0x81, 0x08}, kToSlot, {0x38, 0x00}}));
    f[f.size() - 3] ^= 0x01;
    Write(f);
    EXPECT_TRUE(Read(500).empty());
}

}  // namespace
