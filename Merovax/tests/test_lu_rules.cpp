// The rules of the lift-unit pages without a window: row texts, colours, icons and sorting,
// the context menus, what Delete and the batches take, the service tools' command lines and
// the firmware batch load's checks, choice of devices and results.
#include "v7link/ChangDialogs.h"
#include "dialogs/DialLoadSoft.h"
#include "strings/LURes.h"
#include "dialogs/LURules.h"

#include "support/LUFixtures.h"
#include "support/MerovaxTestSupport.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace merovaxtest;

namespace {

// The defaults give a unit that is unchanged and linked. Flag 0x2 marks a unit without link, and
// vers takes the packed form that LURules::VersText unpacks. The caller owns the result; tests
// that fill a unit array hand it over with release().
std::unique_ptr<Unit7> MakeUnit(int node, int status = Unit7::stUnchanged, int flags = 0, int vers = 0)
{
    auto u = std::make_unique<Unit7>();
    u->Ident.SetNode(node);
    u->Status = status;
    u->Flags = flags;
    u->VersSoft = vers;
    return u;
}

TEST(LURules, VersionTextsAndTheirTextOrder)
{
    Env env;
    // The low byte, read in decimal, holds the first two numbers as tens and units, and the next
    // byte holds the third. 0x0114 has a low byte of 20 and a high byte of 1, which gives 2.0.1.
    EXPECT_EQ(LURules::VersText(0x0005), "0.5.0");
    EXPECT_EQ(LURules::VersText(0x0114), "2.0.1");
    EXPECT_EQ(LURules::VersText(23 | (4 << 8)), "2.3.4");
    // The version column sorts its texts: 10.0.x before 9.1.x.
    auto a = MakeUnit(1, 0, 0, 100);
    // 100 becomes 10.0.0 and 91 becomes 9.1.0. As text the first is smaller because '1' sorts
    // before '9', although its version is the higher one. Column 0 gives the same sign through
    // nodes 1 and 2.
    auto b = MakeUnit(2, 0, 0, 91);
    const auto ta = LURules::RowTexts(*a);
    const auto tb = LURules::RowTexts(*b);
    EXPECT_LT(LURules::Compare(*a, *b, 4, &ta, &tb), 0);
    EXPECT_LT(LURules::Compare(*a, *b, 0, &ta, &tb), 0);
}

TEST(LURules, RowColoursByFlags)
{
    // Bits 0x4 and 0x8 together win over 0x8000, so 0x000C and 0x800C share a colour, while 0x8008
    // differs from both 0x8000 and 0x0008. Bit 0x2 by itself leaves the row uncoloured.
    const struct
    {
        int flags;
        bool coloured;
        wxColour colour;
    } cases[] = {
        {0x000C, true, wxColour(0, 255, 192)},   {0x0004, true, wxColour(192, 255, 255)},
        {0x8008, true, wxColour(0, 192, 255)},   {0x8000, true, wxColour(192, 192, 255)},
        {0x800C, true, wxColour(0, 255, 192)},   {0x0008, true, wxColour(192, 255, 192)},
        {0x0002, false, wxColour()},
    };
    for (const auto& c : cases)
    {
        wxColour got;
        // The return value tells whether the row has a colour of its own. The out argument is
        // compared only in that case, so its content after a false result is left open.
        EXPECT_EQ(LURules::RowColour(c.flags, got), c.coloured) << c.flags;
        if (c.coloured)
        {
            EXPECT_EQ(got, c.colour) << c.flags;
        }
    }
}

TEST(LURules, IconsAndTheIdentifierHeaderSwitch)
{
    Env env;
    EXPECT_EQ(LURules::UnitIcon(*MakeUnit(5)), LURules::iconLink);
    EXPECT_EQ(LURules::UnitIcon(*MakeUnit(5, 0, 0x2)), LURules::iconNoLink);
    // The node number is judged before the link flag: 10000000 counts as an application entry and
    // keeps that icon although 0x2 is set.
    EXPECT_EQ(LURules::UnitIcon(*MakeUnit(10000000, 0, 0x2)), LURules::iconApp);
    EXPECT_EQ(LURules::UnitIcon(*MakeUnit(5, Unit7::stDelete)), LURules::iconDelete);
    EXPECT_EQ(LURules::UnitIcon(*MakeUnit(5, Unit7::stChanged)), LURules::iconEdit);
    EXPECT_EQ(LURules::UnitIcon(*MakeUnit(5, Unit7::stNew)), LURules::iconAdd);
    // A status outside the known set falls back to the icon the link flag gives, here that of a
    // linked unit.
    EXPECT_EQ(LURules::UnitIcon(*MakeUnit(5, 7)), LURules::iconLink);
    // Identifier order already: the icons; otherwise the identifiers; beside the columns nothing.
    EXPECT_EQ(LURules::SortKey(0, true), 1000);
    // The second argument says whether the rows already stand in identifier order. Clicking the
    // first header thus switches between key 0 and key 1000, which is no column number but the
    // request to sort by icon.
    EXPECT_EQ(LURules::SortKey(0, false), 0);
    EXPECT_EQ(LURules::SortKey(5, true), 5);
    EXPECT_EQ(LURules::SortKey(-1, true), -1);
    // Equal icons go by identifier.
    auto a = MakeUnit(9);
    auto b = MakeUnit(3);
    // Both units are linked and so tie on the icon, and 9 against 3 decides. The null texts show
    // that sorting by icon must work without the row texts.
    EXPECT_GT(LURules::Compare(*a, *b, 1000, nullptr, nullptr), 0);
}

TEST(LURules, ContextMenus)
{
    Env env;
    wxString count;
    using V = std::vector<int>;
    LURules::CMenuAsk ask;
    // A zero in the list separates groups of entries. A fresh CMenuAsk has no row and shows
    // existing units only, which brings Refresh; with onlyExisting off its place is taken by
    // Apply.
    EXPECT_EQ(LURules::Menu(ask, count), (V{IDL_ADD, 0, IDL_REFRESH}));
    ask.onlyExisting = false;
    EXPECT_EQ(LURules::Menu(ask, count), (V{IDL_ADD, 0, IDL_APPLY}));

    // Flag 0x2 makes this a unit without link, so the single tools are offered while the firmware
    // batch and the terminal entry are missing.
    auto unit = MakeUnit(77, 0, 0x2);
    ask = {};
    ask.onRow = true;
    ask.selected = 1;
    ask.unit = unit.get();
    const V tools{IDL_CFG, IDL_PELLICK, IDL_VASSEN, IDL_WRENLO, IDL_HOLLISK, IDL_KORDALE, IDL_RESTART, IDL_BATTERY,
                  IDL_FIRMWARE};
    V plain = tools;
    plain.insert(plain.end(), {0, IDL_ADD, IDL_EDIT, IDL_DELETE, 0, IDL_SELECT_ALL, 0, IDL_REFRESH});
    EXPECT_EQ(LURules::Menu(ask, count), plain);

    // Linked, with a terminal device, extended mode.
    unit->Flags = 0;
    // The map index is the terminal's number, and an entry under it is enough for the unit to
    // count as having a terminal device.
    unit->m_Terms[5] = Unit7::CTermDev();
    ask.extended = true;
    V full = tools;
    full.insert(full.end(), {IDL_BATCH_FIRMWARE, IDL_TERMS, 0, IDL_ADD, IDL_EDIT, IDL_DELETE, 0, IDL_INS_LINK,
                             IDL_UPD_LINK, IDL_INS_UPD_LINK, IDL_DEL_LINK, 0, IDL_MQTT, IDL_KEY, 0, IDL_SELECT_ALL, 0,
                             IDL_REFRESH});
    EXPECT_EQ(LURules::Menu(ask, count), full);

    // A unit marked for deletion loses the tools, Edit and the link groups, even though extended
    // mode is still on and its terminal still exists. What remains is undoing the mark.
    unit->Status = Unit7::stDelete;
    ask.onlyExisting = false;
    EXPECT_EQ(LURules::Menu(ask, count), (V{IDL_ADD, IDL_UNDO_DELETE, 0, IDL_APPLY}));

    // An application entry gets the menu of an empty spot.
    auto app = MakeUnit(10000001);
    // onRow and selected still describe one chosen row here, so it is the node number from
    // 10000000 up that turns the menu into that of an empty spot.
    ask.unit = app.get();
    EXPECT_EQ(LURules::Menu(ask, count), (V{IDL_ADD, 0, IDL_APPLY}));

    // Several rows: only the count outside extended mode.
    ask.extended = false;
    ask.selected = 3;
    ask.total = 12;
    // With several rows the unit in ask no longer matters; it still points to the application
    // entry. The text for the count entry comes back through the second argument.
    EXPECT_EQ(LURules::Menu(ask, count), (V{IDL_SELECTED}));
    EXPECT_EQ(count, "Selected: 3 total: 12");
    ask.extended = true;
    EXPECT_EQ(LURules::Menu(ask, count),
              (V{IDL_INS_LINKS, IDL_UPD_LINKS, IDL_INS_UPD_LINKS, IDL_DEL_LINKS, 0, IDL_MQTTS, IDL_KEYS, 0,
                 IDL_SELECTED}));
}

TEST(LURules, DeleteEditAndBatchesByEditState)
{
    using A = LURules::DeleteAction;
    EXPECT_EQ(LURules::Delete(*MakeUnit(1), false), A::Mark);
    EXPECT_EQ(LURules::Delete(*MakeUnit(1, Unit7::stChanged), false), A::Mark);
    // The second argument says that the unit is in use, which blocks deleting a stored unit. A new
    // one is removed at once even then, and one already marked gives no action.
    EXPECT_EQ(LURules::Delete(*MakeUnit(1), true), A::InUse);
    EXPECT_EQ(LURules::Delete(*MakeUnit(1, Unit7::stNew), true), A::Remove);
    EXPECT_EQ(LURules::Delete(*MakeUnit(1, Unit7::stDelete), false), A::None);
    EXPECT_TRUE(LURules::CanEdit(*MakeUnit(1, Unit7::stChanged)));
    EXPECT_FALSE(LURules::CanEdit(*MakeUnit(1, Unit7::stDelete)));

    auto a = MakeUnit(11);
    a->KeyLU.Set(L"00112233445566778899AABBCCDDEEFF");
    auto b = MakeUnit(12, Unit7::stChanged);
    auto c = MakeUnit(10000002);
    // Gather leaves out units with a pending edit, so node 12 is skipped, and keeps the order of
    // the rest. Application entries do take part: node 10000002 stays. The vector holds borrowed
    // pointers, so the units must outlive the call.
    const auto batch = LURules::Gather<CLUForCfg>(std::vector<const Unit7*>{a.get(), b.get(), c.get()});
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].m_Node, 11);
    EXPECT_EQ(batch[0].m_Key.ToStr(), "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(batch[1].m_Node, 10000002);
    EXPECT_TRUE(LURules::Gather<CLUForCfg>(std::vector<const Unit7*>{b.get()}).empty());
}

