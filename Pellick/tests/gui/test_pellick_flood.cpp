// Strangers' datagrams at the lift-unit keypad's sockets in both modes, and a refusal the
// unit reports again while the first box is open.
#include "PellickApp.h"
#include "PellickFrame.h"

#include "ToolFloodFixture.h"

using namespace tooltest;

namespace {

class PellickFlood : public ToolFloodTest<PellickApp>
{
protected:
    bool WaitLinked()
    {
        return PumpUntil([&] { return App().Frame() && App().Frame()->IsLinked() && m_Model->Subscriptions() > 0; });
    }
};

}  // namespace

// 20,000 datagrams at the relay link's socket and at the V7 link's: no box, small logs, and
// a key pressed afterwards still reaches the unit; then copies never move the V7 link and
// the unit's acknowledgement from a new port does.
TEST_F(PellickFlood, StrangersDatagramsOpenNoBoxAndTheKeypadStillWorks)
{
    for (bool v7 : {false, true}) {
        const char* name = v7 ? "Pellick V7" : "Pellick relay";
        ASSERT_TRUE(v7 ? StartByConfigurator("Pellick") : StartByConsole("Pellick", "-v"));
        ASSERT_TRUE(WaitLinked()) << name;
        FloodWithoutBoxes(name, v7 ? V7Replays() : std::vector<std::vector<unsigned char>>{});
        const std::size_t keys = m_Model->Keys().size();
        App().Frame()->Press(rmem::key7);
        ASSERT_TRUE(PumpUntil([&] { return m_Model->Keys().size() > keys; })) << name;
        if (v7)
            ExpectTheLinkRule(name);
        End();
    }
}

// The unit answers the start again while the "not supported" box is open: one box, one end.
TEST_F(PellickFlood, ARefusalReportedAgainWhileItsBoxIsOpenIsShownOnce)
{
    CUnitBusOptions o;
    o.rmem = false;
    m_Model->SetOptions(o);
    CRefusalOnce::SetWhileOpenForTest([&] {
        App().Frame()->SendStart();
        PumpUntil([&] { return m_Boxes.Count() > 1; }, std::chrono::milliseconds(1500));
    });
    ASSERT_TRUE(StartByConsole("Pellick", "-v", {"enu", "-i15"}));
    ASSERT_TRUE(PumpUntil([&] { return App().Frame() == nullptr; }));
    EXPECT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), "RMEM protocol not supported");
}
