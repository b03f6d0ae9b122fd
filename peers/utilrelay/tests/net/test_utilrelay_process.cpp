// The stand-in utility relay started as a program and reached by a tool's relay link on
// ::1 and on 127.0.0.1: the lift unit behind it answers the tools' local-bus messages, and
// its packets are compared byte for byte with packets written out here from the layouts.
#include "RelayTool.h"

#include <gtest/gtest.h>

namespace {

class UtilRelayProcess : public peertest::CRelayProcessTest
{
protected:
    UtilRelayProcess() : CRelayProcessTest("peers/utilrelay/utilrelay") {}
};

INSTANTIATE_TEST_SUITE_P(Loopback, UtilRelayProcess, ::testing::Values("::1", "127.0.0.1"), peertest::LoopbackName);

TEST_P(UtilRelayProcess, TheUnitBehindItAnswersTheToolsMessages)
{
    // The unit's answers come as type 26 with device 1 and end with the status character 0.
    // The unit is one set up as in service (controller 5, firmware 2.5.3, its table in use),
    // so that the parameter editor shows what a user meets, not a blank bootloader.
    ExpectAnswers({
        // Device parameters (58/0): type 14, RMEM and MECS keypads (0x0C), memory and
        // battery test (0x0C), controller 5.
        {"parameters", {0x3A, 0x00, 0x10}, {0x1A, 0x00, 0x10, 0x0E, 0x0C, 0x0C, 0x05, 0x00, 0x00}},
        // Word 2 by its index (58/15, word form 02 00 00 00): 02 FF 35 (USER1 input 53, CAN
        // power always on) packed six bits to a character, low bits first.
        {"word 2", {0x3A, 0x00, 0x1F, 0x02, 0x00, 0x00, 0x00}, {0x1A, 0x00, 0x1F, 0x02, 0x3C, 0x1F, 0x0D, 0x00}},
        // The next parameter word in turn (58/15 without data): 00 19 03 (word 0, firmware
        // 2.5.3), then its default 19 03 00.
        {"next word", {0x3A, 0x00, 0x1F}, {0x1A, 0x00, 0x1F, 0x00, 0x24, 0x31, 0x00, 0x19, 0x0C, 0x00, 0x00, 0x00}},
        // The battery test started (58/18, sub-service 11 with command 1: 0B 01 00): the
        // 33-byte record 0B, Ucur 200, Uzar 190, Ustart 200, Ufinish 0, 5 minutes left,
        // running, period 3, the rest zero.
        {"battery start",
         {0x3A, 0x20, 0x12, 0x0B, 0x04, 0x00, 0x00},
         {0x1A, 0x20, 0x12, 0x0B, 0x20, 0x2C, 0x2F, 0x08, 0x03, 0x10, 0x01, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    });
    // What it took in, printed when it ends: four SendMsg, one battery command among them.
    m_Tool.reset();
    EXPECT_EQ(QuitRelay(), 0);
    const std::string closing = m_Relay->ReadLine();
    EXPECT_EQ(closing.rfind("sendmsg 4 ", 0), 0u) << closing;
    EXPECT_NE(closing.find(" battery 1"), std::string::npos) << closing;
}

}  // namespace