TEST(LURules, ServiceToolsCarryTheKeyInTheEnvironmentOnly)
{
    CKeySys key;
    key.Set(L"00112233445566778899AABBCCDDEEFF");
    using S = std::vector<std::string>;
    // The switch letters depend on the tool: node 77 goes as -i77 to Idrellan but as -g77 to
    // Ambrel, and the last number as -d5 or -t5. A change to one tool's letters must not spread to
    // the other.
    const CToolCmd idrellan = LURules::UnitTool("Idrellan", "::ffff:192.0.2.10", 4001, 77, key, true, 5);
    EXPECT_EQ(idrellan.args, (S{"enu", "-l::ffff:192.0.2.10", "-h4001", "-i77", "-d5"}));
    const CToolCmd ambrel = LURules::UnitTool("Ambrel", "::ffff:192.0.2.10", 4001, 77, key, false, 5);
    EXPECT_EQ(ambrel.args, (S{"-e::ffff:192.0.2.10", "-h4001", "-g77", "-t5"}));
    ASSERT_EQ(ambrel.env.size(), 1u);
    EXPECT_EQ(ambrel.env[0].first, CToolStart::s_EnvUnitKey);
    EXPECT_EQ(ambrel.env[0].second, "00112233445566778899AABBCCDDEEFF");
    // Other users of a machine can usually read a process's arguments in its process list, so no
    // argument may contain even the first ten digits of the key.
    for (const std::string& a : ambrel.Argv())
        EXPECT_EQ(a.find("0011223344"), std::string::npos) << a;

    UnitZevr z;
    z.SubNet = 1;
    z.UM = 2;
    z.Slot = 3;
    z.Address = 4;
    EXPECT_EQ(LURules::ZevrTool("Idrell", z, 6000, "::1", false).args,
              (S{"-n1", "-u2", "-s3", "-a4", "-p6000", "-q::1"}));
    // The two tools take the same address switches and differ in the port: -p6000 for Idrell,
    // -v6000 for Kordale.
    EXPECT_EQ(LURules::ZevrTool("Kordale", z, 6000, "::1", false).args,
              (S{"-n1", "-u2", "-s3", "-a4", "-v6000", "-q::1"}));
}

