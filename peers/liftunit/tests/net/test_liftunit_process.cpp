// The stand-in lift unit started as a program, as a person or a demo starts it, and
// reached on ::1 and on 127.0.0.1 as a program given "localhost" reaches it. What it sends
// is compared byte for byte with packets written out here from the V7 packet layout
// (class, ident, reply ident, source, destination, flags, type, payload), not built by the
// library's own packers; only the channel coding around them is the library's.
#include "GoldenBytes.h"
#include "support/PeerProcess.h"
#include "support/TestHome.h"

#include "v7/PackV7.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using peertest::Bytes;
using peertest::Cat;
using peertest::Hex;

// Node 1234 (0x0004D2) of the unit and node 10000001 (0x989681) of the program, device 0:
// the device byte, then the node's three bytes, least significant first.
const Bytes kUnit = {0x00, 0xD2, 0x04, 0x00};
const Bytes kProg = {0x00, 0x81, 0x96, 0x98};

// The 13 header bytes: class, ident, reply ident, source, destination, flags 0, type.
Bytes Header(int cls, int ident, int reply, const Bytes& src, const Bytes& dst, int type)
{
    return Cat({{static_cast<unsigned char>(cls), static_cast<unsigned char>(ident), static_cast<unsigned char>(reply)},
                src,
                dst,
                {0x00, static_cast<unsigned char>(type)}});
}

