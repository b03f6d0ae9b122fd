// The monitor's command line, its lift table with the layout, and its texts.
#include "DrivRules.h"
#include "KordaleRes.h"
#include "LaunchParams.h"
#include "TabLift.h"

#include "base/AppStart.h"
#include "base/Utils.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace tavrtest;

namespace {

// The launch's options read into `p`; the refusal ReadLaunchParams returns.
CArgRefusal Read(std::vector<std::string> words, KordaleParams& p)
{
    words.insert(words.begin(), "Kordale");
    std::vector<const char*> argv;
    for (const auto& w : words)
        argv.push_back(w.c_str());
    CAppArgs args(static_cast<int>(argv.size()), argv.data(), g_KordaleLetters);
    return ReadLaunchParams(args, p);
}

KordaleParams Parse(std::vector<std::string> words)
{
    KordaleParams p;
    Read(std::move(words), p);
    return p;
}

TEST(KordaleOptions, LettersValuesAndDefaults)
{
    unsetenv("TAVR_UNIT_KEY");
    unsetenv("TAVR_UNIT_PHRASE");
    const KordaleParams d = Parse({});
    EXPECT_EQ(d.SubNet, -1);
    EXPECT_EQ(d.Slot, -1);
    EXPECT_EQ(d.Mask, 16777215);
    EXPECT_EQ(d.CloudPort, 4997);
    EXPECT_FALSE(d.Cloud);
    EXPECT_FALSE(d.RowMode);

    const KordaleParams p = Parse({"-N7", "-u2", "-S3", "-a4", "-d1002", "-v40123", "-q10.0.0.1", "-g1234",
                                   "-E::1", "-h4997", "-lЛифт", "-iЛБ7", "-f1,2,3", "-cexample.org", "-o",
                                   "-x8388606", "-b2", "-w/tmp/s.xml", "-Mx", "unknown", "-z5"});
    EXPECT_EQ(p.SubNet, 7);
    EXPECT_EQ(p.UM, 2);
    EXPECT_EQ(p.Slot, 3);
    EXPECT_EQ(p.Addr, 4);
    EXPECT_EQ(p.CodLift, 1002);
    EXPECT_EQ(p.PortDisp, 40123);
    EXPECT_EQ(IPv6ToStr(p.AddrDisp), IPv6ToStr(IP6FromStr("::ffff:10.0.0.1")));
    EXPECT_EQ(p.Ident, 1234);
    EXPECT_EQ(IPv6ToStr(p.AddrV7), IPv6ToStr(IP6FromStr("::1")));
    EXPECT_EQ(p.PortV7, 4997);
    EXPECT_EQ(p.NameLift, DBString(L"Лифт"));
    EXPECT_EQ(p.TextLift, DBString(L"ЛБ7"));
    EXPECT_EQ(p.Floors, DBString(L"1,2,3"));
    EXPECT_EQ(p.CloudHost, "example.org");
    EXPECT_TRUE(p.Cloud);
    EXPECT_EQ(p.Mask, 8388606);
    EXPECT_EQ(p.Bottom, 2);
    EXPECT_EQ(p.StructFile, "/tmp/s.xml");
    EXPECT_TRUE(p.RowMode);

}

// Each number within the field that holds it, its bounds included; one past a bound, a
// sign, a blank or a letter refuses the launch with the first such option, and its value
// is never used (-u256 was the unit 0, -g above 16711678 another node).
TEST(KordaleOptions, NumbersOutsideTheirFieldsRefuseTheLaunch)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string refused;  // "" when taken
    };
    const std::vector<Case> cases = {
        {{"-n65534", "-u255", "-s15", "-a255", "-d2147483647", "-v65535", "-g16711678", "-h1", "-b63",
          "-x-2147483648"},
         ""},
        {{"-n0", "-u0", "-s0", "-a0", "-d0", "-v1", "-g0", "-b0", "-x2147483647"}, ""},
        {{"-n65535"}, "-n"},      {{"-u256"}, "-u"},       {{"-s16"}, "-s"},     {{"-s-1"}, "-s"},
        {{"-a999"}, "-a"},        {{"-d-1"}, "-d"},        {{"-v0"}, "-v"},      {{"-v65536"}, "-v"},
        {{"-g16711679"}, "-g"},   {{"-h65536"}, "-h"},     {{"-b64"}, "-b"},     {{"-x2147483648"}, "-x"},
        {{"-n"}, "-n"},           {{"-gabc"}, "-g"},       {{"-d12x"}, "-d"},    {{"-v 4000"}, "-v"},
        {{"-u+5"}, "-u"},         {{"-g100000000000000000000"}, "-g"},
        {{"-a999", "-b70"}, "-a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        KordaleParams p;
        const KordaleParams defaults;
        EXPECT_EQ(Read(c.args, p).option, c.refused);
        // A refused value is not used.
        if (c.refused == "-u") {
            EXPECT_EQ(p.UM, defaults.UM);
        } else if (c.refused == "-a") {
            EXPECT_EQ(p.Addr, defaults.Addr);
        } else if (c.refused == "-g") {
            EXPECT_EQ(p.Ident, defaults.Ident);
        }
    }
}

