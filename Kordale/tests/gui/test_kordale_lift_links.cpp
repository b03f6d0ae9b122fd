// The monitored lift's polls and handling end to end over loopback, in the running monitor
// under Xvfb: a relay lift polled and then subscribed over the bus (and the subscription
// cancelled when the lift goes), the service key and unit value asked for when the unit
// reports maintenance or a firmware restart, output switching from the control dialog,
// and a V7 lift reached through the cloud service.
#include "../KordaleAppTest.h"
#include "DrivLift.h"
#include "KordaleApp.h"
#include "KordaleFrame.h"
#include "LiftLink.h"

#include "CloudSim.h"
#include "LiftUnit.h"
#include "MonitorBusModel.h"
#include "MonitorExt.h"
#include "ToolGuiTest.h"
#include "UtilRelay.h"

#include "support/TestHome.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <thread>

using namespace tooltest;
using Sub = CMonitorBusModel::Subscription;
using Out = CMonitorBusModel::Output;

namespace {

// A status of level 2: powered, at rest, floor `floor`, mode 1; `sensor3` the fourth
// sensor character (bit 5 of it: the unit's output 1 is on).
std::vector<unsigned char> Status(int floor, unsigned char sensor3 = 0)
{
    std::vector<unsigned char> c(22, 0);
    c[0] = 0x01;
    c[3] = sensor3;
    c[6] = static_cast<unsigned char>(floor);
    c[7] = 1;
    return c;
}

class KordaleLinks : public KordaleAppTest
{
protected:
    KordaleLinks() : KordaleAppTest("kordale_links") {}

    void SetUp() override
    {
        KordaleAppTest::SetUp();
        CUnitBusOptions o;
        o.type = 11;  // not of the extended line: subscribes where its slot allows
        m_Model = std::make_shared<CMonitorBusModel>(o);
        m_Model->SetLiftStatus(Status(4));
        m_Model->SetFloor(8, 18);
        m_Relay = std::make_unique<CUtilRelay>(m_Model);
        m_Relay->Start();
    }
    void TearDown() override
    {
        KordaleAppTest::TearDown();
        m_Relay->Stop();
    }

    // The relay lift of console code 17, once its first status and slot reply are in.
    CLift* StartRelayLift()
    {
        if (!Start({"enu", "-d17", "-v" + std::to_string(m_Relay->Port()), "-lBus lift"}))
            return nullptr;
        CLift* lift = wxGetApp().Table().GetLift(0);
        if (!PumpUntil([&] { return lift->State.LvlExt == 2 && lift->State.SlotAnswered; }, std::chrono::seconds(20)))
            return nullptr;
        return lift;
    }

    // The lift removed: with the last lift the program ends.
    void RemoveLastLift(CLift* lift)
    {
        wxGetApp().DeleteLift(lift);
        m_Running = false;
        wxGetApp().OnExit();
    }

    std::shared_ptr<CMonitorBusModel> m_Model;
    std::unique_ptr<CUtilRelay> m_Relay;
};

}  // namespace

