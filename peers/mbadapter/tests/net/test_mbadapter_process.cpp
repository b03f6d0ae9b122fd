// mbadapter started as a person starts it (`TAVR_UNIT_KEY=... mbadapter -n1234 -d32`), reached on
// 127.0.0.1 and on ::1 at the port it prints, as the Modbus TCP adapter configurator reaches it:
// the adapter's answers to a block read, the statistics and the status, and the link
// confirmation of a keep-alive, compared byte by byte with packets written out from the
// adapter exchange's layout; through its cloud service by buttons (`-b`) and by key (`-c`) as
// well. The end of
// its standard input ends it with success.
#include "support/PeerProcess.h"
#include "support/TestHome.h"

#include "text/DBString.h"
#include "v7/KeySys.h"
#include "v7/PackV7.h"

#include <gtest/gtest.h>

#include <functional>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

// The configurator's identifier 10000001.0 and the adapter's 1234.32 in their wire form
// (device, then the node's low 24 bits, least significant first).
const Bytes kProgram = {0x00, 0x81, 0x96, 0x98};
const Bytes kAdapter = {0x20, 0xD2, 0x04, 0x00};

// A packet's plain bytes: class, ident, reply ident, source, destination, flags, type, then
// the payload.
Bytes Packet(int cls, int ident, const Bytes& src, const Bytes& dst, int type, const Bytes& payload)
{
    Bytes b = {static_cast<unsigned char>(cls), static_cast<unsigned char>(ident), 0};
    b.insert(b.end(), src.begin(), src.end());
    b.insert(b.end(), dst.begin(), dst.end());
    b.push_back(0);
    b.push_back(static_cast<unsigned char>(type));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

class Program
{
public:
    // cloudKey: the packets travel in the cloud coding carrying the unit's key.
    Program(const std::string& address, int port, const CKeySys& key, bool cloudKey)
        : m_Key(key), m_CloudKey(cloudKey)
    {
        const bool v4 = address == "127.0.0.1";
        m_Fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, v4 ? "::ffff:127.0.0.1" : "::1", &sa.sin6_addr);
        ::bind(m_Fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        sa.sin6_port = htons(static_cast<uint16_t>(port));
        m_To = sa;
        timeval tv{0, 200000};
        ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Program() { ::close(m_Fd); }

    void Send(const Bytes& plain)
    {
        CPackV7 p(static_cast<int>(plain.size()), plain.data());
        unsigned char out[1100];
        const int n = m_CloudKey ? p.ChanCloudProCod(out, sizeof out, m_Key.Data())
                                 : p.ChanCod(out, sizeof out, m_Key.Data());
        ASSERT_GT(n, 0);
        ::sendto(m_Fd, out, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&m_To), sizeof m_To);
    }
    // The plain bytes of the packets that come until `enough` holds of them (at most 5 s).
    std::vector<Bytes> Take(const std::function<bool(const std::vector<Bytes>&)>& enough)
    {
        std::vector<Bytes> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end && !enough(got))
        {
            unsigned char in[2048];
            const ssize_t n = ::recv(m_Fd, in, sizeof in, 0);
            CPackV7 p;
            unsigned char carried[16];
            if (n > 0 && (m_CloudKey ? p.ChanCloudProDecod(in, static_cast<int>(n), carried)
                                     : p.ChanDecod(in, static_cast<int>(n), m_Key.Data())))
                got.emplace_back(p.Data(), p.Data() + p.Len());
        }
        return got;
    }

private:
    CKeySys m_Key;
    bool m_CloudKey;
    int m_Fd = -1;
    sockaddr_in6 m_To{};
};

// Whether a packet came that equals `plain` from byte 3 on (the idents are the link's).
bool HasAnswer(const std::vector<Bytes>& got, const Bytes& plain)
{
    for (const Bytes& b : got)
        if (b.size() == plain.size() && b[0] == plain[0] && std::equal(b.begin() + 3, b.end(), plain.begin() + 3))
            return true;
    return false;
}

struct Case
{
    std::string address;
    // 'd' directly, 'h' directly with a key of 32 hex digits (as the tools take one), 'b'
    // through the cloud service by buttons, 'k' by key
    char road;

    bool Direct() const { return road == 'd' || road == 'h'; }
};

class MbAdapterProcess : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        std::vector<std::string> args = {"-n1234", "-d32"};
        std::vector<std::string> env = {"TAVR_UNIT_KEY=adapter demo"};
        if (GetParam().road == 'h')
        {
            env = {"TAVR_UNIT_KEY=00112233445566778899AABBCCDDEEFF"};
            m_Key.Set(L"00112233445566778899AABBCCDDEEFF");
        }
        else if (GetParam().road == 'b')
        {
            args.push_back("-b0");
            env.push_back("TAVR_GUEST_KEY=0F1E2D3C4B5A69788796A5B4C3D2E1F0");
            m_Key.Set(DBString("0F1E2D3C4B5A69788796A5B4C3D2E1F0").c_str());
        }
        else
        {
            if (GetParam().road == 'k')
                args.push_back("-c0");
            m_Key.Create(L"adapter demo");
        }
        m_Peer = std::make_unique<tavrtest::PeerProcess>(TAVR_BINARY_DIR "/peers/mbadapter/mbadapter", args, env);
        const std::string line = m_Peer->ReadLineWith("port ");
        m_Port = tavrtest::PeerProcess::Field(line, "port");
        ASSERT_GT(m_Port, 0) << m_Peer->ErrorText();
        if (!GetParam().Direct())
        {
            m_Port = tavrtest::PeerProcess::Field(m_Peer->ReadLineWith("cloud "), "cloud");
            ASSERT_GT(m_Port, 0) << m_Peer->ErrorText();
        }
    }

    tavrtest::ScopedHome m_Home;
    std::unique_ptr<tavrtest::PeerProcess> m_Peer;
    CKeySys m_Key;
    int m_Port = 0;
};

