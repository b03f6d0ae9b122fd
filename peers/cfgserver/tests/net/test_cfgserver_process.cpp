// cfgserver started as a person starts it (`cfgserver -d peers/cfgserver/docs`), reached on
// 127.0.0.1 and on ::1 at the ports it prints: it serves every document of its folder, its
// settings point at its own driver and SIP test ports, the bus nodes behind the driver port
// answer the node panels' requests, and the SIP test port rings and streams the phone's voice.
// The messages sent and expected are written out byte by byte from the message and bus
// packet layouts.
#include "HttpGet.h"
#include "LinkClient.h"

#include "base/InstallKeys.h"
#include "support/PeerProcess.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

using namespace cfgtest;

namespace {

const std::string kDocs = TAVR_SOURCE_DIR "/peers/cfgserver/docs/";

class CfgServerProcess : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        m_Peer = std::make_unique<tavrtest::PeerProcess>(TAVR_BINARY_DIR "/peers/cfgserver/cfgserver",
                                                         std::vector<std::string>{"-d", kDocs});
        ASSERT_TRUE(m_Peer->Started());
        const std::string line = m_Peer->ReadLineWith("cfgserver ");
        ASSERT_FALSE(line.empty()) << m_Peer->ErrorText();
        m_Port = tavrtest::PeerProcess::Field(line, "port");
        m_Drv = tavrtest::PeerProcess::Field(line, "drv");
        m_Sip = tavrtest::PeerProcess::Field(line, "sip");
        ASSERT_GT(m_Port, 0);
        ASSERT_GT(m_Drv, 0);
        ASSERT_GT(m_Sip, 0);
    }

    tavrtest::ScopedHome m_Home;
    std::unique_ptr<tavrtest::PeerProcess> m_Peer;
    int m_Port = 0, m_Drv = 0, m_Sip = 0;
};

INSTANTIATE_TEST_SUITE_P(Loopback, CfgServerProcess, ::testing::Values("127.0.0.1", "::1"),
                         [](const auto& info) { return info.param == "::1" ? "IPv6" : "IPv4"; });

TEST_P(CfgServerProcess, ServesEveryDocumentOfItsFolder)
{
    for (const char* name : {"Struct", "Unit", "UnitZevr", "ConfigSIP", "Connection", "ConfigDrv"})
    {
        const HttpAnswer a = HttpGet(GetParam(), m_Port, std::string("/cfg/Get") + name);
        EXPECT_EQ(a.Status(), 200) << name << ": " << a.head;
        EXPECT_EQ(a.body, tavrtest::ReadFile(kDocs + name + ".xml")) << name;
    }
    // The settings point the configurator at this stand-in's own driver and SIP test ports.
    const HttpAnswer config = HttpGet(GetParam(), m_Port, "/cfg/GetConfig");
    EXPECT_EQ(config.Status(), 200);
    EXPECT_NE(config.body.find("UDPDrv=\"" + std::to_string(m_Drv) + "\""), std::string::npos) << config.body;
    EXPECT_NE(config.body.find("UDPTestSIP=\"" + std::to_string(m_Sip) + "\""), std::string::npos) << config.body;
    EXPECT_NE(config.body.find("OwnIdent=\"12345678\""), std::string::npos) << "the rest of Config.xml stays";
}