TEST_F(KordaleLinks, ARelayLiftIsPolledThenSubscribedAndTheSubscriptionEndsWithTheLift)
{
    CLift* lift = StartRelayLift();
    ASSERT_NE(lift, nullptr);
    // The first poll: the status at every level, the floor, the device parameters with
    // the device-state message, and the slot request.
    EXPECT_GE(m_Model->Asks(10), 3);
    EXPECT_GE(m_Model->Asks(5), 1);
    EXPECT_GE(m_Model->Asks(0), 1);
    EXPECT_GE(m_Model->DevStates(), 1);
    EXPECT_EQ(m_Model->SlotRequests(), 1);
    ASSERT_TRUE(PumpUntil([&] { return lift->State.TypDev == 11 && lift->State.CurLvl == 4; }));
    EXPECT_TRUE(lift->State.CanSubscribe);
    EXPECT_TRUE(m_Model->Subscriptions().empty());

    // Later polls (their times given, not waited for): the second repeats the first, the
    // third subscribes to the status of level 2 for 60 s (duration code 3).
    auto t = CLiftPoll::Clock::now() + std::chrono::hours(1);
    for (int i = 0; i < 3 && !lift->State.Subscribed; ++i, t += std::chrono::seconds(15))
        lift->Link->Poll(lift->State, t);
    ASSERT_TRUE(lift->State.Subscribed);
    EXPECT_EQ(lift->State.AskCount, 3);
    ASSERT_TRUE(PumpUntil([&] { return !m_Model->Subscriptions().empty(); }));
    EXPECT_EQ(m_Model->Subscriptions()[0], (Sub{10, 3, {2, 0, 0, 0}}));
    EXPECT_EQ(m_Model->SlotRequests(), 1) << "a slot that answered is not asked again";

    // The unit pushes its status: the lift follows without polls.
    m_Model->SetLiftStatus(Status(7));
    ASSERT_TRUE(PumpUntil([&] { return lift->State.CurLvl == 7; }));
    EXPECT_EQ(lift->State.Levels, 9) << "the floor count of the floor reply";
    Shot(wxGetApp().Frame(), "kordale_bus_subscribed_en");

    // The lift goes: its subscription is cancelled with duration 0.
    RemoveLastLift(lift);
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Subscriptions().size() == 2; }));
    EXPECT_EQ(m_Model->Subscriptions()[1], (Sub{10, 0, {2, 0, 0, 0}}));
}

TEST_F(KordaleLinks, EveryLiftPausesWhileTheTableChangesAndSubscribesAgainAfterwards)
{
    CLift* lift = StartRelayLift();
    ASSERT_NE(lift, nullptr);
    EXPECT_TRUE(wxGetApp().Table().Started);
    EXPECT_TRUE(lift->Link->Running());
    auto t = CLiftPoll::Clock::now() + std::chrono::hours(1);
    for (int i = 0; i < 3 && !lift->State.Subscribed; ++i, t += std::chrono::seconds(15))
        lift->Link->Poll(lift->State, t);
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Subscriptions().size() == 1; }));

    // A second lift comes: the first pauses (its subscription cancelled with duration 0)
    // and, resumed, subscribes again at once rather than after its cycle of 30 s.
    KordaleParams p = wxGetApp().Params();
    p.CodLift = 18;
    p.NameLift = L"Second";
    wxGetApp().AddLift(p);
    ASSERT_EQ(wxGetApp().Table().Count(), 2);
    EXPECT_TRUE(wxGetApp().Table().Started);
    EXPECT_TRUE(lift->Link->Running());
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Subscriptions().size() >= 3; }));
    EXPECT_EQ(m_Model->Subscriptions()[1], (Sub{10, 0, {2, 0, 0, 0}}));
    EXPECT_EQ(m_Model->Subscriptions()[2], (Sub{10, 3, {2, 0, 0, 0}}));

    // The lift is paused: it neither polls nor takes its unit's messages meanwhile.
    wxGetApp().Table().Stop();
    EXPECT_FALSE(lift->Link->Running());
    const int asks = m_Model->Asks(10);
    lift->Link->Poll(lift->State, t + std::chrono::hours(1));
    EXPECT_EQ(m_Model->Asks(10), asks);
    wxGetApp().Table().Start();
}

TEST_F(KordaleLinks, ATalkEndsWhenTheLinkComesBack)
{
    CLift* lift = StartRelayLift();
    ASSERT_NE(lift, nullptr);
    ASSERT_TRUE(wxGetApp().OpenPoint(lift->Serial, 253));
    EXPECT_EQ(wxGetApp().PointGgs(), 253);

    // The unit's link is lost and comes back: what it knew is forgotten, the talk ended on
    // the point it had (not left pointing at device 0) and the log says why.
    m_Model->PushState({42});
    ASSERT_TRUE(PumpUntil([&] { return lift->State.Sost.tstBit(42); }));
    EXPECT_EQ(wxGetApp().PointGgs(), 253) << "a lost link alone ends no talk";
    m_Model->PushState({});
    ASSERT_TRUE(PumpUntil([&] { return wxGetApp().PointGgs() == 0; }));
    EXPECT_FALSE(wxGetApp().OpenPoint(0, 1)) << "no lift 0";
    const std::string log = m_Home.Path() + "/TAVR/logs/Kordale/bad/C0000001.log";
    EXPECT_TRUE(tavrtest::FileComesToHold(log, "The link with the lift came back; the talk has ended 17"))
        << tavrtest::ReadFile(log);
}

