// Strangers' datagrams at the parameter editor's sockets in both modes.
#include "LoadingDialog.h"
#include "ParamWords.h"
#include "WrenloApp.h"
#include "WrenloFrame.h"

#include "ToolFloodFixture.h"

using namespace tooltest;

namespace {

class WrenloFlood : public ToolFloodTest<WrenloApp>
{
protected:
    void SetUp() override
    {
        ToolFloodTest::SetUp();
        LoadingDialog::s_TickMs = 3000;
        WrenloFrame::s_ConfirmMs = 15000;
        std::array<std::uint16_t, 32> w{};
        w[0] = (3 << 8) | 25;      // firmware 2.5.3
        w[4] = 12 << 8;            // 12 floors
        w[6] = (0x05 << 8) | 255;  // lift number automatic
        m_Model->SetWords(w, w);
    }
};

}  // namespace

// 20,000 datagrams at the relay link's socket and at the V7 link's while the editor shows
// the unit's words: no box, small logs, and a change written afterwards reaches the unit;
// then copies never move the V7 link and the unit's acknowledgement from a new port does.
TEST_F(WrenloFlood, StrangersDatagramsOpenNoBoxAndAWriteStillReachesTheUnit)
{
    int lift = 3;
    for (bool v7 : {false, true}) {
        const char* name = v7 ? "Wrenlo V7" : "Wrenlo relay";
        ASSERT_TRUE(v7 ? StartByConfigurator("Wrenlo") : StartByConsole("Wrenlo", "-v"));
        ASSERT_NE(App().Frame(), nullptr) << name;
        Pump();
        FloodWithoutBoxes(name, v7 ? V7Replays() : std::vector<std::vector<unsigned char>>{});
        WrenloFrame* f = App().Frame();
        f->ServiceChanged(words::idLiftNumberAuto, 0);
        f->ServiceChanged(words::idLiftNumber, lift);
        f->OnWriteNVRAM();
        ASSERT_TRUE(PumpUntil([&] { return (m_Model->Words()[6] & 0xFF) == lift; })) << name;
        ++lift;
        if (v7)
            ExpectTheLinkRule(name);
        End();
    }
}
