// A flood at the driver channel's port while a node dialog uses it: 20,000 datagrams of
// empty ones, garbage, oversized ones, datagrams keyed like the server's (replayed from
// another port) and a foreign socket's. The window thread runs meanwhile, so a box any
// thread asks for is met by the script. No box is asked for, the server's next management
// packet still reaches the dialog and the configurator's next one still reaches the server,
// and the error log and the process's memory grow by a bounded amount.
#include "MerovaxGuiSupport.h"

#include "host/MerovaxEvents.h"

#include "CfgDriver.h"

#include "base/Idea.h"
#include "bus/Pult.h"
#include "disp/SendDisp.h"
#include "support/Flood.h"

#include <wx/dialog.h>

#include <cerrno>
#include <cstdio>
#include <thread>

using namespace merovaxgui;

namespace {

const std::string kAllowed = "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\"/>";

class PacketDialog : public wxDialog
{
public:
    explicit PacketDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "driver")
    {
        Bind(TAVR_ID_MNG_PACK, [this](wxCommandEvent&) { ++m_Packets; });
    }
    int m_Packets = 0;
};

// Packets keyed as the server keys them.
std::vector<std::vector<std::uint8_t>> ServerKeyed()
{
    CIdeaKey key;
    key.Set2(L"", L"", L"", CSendDisp::Mask());
    return tavrtest::Flood::KeyedMsgs(key.m_Key);
}

using DriverFlood = MerovaxGui;

}  // namespace

TEST_F(DriverFlood, MixedFloodOpensNoBoxAndLeavesTheChannelWorking)
{
    BasePoolThread pool("driver");
    CCfgDriverPeer peer(&pool);
    peer.Start();
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, peer.Port(), kAllowed));
    Start();
    ASSERT_TRUE(Connect(*server, false, "::1"));
    App().m_DispCfg->XMLLoadStr("<Disp><Pult Number=\"1\"/></Disp>");
    App().m_DispCfg->AddParam(false);
    CPult* subnet1 = App().m_DispCfg->FindPult(1);
    ASSERT_NE(subnet1, nullptr);
    auto* dialog = new PacketDialog(Dialog());
    ASSERT_TRUE(App().SetMngPack(dialog));
    const unsigned char bytes[] = {0x12, 0x34, 0x56};
    CPackMes out(3, bytes, 255);
    ASSERT_TRUE(App().m_DispCfg->Send(subnet1, out));
    ASSERT_TRUE(peer.WaitReceived(1));
    const int port = App().m_ReceivDrv->BoundPort();
    ASSERT_GT(port, 0);

    const size_t boxesBefore = m_Boxes->Count();
    tavrtest::FloodRun floods(MerovaxApp::PathLogs() + "bad");
    tavrtest::Flood::Plan plan;
    plan.replay = ServerKeyed();
    ASSERT_FALSE(plan.replay.empty());
    plan.every1000 = [](int) { Pump(); };
    // The channel's socket is bound to the configurator's side of the server's address.
    floods.Send(port, plan, IN6_IS_ADDR_V4MAPPED(&App().m_AddrServer));
    for (int i = 0; i < 20; ++i)
        Pump();

    // A failure of the channel's socket on its own thread is a line of the log, not a box.
    std::thread([&] { App().m_ReceivDrv->Sink().BadPutErr(L"driver socket test failure", EBADF); }).join();
    Pump();

    // Nothing from elsewhere reached the dialog; the server's packet and the next request do.
    EXPECT_EQ(dialog->m_Packets, 0);
    ASSERT_TRUE(peer.SendPacket(1, {0xAA, 0xBB}));
    EXPECT_TRUE(PumpUntil([&] { return dialog->m_Packets >= 1; }));
    ASSERT_TRUE(App().m_DispCfg->Send(subnet1, out));
    EXPECT_TRUE(peer.WaitReceived(2));
    Pump();

    std::printf("%s\n", floods.Line("driver channel flood").c_str());
    EXPECT_EQ(m_Boxes->Count(), boxesBefore) << m_Boxes->LastText();
    EXPECT_LT(floods.LogGrowth(), 64u * 1024);
    EXPECT_LT(floods.MemoryGrowthKiB(), 64L * 1024);

    App().SetMngPack(nullptr);
    Stop();
    peer.Stop();
    EXPECT_EQ(LogWith("driver socket test failure: 9 - ").size(), 1u);
}