TEST_F(KordaleLinks, MaintenanceAsksForTheServiceKeyAndARestartForTheUnitValue)
{
    CLift* lift = StartRelayLift();
    ASSERT_NE(lift, nullptr);
    m_Model->SetKeyReplies({{0, 0, 0}});
    m_Model->SetUnitValue(6 + 64 * 3);

    // Maintenance begins: asked once, then twice more while no key or message comes.
    m_Model->PushState({0});
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Asks(6) == 3; }));
    // A firmware restart after that: the unit value. Its reply comes after the third key
    // reply, so no fourth key request can be on its way.
    m_Model->PushState({0, 1});
    ASSERT_TRUE(PumpUntil([&] { return lift->State.StatLU == 6 + 64 * 3; }));
    EXPECT_EQ(m_Model->Asks(9), 1);
    EXPECT_EQ(m_Model->Asks(6), 3);
    EXPECT_EQ(lift->State.NumKeyServ, 0);

    // Maintenance again, now with a key in: one request, the key's number.
    m_Model->PushState({});
    ASSERT_TRUE(PumpUntil([&] { return !lift->State.Sost.tstBit(0); }));
    m_Model->SetKeyReplies({{5, 2, 1}});
    m_Model->PushState({0});
    ASSERT_TRUE(PumpUntil([&] { return lift->State.NumKeyServ == 5 + 128 + 4096; }));
    EXPECT_EQ(m_Model->Asks(6), 4);
    EXPECT_EQ(lift->State.naimSost(0), DBString(L"Inserted SK N 4229"));
}

TEST_F(KordaleLinks, TheControlDialogSwitchesOutputs)
{
    m_Model->SetLiftStatus(Status(4, 0x20));
    CLift* lift = StartRelayLift();
    ASSERT_NE(lift, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return lift->State.TypDev == 11 && lift->State.Sens.tstBit(23); }));
    // Output 1 is on: its button switches it off (request 8); user output 1 is off: on (7).
    m_Boxes.Answer(wxYES);
    m_Boxes.Answer(wxYES);
    wxTheApp->CallAfter([&] {
        DrivLift* driv = wxGetApp().Driv();
        ASSERT_NE(driv, nullptr);
        driv->OnOutput(0);
        driv->OnOutput(2);
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(driv);
        driv->GetEventHandler()->ProcessEvent(key);
    });
    wxGetApp().OpenDriv(lift);
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Outputs().size() == 2; }));
    EXPECT_EQ(m_Model->Outputs()[0], (Out{8, {1, 0, 0, 0}}));
    EXPECT_EQ(m_Model->Outputs()[1], (Out{7, {0, 1, 0, 0}}));
    EXPECT_EQ(m_Boxes.Count(), 2u) << "each switch is asked first";
}

namespace {

const char* const kKey = "00112233445566778899AABBCCDDEEFF";

std::unique_ptr<CLiftUnit> StartUnit(std::shared_ptr<CLiftUnitExt> ext)
{
    CLiftUnitOptions uo;
    uo.node = 4711;
    uo.key.Set(DBString(kKey).c_str());
    uo.reportMs = 200;
    auto unit = std::make_unique<CLiftUnit>(uo);
    unit->SetExt(std::move(ext));
    std::vector<unsigned char> status(15, 0);
    status[2] = 3;  // floor 3
    status[3] = 2;  // door open
    unit->SetSubMessage(1, status);
    unit->Start();
    return unit;
}

std::vector<std::string> V7Args(const CLiftUnit& unit)
{
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    return {"enu", "-g4711", "-e::1", "-h" + std::to_string(unit.Port()), "-lV7 lift"};
}

}  // namespace