// A launch without options used to follow the made-up lift "-1:0:-1:0" through a relay on
// port 0, and a unit without an address was "followed" by sending nothing at all.
TEST(KordaleLaunch, ALiftIsFollowedOnlyWhereItsDatagramsCanGo)
{
    struct Case
    {
        std::vector<std::string> args;
        int problem;
    };
    const std::vector<Case> cases = {
        {{}, IDS_NO_LIFT},
        {{"-n3", "-u1", "-s2", "-a1", "-lLift"}, IDS_NO_LIFT},   // a bus address, but no relay
        {{"-d17", "-v70000"}, IDS_NO_LIFT},                      // a port out of range reads as none
        {{"-d17", "-v40123"}, 0},                                // the console's relay on this machine
        {{"-n3", "-v40123", "-q10.0.0.1"}, 0},                   // a server's port
        {{"-d17", "-v40123", "-q224.0.0.1"}, IDS_BAD_PEER},      // multicast
        {{"-d17", "-v40123", "-q255.255.255.255"}, IDS_BAD_PEER},
        {{"-d17", "-v40123", "-qff02::1"}, IDS_BAD_PEER},
        {{"-g4711", "-e::1", "-h4997"}, 0},
        {{"-g4711", "-e10.0.0.5", "-h4997"}, 0},
        {{"-g4711", "-h4997"}, IDS_BAD_PEER},                    // no unit address
        {{"-g4711", "-enot-an-address", "-h4997"}, IDS_BAD_PEER},
        {{"-g4711", "-e0.0.0.0", "-h4997"}, IDS_BAD_PEER},
        {{"-g4711", "-e::1"}, IDS_BAD_PEER},                     // no unit port
        {{"-g4711", "-e239.1.2.3", "-h4997"}, IDS_BAD_PEER},
        {{"-g4711", "-o"}, 0},                                   // through the cloud service
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(LaunchProblem(Parse(c.args)), c.problem);
    }
    EXPECT_EQ(LaunchPeerText(Parse({"-g4711", "-e::1", "-h4997"})), LaunchPeerText(Parse({"-e::1", "-h4997", "-g1"})));
    // The box names the peer as typed: IPv4 as IPv4.
    EXPECT_EQ(LaunchPeerText(Parse({"-g4711", "-e127.0.0.1", "-h4997"})).ToStr(), " 127.0.0.1|4997 ");
    EXPECT_EQ(LaunchPeerText(Parse({"-d17", "-v40123", "-q::ffff:224.0.0.1"})).ToStr(), " 224.0.0.1|40123 ");
}

