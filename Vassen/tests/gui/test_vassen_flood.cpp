// Strangers' datagrams at the control-station keypad's sockets in both modes, and a
// refusal the station reports again while the first box is open.
#include "VassenApp.h"
#include "VassenFrame.h"

#include "ToolFloodFixture.h"

using namespace tooltest;

namespace {

class VassenFlood : public ToolFloodTest<VassenApp>
{
protected:
    void SetUp() override
    {
        ToolFloodTest::SetUp();
        CUnitBusOptions o;
        o.mecsKeypad = true;
        m_Model->SetOptions(o);
    }
    bool WaitLinked()
    {
        return PumpUntil([&] { return App().Frame() && App().Frame()->IsLinked() && m_Model->Subscriptions() > 0; });
    }
};

}  // namespace

// 20,000 datagrams at the relay link's socket and at the V7 link's: no box, small logs, and
// a key pressed afterwards still reaches the station; then copies never move the V7 link
// and the unit's acknowledgement from a new port does.
TEST_F(VassenFlood, StrangersDatagramsOpenNoBoxAndTheKeypadStillWorks)
{
    for (bool v7 : {false, true}) {
        const char* name = v7 ? "Vassen V7" : "Vassen relay";
        ASSERT_TRUE(v7 ? StartByConfigurator("Vassen") : StartByConsole("Vassen", "-v", {"-i12"}));
        ASSERT_TRUE(WaitLinked()) << name;
        FloodWithoutBoxes(name, v7 ? V7Replays() : std::vector<std::vector<unsigned char>>{});
        const std::size_t keys = m_Model->Keys().size();
        App().Frame()->Press(mecs::keyOn);
        ASSERT_TRUE(PumpUntil([&] { return m_Model->Keys().size() > keys; })) << name;
        if (v7)
            ExpectTheLinkRule(name);
        End();
    }
}

// The station answers the start again while the "MECS protocol not supported" box is open:
// one box, one end.
TEST_F(VassenFlood, ARefusalReportedAgainWhileItsBoxIsOpenIsShownOnce)
{
    CUnitBusOptions o;
    o.mecsKeypad = true;
    o.mecs = false;
    m_Model->SetOptions(o);
    CRefusalOnce::SetWhileOpenForTest([&] {
        App().Frame()->SendStart();
        PumpUntil([&] { return m_Boxes.Count() > 1; }, std::chrono::milliseconds(1500));
    });
    ASSERT_TRUE(StartByConsole("Vassen", "-v", {"enu", "-i12"}));
    ASSERT_TRUE(PumpUntil([&] { return App().Frame() == nullptr; }));
    EXPECT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), "MECS protocol not supported");
}
