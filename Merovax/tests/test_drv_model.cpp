// The driver's structure as the configurator edits it: the attributes of its blocks, the
// checks before it is saved, the structure's news taken out of received packets, and the
// editing commands' changes of subnets, units, slots and external links with the document
// kept in step.
#include "network/DispCfg.h"
#include "network/StructEdit.h"

#include "support/DrvFixtures.h"
#include "support/MerovaxTestSupport.h"

#include "text/StringTable.h"

#include <gtest/gtest.h>

using namespace merovaxtest;
using namespace drvtest;

namespace {

std::string Attr(const std::string& doc, const std::string& element, const std::string& attr)
{
    const std::size_t e = doc.find("<" + element);
    if (e == std::string::npos)
        return "<no element>";
    const std::size_t end = doc.find('>', e);
    const std::string tag = doc.substr(e, end - e);
    const std::size_t a = tag.find(" " + attr + "=\"");
    if (a == std::string::npos)
        return "<none>";
    const std::size_t v = a + attr.size() + 3;
    return tag.substr(v, tag.find('"', v) - v);
}

TEST(DriverModel, BlocksReadAndWriteTheirAttributes)
{
    Env env;
    CDispCfg d;
    Load(d, Doc());
    EXPECT_EQ(d.DevSerial.ToStr(), "ttyUSB0;ttyUSB1");
    EXPECT_EQ(d.Port.ToStr(), "ttyUSB1");
    EXPECT_EQ(d.VolumIn, 5);
    EXPECT_EQ(d.VolumOut, 9);
    const CMParPult* north = CDispCfg::Par(d.FindPult(1));
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(north->CommN.ToStr(), "ttyUSB0");
    EXPECT_EQ(north->Speed, 19200);
    EXPECT_TRUE(north->IMI);
    EXPECT_EQ(north->IntervTstR, 45);
    // Read from a document, missing attributes are 0 and empty, not the editor's defaults.
    const CMParPult* south = CDispCfg::Par(d.FindPult(2));
    EXPECT_EQ(south->Speed, 0);
    EXPECT_EQ(south->IntervTstR, 0);
    EXPECT_TRUE(south->CommN.empty());
    EXPECT_TRUE(CDispCfg::Par(d.FindUM(1, 3))->Mono);
    EXPECT_FALSE(CDispCfg::Par(d.FindUM(1, 4))->Mono);
    EXPECT_TRUE(d.ExistIMI());
    EXPECT_EQ(d.FindDefault(), d.FindPult(1));
    EXPECT_EQ(d.FindName(L"South"), d.FindPult(2));
    EXPECT_EQ(d.FindName(L"south"), nullptr);
    // Linking made the incoming partners: slot 1 of unit 4 and slot 7 of unit 3.
    EXPECT_EQ(d.FindBlok(1, 4, 1)->m_pPartner, d.FindBlok(1, 0, 3));

    // Writing: a zero level and an empty port remove their attributes; DevSerial is never
    // written; a subnet without Speed writes none back.
    d.VolumIn = 0;
    d.Port.clear();
    d.DevSerial = L"changed";
    d.m_bModify = true;
    d.XMLUpdate();
    d.FindPult(2)->XMLUpdate();
    std::string text;
    d.XMLSaveStr(text);
    EXPECT_EQ(Attr(text, "Disp", "VolumIn"), "<none>");
    EXPECT_EQ(Attr(text, "Disp", "Port"), "<none>");
    EXPECT_EQ(Attr(text, "Disp", "VolumOut"), "9");
    EXPECT_EQ(Attr(text, "Disp", "DevSerial"), "ttyUSB0;ttyUSB1");
    const std::string south2 = text.substr(text.find("<Pult Number=\"2\""));
    EXPECT_EQ(Attr(south2, "Pult", "Speed"), "<none>");
    EXPECT_EQ(Attr(south2, "Pult", "Name"), "South");
}

TEST(DriverModel, AddParamMarksOnlyNewSlotsAndFindsItems)
{
    Env env;
    CDispCfg d;
    Load(d, Doc());
    CUM* u4 = d.FindUM(1, 4);
    u4->m_TabSlot.push_back(std::make_unique<CSlot>(2, u4, CSlot::slotCLB, nullptr));
    d.AddParam(true);
    EXPECT_TRUE(CDispCfg::Par(d.FindBlok(1, 4, 2))->m_NewSlot);
    EXPECT_FALSE(CDispCfg::Par(d.FindBlok(1, 4, 1))->m_NewSlot);
    d.ClearNewSlot();
    EXPECT_FALSE(CDispCfg::Par(d.FindBlok(1, 4, 2))->m_NewSlot);

    // Items: the kinds of the nodes that hold them; none for an unknown item or a device.
    int tag = 1;
    auto item = [&tag] { return wxTreeItemId(reinterpret_cast<void*>(static_cast<std::intptr_t>(tag++))); };
    const wxTreeItemId ip = item(), iu = item(), is = item(), il = item(), other = item();
    CDispCfg::Par(d.FindPult(1))->m_Item = ip;
    CDispCfg::Par(d.FindUM(1, 0))->m_Item = iu;
    CDispCfg::Par(d.FindBlok(1, 0, 5))->m_Item = is;
    CLinkNet* link = d.FindBlok(1, 0, 5)->m_TabLinkNet.front().get();
    CDispCfg::Par(link)->m_Item = il;
    EXPECT_EQ(d.FindHT(ip), CDispCfg::nodePult);
    EXPECT_EQ(d.FindHT(iu), CDispCfg::nodeUM);
    EXPECT_EQ(d.FindHT(is), CDispCfg::nodeSlot);
    EXPECT_EQ(d.FindHT(il), CDispCfg::nodeLink);
    EXPECT_EQ(d.FindHT(other), CDispCfg::nodeNone);
    EXPECT_EQ(d.FindHT(wxTreeItemId()), CDispCfg::nodeNone);
    EXPECT_EQ(d.FindItem(link), il);
    EXPECT_FALSE(d.FindItem(&d).IsOk());
}

// The checks before a save, each on a small structure: the first failing subnet and reason.
TEST(DriverModel, SaveChecksTheStructure)
{
    Env env;
    struct Case
    {
        const char* doc;
        std::string error;  // empty: passes
    };
    const std::string north = "In the subnet North (1)";
    const Case cases[] = {
        {"<Disp/>", "No subnet specified"},
        {"<Disp><Pult Number=\"1\" Name=\"North\"><Um Number=\"0\"><Slot Number=\"2\" TypSlot=\"1\"/></Um></Pult></Disp>",
         north + " computer not specified"},
        // The console's unit holds only the console slot: fine without IMI, refused with it.
        {"<Disp><Pult Number=\"1\" Name=\"North\"><Um Number=\"0\"><Slot Number=\"8\" TypSlot=\"4\"/></Um></Pult></Disp>",
         ""},
        {"<Disp><Pult Number=\"1\" Name=\"North\" IMI=\"1\"><Um Number=\"0\"><Slot Number=\"8\" TypSlot=\"4\"/></Um>"
         "</Pult></Disp>",
         north + " set use IMI and not present hard node devices"},
        {"<Disp><Pult Number=\"1\" Name=\"North\"><Um Number=\"0\"><Slot Number=\"8\" TypSlot=\"4\"/>"
         "<Slot Number=\"2\" TypSlot=\"1\"/></Um></Pult></Disp>",
         north + " not set use IMI and present hard node devices"},
        // A software slot of type 1 in the console's unit loses its mark (only type 12 keeps
        // it) and so counts as a hardware node device; a software slot of type 12 does not.
        {"<Disp><Pult Number=\"1\" Name=\"North\"><Um Number=\"0\"><Slot Number=\"8\" TypSlot=\"4\"/>"
         "<Slot Number=\"2\" TypSlot=\"1\" Program=\"1\"/></Um></Pult></Disp>",
         north + " not set use IMI and present hard node devices"},
        {"<Disp><Pult Number=\"1\" Name=\"North\"><Um Number=\"0\"><Slot Number=\"8\" TypSlot=\"4\"/>"
         "<Slot Number=\"5\" TypSlot=\"12\" Program=\"1\"/></Um></Pult></Disp>",
         ""},
        // Unit 6 is reached by no link; the first failing subnet is reported.
        {"<Disp><Pult Number=\"1\" Name=\"North\"><Um Number=\"0\"><Slot Number=\"8\" TypSlot=\"4\"/></Um>"
         "<Um Number=\"6\"/></Pult>"
         "<Pult Number=\"2\" Name=\"South\"/></Disp>",
         north + " there is no way to NM 6"},
        {"<Disp><Pult Number=\"2\" Name=\"South\"/><Pult Number=\"1\" Name=\"North\"><Um Number=\"0\">"
         "<Slot Number=\"8\" TypSlot=\"4\"/></Um><Um Number=\"6\"/></Pult></Disp>",
         "In the subnet South (2) computer not specified"},
    };
    for (const Case& c : cases)
    {
        CDispCfg d;
        Load(d, c.doc);
        EXPECT_EQ(ErrorOf([&] { d.Check(); }), c.error.empty() ? "none" : c.error) << c.doc;
    }
    CDispCfg full;
    Load(full, Doc());
    EXPECT_EQ(ErrorOf([&] { full.Check(); }), "none");
    EXPECT_EQ(full.FindPult(1)->m_UM, 0);
    EXPECT_EQ(full.FindPult(1)->m_Slot, 8);
}

TEST(DriverModel, MngTakesParametersAndStatesOfKnownSlots)
{
    Env env;
    CDispCfg d;
    Load(d, Doc());
    CPult* p = d.FindPult(1);
    CPackMes pack(2, 8, 255);
    const unsigned char conf[7] = {0, 8, 39, 2, 11, 7, 9};
    pack.AddMes(CMes(0, 8, 0, 2, CMes::mesConfigReply, conf, 7));
    // From a slot the subnet does not hold: skipped, the next still taken.
    pack.AddMes(CMes(0, 8, 9, 9, CMes::mesConfigReply, conf, 7));
    const unsigned char state[5] = {1, 2, 3, 4, 5};
    pack.AddMes(CMes(0, 8, 3, 6, CMes::mesStateCLB, state, 5));
    CPackMes received(pack.m_Len, pack.m_Buf, 255);
    EXPECT_TRUE(d.Mng(p, received));
    const CSlot* s = d.FindBlok(1, 0, 2);
    EXPECT_EQ(s->m_TypDev, 39);
    EXPECT_EQ(s->m_VersMajor, 2);
    EXPECT_EQ(s->m_VersMinor, 11);
    EXPECT_EQ(s->m_ParDev[0], 7);
    EXPECT_EQ(s->m_ParDev[1], 9);
    EXPECT_EQ(std::vector<int>(d.FindBlok(1, 3, 6)->m_SostCLB.m_Byte, d.FindBlok(1, 3, 6)->m_SostCLB.m_Byte + 5),
              std::vector<int>({1, 2, 3, 4, 5}));
    // A packet that is no whole sequence of messages changes nothing.
    unsigned char bad[4] = {0x28, 9, 1, 2};
    CPackMes broken(4, bad, 255);
    EXPECT_TRUE(d.Mng(p, broken));
    // Get: the inbox in arrival order.
    CDispCfg::Inbox(p)->Put(CPackMes(1, bad, 255));
    CDispCfg::Inbox(p)->Put(CPackMes(2, bad, 255));
    CPackMes out;
    ASSERT_TRUE(d.Get(p, out));
    EXPECT_EQ(out.m_Len, 1);
    ASSERT_TRUE(d.Get(p, out));
    EXPECT_EQ(out.m_Len, 2);
    EXPECT_FALSE(d.Get(p, out));
}

// ---- editing ----------------------------------------------------------------------------------

class DriverEdit : public ::testing::Test
{
protected:
    void SetUp() override { Load(d, Doc()); }
    // The model and its document describe the same structure.
    void ExpectConsistent()
    {
        d.SetLink();
        EXPECT_EQ(Shape(d), DocShape(d));
    }
    Env env;
    CDispCfg d;
    CStructEdit edit{d};
};

TEST_F(DriverEdit, SubnetsInsertUpdateDelete)
{
    auto fresh = edit.NewPult();
    EXPECT_EQ(fresh->m_Number, 3);
    const CMParPult* b = CDispCfg::Par(fresh.get());
    EXPECT_EQ(b->CommN.ToStr(), "COM1");
    EXPECT_EQ(b->Speed, 9600);
    EXPECT_EQ(b->IntervTstR, 30);
    fresh->m_Name = L"East";
    fresh->m_Default = true;
    CPult* east = edit.AddPult(std::move(fresh), d.FindDefault());
    EXPECT_TRUE(east->m_Default);
    EXPECT_FALSE(d.FindPult(1)->m_Default) << "the default mark moved";
    ExpectConsistent();

    // Renumbering clones the software slots' configurations and marks them new.
    CPult* north = d.FindPult(1);
    north->m_Number = 7;
    const auto clones = edit.EditedPult(north, 1, d.FindDefault());
    ASSERT_EQ(clones.size(), 1u);
    EXPECT_EQ(clones[0].Query(), "net_orig=1&um_orig=0&slot_orig=5&net_dest=7&um_dest=0&slot_dest=5");
    EXPECT_TRUE(CDispCfg::Par(d.FindBlok(7, 0, 5))->m_NewSlot);
    EXPECT_TRUE(east->m_Default);
    ExpectConsistent();

    edit.DeletePult(d.FindPult(2));
    EXPECT_EQ(d.FindPult(2), nullptr);
    ExpectConsistent();
    // The first subnet of an empty structure is number 1.
    CDispCfg empty;
    CStructEdit e2(empty);
    EXPECT_EQ(e2.NewPult()->m_Number, 1);
}

TEST_F(DriverEdit, UnitsInsertRenameDeleteAndMonoblocks)
{
    CPult* north = d.FindPult(1);
    auto u = edit.NewUM(north);
    EXPECT_EQ(u->m_Number, 0);
    u->m_Number = 9;
    CUM* added = edit.AddUM(std::move(u), true, 1);
    ASSERT_EQ(added->m_TabSlot.size(), 2u);
    EXPECT_EQ(added->m_TabSlot.FindBlok(6)->m_TypSlot, CSlot::slotCLB);
    EXPECT_EQ(added->m_TabSlot.FindBlok(7)->m_TypSlot, CSlot::slotVUVTelInp);
    EXPECT_TRUE(CDispCfg::Par(added->m_TabSlot.FindBlok(7))->m_NewSlot);
    ExpectConsistent();

    // Renaming unit 4, the far end of the ZOD line: the line follows, no configuration is
    // cloned (not the console's unit).
    CUM* u4 = d.FindUM(1, 4);
    u4->m_Number = 14;
    EXPECT_TRUE(edit.EditedUM(u4, 4).empty());
    EXPECT_EQ(d.FindBlok(1, 0, 3)->m_LinkUM, 14);
    ExpectConsistent();
    // Renaming unit 3, the far end of an external link: the link follows.
    CUM* u3 = d.FindUM(1, 3);
    u3->m_Number = 13;
    edit.EditedUM(u3, 3);
    EXPECT_EQ(d.FindBlok(1, 0, 5)->m_TabLinkNet.front()->m_UM, 13);
    ExpectConsistent();
    // Renaming the console's unit clones its software slots.
    CUM* u0 = d.FindUM(1, 0);
    u0->m_Number = 2;
    const auto clones = edit.EditedUM(u0, 0);
    ASSERT_EQ(clones.size(), 1u);
    EXPECT_EQ(clones[0].Query(), "net_orig=1&um_orig=0&slot_orig=5&net_dest=1&um_dest=2&slot_dest=5");
    ExpectConsistent();

    // A unit that receives a link, and one that sends one, stay; the receiving check first.
    EXPECT_EQ(CStructEdit::CanDeleteUM(d.FindUM(1, 14)), IDE_UM_HAS_IN);
    EXPECT_EQ(CStructEdit::CanDeleteUM(d.FindUM(1, 2)), IDE_UM_HAS_OUT);
    EXPECT_EQ(CStructEdit::CanDeleteUM(added), 0);
    auto gone = edit.DeleteUM(added);
    ASSERT_NE(gone, nullptr);
    gone.reset();
    EXPECT_EQ(d.FindUM(1, 9), nullptr);
    ExpectConsistent();
}

TEST_F(DriverEdit, SlotsInsertDeleteWithPartners)
{
    CUM* u4 = d.FindUM(1, 4);
    // A concentrator line from unit 4 slot 2 to unit 3 slot 5 (missing: made as the line's
    // incoming end).
    auto s = edit.NewSlot(u4);
    EXPECT_TRUE(CDispCfg::Par(s.get())->m_NewSlot);
    s->m_Number = 2;
    s->m_TypSlot = CSlot::slotIMI;
    s->m_LinkUM = 3;
    s->m_LinkSlot = 5;
    CSlot* line = nullptr;
    EXPECT_EQ(edit.AddSlot(s, line), 0);
    ASSERT_NE(line, nullptr);
    CSlot* target = d.FindBlok(1, 3, 5);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m_TypSlot, CSlot::slotIMIInp);
    EXPECT_EQ(target->m_pPartner, line);
    EXPECT_EQ(line->m_pPartner, target);
    ExpectConsistent();
    // An existing unpartnered slot is retyped and linked: one element for it.
    CUM* u3 = d.FindUM(1, 3);
    u3->m_TabSlot.push_back(std::make_unique<CSlot>(4, u3, CSlot::slotIMI, nullptr));
    u3->m_TabSlot.back()->XMLAdd();
    d.AddParam(false);
    auto s2 = edit.NewSlot(u4);
    s2->m_Number = 5;
    s2->m_TypSlot = CSlot::slotIMI;
    s2->m_LinkUM = 3;
    s2->m_LinkSlot = 4;
    CSlot* line2 = nullptr;
    EXPECT_EQ(edit.AddSlot(s2, line2), 0);
    EXPECT_EQ(d.FindBlok(1, 3, 4)->m_TypSlot, CSlot::slotIMIInp);
    std::string text;
    d.XMLSaveStr(text);
    std::size_t count = 0;
    for (std::size_t at = text.find("<Slot Number=\"4\""); at != std::string::npos;
         at = text.find("<Slot Number=\"4\"", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
    ExpectConsistent();

    // A second console slot is refused, whatever the unit.
    auto comp = edit.NewSlot(u4);
    comp->m_Number = 9;
    comp->m_TypSlot = CSlot::slotDisp;
    CSlot* none = nullptr;
    EXPECT_EQ(edit.AddSlot(comp, none), IDE_COMPUTER_EXISTS);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(comp, nullptr) << "the refused slot stays with the caller";

    // Deleting: an incoming end with a partner is refused, an outgoing link slot with links
    // too; an outgoing line takes its partner along.
    EXPECT_EQ(CStructEdit::CanDeleteSlot(target), IDE_SLOT_HAS_IN);
    EXPECT_EQ(CStructEdit::CanDeleteSlot(d.FindBlok(1, 0, 5)), IDE_SLOT_HAS_OUT);
    EXPECT_EQ(CStructEdit::CanDeleteSlot(line), 0);
    edit.DeleteSlot(line);
    EXPECT_EQ(d.FindBlok(1, 4, 2), nullptr);
    EXPECT_EQ(d.FindBlok(1, 3, 5), nullptr) << "the partner went with it";
    ExpectConsistent();
}

TEST_F(DriverEdit, ExternalLinksInsertDelete)
{
    CSlot* eth = d.FindBlok(1, 0, 5);
    auto link = edit.NewLink(eth);
    link->m_UM = 4;
    link->m_Slot = 6;
    CLinkNet* l = edit.AddLink(std::move(link));
    CSlot* far = d.FindBlok(1, 4, 6);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->m_TypSlot, CSlot::slotVUVEthInp);
    EXPECT_EQ(far->m_pPartner, eth);
    EXPECT_EQ(l->m_pRemote, far);
    EXPECT_TRUE(CDispCfg::Par(far)->m_NewSlot);
    EXPECT_EQ(eth->m_TabLinkNet.size(), 2u);
    ExpectConsistent();

    edit.DeleteLink(l);
    EXPECT_EQ(eth->m_TabLinkNet.size(), 1u);
    EXPECT_EQ(d.FindBlok(1, 4, 6), nullptr) << "the incoming slot it fed is gone";
    ExpectConsistent();

    // The SOFTWARE mark: written, the slot marked changed and new.
    CSlot* clb = d.FindBlok(1, 0, 2);
    edit.SetSoft(clb, true);
    EXPECT_TRUE(clb->m_Program);
    EXPECT_TRUE(d.IsModify());
    EXPECT_TRUE(CDispCfg::Par(clb)->m_NewSlot);
    std::string text;
    d.XMLSaveStr(text);
    EXPECT_NE(text.find("<Slot Number=\"2\" TypSlot=\"1\" Program=\"1\"/>"), std::string::npos);
}

}  // namespace