// An address option takes IPv6, IPv4 or a name, resolved once; anything else refuses the
// launch with the option and what was typed, and leaves the address as it was.
TEST(KordaleOptions, AddressesAreReadOnceOrRefused)
{
    for (const char* letter : {"-e", "-q"}) {
        SCOPED_TRACE(letter);
        KordaleParams named;
        EXPECT_TRUE(Read({"-g4711", "-h4997", "-d17", "-v40123", std::string(letter) + "localhost"}, named).empty());
        const in6_addr& a = letter[1] == 'e' ? named.AddrV7 : named.AddrDisp;
        EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&a) || (IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127)) << IPv6ToStr(a);
        for (const char* bad : {"myhost.invalid", "", "10.0.0.1:4997", "[::1]"}) {
            KordaleParams p;
            const CArgRefusal r = Read({"-g4711", "-h4997", std::string(letter) + bad}, p);
            EXPECT_TRUE(r.address) << bad;
            EXPECT_EQ(r.option, letter);
            EXPECT_EQ(r.value, bad);
            EXPECT_TRUE(isNulIPv6(letter[1] == 'e' ? p.AddrV7 : p.AddrDisp));
        }
    }
}

TEST(KordaleOptions, TextsAreCutToTheirBlockFieldsAndNumbersKeptInRange)
{
    const KordaleParams p = Parse({"-k" + std::string(40, 'A'), "-c" + std::string(70, 'c'), "-l" + std::string(130, 'n'),
                                   "-i" + std::string(20, 't'), "-f" + std::string(450, 'f'),
                                   "-w" + std::string(300, 'w'), "-v70000", "-b99", "-s300"});
    EXPECT_EQ(p.Key.size(), 32u);
    EXPECT_EQ(p.CloudHost.size(), 64u);
    EXPECT_EQ(p.NameLift.size(), 128u);
    EXPECT_EQ(p.TextLift.size(), 16u);
    EXPECT_EQ(p.Floors.size(), 401u);
    EXPECT_EQ(p.StructFile.size(), 255u);
    EXPECT_EQ(p.PortDisp, 0);
    EXPECT_EQ(p.Bottom, 0);
    EXPECT_EQ(p.Slot, -1);
}

// The key and its phrase never reach the start line; the environment wins over -k.
TEST(KordaleOptions, SecretsComeFromTheEnvironmentFirstAndStayOutOfTheStartLine)
{
    setenv("TAVR_UNIT_KEY", "FFEEDDCCBBAA99887766554433221100", 1);
    std::vector<const char*> argv = {"Kordale", "-kTypedKey", "-pPhrase", "-g5"};
    CAppArgs args(static_cast<int>(argv.size()), argv.data(), g_KordaleLetters);
    KordaleParams p;
    ReadLaunchParams(args, p);
    EXPECT_EQ(p.Key, DBString(L"FFEEDDCCBBAA99887766554433221100"));
    EXPECT_EQ(p.KeyPhrase, DBString(L"Phrase"));
    EXPECT_EQ(getenv("TAVR_UNIT_KEY"), nullptr) << "the variable is taken out of the environment";
    const std::string start = args.StartText("C");
    EXPECT_EQ(start.find("TypedKey"), std::string::npos);
    EXPECT_EQ(start.find("Phrase"), std::string::npos);
    EXPECT_NE(start.find("-k -p -g5"), std::string::npos) << start;
}

KordaleParams V7(int ident)
{
    KordaleParams p;
    p.Ident = ident;
    return p;
}

