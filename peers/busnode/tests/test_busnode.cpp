// The scripted bus node's answers, byte for byte: link packets written out here from the
// local bus's layouts (address byte, ident byte, [length][characters] per message, reply
// bytes, check byte), with the check computed bit by bit from its definition.
#include "BusNode.h"
#include "GoldenBytes.h"

#include <gtest/gtest.h>

namespace {

using peertest::Bytes;
using peertest::Cat;
using peertest::Hex;
using peertest::WithCheck;

TEST(BusNodeCheck, TheCheckOfTheDefinitionMeetsItsKnownValues)
{
    EXPECT_EQ(peertest::BusCrc({'a', 'b', 'c'}), 0x78);
    EXPECT_EQ(peertest::BusCrc({0x01}), 0x43);
    EXPECT_EQ(peertest::BusCrc({0x02}), 0x86);
}

class BusNodeAnswers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CBusNode::Slot& s = m_Node.AddSlot(0, 1);
        s.m_TypDev = 39;
        s.m_VersMajor = 2;
        s.m_VersMinor = 5;
    }
    // The one packet the node answers to one packet from the console's slot 15 to slot 1.
    std::string Answer(const Bytes& wire)
    {
        const auto out = m_Node.Handle(wire);
        if (out.size() != 1)
            return "answers: " + std::to_string(out.size());
        return Hex(out[0]);
    }
    CBusNode m_Node;
};

// Messages from the console at 0:15 (characters 00 0F) to the slot at 0:1 (00 01), hop 0.
const Bytes kToSlot = {0x00, 0x0F, 0x00, 0x01, 0x00};
const Bytes kFromSlot = {0x00, 0x01, 0x00, 0x0F, 0x00};

TEST_F(BusNodeAnswers, ConfigurationWithTheAcknowledgementOfTheIdent)
{
    // Address byte F1 (slot 15 to slot 1), ident 5 (0x85), the configuration request (type
    // 40, value 0). The answer: address nibbles swapped (1F), the configuration reply (type
    // 8): the console's address, device code 39, firmware 2.5; then the reply byte 0x45.
    const Bytes ask = WithCheck(Cat({{0xF1, 0x85, 0x08}, kToSlot, {0x28, 0x00}}));
    EXPECT_EQ(Answer(ask), Hex(WithCheck(Cat({{0x1F, 0x0C}, kFromSlot, {0x08, 0x00, 0x0F, 0x27, 0x02, 0x05, 0x45}}))));
}

// Regression: a slot's state kept its restart bit whatever the node tool answered, and the
// tool, which asks the configuration again on every state with that bit, polled for ever.
TEST_F(BusNodeAnswers, TheRestartBitStandsUntilAPollWithSevenTakesNoteOfIt)
{
    struct Step
    {
        unsigned char value;  // the state poll's character
        Bytes state;          // the five state bytes answered
    };
    const Step steps[] = {
        {0x00, {0x01, 0x02, 0x03, 0x04, 0x05}},
        {0x00, {0x01, 0x02, 0x03, 0x04, 0x05}},
        {0x07, {0x00, 0x02, 0x03, 0x04, 0x05}},
        {0x00, {0x00, 0x02, 0x03, 0x04, 0x05}},
    };
    for (const Step& s : steps) {
        // Type 56 without an ident; the state (type 24) comes back without a reply byte.
        const Bytes poll = WithCheck(Cat({{0xF1, 0x08}, kToSlot, {0x38, s.value}}));
        EXPECT_EQ(Answer(poll), Hex(WithCheck(Cat({{0x1F, 0x0C}, kFromSlot, {0x18}, s.state}))));
    }
}

TEST_F(BusNodeAnswers, APacketThatFailsItsCheckIsLoggedAndNotAnswered)
{
    Bytes poll = WithCheck(Cat({{0xF1, 0x08}, kToSlot, {0x38, 0x00}}));
    poll.back() ^= 0x01;
    EXPECT_TRUE(m_Node.Handle(poll).empty());
    EXPECT_EQ(m_Node.m_Log.size(), 1u);
    EXPECT_TRUE(m_Node.m_Received.empty());
}

}  // namespace