TEST_F(KordaleLinks, AV7UnitWithoutReportsIsPolledOverTheBusInsideV7Packets)
{
    auto ext = std::make_shared<CUnitBusExt>(m_Model);
    auto unit = StartUnit(ext);
    ASSERT_TRUE(Start(V7Args(*unit)));
    CLift* lift = wxGetApp().Table().GetLift(0);
    ASSERT_TRUE(PumpUntil([&] { return lift->State.LvlExt == 2 && lift->State.CurLvl == 4; }));
    // The information ask leaves in a V7 packet of its own beside the bus poll's: the unit may
    // answer the poll before it has read the ask.
    EXPECT_TRUE(PumpUntil([&] { return ext->InfoAsks() >= 1; })) << "its capabilities asked for with the first poll";
    EXPECT_GE(m_Model->Asks(10), 3);
    EXPECT_FALSE(lift->State.SupportsSubscription());
    EXPECT_TRUE(unit->Subscriptions().empty());
    unit->Stop();
}

TEST_F(KordaleLinks, AV7UnitsRelayStateIsTakenAsAStateMessage)
{
    auto unit = StartUnit(std::make_shared<CMonitorExt>(m_Model));
    m_Model->SetKeyReplies({{21, 3, 0}});
    ASSERT_TRUE(Start(V7Args(*unit)));
    CLift* lift = wxGetApp().Table().GetLift(0);
    ASSERT_TRUE(PumpUntil([&] { return !unit->Subscriptions().empty() && lift->State.CurLvl == 3; }));
    // Maintenance in the relay state of a report: the key is asked for over the bus.
    unit->SetSubMessage(2, {0x01, 0, 0, 0, 0});
    ASSERT_TRUE(PumpUntil([&] { return lift->State.NumKeyServ == 21 + 64 * 3; }));
    EXPECT_TRUE(lift->State.Sost.tstBit(0));
    EXPECT_EQ(m_Model->Asks(6), 1);
    EXPECT_FALSE(lift->State.NeedPar) << "a state of a known unit ends the parameter requests";
    unit->Stop();
}

TEST_F(KordaleLinks, AV7UnitRefusingTheLinkEndsIt)
{
    auto unit = StartUnit(std::make_shared<CMonitorExt>(m_Model));
    ASSERT_TRUE(Start(V7Args(*unit)));
    CLift* lift = wxGetApp().Table().GetLift(0);
    ASSERT_TRUE(PumpUntil([&] { return !unit->Subscriptions().empty() && lift->State.CurLvl == 3; }));

    // All the unit's links are busy: the link ends (with its two close-link packets), the
    // user is told, and the lift stays with its last state.
    CPackV7 busy;
    const unsigned char refused = 1;
    ASSERT_TRUE(busy.SetLink(CPackV7::typLink5, &refused, 1));
    ASSERT_TRUE(unit->SendPacket(busy));
    EXPECT_NE(AwaitNotice("In LU busy all links, connection impossible"), nullptr);
    EXPECT_EQ(m_Boxes.Count(), 0u) << "told in the self-closing message window, not a box";
    ASSERT_EQ(wxGetApp().Table().Count(), 1);
    EXPECT_EQ(lift->State.CurLvl, 3);
    EXPECT_TRUE(unit->WaitStats([](const CLiftUnit::Stats& s) { return s.closed >= 1; }));
    unit->Stop();
}

TEST_F(KordaleLinks, AV7UnitClosingTheLinkRemovesTheLift)
{
    auto unit = StartUnit(std::make_shared<CMonitorExt>(m_Model));
    ASSERT_TRUE(Start(V7Args(*unit)));
    ASSERT_TRUE(PumpUntil([&] { return !unit->Subscriptions().empty(); }));
    ASSERT_TRUE(unit->SendCloseLink());
    ASSERT_TRUE(PumpUntil([&] { return wxGetApp().Table().Count() == 0; }));
    m_Running = false;
    wxGetApp().OnExit();
    unit->Stop();
}