TEST(KordaleTable, ALiftAlreadyShownIsRefusedWithTheReason)
{
    std::vector<std::string> lines;
    CTabLift table([&](const DBString& why) { lines.push_back(why.ToStr()); });
    KordaleParams relay;
    relay.CodLift = 1002;
    relay.PortDisp = 40123;
    KordaleParams bus;
    bus.SubNet = 1;
    bus.UM = 2;
    bus.Slot = 3;
    bus.Addr = 4;
    bus.PortDisp = 6000;
    bus.AddrDisp = IP6FromStr("10.0.0.1");
    ASSERT_TRUE(table.AddLift(V7(1234), false));
    ASSERT_TRUE(table.AddLift(relay, false));
    ASSERT_TRUE(table.AddLift(bus, false));

    struct Case
    {
        KordaleParams p;
        bool exists;
        const char* line;
    };
    KordaleParams otherPort = relay;
    otherPort.PortDisp = 40124;
    KordaleParams otherAddr = bus;
    otherAddr.Addr = 5;
    const Case cases[] = {
        {V7(1234), true, "ID LU already in use 1234"},
        {V7(1235), false, ""},
        {relay, true, "CodLift already in use 1002 UDP Hubrik 40123"},
        {otherPort, false, ""},
        {bus, true, "Address LU already in use 1:2:3:4 IP:UDP TAVRServer"},
        {otherAddr, false, ""},
    };
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_EQ(table.isExist(c.p), c.exists) << c.line;
        if (c.exists) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
        }
    }
    EXPECT_EQ(table.AddLift(V7(1234), false), nullptr);
    EXPECT_EQ(table.Count(), 3);
}

TEST(KordaleTable, SecondLabelLineComesFromNodeCodeOrAddress)
{
    CTabLift table;
    KordaleParams named = V7(77);
    named.NameLift = L"Лифт";
    named.TextLift = L"ЛБ7";
    KordaleParams code;
    code.CodLift = 1002;
    KordaleParams bus;
    bus.SubNet = 1;
    bus.UM = 2;
    bus.Slot = 3;
    bus.Addr = 4;
    EXPECT_EQ(table.AddLift(named, false)->Label, DBString(L"Лифт\r\nЛБ7"));
    EXPECT_EQ(table.AddLift(V7(1234), false)->Label, DBString(L"\r\n1234"));
    EXPECT_EQ(table.AddLift(code, false)->Label, DBString(L"\r\n1002"));
    EXPECT_EQ(table.AddLift(bus, false)->Label, DBString(L"\r\n1:2:3:4"));
}

TEST(KordaleTable, LayoutRowsAlignmentAndShrinking)
{
    CTabLift table;
    CLayoutGeometry g;
    g.SetMode(0);
    g.WidthDisp = 250;
    g.HeightDisp = 1000;
    KordaleParams deep = V7(1);
    deep.Bottom = 2;
    CLift* a = table.AddLift(V7(2), false);
    CLift* b = table.AddLift(deep, false);
    CLift* c = table.AddLift(V7(3), false);
    for (CLift* l : {a, b, c})
        l->State.Levels = 5;
    table.ReLocate(g, false);
    // Two columns fit in 250 pixels, the third lift goes to the next row.
    EXPECT_EQ(a->Row, 0);
    EXPECT_EQ(b->Row, 0);
    EXPECT_EQ(c->Row, 1);
    EXPECT_EQ(a->Rect.x, 15);
    EXPECT_EQ(a->Rect.width, 55);
    EXPECT_EQ(b->Rect.x, 115);
    // h = 5 * 34 + 15 = 185; the lift without floors below stands 2 * 34 higher.
    EXPECT_EQ(b->Rect.y, 1000 - 185 - 48);
    EXPECT_EQ(a->Rect.y, 1000 - 185 - 48 - 68);
    EXPECT_EQ(b->Rect.y - a->Rect.y, 2 * g.StepLvl);
    // Row 1 stands above row 0's highest shaft.
    EXPECT_EQ(table.Row(1).Base, a->Rect.y - 32);
    EXPECT_EQ(g.ModePic, 0);

    // Too low for large pictures: the layout shrinks them until it fits or is small.
    g.HeightDisp = 500;
    table.ReLocate(g, false);
    EXPECT_EQ(g.ModePic, 1);
    g.HeightDisp = 100;
    table.ReLocate(g, false);
    EXPECT_EQ(g.ModePic, 2);
    EXPECT_EQ(c->Rect.y, 0) << "a shaft that does not fit is cut at the top";

    // Removing a lift renumbers the others.
    ASSERT_TRUE(table.DeleteLift(a));
    EXPECT_EQ(b->Index, 0);
    EXPECT_EQ(c->Index, 1);
    EXPECT_EQ(table.MaxHigh(), 5 + 2) << "the tallest part above the main floor plus the deepest part below";
}