INSTANTIATE_TEST_SUITE_P(Loopback, MbAdapterProcess,
                         ::testing::Values(Case{"127.0.0.1", 'd'}, Case{"::1", 'd'}, Case{"127.0.0.1", 'b'},
                                           Case{"::1", 'b'}, Case{"127.0.0.1", 'k'}, Case{"::1", 'k'},
                                           Case{"127.0.0.1", 'h'}),
                         [](const auto& info) {
                             const char* road = info.param.road == 'd'   ? "Direct"
                                                : info.param.road == 'h' ? "DirectHexKey"
                                                : info.param.road == 'b' ? "CloudByButtons"
                                                                         : "CloudByKey";
                             return std::string(info.param.address == "::1" ? "IPv6" : "IPv4") + road;
                         });

TEST_P(MbAdapterProcess, AnswersTheConfiguratorsRequests)
{
    Program program(GetParam().address, m_Port, m_Key, GetParam().road == 'k');
    // Statistics (ask 7, read): 123456 bytes accepted, 654321 transferred.
    program.Send(Packet(4, 5, kProgram, kAdapter, 3, {0x87, 0x00}));
    const Bytes stats = Packet(4, 0, kAdapter, kProgram, 3, {0x07, 0x40, 0xE2, 0x01, 0x00, 0xF1, 0xFB, 0x09, 0x00});
    std::vector<Bytes> got = program.Take([&](const std::vector<Bytes>& g) { return HasAnswer(g, stats); });
    EXPECT_TRUE(HasAnswer(got, stats)) << got.size() << " packets";
    if (!GetParam().Direct())
    {
        // The cloud tells the program it is there: a link packet from its node 9999998 (by
        // buttons, link type 0) or 9999997 (by key, a close-link packet).
        const unsigned char node = GetParam().road == 'b' ? 0x7E : 0x7D;
        bool hello = false;
        for (const Bytes& b : got)
            hello = hello || (b[0] == 3 && b[3] == 0x00 && b[4] == node && b[5] == 0x96 && b[6] == 0x98);
        EXPECT_TRUE(hello);
    }

    // Block read of 128 bytes at 1152: the Modbus register codes lie at 1216.
    program.Send(Packet(4, 6, kProgram, kAdapter, 3, {0x81, 0x80, 0x04, 0x80, 0x00}));
    Bytes block = {0x01, 0x80, 0x04, 0x80, 0x00};
    block.resize(5 + 128, 0);
    const Bytes codes = {0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};
    std::copy(codes.begin(), codes.end(), block.begin() + 5 + 64);
    const Bytes blockAnswer = Packet(4, 0, kAdapter, kProgram, 3, block);
    got = program.Take([&](const std::vector<Bytes>& g) { return HasAnswer(g, blockAnswer); });
    EXPECT_TRUE(HasAnswer(got, blockAnswer));

    // Status (ask 4): the record runs to byte 258; MAC, static mode off, current address.
    program.Send(Packet(4, 7, kProgram, kAdapter, 3, {0x84}));
    Bytes status;
    program.Take([&](const std::vector<Bytes>& g) {
        for (const Bytes& b : g)
            if (b[0] == 4 && b.size() > 13 && b[13] == 0x04)
                status = b;
        return !status.empty();
    });
    ASSERT_EQ(status.size(), 259u);
    EXPECT_EQ(Bytes(status.begin() + 14, status.begin() + 20), (Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x0A, 0xBC}));
    EXPECT_EQ(status[21], 0);
    EXPECT_EQ(Bytes(status.begin() + 26, status.begin() + 30), (Bytes{192, 168, 1, 77}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&status[99])), "2001:db8::77");

    // Keep-alive (link type 0 with the time since 1900) is confirmed with link type 0.
    program.Send(Packet(3, 0, kProgram, {0x00, 0xD2, 0x04, 0x00}, 0, {0x80, 0x2F, 0x7E, 0xED}));
    bool confirmed = false;
    program.Take([&](const std::vector<Bytes>& g) {
        for (const Bytes& b : g)
            confirmed = confirmed || (b[0] == 3 && b.size() >= 13 && b[12] == 0 && b[3] == 0x00 && b[4] == 0xD2);
        return confirmed;
    });
    EXPECT_TRUE(confirmed) << "the link confirmed by the unit";

    m_Peer->CloseInput();
    const int status2 = m_Peer->Wait(10000);
    ASSERT_TRUE(WIFEXITED(status2)) << status2;
    EXPECT_EQ(WEXITSTATUS(status2), 0);
    // What it took in, printed once its input ended: the one block read.
    EXPECT_EQ(m_Peer->ReadLine(), "reads 1 writes 0 restarts 0");
}

}  // namespace
