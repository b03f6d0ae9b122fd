// The stand-in bus behind a relay started as a program and reached by a tool's relay link
// on ::1 and on 127.0.0.1. The bus packets it answers with are compared byte for byte with
// packets written out here from the local bus's layouts.
#include "RelayTool.h"

#include <gtest/gtest.h>

namespace {

class BusRelayProcess : public peertest::CRelayProcessTest
{
protected:
    BusRelayProcess() : CRelayProcessTest("peers/busrelay/busrelay") {}
};

INSTANTIATE_TEST_SUITE_P(Loopback, BusRelayProcess, ::testing::Values("::1", "127.0.0.1"), peertest::LoopbackName);

TEST_P(BusRelayProcess, AnswersTheUnitAndTheSlot)
{
    ExpectAnswers({
        // Device parameters of the unit at address 1 (58/0, device and request 00 10): the
        // short form, type 7, the IAP and memory options (0x18), then the status 0.
        {"unit parameters", {0x3A, 0x00, 0x10}, {0x1A, 0x00, 0x10, 0x07, 0x00, 0x18, 0x00, 0x00, 0x00}},
        // The slot's state (56 -> 24): restart bit in byte 0, the IAP bit in byte 3, which
        // the programmer waits for before it programs the slot.
        {"slot state", {0x38, 0x00}, {0x18, 0x01, 0x02, 0x03, 0x05, 0x05}},
        // Its configuration (40 -> 8): the tool's address, device code 39, firmware 2.5.
        {"slot configuration", {0x28, 0x00}, {0x08, 0x00, 0x0F, 0x27, 0x02, 0x05}},
    });
}

// Ending, it says what it took: the demo of the programmer reads the IAP requests answered.
TEST_P(BusRelayProcess, EndingTellsTheIapRequestsItAnswered)
{
    // The slot's IAP service (46, service 1): the general parameters (header 01 00 00 00).
    const peertest::Bytes mes = {0x00, 0x0F, 0x00, 0x07, 0x00, 0x2E, 0x01, 0x01, 0x00, 0x00, 0x00};
    ASSERT_TRUE(m_Tool->Send(peertest::Cat({{0xF7, static_cast<unsigned char>(mes.size() + 1)}, mes})));
    const peertest::Bytes answer = m_Tool->Receive();
    ASSERT_GT(answer.size(), 8u);
    EXPECT_EQ(answer[7], 0x0E);  // a service reply
    m_Relay->WriteLine("quit");
    EXPECT_EQ(m_Relay->ReadLineWith("links "), "links 1 iap 1 restarts 0");
    m_Relay->CloseInput();
    EXPECT_EQ(m_Relay->Wait(), 0);
    m_Relay.reset();
}

TEST_P(BusRelayProcess, ClosesTheToolsLinkWhenAsked)
{
    ExpectAnswers({{"slot state", {0x38, 0x07}, {0x18, 0x00, 0x02, 0x03, 0x05, 0x05}}});
    m_Relay->WriteLine("close");
    for (int i = 0; i < 200 && m_Tool->Closed() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(m_Tool->Closed(), 1);
}

// The unit started with -i answers its parameters in the long form with its firmware
// information: in the payload's bit stream (character i holds bits 6i..6i+5, unpacked byte
// j bits 12+8j..19+8j) bytes 17 to 24 are the type 14, the sub-type 0 with the model's bits
// 12-15 (0x10), the model's low byte 0x01, localisation 0, processor 1 of variant 2 (0x21)
// and its version 1.0.0, the program of page 1 that a fresh unit runs.
class BusRelayFirmwareInfo : public peertest::CRelayProcessTest
{
protected:
    BusRelayFirmwareInfo() : CRelayProcessTest("peers/busrelay/busrelay", {"-i"}) {}
};

INSTANTIATE_TEST_SUITE_P(Loopback, BusRelayFirmwareInfo, ::testing::Values("::1", "127.0.0.1"), peertest::LoopbackName);

TEST_P(BusRelayFirmwareInfo, TheUnitNamesItselfInItsLongParameterAnswer)
{
    // After the type, the options and the sub-type: version 1.0.0 (characters 9 to 11), the
    // date 1.1.2024 (13 to 16: day, month, year 2024 = 0x1F << 6 | 0x28), then the stream.
    const peertest::Bytes head = {0x1A, 0x00, 0x10, 0x07, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                  0x00, 0x00, 0x01, 0x01, 0x28, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ExpectAnswers({{"unit parameters", {0x3A, 0x00, 0x10},
                    peertest::Cat({head, {0x20, 0x03, 0x10, 0x04, 0x00, 0x00, 0x21, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00}})}});
    // Another model staged: 0x2034 of sub-type 1 makes byte 18 0x21 and byte 19 0x34.
    m_Relay->WriteLine("model 14 1 0x2034");
    m_Relay->WriteLine("pages");
    ASSERT_NE(m_Relay->ReadLineWith("pages "), "");
    ExpectAnswers({{"unit parameters", {0x3A, 0x00, 0x10},
                    peertest::Cat({head, {0x20, 0x03, 0x21, 0x10, 0x03, 0x00, 0x21, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00}})}});
}

// Two tools linked at once to a slot whose writes take 200 ms. Requests to the slot's IAP
// service (46, service 1) from the tool at 0:15 to 0:7, answered as 14 with service 1; an
// answer's first character carries the error bit (0x20) and, with it, character 4 the code.
class BusRelayTwoTools : public peertest::CRelayProcessTest
{
protected:
    BusRelayTwoTools() : CRelayProcessTest("peers/busrelay/busrelay", {"-f200"}) {}
    static peertest::Bytes Iap(const peertest::Bytes& chars)
    {
        const peertest::Bytes mes = peertest::Cat({{0x00, 0x0F, 0x00, 0x07, 0x00, 0x2E, 0x01}, chars});
        return peertest::Cat({{0xF7, static_cast<unsigned char>(mes.size() + 1)}, mes});
    }
    static peertest::Bytes Answer(const peertest::Bytes& chars)
    {
        const peertest::Bytes ans = peertest::Cat({{0x00, 0x07, 0x00, 0x0F, 0x00, 0x0E, 0x01}, chars});
        return peertest::WithCheck(peertest::Cat({{0x7F, static_cast<unsigned char>(ans.size() + 1)}, ans}));
    }
};

INSTANTIATE_TEST_SUITE_P(Loopback, BusRelayTwoTools, ::testing::Values("::1", "127.0.0.1"), peertest::LoopbackName);

// The first tool's write of fragment 0 of page 2 (36: write with more to come, 44 characters
// of data) is answered on its own link when written, though the second tool linked
// meanwhile; while that load goes on the second tool's erase of page 3 is answered "previous
// request not done" (7), its reads as usual, and the loading tool's own erase is taken.
TEST_P(BusRelayTwoTools, AnswersEachOnItsLinkAndHoldsOneToolsLoadAgainstTheOther)
{
    peertest::CRelayTool second(m_Home.Path() + "/second", GetParam(), m_Port);
    peertest::Bytes write = {0x24, 0x02, 0x00, 0x00};
    write.resize(48, 0x15);
    ASSERT_TRUE(m_Tool->Send(Iap(write)));
    // The general parameters (01, page 0): no error bit.
    ASSERT_TRUE(second.Send(Iap({0x01, 0x00, 0x00, 0x00})));
    const peertest::Bytes param = second.Receive();
    ASSERT_GT(param.size(), 8u);
    EXPECT_EQ(param[7], 0x0E);
    EXPECT_EQ(param[9], 0x01);
    // Written: the next fragment expected is 1.
    EXPECT_EQ(peertest::Hex(m_Tool->Receive()), peertest::Hex(Answer({0x04, 0x02, 0x01, 0x00})));
    EXPECT_EQ(peertest::Hex(second.Receive(500)), "") << "the first tool's answer went to the second";
    ASSERT_TRUE(second.Send(Iap({0x03, 0x03, 0x00, 0x00})));
    EXPECT_EQ(peertest::Hex(second.Receive()), peertest::Hex(Answer({0x23, 0x03, 0x00, 0x00, 0x07})));
    ASSERT_TRUE(m_Tool->Send(Iap({0x03, 0x03, 0x00, 0x00})));
    EXPECT_EQ(peertest::Hex(m_Tool->Receive()), peertest::Hex(Answer({0x03, 0x03, 0x00, 0x00})));
}

}  // namespace