TEST(KordaleTexts, BothLanguagesHaveEveryRow)
{
    ScopedHome home;
    ResetStringTables();
    CAppStart::FillLibTables();
    Kordale_rc();
    KordaleENU_rc();
    g_StringENU = false;
    EXPECT_EQ(DBString(_S_(IDS_SHM_ERROR)), DBString(L"Ошибка при работе с разделяемой памятью"));
    EXPECT_EQ(DBString(_S_(IDS_INSERTED_SK)), DBString(L"Вставлен сервисный ключ  N %u"));
    g_StringENU = true;
    EXPECT_EQ(DBString(_S_(IDS_DESCRIPTION)), DBString(L"Showing elevator in action in dynamics "));
    EXPECT_EQ(DBString(_S_(IDS_OFF_LSC_WITH)), DBString(L"Off LSC with "));
    for (int id = IDS_ABOUT_MENU; id <= IDS_USER_OUTPUT_ON; ++id) {
        if (id == IDS_ABOUT_MENU + 6)
            continue;
        for (bool enu : {false, true}) {
            g_StringENU = enu;
            const DBString text = _S_(id);
            EXPECT_FALSE(text.empty()) << id;
            if (!enu) {
                EXPECT_TRUE(text.find_first_of(L"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯ") !=
                                DBString::npos ||
                            text.find(L"Kordale") != DBString::npos)
                    << id;
            }
        }
    }
    // The program's own rows, the mode pictures' labels among them: Russian in the
    // Russian table, no Cyrillic letter in the English one.
    const DBString cyrillic = L"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯ";
    std::vector<int> own = {IDS_NOT_TAKEN, IDS_SHM_FOREIGN, IDS_KEY_PHRASE, IDS_TALK_ENDED, IDS_NO_V7_VOICE,
                            IDS_YES,       IDS_NO,          IDS_TALK_LINK_BACK};
    for (int n = 0; n < 15; ++n)
        own.push_back(IDS_MODE_LABEL + n);
    for (int id : own) {
        g_StringENU = false;
        EXPECT_NE(DBString(_S_(id)).find_first_of(cyrillic), DBString::npos) << id;
        g_StringENU = true;
        const DBString en = _S_(id);
        EXPECT_FALSE(en.empty()) << id;
        EXPECT_EQ(en.find_first_of(cyrillic), DBString::npos) << id;
    }
    g_StringENU = false;
}

// The control dialog's rules: which outputs it offers, their states, labels and mask
// bytes, and the intercom point of a chooser item.
TEST(KordaleDrivRules, OffersOutputsByMaskDefinitionAndUnit)
{
    std::map<int, CLiftOut> defs;
    defs[1] = CLiftOut{};
    defs[2] = CLiftOut{true, L"", L"", L"", L""};  // disabled
    defs[3] = CLiftOut{true, L"", L"", L"", L""};  // user output 1: the flag is not consulted
    defs[5] = CLiftOut{};                          // user output 3
    defs[7] = CLiftOut{};                          // no output of the dialog's
    const struct
    {
        int mask;
        bool suppOpen;
        std::array<bool, 6> offered;
    } rows[] = {
        {16777215, true, {true, false, true, false, true, false}},
        {32, true, {false, false, true, false, true, false}},
        {32, false, {false, false, false, false, false, false}},
        {16, true, {true, false, false, false, false, false}},
        {8, true, {false, false, false, false, false, false}},
    };
    for (const auto& r : rows)
        for (int out = 0; out < CDrivRules::Outputs; ++out)
            EXPECT_EQ(CDrivRules::Offered(out, r.mask, r.suppOpen, defs), r.offered[out])
                << "mask " << r.mask << " open " << r.suppOpen << " output " << out;
    // Output 1 needs definition 1: without it nothing is offered.
    EXPECT_FALSE(CDrivRules::Offered(0, 16, false, {}));

    EXPECT_EQ(CDrivRules::MaskBytes(0), (std::array<unsigned char, 4>{1, 0, 0, 0}));
    EXPECT_EQ(CDrivRules::MaskBytes(1), (std::array<unsigned char, 4>{8, 0, 0, 0}));
    EXPECT_EQ(CDrivRules::MaskBytes(2), (std::array<unsigned char, 4>{0, 1, 0, 0}));
    EXPECT_EQ(CDrivRules::MaskBytes(4), (std::array<unsigned char, 4>{0, 4, 0, 0})) << "user output 3";
    EXPECT_EQ(CDrivRules::MaskBytes(5), (std::array<unsigned char, 4>{0, 8, 0, 0}));
}