TEST_P(CfgServerProcess, TheBusNodesBehindTheDriverPortAnswerTheConfiguratorsRequests)
{
    LinkClient client(GetParam(), m_Drv);
    struct Case
    {
        const char* what;
        Bytes request;   // SendMsg to subnet 1, kind 8, from the console in unit 0 slot 8
        Bytes expected;  // Msg from subnet 1
    };
    const Case cases[] = {
        {"the configuration of the bus controller in unit 2 slot 6 (device code 1, firmware 1.7)",
         {0x13, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x0A,
          0x86, 0x09, 0x00, 0x08, 0x00, 0x26, 0x00, 0x28, 0x00, 0x00},
         {0x15, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x0D,
          0x68, 0x0C, 0x00, 0x26, 0x00, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x07}},
        {"word 8 of that controller: signal level 4 (0x0F00) in the word coding",
         {0x12, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x09, 0x86, 0x08, 0x00, 0x08, 0x00, 0x26, 0x00, 0x2A, 0x08},
         {0x14, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x0C,
          0x68, 0x0B, 0x00, 0x26, 0x00, 0x08, 0x00, 0x0A, 0x08, 0x0F, 0x00, 0x03}},
        {"word 8 of the lift-unit controller in unit 3 slot 2: the bus controller 2:6 (0x0602)",
         {0x12, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x09, 0x82, 0x08, 0x00, 0x08, 0x00, 0x32, 0x00, 0x2A, 0x08},
         {0x14, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x0C,
          0x28, 0x0B, 0x00, 0x32, 0x00, 0x08, 0x00, 0x0A, 0x08, 0x06, 0x08, 0x03}},
        {"word 5 of the bus controller written with 0x1234, and confirmed",
         {0x15, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x0C,
          0x86, 0x0B, 0x00, 0x08, 0x00, 0x26, 0x00, 0x2A, 0x05, 0x12, 0x10, 0x0F},
         {0x14, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x0C,
          0x68, 0x0B, 0x00, 0x26, 0x00, 0x08, 0x00, 0x0A, 0x05, 0x12, 0x10, 0x0F}},
        {"word 5 read back",
         {0x12, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x09, 0x86, 0x08, 0x00, 0x08, 0x00, 0x26, 0x00, 0x2A, 0x05},
         {0x14, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x0C,
          0x68, 0x0B, 0x00, 0x26, 0x00, 0x08, 0x00, 0x0A, 0x05, 0x12, 0x10, 0x0F}},
        {"memory job: the 32-byte own record at 128 of the Ethernet controller in unit 2 slot 7 "
         "(10.0.0.2/24 via 10.0.0.1, hardware address 02 00 00 02 00 07, ports 6000 and 6001)",
         {0x15, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x0C,
          0x87, 0x0B, 0x00, 0x08, 0x00, 0x27, 0x00, 0x2D, 0x00, 0x02, 0x20, 0x00},
         {0x40, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x38, 0x78, 0x37, 0x00, 0x27, 0x00, 0x08, 0x00, 0x0D,
          0x00, 0x02, 0x20, 0x00, 0x00, 0x08, 0x30, 0x01, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
          0x3F, 0x2B, 0x00, 0x00, 0x00, 0x08, 0x30, 0x3F, 0x3F, 0x3F, 0x0F, 0x00, 0x0A, 0x00, 0x00, 0x00,
          0x01, 0x08, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x07, 0x1C, 0x01, 0x1C, 0x17, 0x04, 0x07, 0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client.Ask(c.request, 0x2E), c.expected) << c.what;
    // A subnet the structure lacks is not answered.
    client.Send({0x13, 0x00, 0x2C, 0x07, 0x00, 0x00, 0x00, 0x08, 0x0A,
                 0x86, 0x09, 0x00, 0x08, 0x00, 0x26, 0x00, 0x28, 0x00, 0x00});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(client.OfType(0x2E).size(), std::size(cases));
}

// The node dialogs' questions as the configurator sends them, in one packet each, and the
// answers of the slots from the message layouts: the slot parameter dialog of an Ethernet
// controller (ZIV-E, reached through the server's own Ethernet slot 0:5, hence the packet's
// destination 5), and the bus controller's service key, shown only while its state says a key
// is inserted.
TEST_P(CfgServerProcess, TheSlotAndControllerDialogsAreAnsweredAsTheLayoutsSay)
{
    LinkClient client(GetParam(), m_Drv);
    struct Case
    {
        const char* what;
        Bytes request;
        Bytes expected;
    };
    const Case cases[] = {
        {"the slot dialog of the Ethernet controller 2:7: its configuration (40), words 13 and 25 (42); "
         "answered with device code 39, firmware 1.7, the administrator 0:8, and both words 0",
         {0x22, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x19, 0x85,
          0x08, 0x00, 0x08, 0x00, 0x27, 0x00, 0x28, 0x00,
          0x08, 0x00, 0x08, 0x00, 0x27, 0x00, 0x2A, 0x0D,
          0x08, 0x00, 0x08, 0x00, 0x27, 0x00, 0x2A, 0x19},
         {0x2B, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x23, 0x58,
          0x0C, 0x00, 0x27, 0x00, 0x08, 0x00, 0x08, 0x00, 0x08, 0x27, 0x01, 0x07,
          0x0B, 0x00, 0x27, 0x00, 0x08, 0x00, 0x0A, 0x0D, 0x00, 0x00, 0x03,
          0x0B, 0x00, 0x27, 0x00, 0x08, 0x00, 0x0A, 0x19, 0x00, 0x00, 0x03}},
        {"the state of the bus controller 2:6 (56): type 24, byte 2 bit 0 set, a service key inserted",
         {0x12, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x09, 0x86, 0x08, 0x00, 0x08, 0x00, 0x26, 0x00, 0x38, 0x00},
         {0x15, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x0D, 0x68,
          0x0C, 0x00, 0x26, 0x00, 0x08, 0x00, 0x18, 0x00, 0x00, 0x01, 0x00, 0x00}},
        {"word 1 of that controller: the key's level 2 (high byte) in region 3 (low byte), 0x0203",
         {0x12, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x09, 0x86, 0x08, 0x00, 0x08, 0x00, 0x26, 0x00, 0x2A, 0x01},
         {0x14, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x0C,
          0x68, 0x0B, 0x00, 0x26, 0x00, 0x08, 0x00, 0x0A, 0x01, 0x02, 0x0C, 0x03}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client.Ask(c.request, 0x2E), c.expected) << c.what;
    // A packet whose message length byte is out of its range is refused by the bus; the
    // next question is answered.
    client.Send({0x0D, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x04, 0x86, 0x3F, 0x00, 0x08});
    EXPECT_EQ(client.Ask(cases[2].request, 0x2E), cases[2].expected) << "after a malformed packet";
}

TEST_P(CfgServerProcess, TheSipTestPortRingsAnswersAndStreamsThePhonesVoice)
{
    LinkClient client(GetParam(), m_Sip);
    // Notification 14/1: the configurator joins testing channel 3.
    client.Send({0x0D, 0x00, 0x08, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x03});
    ASSERT_TRUE(client.WaitType(0x08, 2)) << m_Peer->ErrorText();
    const std::vector<Bytes> notes = client.OfType(0x08);
    EXPECT_EQ(notes[0], (Bytes{0x0D, 0x00, 0x08, 0x0E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x03}))
        << "ringing";
    EXPECT_EQ(notes[1], (Bytes{0x0D, 0x00, 0x08, 0x0E, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x03}))
        << "answered";
    // Voice on channel 3: live (kind 0), 97 bytes of four frames and the direction byte 80,
    // status 0 and the conversation's identifier: 123 bytes.
    ASSERT_TRUE(client.WaitType(0x38, 2));
    const Bytes voice = client.OfType(0x38)[0];
    ASSERT_EQ(voice.size(), 123u);
    EXPECT_EQ(Bytes(voice.begin(), voice.begin() + 9), (Bytes{0x7B, 0x00, 0x38, 0x03, 0x00, 0x00, 0x00, 0x00, 0x61}));
    EXPECT_EQ(voice[9 + 96], 80);
    EXPECT_EQ(voice[106], 0);
    // The hang-up (16/0) stops the stream.
    client.Send({0x0D, 0x00, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const std::size_t stopped = client.OfType(0x38).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(client.OfType(0x38).size(), stopped);
}

TEST_P(CfgServerProcess, EndsWithSuccessOnSigterm)
{
    EXPECT_EQ(HttpGet(GetParam(), m_Port, "/cfg/GetUnit").Status(), 200);
    const int status = m_Peer->Stop(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

HttpAnswer HttpPost(const std::string& address, int port, const std::string& command, const std::string& body)
{
    return HttpRequest(address, port,
                       "POST /cfg/" + command + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/xml; charset=utf-8\r\n"
                       "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

// An installation without the link mask cannot key the driver channel: the stand-in refuses
// the link (the datagram is dropped, the log says why) and goes on serving; a request it
// cannot take never ends it.
TEST(CfgServerKeys, ALinkItCannotKeyIsRefusedAndTheStandInGoesOn)
{
    tavrtest::ScopedHome home;
    const std::string keys = tavrtest::WriteTestKeys();
    // The stand-in's own installation: every key but the link mask.
    const std::string other = home.Path() + "/other";
    std::string text = tavrtest::ReadFile(keys);
    const std::size_t at = text.find("DispMask=");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find('\n', at) + 1 - at);
    tavrtest::WriteFile(other + CInstallKeys::s_FileTail, text, 0600);
    tavrtest::PeerProcess peer(TAVR_BINARY_DIR "/peers/cfgserver/cfgserver", {"-d", kDocs, "-v"}, {"HOME=" + other});
    ASSERT_TRUE(peer.Started());
    const std::string line = peer.ReadLineWith("cfgserver ");
    const int port = tavrtest::PeerProcess::Field(line, "port");
    const int drv = tavrtest::PeerProcess::Field(line, "drv");
    ASSERT_GT(drv, 0) << peer.ErrorText();
    LinkClient client("127.0.0.1", drv);
    client.Send({0x13, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x0A,
                 0x86, 0x09, 0x00, 0x08, 0x00, 0x26, 0x00, 0x28, 0x00, 0x00});
    EXPECT_TRUE(disptest::WaitUntil([&] { return peer.ErrorText().find("no link for") != std::string::npos; }))
        << peer.ErrorText();
    EXPECT_EQ(peer.Wait(0), -1) << "the stand-in runs on: " << peer.ErrorText();
    EXPECT_EQ(HttpGet("127.0.0.1", port, "/cfg/GetUnit").Status(), 200);
    // Requests it cannot take are refused with their status.
    EXPECT_EQ(HttpGet("127.0.0.1", port, "/cfg/GetConfigSlot?net=x").Status(), 400);
    EXPECT_EQ(HttpGet("127.0.0.1", port, "/cfg/NoSuchCommand").Status(), 400);
    EXPECT_EQ(HttpGet("127.0.0.1", port, "/elsewhere").Status(), 404);
    EXPECT_EQ(peer.Wait(0), -1);
}

// Lost and late saves for the configurator's journeys: -f gives the next request of a
// command a fault, once; -l the delay of the late ones.
TEST(CfgServerFaults, ASaveIsLostOrDoneLateOnceAsTheCommandLineSays)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    tavrtest::PeerProcess peer(TAVR_BINARY_DIR "/peers/cfgserver/cfgserver",
                               {"-d", kDocs, "-f", "SetConfig=late-apply", "-f", "SetStruct=drop", "-l", "800"});
    ASSERT_TRUE(peer.Started());
    const int port = tavrtest::PeerProcess::Field(peer.ReadLineWith("cfgserver "), "port");
    ASSERT_GT(port, 0) << peer.ErrorText();
    const std::string before = HttpGet("127.0.0.1", port, "/cfg/GetConfig").body;
    const std::string config = "<?xml version=\"1.0\"?>\n<TAVRDOMAIN UDPLU=\"48123\"/>\n";

    // Closed without an answer; read at once, the old settings; a while later, the new ones.
    const HttpAnswer lost = HttpPost("127.0.0.1", port, "SetConfig", config);
    EXPECT_TRUE(lost.head.empty()) << lost.head;
    EXPECT_EQ(HttpGet("127.0.0.1", port, "/cfg/GetConfig").body, before);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(HttpGet("127.0.0.1", port, "/cfg/GetConfig").body, config);
    // The fault was the first SetConfig's alone.
    EXPECT_EQ(HttpPost("127.0.0.1", port, "SetConfig", config).Status(), 200);

    // Dropped: no answer, and never done.
    const std::string structure = HttpGet("127.0.0.1", port, "/cfg/GetStruct").body;
    EXPECT_TRUE(HttpPost("127.0.0.1", port, "SetStruct", "<TAVRCLOUD/>").head.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(HttpGet("127.0.0.1", port, "/cfg/GetStruct").body, structure);

    // An unknown fault is refused with the usage.
    tavrtest::PeerProcess bad(TAVR_BINARY_DIR "/peers/cfgserver/cfgserver", {"-f", "SetConfig=sometimes"});
    ASSERT_TRUE(bad.Started());
    const int status = bad.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
