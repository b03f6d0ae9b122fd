// Strangers' datagrams at the adapter configurator's V7 socket, and the adapter's refusal
// reported again while the first box is open.
#include "ConnectionDialog.h"
#include "QuenbyApp.h"
#include "QuenbyFrame.h"
#include "QuenbyRes.h"

#include "AdapterModel.h"
#include "LiftUnit.h"
#include "ToolFlood.h"
#include "ToolGuiTest.h"

#include "support/TestHome.h"
#include "support/V7Packets.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/RefusalOnce.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tooltest;

namespace {

constexpr const char* kKey = "00112233445566778899AABBCCDDEEFF";
constexpr int kNode = 4711;
constexpr int kCode = 33;

class QuenbyFlood : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        ConnectionDialog::s_TickMs = 500;
        QuenbyFrame::s_ConfirmMs = 15000;
        m_Key.Set(DBString(kKey).c_str());
    }
    void TearDown() override
    {
        CRefusalOnce::SetWhileOpenForTest({});
        if (ConnectionDialog* d = App().Dialog()) {
            App().ForgetDialog();
            d->Destroy();
        }
        if (QuenbyFrame* f = App().Frame())
            f->Destroy();
        Pump();
        App().OnExit();
        if (m_Unit)
            m_Unit->Stop();
        ::unsetenv("TAVR_UNIT_KEY");
        tavrtest::ResetStringTables();
    }
    static QuenbyApp& App() { return wxGetApp(); }

    // As a starter runs it: over IP to the stand-in unit with the adapter behind it.
    bool StartByCommandLine(bool withCode)
    {
        CLiftUnitOptions uo;
        uo.node = kNode;
        uo.key = m_Key;
        m_Unit = std::make_unique<CLiftUnit>(uo);
        m_Unit->SetExt(m_Ext);
        m_Unit->Start();
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        std::vector<std::string> args{"Quenby", "enu", "-a", "-e::1", "-h" + std::to_string(m_Unit->Port()),
                                      "-g" + std::to_string(kNode)};
        if (withCode)
            args.push_back("-d" + std::to_string(kCode));
        return App().Start(args);
    }
    bool WaitRead()
    {
        return PumpUntil([] {
            QuenbyFrame* f = App().Frame();
            return f && f->IsShown() && App().Dialog() == nullptr && f->m_Accepted != 0;
        });
    }

    tavrtest::ScopedHome m_Home;
    const std::string m_Keys = tavrtest::WriteTestKeys();
    TavrMessageBoxScript m_Boxes;
    CKeySys m_Key;
    std::shared_ptr<CAdapterExt> m_Ext = std::make_shared<CAdapterExt>(kCode);
    std::unique_ptr<CLiftUnit> m_Unit;
};

}  // namespace

// 20,000 datagrams at the V7 socket, replays of the unit's good packets among them: no
// box, small logs, and a save afterwards still reaches the adapter. Then copies of the
// unit's packets and acknowledgements never move the link, and the unit's acknowledgement
// from a new port of the challenge sent there does.
TEST_F(QuenbyFlood, StrangersDatagramsOpenNoBoxAndASaveStillReachesTheAdapter)
{
    ASSERT_TRUE(StartByCommandLine(true));
    ASSERT_TRUE(WaitRead());
    std::vector<std::vector<unsigned char>> replays;
    const unsigned char payload[4] = {1, 0, 1, 2};
    CPackV7 p(App().Sender().m_Ident, App().Receiver().m_Ident);
    p.SetData(10, payload, 4);
    std::vector<unsigned char> d(1024);
    d.resize(static_cast<size_t>(p.ChanCod(d.data(), 1024, m_Key.Data())));
    replays.push_back(d);

    const std::size_t boxes = m_Boxes.Count();
    const FloodFigures f =
        FloodTool("Quenby V7", App().Receiver().BoundPort(), replays, m_Home.Path() + "/TAVR/logs");
    EXPECT_EQ(m_Boxes.Count(), boxes) << m_Boxes.LastText();
    EXPECT_LT(f.logGrowth, 16 * 1024);
    EXPECT_LT(f.rssGrowthKiB, 32 * 1024);
    EXPECT_GT(App().Receiver().Drops().Total(), 0u);
    ASSERT_NE(App().Frame(), nullptr);

    m_Boxes.Answer(wxYES);
    App().Frame()->OnSaveBtnClicked();
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() == boxes + 2; }));
    EXPECT_EQ(m_Boxes.Calls().back().text, _W_(IDS_SAVED));

    CReceivV7& recv = App().Receiver();
    CSendV7& link = App().Sender();
    const tavrtest::WaitUntil wait = [](const std::function<bool()>& done) { return PumpUntil(done); };
    const auto taken = tavrtest::UnitStatePacket(link.m_Ident, recv.m_Ident, m_Key, 0x31);
    const std::uint64_t dropped = recv.Drops().Total();
    ASSERT_TRUE(m_Unit->SendRaw(taken));
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(recv.Drops().Total(), dropped) << "the unit's own packet is taken";
    tavrtest::ExpectCopiesDropped(recv, link, taken, m_Key, wait,
                                  [&](const std::vector<unsigned char>& b) { m_Unit->SendRaw(b); });
    EXPECT_EQ(tavrtest::LinkPort(link), m_Unit->Port());
    tavrtest::ExpectTheUnitFollowedOnceItAcknowledges(
        recv, link, tavrtest::UnitStatePacket(link.m_Ident, recv.m_Ident, m_Key, 0x32), m_Key, wait);
    EXPECT_EQ(m_Boxes.Count(), boxes + 2) << m_Boxes.LastText();
}

// The adapter's busy notice comes again while the first box is open: one box, one end.
TEST_F(QuenbyFlood, ARefusalReportedAgainWhileItsBoxIsOpenIsShownOnce)
{
    m_Ext->SetRefuse(1);
    CRefusalOnce::SetWhileOpenForTest([&] {
        // The links stopped with the box; the frame meets the same notice again.
        CPackV7 busy(App().Sender().m_Ident, App().Receiver().m_Ident);
        const unsigned char reason = 1;
        busy.SetLink(CPackV7::typLink5, &reason, 1);
        App().Deliver(busy);
        PumpUntil([&] { return m_Boxes.Count() > 1; }, std::chrono::milliseconds(1000));
    });
    ASSERT_TRUE(StartByCommandLine(false));
    ASSERT_TRUE(PumpUntil([] { return App().Frame() == nullptr && App().Dialog() == nullptr; }));
    EXPECT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_BUSY));
}