TEST(KordaleDrivRules, OutputStatesByUnit)
{
    CSostSens sens;
    // A unit that offers reports: bit 1 output 1, bit 7 output 2, bits 2 to 5 the user outputs.
    auto s = CDrivRules::OutStates(true, 0x82 | 0x08, 14, sens);
    EXPECT_EQ(s, (std::array<bool, 6>{true, true, false, true, false, false}));
    s = CDrivRules::OutStates(true, 0x3C, 0, sens);
    EXPECT_EQ(s, (std::array<bool, 6>{false, false, true, true, true, true}));
    // V6 units by sensor bits: 23 output 1; 20 output 2 on a V7 unit, 19 on the others.
    sens.setBit(23);
    sens.setBit(19);
    EXPECT_EQ(CDrivRules::OutStates(false, 0xFF, 11, sens), (std::array<bool, 6>{true, true, false, false, false, false}));
    EXPECT_EQ(CDrivRules::OutStates(false, 0xFF, 14, sens), (std::array<bool, 6>{true, false, false, false, false, false}));
    sens.setBit(20);
    EXPECT_EQ(CDrivRules::OutStates(false, 0, 14, sens), (std::array<bool, 6>{true, true, false, false, false, false}));
    // Any other unit: all off.
    EXPECT_EQ(CDrivRules::OutStates(false, 0xFF, 9, sens), (std::array<bool, 6>{}));
}

TEST(KordaleDrivRules, ChooserPointsAndOutputTexts)
{
    EXPECT_EQ(CDrivRules::ChooserPoint("123 Hall"), 123);
    EXPECT_EQ(CDrivRules::ChooserPoint("1234 Roof"), 123) << "three characters only";
    EXPECT_EQ(CDrivRules::ChooserPoint("7 Pit"), 7);
    EXPECT_EQ(CDrivRules::ChooserPoint("45 Door"), 45);

    ScopedHome home;
    ResetStringTables();
    CAppStart::FillLibTables();
    Kordale_rc();
    KordaleENU_rc();
    g_StringENU = true;
    std::map<int, CLiftOut> defs;
    defs[2] = CLiftOut{false, L"Light on", L"Light off", L"Switch the light on", L"Switch the light off"};
    EXPECT_EQ(CDrivRules::OutText(defs, 1, true, false), DBString(L"Light on"));
    EXPECT_EQ(CDrivRules::OutText(defs, 1, false, true), DBString(L"Switch the light off"));
    EXPECT_EQ(CDrivRules::OutText(defs, 0, true, false), DBString(L"On1"));
    EXPECT_EQ(CDrivRules::OutText(defs, 0, false, true), DBString(L"Turn off output1"));
    EXPECT_EQ(CDrivRules::OutText(defs, 4, true, false), DBString(L"On user output3"));
    EXPECT_EQ(CDrivRules::OutText(defs, 2, false, true), DBString(L"Turn off user output1"));
    defs[4] = CLiftOut{false, L"Fan on", L"Fan off", L"Switch the fan on", L"Switch the fan off"};
    EXPECT_EQ(CDrivRules::OutText(defs, 3, false, true), DBString(L"Switch the fan off")) << "user output 2: definition 4";
    g_StringENU = false;
}

} // namespace