namespace {

// The lift link alone, as the monitor installs it for a lift, with the news it posts
// taken on the test's thread.
struct LinkHarness
{
    explicit LinkHarness(const KordaleParams& p)
        : bad(KordaleApp::PathLogs(), " PID: 1"),
          link(bad, KordaleApp::PathLogs(), p, [this](CLiftLink::News n) {
              if (n == CLiftLink::newsV7)
                  ++v7;
          })
    {
        bad.Open("C", "log");
    }
    ~LinkHarness()
    {
        link.Disconnect();
        bad.Close();
    }
    // Takes what arrived until `pred` holds (at most 20 s).
    bool Until(const std::function<bool()>& pred)
    {
        return PumpUntil(
            [&] {
                if (v7 > 0) {
                    v7 = 0;
                    link.TakeV7(state, nullptr);
                }
                link.Poll(state, CLiftPoll::Clock::now());
                return pred();
            },
            std::chrono::seconds(20));
    }
    CKordaleBadLog bad;
    std::atomic<int> v7{0};
    CLiftLink link;
    CLiftState state;
};

}  // namespace

TEST_F(KordaleLinks, AV7LiftThroughTheCloudService)
{
    const char* key = kKey;
    auto unitPtr = StartUnit(std::make_shared<CMonitorExt>(m_Model));
    CLiftUnit& unit = *unitPtr;
    CCloudSimOptions co;
    co.unitNode = 4711;
    co.unitPort = unit.Port();
    co.unitKey.Set(DBString(key).c_str());
    CCloudSim cloud(co);
    cloud.Start();

    KordaleParams p;
    p.Ident = 4711;
    p.Key = DBString(key);
    p.Cloud = true;
    p.CloudHost = "::1";
    p.CloudPort = cloud.PortKey();
    LinkHarness h(p);
    ASSERT_TRUE(h.link.Connect());
    h.link.Start();  // as the lift table starts its lifts
    // Everything passes the service: the unit's device information (it offers reports),
    // the subscription, and its reports coded for the cloud come back decoded.
    ASSERT_TRUE(h.Until([&] { return h.state.CurLvl == 3 && h.state.Door == 3; }));
    EXPECT_TRUE(h.state.SupportsSubscription());
    EXPECT_FALSE(unit.Subscriptions().empty());
    EXPECT_GT(cloud.Carried(), 0);
    EXPECT_EQ(h.link.Link().m_SendNet.m_PortCloud, cloud.PortKey());
    EXPECT_TRUE(h.link.Link().m_SendNet.m_Cloud);

    // An unknown host is refused with the resolver's reason, and nothing starts. Without
    // the program's frame the reason is only written.
    KordaleParams bad = p;
    bad.CloudHost = "no-such-host.invalid";
    m_Boxes.Clear();
    LinkHarness h2(bad);
    EXPECT_FALSE(h2.link.Connect());
    const std::string path = m_Home.Path() + "/TAVR/logs/Kordale/bad/C0000001.log";
    EXPECT_TRUE(PumpUntil([&] { return tavrtest::ReadFile(path).find("no-such-host.invalid - ") != std::string::npos; }))
        << tavrtest::ReadFile(path);
    EXPECT_EQ(m_Boxes.Count(), 0u);
    cloud.Stop();
    unit.Stop();
}

// However fast the unit's packets come, the link calls the window thread once for all that
// wait; taking them lets the next one call it again. Each packet used to queue a call of
// its own, and a flood queued tens of thousands.
TEST_F(KordaleLinks, TheLinksNewsReachTheWindowThreadOnceForAllThatWait)
{
    KordaleParams p;
    p.Ident = 4711;
    p.AddrV7 = in6addr_loopback;
    p.PortV7 = 4997;
    p.Key = DBString(kKey);
    LinkHarness h(p);
    std::thread receiver([&] {
        for (int i = 0; i < 10000; ++i)
            h.link.PostMngPack();
    });
    receiver.join();
    EXPECT_EQ(h.v7, 1);
    h.link.TakeV7(h.state, nullptr);
    h.link.PostMngPack();
    h.link.PostMngPack();
    EXPECT_EQ(h.v7, 2);
}
