// The application's V7 link to one lift unit and the driver channel to the bus network's
// driver, each against its stand-in over loopback, driven through the application object.
#include "MerovaxGuiSupport.h"

#include "host/MerovaxEvents.h"
#include "strings/MerovaxRes.h"

#include "CfgDriver.h"
#include "LiftUnit.h"
#include "support/V7Packets.h"

#include "base/Utils.h"
#include "bus/Pult.h"
#include "v7/MsgV7.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <wx/dialog.h>

using namespace merovaxgui;

namespace {

const std::string kAllowed = "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\"/>";

// A dialog that counts the events the links send it.
class EventDialog : public wxDialog
{
public:
    explicit EventDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "links")
    {
        Bind(MNG_PACK, [this](wxCommandEvent&) { ++m_MngPack; });
        Bind(NO_LINK, [this](wxCommandEvent&) { ++m_NoLink; });
        Bind(TAVR_ID_MNG_PACK, [this](wxCommandEvent& e) {
            ++m_DrvPack;
            m_Subnet = static_cast<CPult*>(e.GetClientData());
        });
    }
    int m_MngPack = 0;
    int m_NoLink = 0;
    int m_DrvPack = 0;
    CPult* m_Subnet = nullptr;
};

const CMsgV7::typMsgv7 kTypes[] = {CMsgV7::tmStatusLift};

class Links : public MerovaxGui
{
protected:
    void TearDown() override
    {
        if (m_Unit)
            m_Unit->Stop();
        MerovaxGui::TearDown();
    }
    // The stand-in unit 1001 behind the stand-in server, the application's V7 link to it
    // with a dialog linked, and the program's ask of the unit's state (outside the send
    // window), whose answer comes back to the dialog: the unit has learnt where the program
    // is.
    EventDialog* LinkTheUnit()
    {
        CLiftUnitOptions o;
        o.node = 1001;
        m_Key.Set(L"00112233445566778899AABBCCDDEEFF");
        o.key = m_Key;
        m_Unit = std::make_unique<CLiftUnit>(o);
        m_Unit->Start();
        m_Server = StartStandIn(false, false, ConfigDoc(0, m_Unit->Port(), 0, kAllowed));
        Start();
        // By address: the unit stand-in listens on ::1 only.
        EXPECT_TRUE(Connect(*m_Server, false, "::1"));
        auto* dialog = new EventDialog(Dialog());
        EXPECT_TRUE(App().StartV7(CIdentV7(1001, 0), m_Key, dialog));
        CPackV7 ask(1, kTypes);
        EXPECT_TRUE(App().SendSocketV7(ask));
        EXPECT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& s) { return s.stateAsks >= 1; }));
        EXPECT_TRUE(PumpUntil([&] { return dialog->m_MngPack >= 1; }));
        return dialog;
    }

    CKeySys m_Key;
    std::unique_ptr<CLiftUnit> m_Unit;
    std::unique_ptr<CCfgServer> m_Server;
};

TEST_F(Links, TheV7LinkTakesOnlyTheLinkedUnitsPacketsWhileADialogIsLinked)
{
    EventDialog* dialog = LinkTheUnit();
    ASSERT_FALSE(HasFailure());
    CLiftUnit& unit = *m_Unit;
    CPackV7 got;
    ASSERT_TRUE(App().GetPackV7(got));
    EXPECT_EQ(got.Dst().GetNode(), App().m_ReceivV7->m_Ident.GetNode());
    EXPECT_FALSE(App().GetPackV7(got));
    dialog->m_MngPack = 0;

    // Two reports before the dialog reacts: two events, one loop takes both.
    ASSERT_TRUE(unit.SendReport({1}));
    ASSERT_TRUE(unit.SendReport({1}));
    EXPECT_TRUE(PumpUntil([&] { return dialog->m_MngPack >= 2; }));
    int taken = 0;
    while (App().GetPackV7(got))
        ++taken;
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(got.Src().GetNode(), 1001);
    EXPECT_FALSE(App().GetPackV7(got));

    // A packet of the unit meant for another program is dropped.
    unit.SetDestination(CIdentV7(12345678, 0));
    const std::uint64_t dropped = App().m_ReceivV7->Drops().Total();
    ASSERT_TRUE(unit.SendReport({1}));
    EXPECT_TRUE(PumpUntil([&] { return App().m_ReceivV7->Drops().Total() > dropped; }));
    Pump();
    EXPECT_EQ(dialog->m_MngPack, 2);
    EXPECT_FALSE(App().GetPackV7(got));
    unit.SetDestination(CIdentV7());

    // The server's own identifier (node 0, device 0) finds the link's sender; others none.
    EXPECT_EQ(App().m_ReceivV7->GetSend(CIdentV7(0, 0)), App().m_SendV7.get());
    EXPECT_EQ(App().m_ReceivV7->GetSend(CIdentV7(1001, 3)), App().m_SendV7.get());
    EXPECT_EQ(App().m_ReceivV7->GetSend(CIdentV7(1002, 0)), nullptr);

    // After StopV7 nothing reaches a dialog.
    App().StopV7();
    EXPECT_EQ(App().DialogV7(), nullptr);
    App().m_ReceivV7->m_Ident.Clear();
    CPackV7 late(CIdentV7(1001, 0), App().m_ReceivV7->m_Ident);
    App().QueueV7(late);
    Pump();
    EXPECT_EQ(dialog->m_MngPack, 2);
    EXPECT_FALSE(App().GetPackV7(got));

    // A unit that stops answering: NO_LINK.
    ASSERT_TRUE(App().StartV7(CIdentV7(1001, 0), m_Key, dialog));
    App().m_SendV7->m_TimeRepeat = 100;
    App().m_SendV7->m_MaxSend = 2;
    unit.SetSilent(true);
    // Asks that are never acknowledged are dropped after their sends; the link is then lost.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (dialog->m_NoLink == 0 && std::chrono::steady_clock::now() < until)
    {
        CPackV7 tracked(1, kTypes);
        tracked.SetID(App().m_ReceivV7->m_Ident, CIdentV7(1001, 0));
        App().m_SendV7->Put(tracked);
        PumpUntil([&] { return dialog->m_NoLink >= 1; }, 300);
    }
    EXPECT_GE(dialog->m_NoLink, 1);
    App().StopV7();
    Stop();
    EXPECT_FALSE(LinesWith(ReadLogLines(MerovaxApp::PathLogs() + "lu"), ">").empty()) << "sent packets are logged";
}

