// fwserver started as a person starts it (`fwserver -s 1 -u 1 -d 1 -v 1 -t 1 -w <folder>`),
// reached on 127.0.0.1 and on ::1 at the ports it prints: the configuration interface serves
// the bus structure and the bus-network units of its installation, the driver channel's slot
// answers the loader's configuration request and state poll, the unit port answers a V7 unit's
// Who, and the firmware web server takes connections. Documents and messages expected are
// written out byte by byte from their layouts; "quit" on its input ends it with success.
#include "HttpGet.h"
#include "LinkClient.h"

#include "support/PeerProcess.h"
#include "support/TestHome.h"

#include "v7/KeySys.h"
#include "v7/PackV7.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>

using namespace cfgtest;

namespace {

class FwServerProcess : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        m_Peer = std::make_unique<tavrtest::PeerProcess>(
            TAVR_BINARY_DIR "/peers/fwserver/fwserver",
            std::vector<std::string>{"-s", "1", "-u", "1", "-d", "1", "-v", "1", "-t", "1", "-w", m_Home.Path() + "/fw"});
        const std::string line = m_Peer->ReadLineWith("fwserver ", 30000);
        ASSERT_FALSE(line.empty()) << m_Peer->ErrorText();
        const std::size_t ca = line.find("ca=");
        ASSERT_NE(ca, std::string::npos);
        m_Ca = line.substr(ca + 3);
        for (const char* key : {"cfg", "drv", "lu", "web"})
        {
            m_Ports[key] = tavrtest::PeerProcess::Field(line, key);
            ASSERT_GT(m_Ports[key], 0) << key << " in " << line;
        }
    }

    // A socket on the test's loopback address; `to` becomes the unit port's address.
    int UnitSocket(sockaddr_in6& to)
    {
        const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        to = sockaddr_in6{};
        to.sin6_family = AF_INET6;
        to.sin6_addr = Loopback(GetParam());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(fd);
            return -1;
        }
        to.sin6_port = htons(static_cast<uint16_t>(m_Ports["lu"]));
        return fd;
    }

    tavrtest::ScopedHome m_Home;
    std::unique_ptr<tavrtest::PeerProcess> m_Peer;
    std::map<std::string, int> m_Ports;
    std::string m_Ca;
};


INSTANTIATE_TEST_SUITE_P(Loopback, FwServerProcess, ::testing::Values("127.0.0.1", "::1"),
                         [](const auto& info) { return info.param == "::1" ? "IPv6" : "IPv4"; });

TEST_P(FwServerProcess, ServesItsInstallationsBusDocuments)
{
    const HttpAnswer drv = HttpGet(GetParam(), m_Ports["cfg"], "/cfg/GetConfigDrv");
    EXPECT_EQ(drv.Status(), 200) << drv.head;
    EXPECT_EQ(drv.body, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<Disp Number=\"1\" Name=\"Driver\">\n"
                        "  <Pult Number=\"1\">\n"
                        "    <Um Number=\"0\">\n"
                        "      <Slot Number=\"15\" TypSlot=\"4\"/>\n"
                        "    </Um>\n"
                        "    <Um Number=\"1\">\n"
                        "      <Slot Number=\"2\" TypSlot=\"2\"/>\n"
                        "      <Slot Number=\"7\" TypSlot=\"1\"/>\n"
                        "    </Um>\n"
                        "  </Pult>\n"
                        "</Disp>\n");
    // The bus-network units under the root the configurator and the loader read: Status.
    const HttpAnswer units = HttpGet(GetParam(), m_Ports["cfg"], "/cfg/GetUnitZevr");
    EXPECT_EQ(units.Status(), 200) << units.head;
    EXPECT_EQ(units.body, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Status>\n"
                          "  <Unit SubNet=\"1\" UM=\"1\" Slot=\"2\" Address=\"1\" TypDev=\"7\"/>\n"
                          "</Status>\n");
    // A line for each document it served, in turn.
    EXPECT_EQ(m_Peer->ReadLine(), "served GET GetConfigDrv 200 " + std::to_string(drv.body.size()) + " bytes");
    EXPECT_EQ(m_Peer->ReadLine(), "served GET GetUnitZevr 200 " + std::to_string(units.body.size()) + " bytes");
}

