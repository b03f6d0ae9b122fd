// The console's model nodes: factories and defaults, provider kinds, navigation, finders,
// destruction, lift and place texts, and the supported-services set.
#include "test_model_support.h"

#include "support/ZandorTestSupport.h"

using namespace modeltest;

namespace {

// Wraps the attributes and body in a single team element whose name is fixed as T. Both strings go
// in unescaped, so the caller must pass text that is already valid XML; empty attributes leave
// only blanks.
std::string Pult(const std::string& attrs, const std::string& body)
{
    return "<PULT Name=\"T\" " + attrs + ">" + body + "</PULT>";
}

// Each test builds its model from XML and reads the results off the nodes and the host. The host
// is a fixture member, so it outlives every model created as a local in a test body, and whatever
// a test hangs on it must be taken off again before the body ends.
class ModelNodes : public ::testing::Test
{
protected:
    void SetUp() override { LoadTables(); }
    void TearDown() override
    {
        // The pointer is static and would otherwise carry over from this test to the next one.
        CCloud::s_Main = nullptr;
        zandortest::ResetStringTables();
    }
    RecordingHost host;
};

TEST_F(ModelNodes, LoaderBuildsConsoleClassesWithTheirDefaults)
{
    auto root = Load(zandortest::ReadFile(FixturePath("struct.xml")));
    ASSERT_NE(root->m_team, nullptr);
    CTeam* t = root->m_team;
    ASSERT_EQ(t->m_Child.size(), 2u);
    CPunct* a = t->Punct(0);
    CLift* l = a->Street(0)->Home(0)->Lift(0);
    EXPECT_NE(dynamic_cast<CLift*>(l), nullptr);
    EXPECT_EQ(l->m_iconGood, 6);
    EXPECT_EQ(l->m_sensCode1, 4);
    EXPECT_EQ(l->m_sensCode2, 4);
    EXPECT_EQ(l->m_cabinPic, 2);
    EXPECT_EQ(l->m_maxLevel, 1);
    EXPECT_EQ(l->m_curLevel, 1);
    EXPECT_EQ(l->m_minus1a, -1);
    EXPECT_EQ(l->m_sostIcon, 0);
    EXPECT_FALSE(l->m_onlyCall);
    EXPECT_EQ(l->m_Ident.GetNode(), 1234);
    EXPECT_EQ(Utf8(l->m_key.GetString()), "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(t->m_curPunct, a);  // without "-n": the first control room

    // A new control room from the team's factory.
    std::unique_ptr<TAVRCloud::CPunctB> fresh(t->CreatePunct());
    EXPECT_EQ(fresh->m_TypViewLift, 2);
    EXPECT_EQ(fresh->SpeakGDP, 1);
    EXPECT_EQ(fresh->SizeLiftGrpX, 32);
    EXPECT_EQ(fresh->SizeLiftGrpY, 32);
    EXPECT_EQ(fresh->FonGrp, 0xFFFFFFu);
    EXPECT_EQ(fresh->AvtoGGS, 1);
    EXPECT_FALSE(fresh->TwoCol);

    EXPECT_EQ(Utf8(a->NameTyp()), "Диспетчеркая");
    EXPECT_EQ(Utf8(a->Street(0)->Pref()), "ул. ");
    EXPECT_EQ(Utf8(a->Street(0)->Home(0)->Pref()), "д. ");
    EXPECT_EQ(Utf8(l->Pref()), "п. ");
    EXPECT_EQ(Utf8(l->NameTyp()), "Лифт");
}

TEST_F(ModelNodes, CopyKeepsIconAndMarksButNotLiveData)
{
    auto root = Load(zandortest::ReadFile(FixturePath("struct.xml")));
    CLift* l = root->m_team->Punct(0)->Street(0)->Home(0)->Lift(0);
    // These values differ from a new lift's defaults (icon 2 against 6, level 9 against 1), so a
    // field the copy left at its default cannot pass for a copied one.
    l->m_numIcon = 5;
    l->m_iconGood = 2;
    l->m_sostIcon = 2;
    l->m_isSelected = true;
    l->m_versLB = 0x0217;
    l->m_curLevel = 9;
    // Any non-null address will do, as the test only asks whether the copy's pointer is null.
    l->m_treeItem = l;
    const unsigned char b[] = {0x24};
    l->m_suppSrv.Set(b, 1);
    CLift copy(*l);
    EXPECT_EQ(copy.m_numIcon, 5);
    EXPECT_EQ(copy.m_iconGood, 2);
    EXPECT_EQ(copy.m_sostIcon, 2);
    EXPECT_TRUE(copy.m_isSelected);
    EXPECT_EQ(copy.m_versLB, 0x0217);
    EXPECT_EQ(copy.m_curLevel, 1);
    EXPECT_EQ(copy.m_treeItem, nullptr);
    EXPECT_EQ(copy.m_suppSrv.m_Len, 0);
}

TEST_F(ModelNodes, ProviderKindsFromTheTeamAttribute)
{
    // Bit 0 gives kind 1, bit 1 gives kind 2, and bits 2 and 3 both give kind 3, listed once: 13
    // is 8+4+1 and yields 1 and 3. With no bits set the server type decides: 0 and 1 give kinds 1
    // and 2, the types from 2 to 4 give kind 3.
    struct Case
    {
        int providers;
        int server;
        std::vector<int> kinds;
    } cases[] = {
        {13, 1, {1, 3}}, {2, 1, {2}}, {1, 1, {1}}, {4, 1, {3}}, {8, 1, {3}}, {7, 1, {1, 2, 3}},
        {0, 1, {1, 2}},  {0, 0, {1, 2}}, {0, 2, {3}}, {0, 3, {3}}, {0, 4, {3}},
    };
    for (const Case& c : cases)
    {
        // Must be set before Load, because the list of kinds is already filled when Load returns.
        host.typServer = c.server;
        auto root = Load(Pult("Providers=\"" + std::to_string(c.providers) + "\"", "<DISP Name=\"A\"/>"));
        CTeam* t = root->m_team;
        std::vector<int> got(t->m_typProviders, t->m_typProviders + t->m_countProviders);
        EXPECT_EQ(got, c.kinds) << "Providers=" << c.providers << " server " << c.server;
    }
    host.typServer = 1;
    auto root = Load(Pult("Providers=\"0\"", "<DISP Name=\"A\"/>"));
    EXPECT_EQ(root->m_team->FindIndexProvider(3), -1);
    EXPECT_EQ(root->m_team->FindIndexProvider(2), 1);
    // 5 is 4+1, so the list is 1, 3 and kind 3 sits at index 1. The result is a position in the
    // list, not a bit number.
    auto root2 = Load(Pult("Providers=\"5\"", "<DISP Name=\"A\"/>"));
    EXPECT_EQ(root2->m_team->FindIndexProvider(3), 1);
    EXPECT_EQ(root2->m_team->FindIndexProvider(0), -1);
}

TEST_F(ModelNodes, CurrentControlRoomAndFrameRebuild)
{
    const std::string rooms = "<DISP Name=\"A\" TypViewLift=\"6\" SpeakGDP=\"0\"/>"
                              "<DISP Name=\"B\" TypViewLift=\"5\" SpeakGDP=\"1\"/>"
                              "<DISP Name=\"C\" TypViewLift=\"5\" SpeakGDP=\"0\"/>";
    auto root = Load(Pult("", rooms));
    CTeam* t = root->m_team;
    EXPECT_EQ(t->CurPult(), t->Punct(0));

    // With "-n" the first room that announces new faults.
    host.optionN = true;
    t->SetCurPult();
    EXPECT_EQ(t->CurPult(), t->Punct(1));
    // B was the only room that announced, so now the search finds none.
    t->Punct(1)->SpeakGDP = 0;
    t->SetCurPult();
    EXPECT_EQ(t->CurPult(), t->Punct(1)) << "no room announces: the choice stays";

    // Switching between the group view and another view rebuilds the frame once.
    t->SetCurPult(t->Punct(0));
    // The count is the total so far: the automatic choice above moved from A (view 6) to B (view
    // 5) without a rebuild, and only the call that names a room asks for one.
    EXPECT_EQ(host.createFrame, 1);
    t->SetCurPult(t->Punct(0));
    EXPECT_EQ(host.createFrame, 1) << "the same room changes nothing";
    t->SetCurPult(t->Punct(1));
    EXPECT_EQ(host.createFrame, 2);
    t->SetCurPult(t->Punct(2));
    EXPECT_EQ(host.createFrame, 2) << "between two group views nothing is rebuilt";
}

TEST_F(ModelNodes, FindersAndNumbers)
{
    auto root = Load(zandortest::ReadFile(FixturePath("struct.xml")));
    CTeam* t = root->m_team;
    CLift* l1 = root->FindLift(1001);
    CLift* l3 = root->FindLift(1003);
    ASSERT_NE(l1, nullptr);
    ASSERT_NE(l3, nullptr);
    // The leading digits count, so 12a is taken as 12, and x adds nothing.
    EXPECT_EQ(t->GetMaxID(), 12);  // IDs 7, 12a and x
    EXPECT_EQ(root->FindIdentLU(1234), l1);
    EXPECT_EQ(root->FindIdentLU(99), nullptr);
    EXPECT_EQ(t->FindLiftIdent(CIdentV7(1234, 5)), l1);
    EXPECT_EQ(t->FindLiftZevr(1, 2, 3, 4), l3);
    // All four numbers must match; here only the last one differs.
    EXPECT_EQ(t->FindLiftZevr(1, 2, 3, 5), nullptr);
    EXPECT_TRUE(t->IsExistNoPro());
    // This lift belongs to the second room while the first is current.
    EXPECT_FALSE(t->IsInCurPult(l3));
    EXPECT_FALSE(t->IsInCurPult(nullptr));
    t->SetCurPult(t->Punct(1));
    EXPECT_TRUE(t->IsInCurPult(l3));

    int item = 0;
    l3->m_treeItem = &item;
    EXPECT_EQ(t->FindItem(l3), &item);
    EXPECT_EQ(t->FindHT(&item), TAVRCloud::CNodeB::nodeLift);
    EXPECT_EQ(t->FindHT(nullptr), 0);

    l1->m_flagInRpt = 7;
    l3->m_flagInRpt = 5;
    // The argument is a mask, not a bit number: clearing 1 turns 7 into 6 and 5 into 4, for lifts
    // in both rooms.
    t->ClearFlagInRpt(1);
    EXPECT_EQ(l1->m_flagInRpt, 6u);
    EXPECT_EQ(l3->m_flagInRpt, 4u);
}

TEST_F(ModelNodes, DestroyedCurrentLiftLeavesRoomAndWarningList)
{
    auto root = Load(zandortest::ReadFile(FixturePath("struct.xml")));
    CLiftWarn warn;
    host.warn = &warn;
    CTeam* t = root->m_team;
    CHome* home = t->Punct(0)->Street(0)->Home(0);
    CLift* l = home->Lift(0);
    t->SetCurLift(l);
    warn.Insert(l);
    ASSERT_TRUE(warn.IsExist(l));
    // Deleting a lift does not replace this step: it has to leave the house's list first, or the
    // house would keep a dangling pointer and delete it again with the model.
    home->m_Child.Remove(l);
    // The destructor itself clears the team's current lift and takes the lift off the host's
    // warning list.
    delete l;
    EXPECT_EQ(t->CurLift(), nullptr);
    EXPECT_EQ(warn.Size(), 0u);
    EXPECT_EQ(root->FindLift(1001), nullptr);
    // Tearing down the whole model leaves the list alone.
    CLift* other = home->Lift(0);
    warn.InsertOnly(other);
    // The list still holds the address of a lift that no longer exists, so from here on only its
    // size may be read.
    root.reset();
    EXPECT_EQ(warn.Size(), 1u);
    // The list is a local and goes before the host does, so the host must let go of it.
    host.warn = nullptr;
}

TEST_F(ModelNodes, LiftAndPlaceTexts)
{
    auto root = Load(zandortest::ReadFile(FixturePath("struct.xml")));
    CLift* l1 = root->FindLift(1001);  // unit node 1234
    CLift* l2 = root->FindLift(1002);  // IDPro 7
    CLift* l3 = root->FindLift(1003);  // data network 1:2:3:4
    EXPECT_EQ(Utf8(l1->NetAddr()), " (ID:1234)");
    EXPECT_EQ(Utf8(l1->NetIdentif()), " (1234) ");
    EXPECT_EQ(Utf8(l2->NetAddr()), " (Index:7)");
    EXPECT_EQ(Utf8(l2->NetIdentif()), " (7) ");
    EXPECT_EQ(Utf8(l3->NetAddr()), " (1:2:3:4)");
    EXPECT_EQ(Utf8(l3->NetIdentif()), " (1:2:3:4) ");
    // Name, then ID, then the same suffix that NetAddr gives.
    EXPECT_EQ(Utf8(l1->AdrTree()), "1 - 7 (ID:1234)");
    EXPECT_EQ(Utf8(l1->Adr()), "Lenina,5,1 (7)");
    // The reverse order of Adr, without the ID.
    EXPECT_EQ(Utf8(l1->RAdr()), "1,5,Lenina");
    EXPECT_EQ(Utf8(l1->AdrAndCodDB()), "Lenina,5,1 (1001)");
    EXPECT_EQ(Utf8(l1->AddrToolTip()), "Room A (ID:1234)\r\nLenina,5,1 (7)");
    l1->m_Comment = L"note";
    // The comment brings its own line break, so an empty one leaves no blank line at the end.
    EXPECT_EQ(Utf8(l1->AddrToolTip()), "Room A (ID:1234)\r\nLenina,5,1 (7)\r\nnote");
    EXPECT_EQ(Utf8(root->m_team->Punct(0)->Street(0)->Adr()), "Room A,Lenina");
    EXPECT_EQ(Utf8(root->m_team->Punct(0)->Street(0)->Home(0)->Adr()), "Room A,Lenina,5");

    // A lift with nothing set: the tree label ends with its ID.
    l3->m_SubNet = l3->m_UM = l3->m_Slot = l3->m_Addr = 0;
    EXPECT_EQ(Utf8(l3->NetAddr()), "");
    EXPECT_EQ(Utf8(l3->AdrTree()), "3 - x");

    // Lifts without a house.
    CLift loose(nullptr);
    loose.m_IdDB = 9;
    loose.m_IDPro = -4;
    EXPECT_EQ(Utf8(loose.RAdr()), "0");
    EXPECT_EQ(Utf8(loose.AdrAndCodDB()), " (9)");
    loose.m_SubNet = 1;
    loose.m_UM = 2;
    loose.m_Slot = 3;
    // 32 is left out of the text, giving three numbers, while 6 below is shown as the fourth.
    loose.m_Addr = 32;
    EXPECT_EQ(Utf8(loose.Adr()), "1:2:3");
    loose.m_Addr = 6;
    EXPECT_EQ(Utf8(loose.Adr()), "1:2:3:6");
}

TEST_F(ModelNodes, VersionTitlesAndCoordinates)
{
    auto root = Load(zandortest::ReadFile(FixturePath("struct.xml")));
    CTeam* t = root->m_team;
    CLift* l1 = root->FindLift(1001);
    CLift* l2 = root->FindLift(1002);
    // Taken first so that the checks do not depend on the model's actual name.
    DBString model = l1->TypLB();
    l1->m_versLB = 0x0217;
    EXPECT_EQ(Utf8(l1->TypLBAndVers()), Utf8(model) + " v2.3.2");
    l1->m_versLB = 0;
    EXPECT_EQ(Utf8(l1->TypLBAndVers()), Utf8(model));

    host.profile = L"P";
    // A kind with no wording of its own leaves just the blank and the name; kind 1 below gives
    // nothing even though a name is set.
    t->TypProfil = 9;
    EXPECT_EQ(Utf8(t->TitleProfil()), " P");
    t->TypProfil = 2;
    EXPECT_EQ(Utf8(t->TitleProfil()), "личный профиль P");
    t->TypProfil = 1;
    EXPECT_EQ(Utf8(t->TitleProfil()), "");
    // The panel title takes the room and address from the current lift, so this comes first.
    t->SetCurLift(l1);
    EXPECT_EQ(Utf8(t->TitlePanel(L"Work")), "srv ::ffff:10.0.0.1/op/: Work - Room A: Lenina,5,1 (7)");

    // The house's coordinates, else a sibling's.
    EXPECT_DOUBLE_EQ(l1->Lat(), 55.7);
    CHome* h = l1->HomeZ();
    // The qualified name reaches the base field, which the method of the same name hides. Zero
    // counts as not set, so the search moves on to the other lift in the house.
    h->TAVRCloud::CHomeB::Lat = 0;
    l2->m_Lat = 55.8;
    EXPECT_DOUBLE_EQ(l1->Lat(), 55.8);
    EXPECT_DOUBLE_EQ(h->Lat(), 55.8);
    // A negative value also counts as not set.
    l1->m_Lat = -1;
    EXPECT_DOUBLE_EQ(l1->Lat(), 55.8);
    // Only the latitude was cleared; the longitude is looked up separately.
    EXPECT_DOUBLE_EQ(l1->Long(), 37.6);
}

TEST(ModelServices, ServiceBitsInSixBitGroups)
{
    // Service n is bit (n+2)%6 of byte (n+2)/6, so 0x24 (bits 2 and 5) means 0 and 3, and 0x09 in
    // the second byte means 4 and 7. The last service is 10; the fourth row sets only bits that
    // belong to no service. Five bytes are refused.
    struct Case
    {
        std::vector<unsigned char> bytes;
        bool ok;
        std::vector<int> services;
    } cases[] = {
        {{0x24}, true, {0, 3}},
        {{0x00, 0x09}, true, {4, 7}},
        {{0x00, 0x00, 0x01}, true, {10}},
        {{0xC3, 0xC0, 0xFE, 0xFF}, true, {}},
        {{1, 2, 3, 4, 5}, false, {}},
    };
    for (const Case& c : cases)
    {
        CSuppSrvB s;
        EXPECT_EQ(s.Set(c.bytes.data(), static_cast<int>(c.bytes.size())), c.ok);
        std::vector<int> got;
        // Runs past 10 to show that the bits beyond the last service read as unset.
        for (int i = 0; i <= 12; ++i)
            if (s.tstBit(i))
                got.push_back(i);
        EXPECT_EQ(got, c.services) << Hex(c.bytes.data(), static_cast<int>(c.bytes.size()));
    }
    CSuppSrvB s;
    EXPECT_FALSE(s.Set(nullptr, 1));
    EXPECT_FALSE(s.Set(nullptr, -1));
    s.setBit(5);
    s.setBit(8);
    s.setBit(11);
    // Service 5 is 0x02 and 8 is 0x10 in this byte; 11 leaves it untouched.
    EXPECT_EQ(s.m_Data[1], 0x12);
    // Setting single bits does not change the length.
    EXPECT_EQ(s.m_Len, 0);
    s.clrBit(5);
    EXPECT_EQ(s.m_Data[1], 0x10);
    // Copying the set keeps its bits, unlike copying a lift, whose new set starts with length 0.
    CSuppSrvB copy = s;
    EXPECT_TRUE(copy.tstBit(8));
}

}  // namespace
