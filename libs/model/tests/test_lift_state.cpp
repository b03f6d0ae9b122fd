// The lift's state: change and new-fault tests, definitions in force, the service key.

#include "ModelTest.h"

#include <gtest/gtest.h>

using namespace TAVRCloud;

namespace {

// Each call starts from a cleared state. A len of 0 makes the empty state used for a first report;
// the information part has length 2 either way.
CSostDev State(std::initializer_list<int> bits, int len = 8)
{
    CSostDev s;
    s.Clear();
    s.m_Len = len;
    s.m_Info.m_Len = 2;
    for (int b : bits)
        s.setBit(b);
    return s;
}

CStateB* Define(CTabStateB& tab, int n, int pulsar, int disabl)
{
    auto* d = new CStateB(n, &tab);
    d->m_Define = true;
    d->m_Pulsar = pulsar;
    d->m_Disabl = disabl;
    tab.Insert(d);
    return d;
}

}  // namespace

TEST(ModelLiftState, SetSostReportsRealChangesOnly)
{
    modeltest::Chain ch;
    CLiftB* l = ch.AddLift(1);
    EXPECT_FALSE(l->IsKnovSost());
    CSostDev empty = State({}, 0);
    // Until the first report the state is unknown, so even an empty one counts as a change and
    // raises both marks. The test then lowers them by hand to show that an equal state does not
    // raise m_SostChanged1 again.
    EXPECT_TRUE(l->SetSost(empty));
    EXPECT_TRUE(l->IsKnovSost());
    EXPECT_TRUE(l->m_SostChanged1 && l->m_SostChanged2);
    l->m_SostChanged1 = l->m_SostChanged2 = false;
    CSostDev same = State({}, 0);
    EXPECT_FALSE(l->SetSost(same));
    EXPECT_FALSE(l->m_SostChanged1);
    CSostDev reserved = State({22});
    EXPECT_FALSE(l->SetSost(reserved));
    CSostDev drive = State({21});
    EXPECT_FALSE(l->SetSost(drive));  // a lift ignores the main drive bit
    EXPECT_EQ(l->m_Sost.m_Len, 4);    // not a bus-line unit: short form
    CSostDev call = State({10});
    EXPECT_TRUE(l->SetSost(call));

    l->m_TypLift = CLiftB::typEscalator;
    // Against the held state with bit 10 this differs only in bit 21, which counts once the type
    // is an escalator.
    CSostDev driveEsc = State({10, 21});
    EXPECT_TRUE(l->SetSost(driveEsc));
    EXPECT_TRUE(l->NewErrorSost(State({21}), State({})));  // escalator: bit 21 cleared is new
    l->m_TypLift = CLiftB::typLiftLift;
    EXPECT_FALSE(l->NewErrorSost(State({21}), State({})));
}

TEST(ModelLiftState, IdleBitComesFromTheLiftAndFaultTimeFromFaults)
{
    modeltest::Chain ch;
    CLiftB* l = ch.AddLift(1);
    CSostDev s = State({40});
    l->SetSost(s);
    EXPECT_FALSE(l->m_Sost.tstBit(40));  // the lift's state lacked it
    // Bit 40 is put straight into the held state, because the report above did not bring it in. A
    // report without it then leaves it set, until a definition with m_Disabl 1 makes the next
    // SetSost drop it.
    l->m_Sost.m_Info.m_Len = 2;
    l->m_Sost.setBit(40);
    CSostDev t = State({});
    l->SetSost(t);
    EXPECT_TRUE(l->m_Sost.tstBit(40));
    Define(l->EditTabState(), 40, 1, 1);
    CSostDev u = State({});
    l->SetSost(u);
    EXPECT_FALSE(l->m_Sost.tstBit(40));

    l->m_TimeErr = DBTime();
    CSostDev fault = State({2});
    l->SetSost(fault);
    CSostDev again = State({2});
    EXPECT_FALSE(l->SetSost(again));
    EXPECT_FALSE(l->m_TimeErr.IsEmpty());
}

TEST(ModelLiftState, DefinitionsDecideBitsAndUserInputs)
{
    modeltest::Chain ch;
    CLiftB* l = ch.AddLift(1);
    l->m_Sost.m_Len = 8;
    l->m_Sost.setBit(7);
    Define(ch.team->m_TabState, 7, 1, 1);
    EXPECT_FALSE(l->tstBit(CSostDev::bitSafetyChain));
    // An entry without m_Define does not hide the team's definition, so the bit stays disabled.
    // The defined entry inserted next under the same number has m_Disabl 0 and wins over the
    // team's.
    l->EditTabState().Insert(new CStateB(7, &l->EditTabState()));  // present but undefined
    EXPECT_FALSE(l->tstBit(CSostDev::bitSafetyChain));
    Define(l->EditTabState(), 7, 1, 0);
    EXPECT_TRUE(l->tstBit(CSostDev::bitSafetyChain));
    CLiftB orphan(nullptr);
    orphan.m_Sost.m_Len = 8;
    orphan.m_Sost.setBit(7);
    EXPECT_TRUE(orphan.tstBit(CSostDev::bitSafetyChain));

    // The old state comes first, then the new one. Bit 33 newly set is a fault without a
    // definition, but not with m_Pulsar 0 or m_Disabl 1.
    EXPECT_TRUE(l->NewErrorSost(State({}), State({33})));
    Define(l->EditTabState(), 33, 0, 0);
    EXPECT_FALSE(l->NewErrorSost(State({}), State({33})));
    Define(l->EditTabState(), 33, 1, 1);
    EXPECT_FALSE(l->NewErrorSost(State({}), State({33})));
    EXPECT_FALSE(l->NewErrorSost(State({3}), State({})));
}

TEST(ModelLiftState, LinkAndInformationBits)
{
    modeltest::Chain ch;
    CLiftB* l = ch.AddLift(1);
    CSostDev a = State({42, 3});
    l->SetSost(a);
    EXPECT_TRUE(l->SostEQ(State({42, 5})));
    EXPECT_FALSE(l->SostEQ(State({41})));
    EXPECT_FALSE(l->SostEQ(State({})));
    EXPECT_TRUE(l->NewErrorSost(State({}), State({41})));
    EXPECT_TRUE(l->NewErrorSost(State({41}), State({})));
    EXPECT_TRUE(l->NewErrorSost(State({41}), State({41, 42})));
}

TEST(ModelLiftState, ServiceKey)
{
    modeltest::Chain ch;
    CLiftB* l = ch.AddLift(1);
    l->m_Sost.m_Len = 4;
    l->m_Sost.setBit(0);
    // Zero and 65280 are refused while 65279 and a negative number pass, so the upper limit lies
    // between 65279 and 65280. The held state is the same in each case, so the number alone
    // decides.
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {65279, true}, {65280, false}, {-5, true}};
    for (auto [num, want] : cases)
    {
        l->m_NumKeyServ = num;
        EXPECT_EQ(l->IsKeyServ(), want) << num;
    }
}