// The same link against copies of the unit's packets and of every acknowledgement, from
// another port, another IPv4 port and another address, and of its packets to other
// programs from its own address: each is dropped and the link stays with the unit. A packet
// from a new port does not move it by itself; the unit's acknowledgement from there of the
// challenge sent there does.
TEST_F(Links, CopiesNeverMoveTheV7LinkTheUnitsAcknowledgementFromANewPortDoes)
{
    LinkTheUnit();
    ASSERT_FALSE(HasFailure());
    CReceivV7& recv = *App().m_ReceivV7;
    CSendV7& link = *App().m_SendV7;
    const tavrtest::WaitUntil wait = [](const std::function<bool()>& done) { return PumpUntil(done); };
    auto packet = [&](unsigned char mark) { return tavrtest::UnitStatePacket(link.m_Ident, recv.m_Ident, m_Key, mark); };
    tavrtest::ExpectCopiesDropped(recv, link, packet(1), m_Key, wait,
                                  [&](const std::vector<unsigned char>& d) { m_Unit->SendRaw(d); });
    EXPECT_EQ(tavrtest::LinkPort(link), m_Unit->Port());
    tavrtest::ExpectTheUnitFollowedOnceItAcknowledges(recv, link, packet(2), m_Key, wait);
    App().StopV7();
    Stop();
}

