// The node tools' relay link asks for a box once per kind of failure until the relay's
// next packet, however many times the failure is reported.
#include "RelayClient.h"

#include "base/PoolThread.h"
#include "disp/PackDisp.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Host : public CRelayToolHost
{
public:
    void RelayLog(const DBString& text, bool box) override
    {
        lines.push_back(text.ToStr());
        if (box)
            ++boxes;
    }
    void RelayLogPack(int, const in6_addr&, int, const CPackDisp&) override {}
    void RelayPacket(const CPackMes&) override {}
    void RelayClosed() override {}
    std::vector<std::string> lines;
    int boxes = 0;
};

}  // namespace

TEST(RelayNotice, OneBoxPerKindOfFailureUntilTheRelaysNextPacket)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();  // the relay key
    BasePoolThread pool("relaynotice");
    Host host;
    CRelayLink link(pool, host, 15, 0, in6addr_any, 40000);
    std::int64_t now = 1700000000;
    link.Notice().Filter().SetClock([&] { return now; });
    const unsigned char bytes[3] = {1, 2, 3};

    struct Step
    {
        const char* what;
        int kind;  // 0 error 111, 1 error 113, 2 undecodable bytes, 3 a packet of the relay
        int advance;
        int boxes;
    };
    const Step steps[] = {
        {"first error", 0, 0, 1},      {"the same error", 0, 0, 1},        {"the same error", 0, 0, 1},
        {"another error", 1, 0, 2},    {"bytes that make no sense", 2, 0, 3}, {"bytes again", 2, 0, 3},
        {"a packet of the relay", 3, 301, 3}, {"the first error again", 0, 0, 4},
    };
    for (const Step& s : steps) {
        now += s.advance;
        switch (s.kind) {
        case 0: link.Receiver().Sink().BadPutErr(L"CReceivDisp::WinSockProc recvfrom()", 111); break;
        case 1: link.Sender().Sink().BadPutErr(L"CSendDisp::SendSocket: Send()", 113); break;
        case 2: link.Receiver().Sink().BadPutMes(L"Bad packet", bytes, 3); break;
        case 3: link.Sender().LogReceive(in6addr_loopback, 40000, CPackDisp()); break;
        }
        EXPECT_EQ(host.boxes, s.boxes) << s.what;
    }
    // Every report is in the log all the same.
    EXPECT_EQ(host.lines.size(), 7u);
    pool.Stop();
}