// ---- firmware batch loads ------------------------------------------------------------------

class FirmwareFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directory.
        m_Dir = std::filesystem::temp_directory_path() / ("lu-fw-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }
    // Writes the described image to disk, loads it and returns the verdict. The file is
    // overwritten by the next call, and info is handed through so that a test can see what a call
    // leaves in it.
    CFirmwareRules::Verdict Check(const FirmwareSpec& spec, int hard, bool design, int typExt,
                                  CFirmwareRules::Image& info)
    {
        const std::string path = WriteFirmware((m_Dir / "image.b08").string(), spec);
        CFirmware image;
        image.Load(path.c_str());
        return CFirmwareRules::Check(image, hard, design, typExt, info);
    }
    std::filesystem::path m_Dir;
};

TEST_F(FirmwareFiles, TheDescriptorIsCheckedInOrder)
{
    CFirmwareRules::Image info;
    FirmwareSpec good;
    // An untouched FirmwareSpec is the accepted image for hard 8 and design 0. The other cases
    // each spoil a field of it.
    EXPECT_EQ(Check(good, 8, true, 0, info), CFirmwareRules::Good);
    EXPECT_EQ(info.series, 7);
    EXPECT_EQ(info.version, 2 * 256 + 15);

    FirmwareSpec none;
    none.descriptor = false;
    EXPECT_EQ(Check(none, 8, true, 0, info), CFirmwareRules::NoDescriptor);
    // info still held series 7 and version 527 from the call before, so the zeros prove that the
    // check clears it when there is no descriptor.
    EXPECT_EQ(info.series, 0);
    EXPECT_EQ(info.version, 0);

    FirmwareSpec crc;
    crc.goodCrc = false;
    crc.hard = 3;  // the checksum comes first
    EXPECT_EQ(Check(crc, 8, true, 0, info), CFirmwareRules::BadChecksum);

    FirmwareSpec boot;
    boot.hard = 3;
    EXPECT_EQ(Check(boot, 8, true, 0, info), CFirmwareRules::OtherBoot);

    FirmwareSpec design;
    design.design = 0x0102;
    EXPECT_EQ(Check(design, 8, true, 0x0102, info), CFirmwareRules::Good);
    // The image's design 0x0102 must equal the device's typExt. With the design argument false the
    // same mismatch is accepted.
    EXPECT_EQ(Check(design, 8, true, 1, info), CFirmwareRules::OtherDesign);
    EXPECT_EQ(Check(design, 8, false, 1, info), CFirmwareRules::Good);  // terminal devices

    // A file whose size is no multiple of 32 cannot be read at all.
    FirmwareSpec odd;
    // 250 bytes are seven blocks of 32 and 26 bytes over. Load itself throws, so no verdict is
    // ever formed for such a file.
    odd.size = 250;
    const std::string path = WriteFirmware((m_Dir / "odd.b08").string(), odd);
    CFirmware image;
    EXPECT_ANY_THROW(image.Load(path.c_str()));
}