TEST_P(FwServerProcess, TheBusControllerAnswersTheLoadersRequestsOnTheDriverChannel)
{
    LinkClient client(GetParam(), m_Ports["drv"]);
    struct Case
    {
        const char* what;
        Bytes request;   // SendMsg to subnet 1, kind 8, from the console in unit 0 slot 15
        Bytes expected;  // Msg from subnet 1
    };
    const Case cases[] = {
        {"configuration of unit 1 slot 7: the console's address, device code 39, firmware 2.5",
         {0x13, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x0A,
          0xF7, 0x09, 0x00, 0x0F, 0x00, 0x17, 0x00, 0x28, 0x00, 0x00},
         {0x15, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x0D,
          0x7F, 0x0C, 0x00, 0x17, 0x00, 0x0F, 0x00, 0x08, 0x00, 0x0F, 0x27, 0x02, 0x05}},
        {"state poll of unit 1 slot 7: the controller's state with the IAP flag",
         {0x12, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x08, 0x09, 0xF7, 0x08, 0x00, 0x0F, 0x00, 0x17, 0x00, 0x38, 0x00},
         {0x15, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x0D,
          0x7F, 0x0C, 0x00, 0x17, 0x00, 0x0F, 0x00, 0x18, 0x00, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client.Ask(c.request, 0x2E), c.expected) << c.what;
}

TEST_P(FwServerProcess, TheUnitPortAnswersAV7UnitsWho)
{
    sockaddr_in6 sa{};
    const int fd = UnitSocket(sa);
    ASSERT_GE(fd, 0);
    CKeySys key;
    key.Set(L"00112233445566778899AABBCCDDEEFF");
    CPackV7 who;
    who.SetID(CIdentV7(77, 0), CIdentV7(1001, 0));
    who.SetAsk(CPackV7::typAskCmd, 0, CPackV7::dirToLU, nullptr, 0);
    unsigned char out[1100];
    const int k = who.ChanCod(out, sizeof out, key.Data());
    ASSERT_GT(k, 0);
    ASSERT_EQ(::sendto(fd, out, static_cast<size_t>(k), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa), k);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    unsigned char in[2048];
    const ssize_t got = ::recv(fd, in, sizeof in, 0);
    ::close(fd);
    ASSERT_GT(got, 0) << "no answer on " << GetParam();
    CPackV7 answer;
    ASSERT_TRUE(answer.ChanDecod(in, static_cast<int>(got), key.Data()));
    EXPECT_EQ(answer.Src().GetNode(), 1001);
    EXPECT_EQ(answer.Ask(), 0);
    EXPECT_EQ(answer.Dir(), static_cast<int>(CPackV7::dirFromLU));
}

// A sender's idents come round again after 255 packets: a new request under an ident seen
// before is answered for itself, and only a true repeat gets the earlier answer again.
TEST_P(FwServerProcess, ARequestUnderAnIdentSeenBeforeIsAnsweredForItself)
{
    sockaddr_in6 sa{};
    const int fd = UnitSocket(sa);
    ASSERT_GE(fd, 0);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    CKeySys key;
    key.Set(L"00112233445566778899AABBCCDDEEFF");
    auto ask = [&](int code, const unsigned char* data, int n) {
        CPackV7 p;
        p.SetID(CIdentV7(77, 0), CIdentV7(1001, 0));
        p.SetAsk(CPackV7::typAskCmd, code, CPackV7::dirToLU, data, n);
        p.SetIdent(9);
        unsigned char out[1100];
        const int k = p.ChanCod(out, sizeof out, key.Data());
        EXPECT_EQ(::sendto(fd, out, static_cast<size_t>(k), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa), k);
        unsigned char in[2048];
        const ssize_t got = ::recv(fd, in, sizeof in, 0);
        CPackV7 answer;
        if (got <= 0 || !answer.ChanDecod(in, static_cast<int>(got), key.Data()))
            return -1;
        return answer.Ask();
    };
    const unsigned char terms = 3;
    EXPECT_EQ(ask(0, nullptr, 0), 0) << "Who";
    EXPECT_EQ(ask(0, nullptr, 0), 0) << "the same Who again";
    EXPECT_EQ(ask(31, &terms, 1), 31) << "the terminal list under the Who's ident";
    ::close(fd);
}

TEST_P(FwServerProcess, TheWebServerServesTheArchiveOverTlsAndQuitEndsItWithSuccess)
{
    const std::string answer =
        TlsRequest(GetParam(), m_Ports["web"], m_Ca,
                   "GET /upload/firmware/firmware.zip HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    const std::string archive = tavrtest::ReadFile(m_Home.Path() + "/fw/firmware.zip");
    ASSERT_FALSE(archive.empty());
    EXPECT_EQ(answer.substr(0, 17), "HTTP/1.1 200 OK\r\n");
    EXPECT_NE(answer.find("Content-Length: " + std::to_string(archive.size()) + "\r\n"), std::string::npos);
    ASSERT_GT(answer.size(), archive.size());
    EXPECT_EQ(answer.substr(answer.size() - archive.size()), archive);
    EXPECT_EQ(m_Peer->ReadLine(), "served GET /upload/firmware/firmware.zip 200 " + std::to_string(archive.size()) +
                                      " bytes");
    m_Peer->WriteLine("quit");
    const int status = m_Peer->Wait(10000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