// A program's end of the link: an IPv6 datagram socket on the loopback of the family it
// talks to, coding with the installation's default key as the unit does.
class Program
{
public:
    Program(const std::string& unitAddr, int port) : m_Port(port)
    {
        ::inet_pton(AF_INET6, unitAddr.c_str(), &m_To);
        m_Fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int off = 0;
        ::setsockopt(m_Fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_addr = m_To;
        ::bind(m_Fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        m_Key = CPackV7::DefaultKey();
    }
    ~Program() { ::close(m_Fd); }

    void Send(const Bytes& packet)
    {
        CPackV7 p(static_cast<int>(packet.size()), packet.data());
        unsigned char out[1100];
        const int n = p.ChanCod(out, sizeof out, m_Key.data());
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_addr = m_To;
        sa.sin6_port = htons(static_cast<uint16_t>(m_Port));
        ::sendto(m_Fd, out, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }

    // The next packet the unit sends (decoded), empty when none comes in time; the size of
    // its datagram and the address it came from go to `size` and `from`.
    Bytes Receive(int ms = 3000, int* size = nullptr, in6_addr* from = nullptr)
    {
        pollfd p{m_Fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return {};
        unsigned char buf[2048];
        sockaddr_in6 sa{};
        socklen_t len = sizeof sa;
        const ssize_t n = ::recvfrom(m_Fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&sa), &len);
        if (size)
            *size = static_cast<int>(n);
        if (from)
            *from = sa.sin6_addr;
        CPackV7 pack;
        if (n <= 0 || !pack.ChanDecod(buf, static_cast<int>(n), m_Key.data()))
            return {0xEE};  // a datagram no V7 receiver takes
        return Bytes(pack.Data(), pack.Data() + pack.Len());
    }

    const in6_addr& To() const { return m_To; }

private:
    int m_Fd = -1;
    in6_addr m_To{};
    int m_Port = 0;
    std::array<unsigned char, 16> m_Key{};
};

class LiftUnitProcess : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        m_Unit = std::make_unique<tavrtest::PeerProcess>(std::string(TAVR_BINARY_DIR) + "/peers/liftunit/liftunit",
                                                          std::vector<std::string>{"-n1234"});
        ASSERT_TRUE(m_Unit->Started());
        const int port = tavrtest::PeerProcess::Field(m_Unit->ReadLineWith("port "), "port");
        ASSERT_GT(port, 0) << m_Unit->ErrorText();
        m_UnitPort = port;
        m_Prog = std::make_unique<Program>(GetParam(), port);
    }
    void TearDown() override
    {
        if (m_Unit) {
            m_Unit->WriteLine("quit");
            m_Unit->CloseInput();
            EXPECT_EQ(m_Unit->Wait(), 0);
        }
    }

    // Sends a request and expects exactly this packet back, in one datagram of at least 15
    // bytes (the smallest any V7 receiver takes) from the address it was sent to.
    void Expect(const Bytes& request, const Bytes& answer)
    {
        m_Prog->Send(request);
        int size = 0;
        in6_addr from{};
        const Bytes got = m_Prog->Receive(3000, &size, &from);
        EXPECT_EQ(Hex(got), Hex(answer)) << "request " << Hex(request);
        EXPECT_GE(size, 15);
        EXPECT_EQ(std::memcmp(&from, &m_Prog->To(), sizeof from), 0) << "the answer left from another address";
    }

    tavrtest::ScopedHome m_Home;
    std::unique_ptr<tavrtest::PeerProcess> m_Unit;
    std::unique_ptr<Program> m_Prog;
    int m_UnitPort = 0;
};

INSTANTIATE_TEST_SUITE_P(Loopback, LiftUnitProcess, ::testing::Values("::1", "::ffff:127.0.0.1"),
                         [](const auto& info) { return std::string(info.param) == "::1" ? "IPv6" : "IPv4"; });

// Regression: the acknowledgement of a request the unit does not answer was a 3-byte
// datagram (a packet never packed), which every receiver drops, so programs sent each
// request five times and reported no link.
TEST_P(LiftUnitProcess, AcknowledgesWithAPackedHeaderAndAgainForARepeat)
{
    // Intercom on: data, ident 5, type 3, ask byte 0xC1 (direction 1, kind 65).
    const Bytes on = Cat({Header(0x04, 5, 0, kProg, kUnit, 0x03), {0xC1}});
    const Bytes ack = Header(0x04, 0, 5, kUnit, kProg, 0x00);
    Expect(on, ack);
    // The same ident again within a minute: acknowledged again, not acted on again.
    Expect(on, ack);
    EXPECT_TRUE(m_Prog->Receive(300).empty()) << "nothing more than the acknowledgement";
}

TEST_P(LiftUnitProcess, AnswersAStateRequestAndTheSubMessagesItHolds)
{
    // Type 10, ask byte 0x80, asking for sub-message 2 (five bytes of lift state).
    const Bytes ask = Cat({Header(0x04, 6, 0, kProg, kUnit, 0x0A), {0x80, 0x02}});
    // The unit's first own packet: ident 1, acknowledging 6; ask byte 0 (direction 0), then
    // the sub-message: length 7, type 2, five zero bytes.
    Expect(ask, Cat({Header(0x04, 1, 6, kUnit, kProg, 0x0A), {0x00, 0x07, 0x02, 0, 0, 0, 0, 0}}));
    // A changed state reaches the next request ("moves" answers once the command before it
    // is taken).
    m_Unit->WriteLine("state 2 0102030405");
    m_Unit->WriteLine("moves");
    ASSERT_EQ(m_Unit->ReadLine(), "moves");
    m_Prog->Send(Header(0x04, 0, 1, kProg, kUnit, 0x00));  // acknowledges the unit's packet 1
    Expect(Cat({Header(0x04, 7, 0, kProg, kUnit, 0x0A), {0x80, 0x02}}),
           Cat({Header(0x04, 2, 7, kUnit, kProg, 0x0A), {0x00, 0x07, 0x02, 1, 2, 3, 4, 5}}));
}

// What a program sends to prove the unit is where a datagram came from: a state request
// for no sub-message. The unit answers it, to whichever address and port asked, with an
// empty report carrying the acknowledgement, one per request.
TEST_P(LiftUnitProcess, AnswersAStateRequestForNothingWithItsAcknowledgement)
{
    Expect(Cat({Header(0x04, 91, 0, kProg, kUnit, 0x0A), {0x80}}),
           Cat({Header(0x04, 1, 91, kUnit, kProg, 0x0A), {0x00}}));
    // From another socket of the program, as after its address mapping changed: the
    // answer goes there.
    Program other(GetParam(), m_UnitPort);
    other.Send(Cat({Header(0x04, 92, 0, kProg, kUnit, 0x0A), {0x80}}));
    EXPECT_EQ(Hex(other.Receive()), Hex(Cat({Header(0x04, 2, 92, kUnit, kProg, 0x0A), {0x00}})));
}

TEST_P(LiftUnitProcess, IdentifiesItselfToTheConfigurator)
{
    // Ask (3, 0): identification. Answer data: model 14 at 0, variant 1 at 1, kind 1 at 10,
    // version 7.2.15 at 12..14, features 0x23 at 15 (domain names, time zone, battery test)
    // and 0x21 at 16 (MQTT, mobile module).
    Expect(Cat({Header(0x04, 9, 0, kProg, kUnit, 0x03), {0x80}}),
           Cat({Header(0x04, 1, 9, kUnit, kProg, 0x03),
                {0x00, 0x0E, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0x07, 0x02, 0x0F, 0x23, 0x21}}));
}

// Regression: the program's unit held a fresh image, with no time zone chosen and links
// limited to static ones of which there were none, so the configurator refused every save;
// and its key bytes were unset, so a save that rewrote their block gave the unit a key of
// all FF at its restart.
TEST_P(LiftUnitProcess, ItsMemoryHasATimeZoneAndLinksNotLimitedToStaticOnes)
{
    // Ask (3, 1): read 6 bytes at 1048 (18 04), flag 0. Answer data: offset, count, result
    // 0, then the bytes: the last three of the key (the default key: zeros), 0 (static
    // links only: off), FF, 28 (the time zone, UTC+03:00).
    Expect(Cat({Header(0x04, 9, 0, kProg, kUnit, 0x03), {0x81, 0x18, 0x04, 0x06, 0x00}}),
           Cat({Header(0x04, 1, 9, kUnit, kProg, 0x03),
                {0x01, 0x18, 0x04, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x1C}}));
}

// The fate of memory writes staged from the unit's input: done with their answers lost,
// taken and never done, or answered; "writes count" tells how many came. A read shows what
// the unit holds each time.
TEST_P(LiftUnitProcess, MemoryWritesLostSilentOrAnsweredAsStaged)
{
    int ident = 20, own = 1;  // the program's idents, and the unit's for its answers
    // Ask (3, 1): write 2 bytes at 1200 (B0 04), flag 1; or read them back, flag 0.
    const auto write = [&](unsigned char a, unsigned char b) {
        m_Prog->Send(Cat({Header(0x04, ident++, 0, kProg, kUnit, 0x03), {0x81, 0xB0, 0x04, 0x02, 0x01, a, b}}));
    };
    // The memory answers (type 3) that come within `ms`; acknowledgements are passed by.
    const auto answers = [&](int ms) {
        int n = 0;
        for (Bytes got = m_Prog->Receive(ms); !got.empty(); got = m_Prog->Receive(ms))
            if (got.size() > 13 && got[12] == 0x03)
                ++n;
        return n;
    };
    const auto held = [&](unsigned char a, unsigned char b) {
        Expect(Cat({Header(0x04, ident, 0, kProg, kUnit, 0x03), {0x81, 0xB0, 0x04, 0x02, 0x00}}),
               Cat({Header(0x04, own++, ident, kUnit, kProg, 0x03), {0x01, 0xB0, 0x04, 0x02, 0x00, a, b}}));
        ++ident;
    };
    const auto count = [&] {
        m_Unit->WriteLine("writes count");
        return m_Unit->ReadLineWith("writes ");
    };
    held(0xFF, 0xFF);
    m_Unit->WriteLine("writes lost");
    ASSERT_EQ(count(), "writes 0");
    write(0x12, 0x34);
    EXPECT_EQ(answers(600), 0) << "a lost answer came";
    EXPECT_EQ(count(), "writes 1");
    // Each staging is taken before the next write: the unit reads its input on a thread of
    // its own, and the count's answer comes after it.
    m_Unit->WriteLine("writes silent");
    ASSERT_EQ(count(), "writes 1");
    write(0x56, 0x78);
    EXPECT_EQ(answers(600), 0) << "a silent write was answered";
    EXPECT_EQ(count(), "writes 2");
    m_Unit->WriteLine("writes answered");
    ASSERT_EQ(count(), "writes 2");
    held(0x12, 0x34);
}

// The tools' local-bus messages, carried one per data packet of type 1 ([n + 1][n
// characters]), directly or through a configurator's relay.
TEST_P(LiftUnitProcess, AnswersTheToolsBusMessages)
{
    struct Case
    {
        const char* what;
        Bytes request, answer;  // the bus message characters
    };
    // Origin 0:15 (00 0F), destination 0:1 (00 01), hop 0; device 1 with its request code in
    // characters 6-7. The answers come from 0:1 back to 0:15 as type 26 and end with the
    // status character 0 (good).
    const Case cases[] = {
        // Device parameters (58/0): type 14, keypads RMEM and MECS (0x0C), memory and
        // battery test (0x0C), the memory tools' identification.
        {"device parameters", {0x00, 0x0F, 0x00, 0x01, 0x00, 0x3A, 0x00, 0x10},
         {0x00, 0x01, 0x00, 0x0F, 0x00, 0x1A, 0x00, 0x10, 0x0E, 0x0C, 0x0C, 0x00, 0x00, 0x00}},
        // Word 3 by its index (58/15, word form 03 00 00 00): the index, then the word 0x0303
        // low byte first, packed (03 03 03 -> 03 0C 30 00).
        {"word 3", {0x00, 0x0F, 0x00, 0x01, 0x00, 0x3A, 0x00, 0x1F, 0x03, 0x00, 0x00, 0x00},
         {0x00, 0x01, 0x00, 0x0F, 0x00, 0x1A, 0x00, 0x1F, 0x03, 0x0C, 0x30, 0x00, 0x00}},
        // Byte 5 := 0x7A (byte form: 0x85, 0x00, 0x7A -> 05 02 20 1E), confirmed by its echo.
        {"byte write", {0x00, 0x0F, 0x00, 0x01, 0x00, 0x3A, 0x00, 0x1F, 0x05, 0x02, 0x20, 0x1E},
         {0x00, 0x01, 0x00, 0x0F, 0x00, 0x1A, 0x00, 0x1F, 0x05, 0x02, 0x20, 0x1E, 0x00}},
    };
    int ident = 20, own = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes req = Cat({Header(0x04, ident, 0, kProg, kUnit, 0x01),
                               {static_cast<unsigned char>(c.request.size() + 1)}, c.request});
        const Bytes ans = Cat({Header(0x04, own, ident, kUnit, kProg, 0x01),
                               {static_cast<unsigned char>(c.answer.size() + 1)}, c.answer});
        Expect(req, ans);
        m_Prog->Send(Header(0x04, 0, own, kProg, kUnit, 0x00));
        ++ident;
        ++own;
    }
}