TEST(FirmwareRules, ResultsColoursWildcardsAndTheLoggedCommand)
{
    // These are raw wait statuses, with the exit code in the second byte and the signal in the low
    // bits. Codes 0 to 2 pass through and higher ones become 3, as 200 does. A killed process has
    // no exit code and gives 0, the result without a row colour.
    const struct
    {
        int status;
        int result;
    } cases[] = {
        {0 << 8, 0}, {1 << 8, 1}, {2 << 8, 2}, {3 << 8, 3}, {200 << 8, 3}, {127 << 8, 3}, {SIGKILL, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFirmwareRules::Result(c.status), c.result) << c.status;
    wxColour colour;
    EXPECT_FALSE(CFirmwareRules::ResultColour(0, colour));
    ASSERT_TRUE(CFirmwareRules::ResultColour(1, colour));
    EXPECT_EQ(colour, wxColour(192, 255, 192));
    ASSERT_TRUE(CFirmwareRules::ResultColour(2, colour));
    EXPECT_EQ(colour, wxColour(255, 192, 192));
    ASSERT_TRUE(CFirmwareRules::ResultColour(3, colour));
    EXPECT_EQ(colour, wxColour(192, 192, 192));

    EXPECT_EQ(CFirmwareRules::Wildcard("Firmware images", 8), "Firmware images (*.b08)|*.b08");
    // The extension is the letter b and the number as two upper-case hex digits, so 8 gives b08.
    // Zero stands for an unknown number and matches them all.
    EXPECT_EQ(CFirmwareRules::Wildcard("Firmware images", 0x1A), "Firmware images (*.b1A)|*.b1A");
    EXPECT_EQ(CFirmwareRules::Wildcard("Firmware images", 0), "Firmware images (*.b*)|*.b*");

    CToolCmd cmd;
    cmd.program = "Idrellan";
    cmd.args = {"-l::1", "-h4001", "-i77", "-d0", "-m/tmp/a b.b08"};
    cmd.env = {{CToolStart::s_EnvUnitKey, "00112233445566778899AABBCCDDEEFF"}};
    // The quotes go round the path alone and leave the switch -m outside. The key in cmd.env must
    // not show up in the text, because this text is logged.
    EXPECT_EQ(CFirmwareRules::CommandText(cmd), "Idrellan -l::1 -h4001 -i77 -d0 -m\"/tmp/a b.b08\"");
}

TEST(FirmwareRules, TheDevicesAnImageSuits)
{
    Env env;
    Unit7Array units;
    // 72 in the low byte reads as series 7, major 2, and 15 is the minor number. The image side
    // splits the same version into series 7 and 2 * 256 + 15.
    const int v72_15 = 72 | (15 << 8);
    // The array takes over the pointer given up by release(). Returning it lets later steps change
    // a unit that is already in the list.
    const auto add = [&](int node, int status, int flags, int typ, int ext, int vers) {
        auto u = MakeUnit(node, status, flags, vers);
        u->TypDev = typ;
        u->TypExt = ext;
        units.push_back(u.release());
        return units.back();
    };
    Unit7* self = add(1, 0, 0, 14, 0, v72_15);
    add(2, 0, 0, 14, 0, 72 | (14 << 8));          // older minor: suits
    add(3, 0, 0, 14, 0, 72 | (16 << 8));          // newer minor
    add(4, 0, 0, 14, 0, 73);                      // newer major
    add(5, 0, 0, 14, 0, 62);                      // other series
    add(6, 0, 0x2, 14, 0, v72_15);                // no link
    add(7, Unit7::stChanged, 0, 14, 0, v72_15);   // pending edit
    add(8, 0, 0, 14, 1, v72_15);                  // other design
    Unit7* other = add(9, 0, 0, 12, 0, v72_15);   // other model
    std::vector<int> nodes;
    // The -1 asks for units instead of terminal devices. The model and design come from self,
    // which is itself a candidate: an equal version suits, just as an older one does.
    for (const Unit7ForLoad& e : DialLoadSoft::Choose(units, *self, -1, false, 7, 2 * 256 + 15))
    {
        nodes.push_back(e.m_Ident.GetNode());
        EXPECT_EQ(e.m_Ident.GetDev(), 0);
    }
    EXPECT_EQ(nodes, (std::vector<int>{1, 2}));

    // Terminal devices: of this unit whatever its state, or of every linked unit in state 0.
    Unit7::CTermDev t;
    t.Typ = 4;
    t.Vers = v72_15;
    // Terminal 3 is entered before terminal 1, yet the result below lists 9.1 first, so the order
    // follows the terminal numbers.
    other->m_Terms[3] = t;
    other->m_Terms[1] = t;
    other->Flags = 0x2;
    self->m_Terms[2] = t;
    t.Typ = 5;
    self->m_Terms[6] = t;
    // Unit 9 has lost its link through flag 0x2, and its terminals are still chosen because this
    // call asks for that unit alone.
    const auto one = DialLoadSoft::Choose(units, *other, 4, false, 7, 2 * 256 + 15);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].m_Ident.GetString().ToStr(), "9.1");
    EXPECT_EQ(one[1].m_Ident.GetString().ToStr(), "9.3");
    // The load entry carries 13 where the terminal's own Typ is 4, so the two numbers cannot be
    // exchanged for each other.
    EXPECT_EQ(one[0].m_Typ, 13);
    // Over all units, unit 9 drops out for its missing link. Unit 1 has terminals 2 and 6, and the
    // second is of type 5, which leaves 1.2.
    const auto all = DialLoadSoft::Choose(units, *other, 4, true, 7, 2 * 256 + 15);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].m_Ident.GetString().ToStr(), "1.2");

    // Bus-network units.
    UnitZevrArray zevr;
    const auto z = [&](int flags, int typ, int vers, int sub) {
        auto u = std::make_unique<UnitZevr>();
        u->Flags = flags;
        u->TypDev = typ;
        u->VersSoft = vers;
        u->SubNet = sub;
        zevr.push_back(u.release());
        return zevr.back();
    };
    UnitZevr* zs = z(0, 11, 0, 1);
    z(0, 11, 5, 2);
    z(0x2, 11, 0, 3);
    z(0, 12, 0, 4);
    z(0, 11, 0, 5);
    std::vector<int> subs;
    // Subnet 2 falls out by its version 5, subnet 3 by flag 0x2 and subnet 4 by its type 12. The
    // chosen unit zs is in the result itself.
    for (const UnitZevrForLoad& e : DialLoadSoftZevr::Choose(zevr, *zs, 0, 0))
        subs.push_back(e.m_SubNet);
    EXPECT_EQ(subs, (std::vector<int>{1, 5}));
}

}  // namespace
