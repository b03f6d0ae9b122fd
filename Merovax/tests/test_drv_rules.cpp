// The rules behind the device tree and the link editors: item texts and icons, node paths,
// context menus, tool command lines; the internal-link records and decisions; a memory copy
// answering a node dialog, and the driver that reaches a far controller through a near one.
#include "network/DispAdrEth.h"
#include "strings/DrvRes.h"
#include "network/InnerLinkRules.h"
#include "network/TreeRules.h"

#include "BusNode.h"
#include "support/DrvFixtures.h"
#include "support/MerovaxTestSupport.h"

#include "base/FileSave.h"
#include "support/WriteFaults.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace merovaxtest;
using namespace drvtest;

namespace {

// Slots 12:5, 12:2 and 100:0 are looked up below although the document has no Slot element for
// them. Loading makes them as the far ends of unit 5's links: slot 5:3 with LinkUM 12 and LinkSlot
// 5 gives slot 12:5, labelled as coming from NM 5.
TEST(TreeRules, TextsAndIconsOfEveryNodeKind)
{
    Env env;
    CDispCfg d;
    Load(d, "<Disp><Pult Number=\"3\" Name=\"West\" Default=\"1\"><Um Number=\"5\" Note=\"Roof\">"
            "<Slot Number=\"9\" TypSlot=\"4\"/>"  // console slot not 8: icon 2 despite Default
            "<Slot Number=\"1\" TypSlot=\"1\" Program=\"1\"/>"  // loses the mark: console's unit
            "<Slot Number=\"3\" TypSlot=\"2\" LinkUM=\"12\" LinkSlot=\"5\"/>"
            "<Slot Number=\"4\" TypSlot=\"12\" Program=\"1\"><TabLinkNet><LinkNet UM=\"12\" Slot=\"2\"/>"
            "</TabLinkNet></Slot>"
            "<Slot Number=\"6\" TypSlot=\"22\"/><Slot Number=\"10\" TypSlot=\"11\"/>"
            "<Slot Number=\"11\" TypSlot=\"18\" LinkUM=\"100\" LinkSlot=\"0\"/>"
            "</Um><Um Number=\"12\"><Slot Number=\"1\" TypSlot=\"1\" Program=\"1\"/></Um>"
            "<Um Number=\"100\" Mono=\"1\"/></Pult></Disp>");
    CPult* p = d.FindPult(3);
    EXPECT_EQ(CTreeRules::Label(*p).text, "West (3)");
    EXPECT_EQ(CTreeRules::Label(*p).icon, ICON_SUBNET_GDP);
    struct Row
    {
        int unit, slot;
        const char* text;
        int icon;
    };
    // Slot numbers are padded to two places, hence the double space before 9 and the single one
    // before 10. "->" marks the end that holds the link in the document, "<-" the end made from
    // it. Type 11 has no name and gives "?". Slots 5:1 and 12:1 are both written with Program 1,
    // yet their icons differ, since only the second keeps the mark.
    const Row rows[] = {
        {5, 9, "slot  9->Pult", 3},
        {5, 1, "slot  1->CLB", 10},
        {12, 1, "slot  1->CLB", 11},
        {5, 3, "slot  3->ZOD (to NM 12)", 13},
        {12, 5, "slot  5<-ZOD (from NM 5)", 12},
        {5, 4, "slot  4->ZOD-E (Ethernet)", 24},
        {5, 6, "slot  6->EBU", 32},
        {5, 10, "slot 10->?", 29},
        {5, 11, "slot 11->Conc.IMI (to NM 100)", 13},
        {12, 2, "slot  2<-ZOD-E (Ethernet) (from NM 5)", 21},
        {100, 0, "slot  0<-Conc.IMI (from NM 5)", 12},
    };
    for (const Row& r : rows)
    {
        const CSlot* s = d.FindBlok(3, r.unit, r.slot);
        ASSERT_NE(s, nullptr) << r.text;
        EXPECT_EQ(CTreeRules::Label(*s).text, r.text);
        EXPECT_EQ(CTreeRules::Label(*s).icon, r.icon) << r.text;
    }
    // Link slots without a partner name no unit.
    CUM* u12 = d.FindUM(3, 12);
    // These two slots are made directly on unit 12 and not through Load, so nothing has given them
    // a partner, and the label has to cope with that.
    const CSlot line(4, u12, CSlot::slotLine, nullptr);
    EXPECT_EQ(CTreeRules::Label(line).text, "slot  4->ZOD (to NM ?)");
    const CSlot in(14, u12, CSlot::slotNet8, nullptr);
    EXPECT_EQ(CTreeRules::Label(in).text, "slot 14<-Net (from NM ?)");
    EXPECT_EQ(CTreeRules::Label(in).icon, 17);
    // Unit numbers are padded to three places, and the note follows only where there is one: "NM
    // 12" ends without a trailing space.
    EXPECT_EQ(CTreeRules::Label(*d.FindUM(3, 5)).text, "NM   5 Roof");
    EXPECT_EQ(CTreeRules::Label(*d.FindUM(3, 5)).icon, ICON_UM_ROOT);
    EXPECT_EQ(CTreeRules::Label(*d.FindUM(3, 12)).text, "NM  12");
    EXPECT_EQ(CTreeRules::Label(*d.FindUM(3, 12)).icon, ICON_UM);
    EXPECT_EQ(CTreeRules::Label(*d.FindUM(3, 100)).icon, ICON_MONO);
    const CLinkNet& link = *d.FindBlok(3, 5, 4)->m_TabLinkNet.front();
    EXPECT_EQ(CTreeRules::Label(link).text, "to NM  12");
    // A link with neither slot nor partner must still give a label; the question mark is not
    // padded as a number would be.
    CLinkNet loose(nullptr, nullptr);
    EXPECT_EQ(CTreeRules::Label(loose).text, "to NM ?");
    // The language is a global switch read when a label is made, so the same nodes now give
    // Russian texts. It is turned last because the expectations above are in English.
    g_StringENU = false;
    EXPECT_EQ(CTreeRules::Label(*d.FindUM(3, 5)).text, wxString::FromUTF8("УМ   5 Roof"));
    EXPECT_EQ(CTreeRules::Label(*d.FindBlok(3, 5, 1)).text, wxString::FromUTF8("слот  1->КЛШ"));
}

TEST(TreeRules, PathsNameNodes)
{
    Env env;
    CDispCfg d;
    Load(d, Doc());
    const CSlot* eth = d.FindBlok(1, 0, 5);
    const CLinkNet* link = eth->m_TabLinkNet.front().get();
    // A path is the chain of numbers from the subnet down, joined by commas: subnet, unit, slot,
    // and for a link also the far unit and far slot. "1,0,5,3,7" is thus the link from slot 1:0:5
    // to unit 3, slot 7. Unit 0 is a real unit and keeps its place in the chain.
    EXPECT_EQ(CTreeRules::Path(CDispCfg::nodePult, d.FindPult(1)), "1");
    EXPECT_EQ(CTreeRules::Path(CDispCfg::nodeUM, d.FindUM(1, 3)), "1,3");
    EXPECT_EQ(CTreeRules::Path(CDispCfg::nodeSlot, eth), "1,0,5");
    EXPECT_EQ(CTreeRules::Path(CDispCfg::nodeLink, link), "1,0,5,3,7");
    EXPECT_EQ(CTreeRules::Path(CDispCfg::nodeNone, nullptr), "");
    // Starts at a value that is no node kind expected here, so the check after the first Find
    // proves that Find itself has set it.
    int kind = -1;
    EXPECT_EQ(CTreeRules::Find(d, "1,3", &kind), d.FindUM(1, 3));
    EXPECT_EQ(kind, CDispCfg::nodeUM);
    EXPECT_EQ(CTreeRules::Find(d, "1,0,5,3,7", &kind), link);
    EXPECT_EQ(kind, CDispCfg::nodeLink);
    EXPECT_EQ(CTreeRules::Find(d, "1,0,5,3,8", &kind), nullptr) << "a missing link names nothing";
    // The kind is reset on failure as well; left alone, it would still say nodeLink from the call
    // before, next to a null pointer.
    EXPECT_EQ(kind, CDispCfg::nodeNone);
    EXPECT_EQ(CTreeRules::Find(d, "", &kind), nullptr);
    EXPECT_EQ(CTreeRules::Find(d, "x", &kind), nullptr);
    EXPECT_EQ(CTreeRules::Find(d, "9", &kind), nullptr);
}

TEST(TreeRules, MenusOfEveryNodeKind)
{
    using F = CTreeRules::SlotFacts;
    // The facts are given by position: slot type, slot number, then four flags. The third value
    // marks a monoblock, the fourth a software slot, and the last the -e cases. The expected items
    // are command ids in menu order, with 0 standing between groups.
    struct Case
    {
        const char* what;
        F facts;
        std::vector<int> items;
    };
    // Comparing cases shows what each fact takes away or adds. A monoblock loses 10130, 10132 and
    // 10135, and no 0 is left at the start or end of the list; its console slot ends with an empty
    // menu. On the Ethernet ZOD the -e flag adds the group 10146 to 10149, or 10150 to 10153 for
    // the software one.
    const Case cases[] = {
        {"CLB, ordinary unit", F{1, 2, false, false, false, false},
         {10130, 10132, 0, 10137, 10138, 10142, 10143, 10145, 0, 10135}},
        {"CLB software slot 8", F{1, 8, false, true, false, false}, {10130, 10132, 0, 10142}},
        {"CLB of a monoblock", F{1, 6, true, false, false, false}, {10137, 10138, 10142, 10143, 10145}},
        {"software Ethernet ZOD in the console's unit, -e", F{12, 5, false, true, true, true},
         {10130, 10132, 0, 10133, 0, 10144, 0, 10150, 10151, 10152, 10153, 0, 10142, 10108, 0, 10136}},
        {"Ethernet ZOD, -e", F{12, 5, false, false, true, true},
         {10130, 10132, 0, 10133, 0, 10123, 0, 10146, 10147, 10148, 10149, 0, 10142, 10143, 10145, 10108, 0, 10135}},
        {"Ethernet ZOD", F{12, 5, false, false, true, false},
         {10130, 10132, 0, 10133, 0, 10123, 10142, 10143, 10145, 10108, 0, 10135}},
        {"EBU", F{22, 3, false, false, false, false}, {10130, 10132, 10139, 10142, 10143, 10145}},
        {"console slot", F{4, 8, false, false, true, false}, {10130, 10132}},
        {"console slot of a monoblock", F{4, 8, true, false, true, false}, {}},
        {"PSTN ZOD incoming", F{15, 7, false, false, false, false}, {10130, 10132, 0, 10141, 10142, 10143, 10145, 10108}},
        {"radio ZOD", F{16, 7, false, false, false, false},
         {10130, 10132, 0, 10133, 0, 10140, 10142, 10143, 10145, 10108}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTreeRules::MenuSlot(c.facts), c.items) << c.what;
    EXPECT_EQ(CTreeRules::MenuEmpty(false), std::vector<int>({10124}));
    // True adds a group at the end here, whereas in MenuUM true takes the last group, 10130, away.
    EXPECT_EQ(CTreeRules::MenuEmpty(true), std::vector<int>({10124, 0, 10154}));
    EXPECT_EQ(CTreeRules::MenuPult(true), std::vector<int>({10124, 10125, 10126, 0, 10127, 0, 10154}));
    EXPECT_EQ(CTreeRules::MenuUM(true), std::vector<int>({10127, 10128, 10129}));
    EXPECT_EQ(CTreeRules::MenuUM(false), std::vector<int>({10127, 10128, 10129, 0, 10130}));
    EXPECT_EQ(CTreeRules::MenuLink(), std::vector<int>({10133, 10134}));
    // Double clicks.
    EXPECT_EQ(CTreeRules::DoubleClick(F{12, 5, false, true, true, false}), 10144);
    EXPECT_EQ(CTreeRules::DoubleClick(F{12, 5, false, true, false, false}), 10123);
    EXPECT_EQ(CTreeRules::DoubleClick(F{14, 5, false, false, false, false}), 10140);
    EXPECT_EQ(CTreeRules::DoubleClick(F{1, 5, false, false, false, false}), 10137);
    EXPECT_EQ(CTreeRules::DoubleClick(F{22, 5, false, false, false, false}), 10139);
    EXPECT_EQ(CTreeRules::DoubleClick(F{4, 8, false, false, false, false}), 0);
}

TEST(TreeRules, ToolCommandLines)
{
    // The language word comes before the switches and is present only when the last argument is
    // true; the second call shows that nothing takes its place otherwise. The address is handed
    // over as it stands, here an IPv4 address in its IPv6-mapped form, and unit 0 is still written
    // as -u0.
    const CToolCmd en = CTreeRules::Tool("Idrell", 1, 3, 6, 5000, "::ffff:192.0.2.10", true);
    EXPECT_EQ(en.Argv(), std::vector<std::string>({"Idrell", "enu", "-n1", "-u3", "-s6", "-p5000", "-q::ffff:192.0.2.10"}));
    EXPECT_TRUE(en.env.empty()) << "no secret goes to a bus tool";
    const CToolCmd ru = CTreeRules::Tool("Ambrel", 12, 0, 10, 40001, "::1", false);
    EXPECT_EQ(ru.Argv(), std::vector<std::string>({"Ambrel", "-n12", "-u0", "-s10", "-p40001", "-q::1"}));
}

// ---- internal links ------------------------------------------------------------------------------

TEST(InnerLinkRules, ChecksOfTheEnteredValues)
{
    struct Case
    {
        // Filled by position: unit, slot, main address, first and second additional address, then
        // the two ports. An address of 0 means none.
        CInnerLinkValues v;
        int mode;
        int error;
    };
    // Addresses keep their first octet in the low byte, so 0x0100000A is 10.0.0.1.
    const int ip1 = 0x0100000A, ip2 = 0x0200000A, ip3 = 0x0300000A;
    // After the own unit, each refusal breaks one rule: 25056 slot 8, 10516 no main address, 10515
    // a second additional address without a first, 10512 the first equal to the main one, 10513
    // the second equal to the main one, 10514 both additional ones equal, 10517 equal ports. The
    // own unit is refused even for a delete, while that delete of unit 3 passes with slot 9, no
    // address and equal ports.
    const Case cases[] = {
        {{3, 2, ip1, 0, 0, 6000, 6001}, 0, 0},
        {{7, 2, ip1, 0, 0, 6000, 6001}, 0, 10510},  // the controller's own unit
        {{7, 9, 0, 0, 0, 6000, 6000}, 3, 10510},
        {{3, 9, 0, 0, 0, 6000, 6000}, 3, 0},  // delete: nothing else checked
        {{3, 8, ip1, 0, 0, 6000, 6001}, 1, 25056},
        {{3, 2, 0, 0, 0, 6000, 6001}, 1, 10516},
        {{3, 2, ip1, 0, ip2, 6000, 6001}, 1, 10515},
        {{3, 2, ip1, ip1, 0, 6000, 6001}, 1, 10512},
        {{3, 2, ip1, ip2, ip1, 6000, 6001}, 1, 10513},
        {{3, 2, ip1, ip2, ip2, 6000, 6001}, 1, 10514},
        {{3, 2, ip1, ip2, ip3, 6000, 6000}, 2, 10517},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInnerLinkRules::Check(c.v, c.mode, 7), c.error) << c.v.UM << " " << c.v.Slot << " " << c.mode;
}

TEST(InnerLinkRules, RecordsAsTheControllerHoldsThem)
{
    // 10.1.2.3 (first octet in the low byte), ports 6000 and 6001.
    const CInnerLinkValues v{9, 4, 0x0302010A, 0x0402010A, 0x0502010A, 6000, 6001};
    const auto rec = CInnerLinkRules::Record(v, false);
    // Byte 0 is zero, byte 1 the unit, byte 2 the slot, bytes 10 to 13 the address in reading
    // order and bytes 28 to 31 the ports, high byte first: 6000 is 0x1770. The bytes between stay
    // 0xFF.
    const std::array<unsigned char, 32> expected = {
        0x00, 0x09, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x01, 0x02, 0x03, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x17, 0x70, 0x17, 0x71};
    EXPECT_EQ(rec, expected);
    const std::array<unsigned char, 8> alt = {0x0A, 0x01, 0x02, 0x04, 0x0A, 0x01, 0x02, 0x05};
    EXPECT_EQ(CInnerLinkRules::AltRecord(v, false), alt);
    // Deleting a link writes 0xFF over the whole record, whatever values are passed; unit 255 is
    // then what marks the record as free.
    std::array<unsigned char, 32> erased;
    erased.fill(0xFF);
    EXPECT_EQ(CInnerLinkRules::Record(v, true), erased);
    // Four jobs from 704 to 800 read the additional addresses, 4 * 32 / 8 = 16 pairs for links 1
    // to 16. Seventeen more from 128 to 640 read records 0 to 16. The pairs come first, so the
    // answer for the last record can end the reading.
    const auto jobs = CInnerLinkRules::ReadJobs();
    ASSERT_EQ(jobs.size(), 21u);
    EXPECT_EQ(jobs[0], std::make_pair(704, 32));
    EXPECT_EQ(jobs[3], std::make_pair(800, 32));
    EXPECT_EQ(jobs[4], std::make_pair(128, 32));
    EXPECT_EQ(jobs[20], std::make_pair(640, 32));
}

// A table read from answers: records n with the given unit (255 free) and first address.
class InnerTable : public ::testing::Test
{
protected:
    // Feeds one read answer into the table as if it had come from the controller. m_Done holds the
    // result of the latest answer only, so a test must look at it before sending the next one.
    void Answer(int address, const std::vector<unsigned char>& data)
    {
        CMes m(7, 0, 2, 12, CMes::rezOK, address, static_cast<int>(data.size()), data.data());
        m.UnPack();  // as a received message is
        m_Done = CInnerLinkRules::TakeAnswer(m_Tab, m, m_Steps);
    }
    // Uses the layout that CInnerLinkRules::Record writes: slot 3, address 10.0.0.lastOctet, ports
    // 6000 and 6001. With unit 255 the record stays all 0xFF and lastOctet is ignored. Record 2
    // lands at 128 + 64 = 192.
    void Record(int n, int unit, int lastOctet)
    {
        std::vector<unsigned char> r(32, 0xFF);
        if (unit != 255)
        {
            r[0] = 0;
            r[1] = static_cast<unsigned char>(unit);
            r[2] = 3;
            r[10] = 10;
            r[11] = 0;
            r[12] = 0;
            r[13] = static_cast<unsigned char>(lastOctet);
            r[28] = 0x17;
            r[29] = 0x70;
            r[30] = 0x17;
            r[31] = 0x71;
        }
        Answer(128 + 32 * n, r);
    }
    CLinkVUVTab m_Tab;
    std::vector<CInnerLinkRules::Step> m_Steps;
    bool m_Done = false;
};

TEST_F(InnerTable, AnswersRebuildTheTableAndTheDecisionFollowsTheMode)
{
    // Alternate addresses of links 1..16 first, then records 0..16.
    std::vector<unsigned char> alt(32, 0xFF);
    // Each link has eight bytes in this area, starting with link 1 at 704, so link 2 begins at
    // byte 8 of the first block. The rest stays 0xFF.
    alt[8] = 10;
    alt[9] = 9;
    alt[10] = 9;
    alt[11] = 2;  // link 2's first additional address 10.9.9.2, no second one
    std::fill(alt.begin() + 12, alt.begin() + 16, 0);
    for (int a = 704; a <= 800; a += 32)
        Answer(a, a == 704 ? alt : std::vector<unsigned char>(32, 0xFF));
    EXPECT_EQ(m_Tab.size(), 16u) << "links 1..16 made by their alternates";
    Record(0, 7, 1);
    for (int n = 1; n < 16; ++n)
        Record(n, n == 2 ? 5 : n == 3 ? 254 : 255, n);
    // The table already has 17 links here, 16 from the additional addresses and one from record 0.
    // Its size alone does not end the reading; the answer for record 16 must arrive.
    EXPECT_FALSE(m_Done);
    Record(16, 255, 0);
    EXPECT_TRUE(m_Done);
    EXPECT_EQ(m_Steps.back().id, IDS_ST_ALL);
    const CLinkVUV* two = m_Tab.Find(2);
    EXPECT_EQ(two->m_UM, 5);
    EXPECT_EQ(two->m_IP.GetString().ToStr(), "10.0.0.2");
    EXPECT_EQ(two->m_IPDop1.GetString().ToStr(), "10.9.9.2");
    EXPECT_EQ(two->m_DataPort, 6000);
    EXPECT_TRUE(two->m_Received);

    using R = CInnerLinkRules;
    // Field for field what link 2 now holds, so modeInsOrUpd finds nothing to write. modeIns
    // refuses the same values for another reason: unit 5 already has a link.
    CInnerLinkValues v{5, 3, 0x0200000A, 0x0209090A, 0, 6000, 6001};
    // The same values as link 2 holds.
    EXPECT_EQ(R::Decide(m_Tab, v, R::modeInsOrUpd).id, IDS_ST_SAME);
    EXPECT_EQ(R::Decide(m_Tab, v, R::modeIns).id, IDS_ST_EXISTS);
    auto upd = v;
    // One changed port is enough to turn the update into a write, and it goes to the record that
    // unit 5 already occupies.
    upd.DataPort = 6100;
    EXPECT_TRUE(R::Decide(m_Tab, upd, R::modeUpd).write);
    EXPECT_EQ(R::Decide(m_Tab, upd, R::modeUpd).number, 2);
    EXPECT_EQ(R::Decide(m_Tab, v, R::modeDel).number, 2);
    // A unit without a link: update and delete refused, insert takes the first free record
    // (record 3 holds unit 254: neither free nor compared).
    auto other = v;
    other.UM = 8;
    other.IP = 0x0300000A;  // 10.0.0.3: link 3's address, but unit 254 is not compared
    other.IPDop0 = 0;
    EXPECT_EQ(R::Decide(m_Tab, other, R::modeUpd).id, IDS_ST_NO_LINK);
    EXPECT_EQ(R::Decide(m_Tab, other, R::modeDel).id, IDS_ST_NO_LINK);
    EXPECT_EQ(R::Decide(m_Tab, other, R::modeIns).number, 1);
    // An address another link holds.
    other.IP = 0x0209090A;
    const auto clash = R::Decide(m_Tab, other, R::modeIns);
    EXPECT_EQ(clash.id, IDS_ST_IP_EXISTS);
    EXPECT_EQ(clash.detail, " 5 10.9.9.2");
    // The controller's own record 0 (unit 7) is never taken for a link.
    other.UM = 7;
    other.IP = 0x0700000A;
    EXPECT_EQ(R::Decide(m_Tab, other, R::modeUpd).id, IDS_ST_NO_LINK);
    // Every record in use.
    for (auto& l : m_Tab)
        if (l->m_Number >= 1)
            l->m_UM = 100 + l->m_Number;
    // Links 1 to 16 now have units 101 to 116, none of them free. Unit 9 has no link to update, so
    // modeInsOrUpd has to insert and finds no record for it.
    other.UM = 9;
    EXPECT_EQ(R::Decide(m_Tab, other, R::modeInsOrUpd).id, IDS_ST_BUSY);
}

TEST_F(InnerTable, TheLastRecordCompletesOnlyAFullTable)
{
    Record(0, 7, 1);
    Record(16, 255, 0);
    EXPECT_FALSE(m_Done) << "two links are not a full table";
    // An answer for record 16 with fewer bytes still completes a full one.
    for (int n = 1; n < 16; ++n)
        Record(n, 255, 0);
    // Address 640 again, with only the first 8 of 32 bytes. Records 0 to 15 are in the table by
    // now, unlike at the first answer for this address.
    Answer(128 + 32 * 16, std::vector<unsigned char>(8, 0xFF));
    EXPECT_TRUE(m_Done);
}

// ---- the memory copy ------------------------------------------------------------------------------

class CopyView : public ::testing::Test
{
protected:
    CopyView()
    {
        // The software controller is unit 2, slot 12, and its link 1 leads to unit 5, slot 7: the
        // far address that both driver tests below expect.
        config.Load(2, 12, "<TabLinkVUV><LinkVUV Number=\"1\" UM=\"5\" Slot=\"7\"/></TabLinkVUV>");
        drvtest::Load(local, Doc());
    }
    Env env;
    CDispLLC llc;
    CPultVUV config{&llc};
    CDispCfg local;
};

// The device type of a memory copy file comes from its whole two-digit extension; a name
// whose digits run on or stop short names no type (a reader of leading digits took "N39x"
// for a controller of type 39).
TEST(CopyFile, TheTypeIsTheWholeTwoDigitExtension)
{
    // "+9", "-1" and " 9" have the right length and would pass a lenient number reader, so both
    // characters must be digits. The dot has to belong to the file name: a directory "a.N39" gives
    // no type, and a dot in the directory does not disturb "lobby.N05", which is type 5.
    const struct
    {
        const char* path;
        int type;
    } rows[] = {
        {"/h/TAVR/NVRAM/lobby.N39", 39}, {"lobby.N50", 50}, {"a.b/lobby.N05", 5},  {"lobby.N39x", -1},
        {"lobby.N3", -1},                {"lobby.N", -1},   {"lobby.N+9", -1},     {"lobby.N-1", -1},
        {"lobby.N 9", -1},               {"lobby", -1},     {"a.N39/lobby", -1},   {"lobby.N390", -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(NvramFileType(r.path), r.type) << r.path;
}

TEST_F(CopyView, ImageLoadSaveAndBounds)
{
    CAnalogNVRAM m;
    // A new image is not uniform: the first 128 bytes are 0 and the rest up to 2047 is 0xFF.
    EXPECT_EQ(m.GetNVRAM(0), 0x00);
    EXPECT_EQ(m.GetNVRAM(127), 0x00);
    EXPECT_EQ(m.GetNVRAM(128), 0xFF);
    EXPECT_EQ(m.GetNVRAM(2047), 0xFF);
    EXPECT_FALSE(m.SetNVRAM(2048, 1));
    EXPECT_EQ(m.GetNVRAM(-1), 0);
    unsigned char buf[16];
    // Block access is cut at the end of the image: from 2040 only 2048 - 2040 = 8 of the 16 bytes
    // exist, and the count returned says so.
    EXPECT_EQ(m.GetNVRAM(2040, buf, 16, 100), 8);
    EXPECT_EQ(m.SetNVRAM(2040, buf, 16), 8);
    EXPECT_EQ(m.SetNVRAM(0, buf, 0), 0);

    m.m_pPult = &config;
    const std::string dir = env.Home() + "/TAVR/NVRAM/";
    std::string image(2048, '\0');
    // Gives neighbouring bytes different values, so a shifted or cut copy would show. The product
    // is cut to a byte; offset 3 holds 21.
    for (int i = 0; i < 2048; ++i)
        image[static_cast<std::size_t>(i)] = static_cast<char>(i * 7);
    WriteFile(dir + "a.N59", image + "extra");
    ASSERT_TRUE(m.Load(dir + "a.N59")) << "a longer file gives its first 2048 bytes";
    EXPECT_EQ(m.GetNVRAM(3), 21);
    ASSERT_TRUE(m.Save(dir + "b.N59"));
    EXPECT_EQ(ReadFile(dir + "b.N59"), image);
    // A short file and a missing one are reported (logged and shown).
    TavrMessageBoxScript boxes;
    WriteFile(dir + "short.N59", image.substr(0, 2047));
    EXPECT_FALSE(m.Load(dir + "short.N59"));
    EXPECT_FALSE(m.Load(dir + "none.N59"));
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text.utf8_string(), "Error reading file");
    // rfind with position 0 tests only how the text begins; whatever follows the path is left
    // open.
    EXPECT_EQ(boxes.Calls()[1].text.utf8_string().rfind("Error opening file" + dir + "none.N59", 0), 0u);
    // A copy that cannot be written whole is reported too, and the old file stays.
    EXPECT_FALSE(m.Save(dir + "missing/b.N59"));
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Calls()[2].text.utf8_string(),
              SaveFailureText(dir + "missing/b.N59", ENOENT, IDE_WRITE_FILE).ToStr());

    // From here on the copy has no controller attached, and saving must work without one.
    m.m_pPult = nullptr;
    writefaults::Target t;
    t.name = "b.N59";
    t.save = [&m](const std::string& p) { return m.Save(p); };
    t.secret = true;
    writefaults::ExpectOldFileKept(t);
    writefaults::ExpectSaved(t);
}

TEST_F(CopyView, TheCopyAnswersWordsJobsAndStatus)
{
    CSlot* localSlot = local.FindBlok(1, 0, 5);
    CLinkVUV* link = config.m_pSlot->m_TabLinkVUV.Find(1);
    CDispAdrEthNVRAM drv(&config, localSlot, link);
    drv.FarSlot()->m_TypDev = 56;
    CSlot* far = drv.FarSlot();
    // The far slot takes its address from the link, not from the local slot through which it is
    // reached.
    EXPECT_EQ(far->m_pUM->m_Number, 5);
    EXPECT_EQ(far->m_Number, 7);
    // A word written with the write mark, one read only, a job read at the end, one too long,
    // and the Ethernet state.
    far->AddMesSetNVRAM(32, 3, 0xBEEF);
    far->AddMes(32, CMes::mesNVRAMAsk, static_cast<unsigned char>(4));
    far->Put();
    // 2032 + 16 ends exactly at 2048 and is answered with result 0. The next job would reach 2056
    // and gets result 1; the one of 40 bytes gets result 2, although it starts at 0.
    far->AddMes(32, CMes(5, 7, 0, 8, CMes::jobRead, 2032, 16, nullptr));
    far->AddMes(32, CMes(5, 7, 0, 8, CMes::jobRead, 2040, 16, nullptr));
    far->AddMes(32, CMes(5, 7, 0, 8, CMes::jobRead, 0, 40, nullptr));
    far->Put();
    const unsigned char five = 5;
    far->AddMes(32, CMes::serv5, &five, 0);
    far->Put();
    EXPECT_EQ(drv.m_NVRAM.GetNVRAM(6), 0xEF);
    EXPECT_EQ(drv.m_NVRAM.GetNVRAM(7), 0xBE);
    std::vector<CMes> answers;
    CPackMes p;
    // Answers are collected over all packets before they are counted, so the test does not depend
    // on how they are divided among packets. Six are due: two words, three jobs and one service
    // reply.
    while (drv.Get(nullptr, p))
    {
        EXPECT_EQ(p.GetOrig(), 7);
        EXPECT_EQ(p.GetDest(), 8);
        p.BegGet();
        CMes m;
        while (p.GetMes(m))
            answers.push_back(m);
    }
    ASSERT_EQ(answers.size(), 6u);
    EXPECT_EQ(answers[0].m_Typ, CMes::mesNVRAMWord);
    EXPECT_EQ(CMes::GetWordChars(answers[0].m_Mes + 7), 0xBEEF);
    EXPECT_EQ(answers[0][3] & 3, 0) << "no write mark in the answer";
    EXPECT_EQ(answers[0].m_DestUM, 0);
    EXPECT_EQ(answers[0].m_OrigUM, 5);
    int a = 0, n = 0;
    unsigned char data[100];
    EXPECT_EQ(answers[2].GetNVRAM(a, n, data, 100), 0);
    EXPECT_EQ(a, 2032);
    EXPECT_EQ(n, 16);
    EXPECT_EQ(data[15], 0xFF);
    EXPECT_EQ(answers[3].GetNVRAM(a, n, data, 100), 1);
    EXPECT_EQ(answers[3].m_Len, 10) << "no data with a result other than 0";
    EXPECT_EQ(answers[4].GetNVRAM(a, n, data, 100), 2);
    ASSERT_EQ(answers[5].m_Typ, CMes::mesServiceReply);
    EXPECT_EQ(answers[5].m_Len, 6 + 45);
    unsigned char block[33];
    // The reply carries 44 characters of six bits each, and 44 * 6 = 264 bits fill exactly 33
    // bytes.
    CMes::Conv6To8(44, answers[5].m_Mes + 7, 0, block, 33);
    EXPECT_EQ(block[6], 2);
    EXPECT_EQ(block[5], 0);
}

TEST_F(CopyView, TheFarDriverReaddressesThroughTheNearController)
{
    // The near controller: software Ethernet ZOD 1:0:5 of a structure on a loop-back driver.
    CBusLoopDisp loop;
    CDispCfg& d = local;
    d.m_TabPult.front()->m_pDisp = &loop;
    // Sends of the structure now end in the loop-back driver, which keeps them in m_Sent for the
    // checks.
    for (auto& p : d.m_TabPult)
        p->m_pDisp = &loop;
    CSlot* near = d.FindBlok(1, 0, 5);
    CLinkVUV* link = config.m_pSlot->m_TabLinkVUV.Find(1);
    CDispAdrEth drv(near, link);
    CSlot* far = drv.FarSlot();
    far->AddMes(32, CMes::mesRestart, static_cast<unsigned char>(0));
    far->Put();
    ASSERT_EQ(loop.m_Sent.size(), 1u);
    EXPECT_EQ(loop.m_Sent[0].m_Subnet, 1);
    // The packet and the message in it carry different addresses. The wire byte is 0x85, sender
    // slot 8 in the high half and near slot 5 in the low half, while the message below names the
    // far unit 5, slot 7. The near controller needs the second address to pass the message on.
    EXPECT_EQ(loop.m_Sent[0].m_Wire[0], (8 << 4) | 5) << "from the console's slot 8 to the near slot 5";
    const auto mes = loop.SentMessages();
    ASSERT_EQ(mes.size(), 1u);
    EXPECT_EQ(mes[0].m_DestUM, 5);
    EXPECT_EQ(mes[0].m_DestSlot, 7);
    EXPECT_EQ(mes[0].m_OrigUM, 0);
    EXPECT_EQ(mes[0].m_OrigSlot, 8);
    EXPECT_EQ(mes[0].m_Typ, CMes::mesRestart);
    // The loop-back driver ends with this test body, but the structure belongs to the fixture and
    // outlives it. Its subnets must point back to their own driver before that, or they would be
    // destroyed holding a dangling pointer.
    for (auto& p : d.m_TabPult)
        p->m_pDisp = &d;
}

}  // namespace