TEST_P(LiftUnitProcess, ReportsWhatIsSubscribedAndEveryChangeOfIt)
{
    // Type 7, ask byte 0x81, one record: FF FF, parameters 2, 6, 3, the unit's identifier,
    // class 4, type 10, two bytes of match data (ask byte 0x80, sub-message 2), zero-filled.
    const Bytes subscribe = Cat({Header(0x04, 10, 0, kProg, kUnit, 0x07),
                                 {0x81, 0x01, 0xFF, 0xFF, 0x02, 0x06, 0x03},
                                 kUnit,
                                 {0x04, 0x0A, 0x02, 0x80, 0x02},
                                 Bytes(14, 0x00)});
    ASSERT_EQ(subscribe.size(), 43u);
    Expect(subscribe, Header(0x04, 0, 10, kUnit, kProg, 0x00));
    // The periodic report: a state report (ask byte 0) of sub-message 2, the unit's ident 1.
    EXPECT_EQ(Hex(m_Prog->Receive(3000)),
              Hex(Cat({Header(0x04, 1, 0, kUnit, kProg, 0x0A), {0x00, 0x07, 0x02, 0, 0, 0, 0, 0}})));
    m_Prog->Send(Header(0x04, 0, 1, kProg, kUnit, 0x00));
    // A change is reported at once.
    m_Unit->WriteLine("state 2 0A0B0C0D0E");
    EXPECT_EQ(Hex(m_Prog->Receive(3000)),
              Hex(Cat({Header(0x04, 2, 0, kUnit, kProg, 0x0A), {0x00, 0x07, 0x02, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E}})));
}

