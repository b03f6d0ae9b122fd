// Strangers' datagrams at the battery test's sockets in both modes, and a refusal the unit
// reports again while the first box is open.
#include "AmbrelApp.h"
#include "AmbrelFrame.h"

#include "ToolFloodFixture.h"

using namespace tooltest;

namespace {

class AmbrelFlood : public ToolFloodTest<AmbrelApp>
{
protected:
    bool WaitSupported()
    {
        return PumpUntil([&] { return App().Frame() && App().Frame()->IsSupported(); });
    }
};

}  // namespace

// 20,000 datagrams at the relay link's socket and at the V7 link's: no box, small logs, and
// starting or stopping the test afterwards still reaches the unit; then copies never move
// the V7 link and the unit's acknowledgement from a new port does.
TEST_F(AmbrelFlood, StrangersDatagramsOpenNoBoxAndTheTestStillStarts)
{
    m_Model->SetTestMinutes(2);
    for (bool v7 : {false, true}) {
        const char* name = v7 ? "Ambrel V7" : "Ambrel relay";
        ASSERT_TRUE(v7 ? StartByConfigurator("Ambrel") : StartByConsole("Ambrel", "-p", {"-i5", "-m"}));
        ASSERT_TRUE(WaitSupported()) << name;
        FloodWithoutBoxes(name, v7 ? V7Replays() : std::vector<std::vector<unsigned char>>{});
        const std::size_t commands = m_Model->BatteryCommands().size();
        // A test still running from the round before is stopped: the question is answered.
        if (App().Frame()->IsInProgress())
            m_Boxes.Answer(wxYES);
        App().Frame()->StartStop();
        ASSERT_TRUE(PumpUntil([&] { return m_Model->BatteryCommands().size() > commands; })) << name;
        if (v7)
            ExpectTheLinkRule(name);
        End();
    }
}

// The unit answers the identification again while the "not supported" box is open: one
// box, one end.
TEST_F(AmbrelFlood, ARefusalReportedAgainWhileItsBoxIsOpenIsShownOnce)
{
    CUnitBusOptions o;
    o.battery = false;
    m_Model->SetOptions(o);
    CRefusalOnce::SetWhileOpenForTest([&] {
        App().Frame()->TickWaitWho();
        PumpUntil([&] { return m_Boxes.Count() > 1; }, std::chrono::milliseconds(1500));
    });
    ASSERT_TRUE(StartByConsole("Ambrel", "-p", {"enu", "-i5", "-m"}));
    ASSERT_TRUE(PumpUntil([&] { return App().Frame() == nullptr; }));
    EXPECT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Unit not support battery test");
}