TEST_F(Links, TheDriverChannelCarriesManagementPacketsOfKnownSubnets)
{
    BasePoolThread pool("driver");
    CCfgDriverPeer peer(&pool);
    peer.Start();
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, peer.Port(), kAllowed));
    Start();
    // By address: the driver's stand-in listens on ::1 only.
    ASSERT_TRUE(Connect(*server, false, "::1"));
    App().m_DispCfg->XMLLoadStr("<Disp><Pult Number=\"1\"/><Pult Number=\"2\"/></Disp>");
    App().m_DispCfg->AddParam(false);
    CPult* subnet1 = App().m_DispCfg->FindPult(1);
    ASSERT_NE(subnet1, nullptr);

    auto* dialog = new EventDialog(Dialog());
    ASSERT_TRUE(App().SetMngPack(dialog));
    const unsigned char bytes[] = {0x12, 0x34, 0x56};
    CPackMes out(3, bytes, 255);
    ASSERT_TRUE(App().m_DispCfg->Send(subnet1, out));
    ASSERT_TRUE(peer.WaitReceived(1));
    EXPECT_EQ(peer.Received()[0].subnet, 1);
    EXPECT_EQ(peer.Received()[0].kind, 8);
    EXPECT_EQ(peer.Received()[0].bytes, std::vector<std::uint8_t>(out.m_Buf, out.m_Buf + out.m_Len));

    // A packet for a subnet of the structure is queued and announced with the subnet.
    ASSERT_TRUE(peer.SendPacket(1, {0xAA, 0xBB}));
    EXPECT_TRUE(PumpUntil([&] { return dialog->m_DrvPack >= 1; }));
    EXPECT_EQ(dialog->m_Subnet, subnet1);
    CPackMes in;
    ASSERT_TRUE(App().m_DispCfg->Get(subnet1, in));
    EXPECT_EQ(in.m_Len, 2);
    EXPECT_EQ(in.m_Buf[0], 0xAA);
    EXPECT_FALSE(App().m_DispCfg->Get(subnet1, in));

    // A subnet that the structure does not hold: nothing queued, no event.
    ASSERT_TRUE(peer.SendPacket(9, {0x01}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Pump();
    EXPECT_EQ(dialog->m_DrvPack, 1);

    // Only the server's driver port is heard.
    in6_addr stranger{};
    EXPECT_EQ(App().m_ReceivDrv->GetSendRemote(App().m_AddrServer, peer.Port() + 1), nullptr);
    EXPECT_EQ(App().m_ReceivDrv->GetSendRemote(stranger, peer.Port()), nullptr);

    // A close followed by a packet in one datagram: the link stops, the packet still arrives.
    CMesDisp close;
    close.Create_CloseLink();
    CMesDisp msg;
    const unsigned char two[] = {0x0C, 0x0D};
    msg.Create_Msg(2, 2, two);
    ASSERT_TRUE(peer.SendMessages({close, msg}));
    EXPECT_TRUE(PumpUntil([&] { return dialog->m_DrvPack >= 2; }));
    EXPECT_EQ(dialog->m_Subnet, App().m_DispCfg->FindPult(2));
    EXPECT_TRUE(PumpUntil([&] { return !App().m_SendDrv->IsStarted(); }));

    // Registered again, the channel runs again.
    ASSERT_TRUE(App().SetMngPack(dialog));
    ASSERT_TRUE(App().m_DispCfg->Send(subnet1, out));
    ASSERT_TRUE(peer.WaitReceived(2));
    App().SetMngPack(nullptr);
    EXPECT_FALSE(App().m_SendDrv->IsStarted());
    EXPECT_FALSE(App().m_ReceivDrv->IsRunning());
    EXPECT_FALSE(App().m_DispCfg->Send(subnet1, out)) << "nothing goes out on a stopped channel";
    // With no dialog registered a packet handed over stays queued and no event goes.
    const int before = dialog->m_DrvPack;
    CDispCfg::Inbox(subnet1)->Put(CPackMes(1, bytes, 255));
    App().MngPack(subnet1);
    Pump();
    EXPECT_EQ(dialog->m_DrvPack, before);
    EXPECT_TRUE(App().m_DispCfg->Get(subnet1, in));
    Stop();
    EXPECT_FALSE(ReadLogLines(MerovaxApp::PathLogs() + "drv").empty()) << "the channel's packets are logged";
    peer.Stop();
    pool.Stop();
}

TEST_F(Links, WithoutADriverPortTheChannelIsRefused)
{
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Start();
    ASSERT_TRUE(Connect(*server));
    auto* dialog = new EventDialog(Dialog());
    EXPECT_FALSE(App().SetMngPack(dialog));
    EXPECT_FALSE(App().SetMngPack(nullptr));
    ASSERT_EQ(m_Boxes->Count(), 2u);
    EXPECT_EQ(m_Boxes->LastText(), _W_(IDS_NO_DRV_PORT));
    EXPECT_FALSE(App().m_SendDrv->IsStarted());
}

TEST(MerovaxHelpers, TextsAndLanguageIndexes)
{
    in6_addr mapped = ToIPv6(0x0100000A);
    EXPECT_TRUE(MerovaxApp::isIPv4(mapped));
    EXPECT_FALSE(MerovaxApp::isIPv4(LocalHostIPv6()));
    EXPECT_EQ(MerovaxApp::ToStr(mapped), "10.0.0.1");
    EXPECT_EQ(MerovaxApp::ToStr(LocalHostIPv6()), "::1");
    EXPECT_EQ(MerovaxApp::ToStr(0x0100007F, 80), "127.0.0.1:80 ");
    EXPECT_EQ(MerovaxApp::ToStr(2, 0x0100007F, 80), " 3:127.0.0.1:80 ");
    EXPECT_EQ(MerovaxApp::LanguageToListIndx(20), 0);
    EXPECT_EQ(MerovaxApp::LanguageToListIndx(14), 1);
    EXPECT_EQ(MerovaxApp::LanguageToListIndx(0), -1);
    EXPECT_EQ(MerovaxApp::ListIndxToLanguage(1), 14);
    EXPECT_EQ(MerovaxApp::ListIndxToLanguage(5), 0);
    EXPECT_EQ(MerovaxApp::ListIndxToName(0), "RU");
    EXPECT_EQ(MerovaxApp::ListIndxToName(1), "EN");
    EXPECT_EQ(MerovaxApp::ListIndxToName(2), "");
}

}  // namespace