// The keypad's display, pushed to a subscribed keypad on every change: a bit image ("chart")
// is b0 the qualifier letter with bit 7 set and b1 to b4 the word, lowest byte first, packed
// into characters 2 to 9 of the display message (type 26, ask 14).
TEST_P(LiftUnitProcess, PushesTheKeypadsBitImageToASubscribedKeypad)
{
    // 58/14 for device 1 with the extra value 65 (characters 0x10 0x10): the subscription.
    const Bytes subscribe = {0x00, 0x0F, 0x00, 0x01, 0x00, 0x3A, 0x00, 0x1E, 0x10, 0x10};
    Expect(Cat({Header(0x04, 30, 0, kProg, kUnit, 0x01), {static_cast<unsigned char>(subscribe.size() + 1)}, subscribe}),
           Header(0x04, 0, 30, kUnit, kProg, 0x00));
    m_Unit->WriteLine("chart B 0000A5F0");
    // Bytes C2 F0 A5 00 00 00: 0xA5F0C2 in four 6-bit characters, lowest first (02 03 1F 29),
    // then 00 00 00 00; a zero character and the status character (good) after them.
    const Bytes pushed = {0x00, 0x01, 0x00, 0x0F, 0x00, 0x1A, 0x00, 0x1E, 0x02, 0x03,
                          0x1F, 0x29, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes tail = Cat({{static_cast<unsigned char>(pushed.size() + 1)}, pushed});
    bool seen = false;
    for (int own = 1; own <= 3 && !seen; ++own) {
        const Bytes got = m_Prog->Receive(3000);
        ASSERT_GT(got.size(), tail.size());
        m_Prog->Send(Header(0x04, 0, got[1], kProg, kUnit, 0x00));
        seen = Bytes(got.end() - static_cast<long>(tail.size()), got.end()) == tail;
    }
    EXPECT_TRUE(seen) << "no display message with the bit image";
}

TEST_P(LiftUnitProcess, ClosesTheLinkWithItsIdentifier)
{
    Expect(Cat({Header(0x04, 3, 0, kProg, kUnit, 0x03), {0xC2}}), Header(0x04, 0, 3, kUnit, kProg, 0x00));
    m_Unit->WriteLine("close");
    // Link packet (class 3) of type 4, carrying the unit's identifier.
    EXPECT_EQ(Hex(m_Prog->Receive()), Hex(Cat({Header(0x03, 0, 0, kUnit, kProg, 0x04), kUnit})));
}

// The IAP asks of the firmware programmer (type 3, ask byte 0x83: direction 1, kind 3):
// the sub-request and the page, for a write the first fragment (little-endian) and the
// fragments. The answers (ask byte 0x03): the sub-request, the page (not for the general
// parameters and the processor descriptors), for a write the next fragment expected.
class LiftUnitIap : public LiftUnitProcess
{
protected:
    // Sends an IAP request and expects this answer, acknowledging it afterwards.
    void Iap(const Bytes& request, const Bytes& answer)
    {
        Expect(Cat({Header(0x04, m_Ident, 0, kProg, kUnit, 0x03), {0x83}, request}),
               Cat({Header(0x04, m_Own, m_Ident, kUnit, kProg, 0x03), {0x03}, answer}));
        m_Prog->Send(Header(0x04, 0, m_Own, kProg, kUnit, 0x00));
        ++m_Ident;
        ++m_Own;
    }
    // A command to the unit, taken before the next packet ("moves" answers once the
    // commands before it are taken).
    void Command(const std::string& line)
    {
        m_Unit->WriteLine(line);
        m_Unit->WriteLine("moves");
        ASSERT_EQ(m_Unit->ReadLine(), "moves");
    }
    int m_Ident = 40, m_Own = 1;
};

INSTANTIATE_TEST_SUITE_P(Loopback, LiftUnitIap, ::testing::Values("::1", "::ffff:127.0.0.1"),
                         [](const auto& info) { return std::string(info.param) == "::1" ? "IPv6" : "IPv4"; });

// A fresh unit runs a program from page 1, one built for it, of the version it identifies
// with (7.2.15); its processor descriptors name it: type 14, sub-type 0 and model 0x1001
// (the model's bits 12-15 above the sub-type: 0x10, its low byte 0x01), localisation 0, one
// processor (1) of variant 2 at 7.2.15, built 1 January 2024 (0xE93C7F00 seconds since
// 1900, little-endian).
TEST_P(LiftUnitIap, AFreshUnitRunsAnImageBuiltForItFromPageOne)
{
    // General parameters: loader hardware 5, software 3, two pages, page 1 current, 31
    // fragments a write.
    Iap({0x01, 0x00}, {0x01, 0x05, 0x03, 0x02, 0x01, 0x1F});
    // Page 1: marker 0xAA, current 0x55, length 1024 (00 04, 00), hardware 5, software 3,
    // the name "LB7".
    Iap({0x02, 0x01},
        {0x02, 0x01, 0xAA, 0x55, 0x00, 0x04, 0x05, 0x03, 0x00, 0x00, 'L', 'B', '7', 0, 0, 0, 0, 0});
    Iap({0x07, 0x00}, {0x07, 0x0E, 0x10, 0x01, 0x00, 0x01, 0x01, 0x02, 0x07, 0x02, 0x0F, 'T', 0x00, 0x7F, 0x3C, 0xE9});
    // Another identification staged: model 0x2002 of sub-type 1, localisation 2, processor 3
    // of variant 5.
    Command("iap model 14 1 0x2002");
    Command("iap local 2");
    Command("iap proc 3 5");
    Iap({0x07, 0x00}, {0x07, 0x0E, 0x21, 0x02, 0x02, 0x01, 0x03, 0x05, 0x07, 0x02, 0x0F, 'T', 0x00, 0x7F, 0x3C, 0xE9});
}

// Faults of a load: a last fragment lost on the way (the unit names it as the one it still
// expects), a write that takes its time (acknowledged at once, answered when written), a
// unit that falls silent in the middle of a load.
TEST_P(LiftUnitIap, StagedFaultsOfALoad)
{
    Command("iap pace 0");
    Command("iap lose-last on");
    const Bytes two(64, 0x5A), one(32, 0x5A);
    // The file's last request, fragments 0 and 1 into page 2 (0x04: no more requests).
    Iap(Cat({{0x04, 0x02, 0x00, 0x00}, two}), {0x04, 0x02, 0x01, 0x00});
    Iap(Cat({{0x04, 0x02, 0x01, 0x00}, one}), {0x04, 0x02, 0x02, 0x00});
    // Page 2 holds the 64 bytes now: it is cleared for the next load.
    Iap({0x03, 0x02}, {0x03, 0x02});

    Command("iap pace 300");
    m_Prog->Send(Cat({Header(0x04, m_Ident, 0, kProg, kUnit, 0x03), {0x83, 0x84, 0x02, 0x00, 0x00}, one}));
    // The acknowledgement alone first (an empty data packet), then the answer of its own.
    EXPECT_EQ(Hex(m_Prog->Receive(250)), Hex(Header(0x04, 0, m_Ident, kUnit, kProg, 0x00)));
    EXPECT_EQ(Hex(m_Prog->Receive(3000)), Hex(Cat({Header(0x04, m_Own, 0, kUnit, kProg, 0x03), {0x03, 0x04, 0x02, 0x01, 0x00}})));
    m_Prog->Send(Header(0x04, 0, m_Own, kProg, kUnit, 0x00));
    ++m_Ident;
    ++m_Own;

    Command("iap pace 0");
    Command("iap silent-after 1");
    m_Prog->Send(Cat({Header(0x04, m_Ident, 0, kProg, kUnit, 0x03), {0x83, 0x84, 0x02, 0x01, 0x00}, one}));
    EXPECT_TRUE(m_Prog->Receive(1000).empty()) << "no answer, no acknowledgement";
    m_Unit->WriteLine("iap pages");
    // Page 2 holds the fragments that arrived: partly written.
    EXPECT_EQ(m_Unit->ReadLineWith("pages "), "pages current=1 writes=4 1:1024:LB7 2:0: marks=program,partial");
}

// Two programs (nodes 10 000 001 and 10 000 002) at once. The first's write into page 2
// takes its time: acknowledged at once, answered when written to the first program's own
// address, though the other spoke to the unit meanwhile. While that load goes on the other's
// erase of page 2 is answered "previous request not done" (error bit 0x80, code 7); once the
// first has ended its link, it is taken.
TEST_P(LiftUnitIap, AnswersEachProgramAndHoldsOnesLoadAgainstTheOther)
{
    const Bytes other = {0x00, 0x82, 0x96, 0x98};
    Program second(GetParam(), m_UnitPort);
    Command("iap pace 300");
    const Bytes one(32, 0x5A);
    m_Prog->Send(Cat({Header(0x04, m_Ident, 0, kProg, kUnit, 0x03), {0x83, 0x84, 0x02, 0x00, 0x00}, one}));
    EXPECT_EQ(Hex(m_Prog->Receive(250)), Hex(Header(0x04, 0, m_Ident, kUnit, kProg, 0x00)));
    second.Send(Cat({Header(0x04, 7, 0, other, kUnit, 0x03), {0x83, 0x03, 0x02}}));
    EXPECT_EQ(Hex(second.Receive(1000)),
              Hex(Cat({Header(0x04, m_Own, 7, kUnit, other, 0x03), {0x03, 0x83, 0x02, 0x00, 0x00, 0x07}})));
    EXPECT_EQ(Hex(m_Prog->Receive(3000)),
              Hex(Cat({Header(0x04, m_Own + 1, 0, kUnit, kProg, 0x03), {0x03, 0x04, 0x02, 0x01, 0x00}})));
    EXPECT_TRUE(second.Receive(500).empty()) << "the first program's answer went to the second";
    // The first program ends its link (a link packet of type 4 with its identifier): the
    // unit no longer works on its load, and the other's erase is taken.
    m_Prog->Send(Cat({Header(0x03, 0, 0, kProg, kUnit, 0x04), kProg}));
    second.Send(Cat({Header(0x04, 8, 0, other, kUnit, 0x03), {0x83, 0x03, 0x02}}));
    EXPECT_EQ(Hex(second.Receive(1000)), Hex(Cat({Header(0x04, m_Own + 2, 8, kUnit, other, 0x03), {0x03, 0x03, 0x02}})));
}

TEST(LiftUnitCloud, AnswersOnBothLoopbackAddressesOfItsPorts)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    tavrtest::PeerProcess unit(std::string(TAVR_BINARY_DIR) + "/peers/liftunit/liftunit", {"-n1234", "-c0:0"});
    const int port = tavrtest::PeerProcess::Field(unit.ReadLineWith("port "), "port");
    ASSERT_GT(port, 0) << unit.ErrorText();
    const std::string cloud = unit.ReadLine();
    int buttons = 0, key = 0;
    ASSERT_EQ(std::sscanf(cloud.c_str(), "cloud %d %d", &buttons, &key), 2) << cloud;
    // By the key channel, the carried key being the unit's (the default): the service
    // answers from its node 9999997 (0x98967D) with a link packet of type 0, then the unit
    // grants the link, then the unit's answer comes through.
    int ident = 4;
    for (const char* addr : {"::1", "::ffff:127.0.0.1"}) {
        SCOPED_TRACE(addr);
        in6_addr to{};
        ::inet_pton(AF_INET6, addr, &to);
        const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int off = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_addr = to;
        sa.sin6_port = htons(static_cast<uint16_t>(key));
        const Bytes ask = Cat({Header(0x04, ident++, 0, kProg, kUnit, 0x0A), {0x80, 0x02}});
        CPackV7 p(static_cast<int>(ask.size()), ask.data());
        unsigned char out[1100];
        const std::array<unsigned char, 16> unitKey = CPackV7::DefaultKey();
        const int n = p.ChanCloudProCod(out, sizeof out, unitKey.data());
        ASSERT_GT(n, 0);
        ::sendto(fd, out, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        std::vector<Bytes> got;
        for (int i = 0; i < 3; ++i) {
            pollfd pf{fd, POLLIN, 0};
            if (::poll(&pf, 1, 3000) <= 0)
                break;
            unsigned char buf[2048];
            const ssize_t k = ::recv(fd, buf, sizeof buf, 0);
            CPackV7 in;
            unsigned char carried[16];
            ASSERT_TRUE(in.ChanCloudProDecod(buf, static_cast<int>(k), carried));
            got.emplace_back(in.Data(), in.Data() + in.Len());
        }
        ::close(fd);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(Hex(got[0]), Hex(Header(0x03, 0, 0, {0x00, 0x7D, 0x96, 0x98}, kProg, 0x00)));
        EXPECT_EQ(Hex(got[1]), Hex(Header(0x03, 0, 0, kUnit, kProg, 0x00)));
        EXPECT_EQ(got[2][0], 0x04);
        EXPECT_EQ(Hex(Bytes(got[2].begin() + 3, got[2].end())),
                  Hex(Bytes{0x00, 0xD2, 0x04, 0x00, 0x00, 0x81, 0x96, 0x98, 0x00, 0x0A, 0x00, 0x07, 0x02, 0, 0, 0, 0, 0}));
    }
    unit.WriteLine("quit");
    unit.CloseInput();
    EXPECT_EQ(unit.Wait(), 0);
}

}  // namespace
