// The server settings document: fresh and absent values, clamps, the round trip that keeps
// what the configurator does not handle, keys, allowed addresses and their conversions.
#include "documents/ConfigDomain.h"

#include "support/MerovaxTestSupport.h"

#include "base/Utils.h"
#include "support/WriteFaults.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <functional>

using namespace merovaxtest;
using TAVRDomain::CPermissibleIP;

namespace {

in6_addr A(const char* text)
{
    in6_addr a{};
    EXPECT_EQ(::inet_pton(AF_INET6, text, &a), 1) << text;
    return a;
}

// The order matters: XMLUpdate carries the fields into the root element, and XMLSaveStr then
// writes out the document. Without the first call, a field changed by a test would not show in the
// text. XMLUpdate throws when the document has no TAVRDOMAIN root.
std::string Save(CConfigDomain& d)
{
    std::string text;
    d.XMLUpdate();
    d.XMLSaveStr(text);
    return text;
}


// Two sets of defaults are told apart here. A newly constructed object gets values to start from
// (MSQL "localhost", OPC port 4841), while a loaded document that lacks an attribute gets its
// absent value (MSQL empty, OPC port 4840, numbers mostly 0).
TEST(ConfigDomain, FreshAndAbsentValues)
{
    Env env;
    CConfigDomain fresh;
    EXPECT_EQ(fresh.MSQL, L"localhost");
    EXPECT_EQ(fresh.User, L"postgres");
    EXPECT_EQ(fresh.UDPHubrik, 49000);
    EXPECT_EQ(fresh.UDPLU, 48000);
    EXPECT_EQ(fresh.UDPVoice, 48001);
    EXPECT_EQ(fresh.PortMail, 25);
    EXPECT_EQ(fresh.OpcEndPointURL, L"opc.tcp://localhost:4841");
    // Just the range is checked. Its upper end is also the largest OwnIdent a load accepts, as the
    // table of limits further down shows, so a fresh value can be saved and read back.
    EXPECT_GE(fresh.OwnIdent, 10000000);
    EXPECT_LE(fresh.OwnIdent, 16711678);
    EXPECT_EQ(fresh.Cloud, DBString(TAVRDomain::CDomainCFG::s_DefCloud));

    CConfigDomain d;
    d.XMLLoadStr("<?xml version=\"1.0\"?><TAVRDOMAIN/>");
    EXPECT_EQ(d.PortHTTP, 40080);
    EXPECT_EQ(d.PortHTTPS, 40443);
    EXPECT_EQ(d.TotInterf, 1);
    EXPECT_EQ(d.OpcEndPointURL, L"opc.tcp://localhost:4840");
    EXPECT_EQ(d.NameOPCServ, L"TAVROpcUA");
    EXPECT_EQ(d.Cloud, DBString(TAVRDomain::CDomainCFG::s_DefCloud));
    EXPECT_TRUE(d.UsePostgreSQL);
    EXPECT_EQ(d.MSQL, L"");
    EXPECT_EQ(d.User, L"");
    EXPECT_EQ(d.UDPLU, 0);
    EXPECT_EQ(d.PortMail, 0);
    EXPECT_EQ(d.OwnIdent, 0);
    EXPECT_EQ(d.KeyCount(), 0u);
    EXPECT_EQ(d.IPCount(), 0u);
    // Zero numbers and empty texts are left out of the saved element, and so is a Cloud equal to
    // the default. The ports, TotInterf and the OPC texts are written even though they came from
    // defaults.
    EXPECT_EQ(Save(d), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<TAVRDOMAIN TotInterf=\"1\" PortHTTP=\"40080\" PortHTTPS=\"40443\" "
                       "OpcEndPointURL=\"opc.tcp://localhost:4840\" NameOPCServ=\"TAVROpcUA\" UsePostgreSQL=\"1\"/>\n");

    // Present but empty texts take the defaults too.
    d.XMLLoadStr("<TAVRDOMAIN OpcEndPointURL=\"  \" NameOPCServ=\"\" Cloud=\"\"/>");
    EXPECT_EQ(d.OpcEndPointURL, L"opc.tcp://localhost:4840");
    EXPECT_EQ(d.NameOPCServ, L"TAVROpcUA");
}

TEST(ConfigDomain, TotInterfIsClamped)
{
    Env env;
    // Numbers outside 1 to 3 move to the nearer end: 7 becomes 3, -2 becomes 1. A text that is no
    // number gives 1. The fields of the next test behave differently: they fall back to their
    // absent value.
    const std::pair<const char*, int> cases[] = {{"7", 3}, {"3", 3}, {"2", 2}, {"1", 1}, {"0", 1}, {"-2", 1}, {"x", 1}};
    for (auto [text, want] : cases)
    {
        CConfigDomain d;
        d.XMLLoadStr((std::string("<TAVRDOMAIN TotInterf=\"") + text + "\"/>").c_str());
        EXPECT_EQ(d.TotInterf, want) << text;
    }
}

// A number of the settings document past its field, or with letters after it, is told in the
// error log and on screen and read as the field's absent value (never 70000 as 4464, "48000x"
// as 48000); a save leaves the text the server held until the field is given a value.
TEST(ConfigDomain, NumbersPastTheirFieldAreToldAndKeptAsWritten)
{
    Env env;
    struct Row
    {
        const char* attribute;
        // The largest value the field accepts. The loop loads it to prove the limit itself passes,
        // then loads the next number up to prove that one is refused.
        int hi;
        int absent;
        // A pointer to member lets one loop read and set a different field for each row, so a new
        // number field needs just one more row here.
        int CConfigDomain::*field;
    } rows[] = {
        {"UDPHubrik", 65535, 0, &CConfigDomain::UDPHubrik},   {"TCPHubrik", 65535, 0, &CConfigDomain::TCPHubrik},
        {"UDPLU", 65535, 0, &CConfigDomain::UDPLU},           {"UDPVoice", 65535, 0, &CConfigDomain::UDPVoice},
        {"UDPDrv", 65535, 0, &CConfigDomain::UDPDrv},         {"UDPTestSIP", 65535, 0, &CConfigDomain::UDPTestSIP},
        {"PortMail", 65535, 0, &CConfigDomain::PortMail},     {"PortHTTP", 65535, 40080, &CConfigDomain::PortHTTP},
        {"PortHTTPS", 65535, 40443, &CConfigDomain::PortHTTPS}, {"OwnIdent", 16711678, 0, &CConfigDomain::OwnIdent},
        {"TypLogSQL", 3, 0, &CConfigDomain::TypLogSQL},       {"ModeSecurity", 1, 0, &CConfigDomain::ModeSecurity},
        {"DelaySIP", 240, 0, &CConfigDomain::DelaySIP},
    };
    for (const Row& r : rows) {
        {
            CConfigDomain d;
            d.XMLLoadStr((std::string("<TAVRDOMAIN ") + r.attribute + "=\"" + std::to_string(r.hi) + "\"/>").c_str());
            EXPECT_EQ(d.*r.field, r.hi) << r.attribute;
        }
        // For UDPLU the texts are "65536", "65535x", "-1" and "4294967297". The last is 2^32 + 1,
        // which would pass as 1 if it were cut to 32 bits before the range check.
        for (const std::string& text : {std::to_string(r.hi + 1), std::to_string(r.hi) + "x", std::string("-1"),
                                        std::string("4294967297")}) {
            SCOPED_TRACE(std::string(r.attribute) + "=" + text);
            // Has to exist before the load below, because the load is what raises the box. A new
            // one for each text keeps LastText from returning the box of an earlier round.
            TavrMessageBoxScript boxes;
            const std::string bad = std::string(r.attribute) + "=\"" + text + "\"";
            CConfigDomain d;
            d.XMLLoadStr(("<TAVRDOMAIN " + bad + "/>").c_str());
            EXPECT_EQ(d.*r.field, r.absent);
            const std::string words = "Element TAVRDOMAIN, attribute " + std::string(r.attribute) + ": the value \"" +
                                      text + "\" is ";
            // One Env serves the whole table, so the searched words include both attribute and
            // text. That makes them unique to this round, and exactly one log line can be
            // expected.
            EXPECT_EQ(env.LogWith(words).size(), 1u);
            const std::string shown = boxes.LastText().utf8_string();
            // rfind with position 0 tests for a prefix: the box must begin with the same words as
            // the log line, whatever follows them.
            EXPECT_EQ(shown.rfind(words, 0), 0u) << shown;
            EXPECT_NE(Save(d).find(bad), std::string::npos) << "kept as the server held it";
            // The new value has to differ from the absent one, since a field still at its absent
            // value keeps the refused text on save. A PortHTTP of "65536" loads as 40080 and is
            // set to 0; fields whose absent value is 0 get 1, which is within the limit of each of
            // them.
            d.*r.field = r.absent == 0 ? 1 : 0;
            EXPECT_EQ(Save(d).find(bad), std::string::npos) << "a value given replaces it";
        }
    }
}

// The document is read again at every save and its read-back: a value refused once is shown
// once, and the log has it (its repeat filter holds the copies back); a connect and three
// saves stacked twelve boxes of five values.
TEST(ConfigDomain, AValueRefusedAgainIsShownOnceAndLoggedEachTime)
{
    Env env;
    TavrMessageBoxScript boxes;
    const std::string words = "Element TAVRDOMAIN, attribute UDPDrv: the value \"99999\" is ";
    for (int read = 0; read < 3; ++read) {
        // A new document object for each read shows that the memory of what was already told
        // outlives the object: three objects load the same bad value and one box appears.
        CConfigDomain d;
        d.XMLLoadStr("<TAVRDOMAIN UDPDrv=\"99999\"/>");
        EXPECT_EQ(d.UDPDrv, 0);
    }
    EXPECT_GE(env.LogWith(words).size(), 1u);
    EXPECT_EQ(boxes.Count(), 1u);
}

// The gateways and the allowed addresses are read whole as well: "300.1.2.3" is no gateway
// 44.1.2.3; each is told and kept as the server held it.
TEST(ConfigDomain, AddressesPastTheirOctetsAreToldAndKeptAsWritten)
{
    Env env;
    struct Row
    {
        const char* element;
        const char* attribute;
        const char* text;
        int absent;
        // A function instead of a pointer to member, because the gateways are fields of the
        // document while IP and Mask belong to its first entry. Lambdas without captures convert
        // to this type.
        int (*get)(CConfigDomain&);
    } rows[] = {
        {"TAVRDOMAIN", "GTW1", "300.1.2.3", 0, [](CConfigDomain& d) { return d.GTW1; }},
        {"TAVRDOMAIN", "GTW2", "1.2.3.4junk", 0, [](CConfigDomain& d) { return d.GTW2; }},
        {"TAVRDOMAIN", "GTW3", "-1.2.3.4", 0, [](CConfigDomain& d) { return d.GTW3; }},
        {"CfgIP", "IP", "1.2.3.256", 0, [](CConfigDomain& d) { return d.IPEntry(0)->IP; }},
        {"CfgIP", "Mask", "255.255.255", -1, [](CConfigDomain& d) { return d.IPEntry(0)->Mask; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.attribute) + "=" + r.text);
        TavrMessageBoxScript boxes;
        const std::string bad = std::string(r.attribute) + "=\"" + r.text + "\"";
        const bool root = std::string(r.element) == "TAVRDOMAIN";
        CConfigDomain d;
        const std::string entry = std::string(r.attribute) == "IP" ? bad : "IP=\"10.0.0.0\" " + (root ? "" : bad);
        d.XMLLoadStr(("<TAVRDOMAIN " + (root ? bad : std::string()) + "><CfgIP " + entry + "/></TAVRDOMAIN>").c_str());
        ASSERT_EQ(d.IPCount(), 1u);
        EXPECT_EQ(r.get(d), r.absent);
        EXPECT_EQ(env.LogWith("Element " + std::string(r.element) + ", attribute " + r.attribute + ": the value \"" +
                              r.text + "\"")
                      .size(),
                  1u);
        // Writing the entry's own element back is the step that could replace the refused text
        // with the absent value, so it is done explicitly before the save is checked.
        d.IPEntry(0)->XMLUpdate();
        EXPECT_NE(Save(d).find(bad), std::string::npos) << "kept as the server held it";
    }
}

TEST(ConfigDomain, RoundTripKeepsWhatItDoesNotHandle)
{
    Env env;
    CConfigDomain d;
    d.XMLLoadStr("<?xml version=\"1.0\"?>\n"
                 "<TAVRDOMAIN SrvState=\"2\" Trust=\"1\" DSN=\"dispatch\" LimitLog=\"9\" Cloud=\"c.example\" "
                 "PortMail=\"587\" UpdLog=\"1\" PassWD=\" secret \" UsePostgreSQL=\"0\" GTW1=\"10.0.0.1\">"
                 "<Foo a=\"1\"><Bar/></Foo>"
                 "<Key Hash=\"00112233445566778899AABBCCDDEEFF\" Note=\"k1\" Weight=\"5\"/>"
                 "<Key Hash=\"FFEEDDCCBBAA99887766554433221100\" Note=\"k2\" Weight=\"9\" UseCloud=\"1\"/>"
                 "<CfgIP IPv6=\"::ffff:10.0.0.0\" Pref=\"120\" Note=\"office\"/>"
                 "</TAVRDOMAIN>");
    EXPECT_EQ(d.SrvState, 2);
    EXPECT_TRUE(d.Trust);
    // Blanks around the password are dropped on load, and the save below writes the trimmed text.
    EXPECT_EQ(d.PassWD, L"secret");
    EXPECT_EQ(d.Cloud, L"c.example");
    EXPECT_EQ(d.GTW1, 0x0100000A);
    ASSERT_EQ(d.KeyCount(), 2u);
    EXPECT_EQ(d.Key(0)->Note, L"k2") << "the heavier key first";
    EXPECT_EQ(d.Key(1)->Note, L"k1");
    EXPECT_TRUE(d.Key(0)->UseCloud);

    // Setting a number to 0 or a flag to false removes its attribute on save, so neither name may
    // appear in the text; the reload then gives 0 again.
    d.PortMail = 0;
    d.UpdLog = false;
    const std::string text = Save(d);
    // Elements and attributes that were not changed come back as loaded, with two exceptions:
    // PassWD returns trimmed, and UsePostgreSQL, loaded as 0, is written as 1.
    for (const char* kept : {"DSN=\"dispatch\"", "LimitLog=\"9\"", "Cloud=\"c.example\"", "<Foo a=\"1\"><Bar/></Foo>",
                             "Trust=\"1\"", "SrvState=\"2\"", "UsePostgreSQL=\"1\"", "Note=\"office\"",
                             "PassWD=\"secret\"", "GTW1=\"10.0.0.1\""})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
    for (const char* gone : {"PortMail", "UpdLog"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;

    CConfigDomain again;
    again.XMLLoadStr(text.c_str());
    EXPECT_EQ(again.PortMail, 0);
    EXPECT_EQ(again.KeyCount(), 2u);
    EXPECT_EQ(again.IPCount(), 1u);
    EXPECT_EQ(again.FindNote(L"k1")->Weight, 5);
    // Compares pointers, so the lookup by key and the lookup by note must reach the same entry,
    // not merely equal ones.
    EXPECT_EQ(again.FindKey(again.FindNote(L"k2")->m_Key), again.FindNote(L"k2"));

    // A document without Trust saves without it.
    CConfigDomain plain;
    plain.XMLLoadStr("<TAVRDOMAIN/>");
    EXPECT_EQ(Save(plain).find("Trust"), std::string::npos);
}

TEST(ConfigDomain, AKeyOfThirtyTwoZerosIsTheDefaultKey)
{
    Env env;
    CConfigDomain d;
    d.XMLLoadStr("<TAVRDOMAIN><Key Hash=\"00000000000000000000000000000000\" Note=\"def\"/><Key Note=\"none\"/>"
                 "</TAVRDOMAIN>");
    CKeySys def;
    def.SetDefault();
    ASSERT_FALSE(def.IsEmpty());
    EXPECT_EQ(d.FindNote(L"def")->m_Key, def);
    // A Key element without a Hash still makes an entry, and its key stays empty instead of
    // becoming the default one.
    EXPECT_TRUE(d.FindNote(L"none")->m_Key.IsEmpty());
}

TEST(ConfigDomain, EntriesAreAddedEditedAndRemovedInPlace)
{
    Env env;
    CConfigDomain d;
    d.XMLLoadStr("<TAVRDOMAIN><Other/></TAVRDOMAIN>");
    // An entry is made in three steps: fill its fields, put it in the document's list, then call
    // XMLAdd to create its element. The list and the XML are separate, so leaving out either step
    // would make them disagree.
    auto* key = new TAVRDomain::CDomainKey(&d);
    key->m_Key.Set(L"0102030405060708090A0B0C0D0E0F10");
    key->Note = L"new";
    key->Weight = 3;
    d.m_Child.push_back(key);
    key->XMLAdd();
    auto* ip = new CPermissibleIP(&d);
    ip->IPv6 = A("2001:db8::");
    ip->Pref = 32;
    d.m_IPs.push_back(ip);
    ip->XMLAdd();
    EXPECT_EQ(Save(d), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<TAVRDOMAIN TotInterf=\"1\" PortHTTP=\"40080\" PortHTTPS=\"40443\" "
                       "OpcEndPointURL=\"opc.tcp://localhost:4840\" NameOPCServ=\"TAVROpcUA\" UsePostgreSQL=\"1\">"
                       "<Other/><Key Hash=\"0102030405060708090A0B0C0D0E0F10\" Note=\"new\" Weight=\"3\"/>"
                       "<CfgIP IPv6=\"2001:db8::\" Mask=\"255.255.255.255\" Pref=\"32\"/></TAVRDOMAIN>\n");
    // Undoes the adding: the element goes first, while the entry is still alive, then the list's
    // pointer. Remove does not free the entry, so the delete is the caller's.
    key->XMLRemove();
    d.m_Child.Remove(key);
    delete key;
    EXPECT_EQ(Save(d).find("<Key"), std::string::npos);
}

TEST(ConfigDomain, AnotherRootLoadsFreshValuesAndCannotBeWritten)
{
    Env env;
    CConfigDomain d;
    // A well-formed document with another root is no error at load. The object returns to its
    // constructed values (MSQL "localhost", not empty), and SrvState and the Key under that root
    // are not read.
    d.XMLLoadStr("<Other SrvState=\"3\"><Key Note=\"x\"/></Other>");
    EXPECT_EQ(d.SrvState, 0);
    EXPECT_EQ(d.MSQL, L"localhost");
    EXPECT_EQ(d.KeyCount(), 0u);
    EXPECT_EQ(d.m_Elem, nullptr);
    // With no root element there is nowhere to write, so the update throws; text that is not XML
    // fails earlier, in the load itself.
    EXPECT_EQ(ErrorOf([&] { d.XMLUpdate(); }), "Error append parameters MSQL elements TAVRDOMAIN");
    EXPECT_EQ(ErrorOf([&] { d.XMLLoadStr("<not xml"); }), "Error loadXML");
}

TEST(ConfigDomain, FilesAreForTheOwnerAndAMissingFileIsAnEmptyDocument)
{
    Env env;
    CConfigDomain d;
    d.XMLLoadFile((env.Home() + "/none.xml").c_str());
    // Unlike a document with another root, a missing file leaves a root element in place, so the
    // update and save below work.
    ASSERT_NE(d.m_Elem, nullptr);
    d.PassWD = L"pw";
    d.XMLUpdate();
    const std::string path = env.Home() + "/domain.xml";
    d.XMLSaveFile(path.c_str());
    EXPECT_EQ(FileMode(path), 0600);
    // The file's declaration spells the encoding in lower case, while the text from XMLSaveStr has
    // it in upper case; a comparison of the two has to allow for that.
    EXPECT_EQ(ReadFile(path).rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u);
    CConfigDomain back;
    back.XMLLoadFile(path.c_str());
    EXPECT_EQ(back.PassWD, L"pw");
    EXPECT_EQ(ErrorOf([&] { d.XMLSaveFile("/nonexistent-dir/x.xml"); }),
              g_StringENU ? "Error XMLDOMSave->save: /nonexistent-dir/x.xml - the folder does not exist"
                          : "Ошибка XMLDOMSave->save: /nonexistent-dir/x.xml - папка не существует");

    writefaults::Target t;
    t.name = "domain.xml";
    // ErrorOf gives "none" when nothing was thrown, which is turned here into the success flag the
    // fault checks expect.
    t.save = [&d](const std::string& p) { return ErrorOf([&] { d.XMLSaveFile(p.c_str()); }) == "none"; };
    writefaults::ExpectOldFileKept(t);
}

TEST(ConfigDomain, AllowedAddresses)
{
    Env env;
    CConfigDomain d;
    d.XMLLoadStr("<TAVRDOMAIN/>");
    EXPECT_TRUE(d.IsPermissibleIP(A("2001:db8::1"))) << "an empty list allows everything";

    struct Case
    {
        const char* entry;
        // Counted over all 128 bits, so a range of IPv4 addresses adds 96: 120 stands for /24 and
        // 100 for /4.
        int pref;
        const char* addr;
        bool allowed;
    };
    const Case cases[] = {
        {"::ffff:10.0.0.0", 120, "::ffff:10.0.0.77", true},
        {"::ffff:10.0.0.0", 120, "::ffff:10.0.1.1", false},
        {"::ffff:0.0.0.0", 100, "::ffff:15.1.1.1", true},
        {"::ffff:0.0.0.0", 100, "::ffff:16.0.0.1", false},
        {"::ffff:10.0.0.0", 120, "::1", true},
        {"::ffff:10.0.0.0", 120, "::ffff:127.0.0.1", true},
        {"2001:db8::", 32, "2001:db8:ffff::1", true},
        {"2001:db8::", 32, "2001:db9::1", false},
        {"2001:db8::5", 200, "2001:db8::5", true},
        {"2001:db8::5", 200, "2001:db8::6", false},
        {"2001:db8::", 0, "fe80::1", true},
    };
    for (const Case& c : cases)
    {
        CConfigDomain one;
        one.XMLLoadStr((std::string("<TAVRDOMAIN><CfgIP IPv6=\"") + c.entry + "\" Pref=\"" + std::to_string(c.pref) +
                        "\"/></TAVRDOMAIN>")
                           .c_str());
        EXPECT_EQ(one.IsPermissibleIP(A(c.addr)), c.allowed) << c.entry << "/" << c.pref << " " << c.addr;
    }
    CConfigDomain two;
    two.XMLLoadStr("<TAVRDOMAIN><CfgIP IPv6=\"2001:db8::\" Pref=\"64\"/><CfgIP IPv6=\"::ffff:192.168.1.0\" "
                   "Pref=\"120\"/></TAVRDOMAIN>");
    // The first entry does not match, so the search has to go on to the second.
    EXPECT_TRUE(two.IsPermissibleIP(A("::ffff:192.168.1.20")));
    EXPECT_EQ(two.FindIP(A("::ffff:192.168.1.0")), two.IPEntry(1));
    EXPECT_EQ(two.FindIP(A("::ffff:192.168.1.1")), nullptr);
}

TEST(ConfigDomain, AddressFormsConvertBothWays)
{
    Env env;
    struct Case
    {
        const char* ip;
        const char* mask;
        const char* v6;
        int pref;
    };
    const Case cases[] = {
        {"192.168.1.0", "255.255.255.0", "::ffff:192.168.1.0", 120},
        {"10.1.2.3", "255.255.255.255", "::ffff:10.1.2.3", 128},
        {"10.0.0.0", "0.0.0.0", "::ffff:10.0.0.0", 96},
        {"172.16.0.0", "255.240.0.0", "::ffff:172.16.0.0", 108},
    };
    for (const Case& c : cases)
    {
        CConfigDomain d;
        d.XMLLoadStr((std::string("<TAVRDOMAIN><CfgIP IP=\"") + c.ip + "\" Mask=\"" + c.mask + "\"/></TAVRDOMAIN>")
                         .c_str());
        d.IP4to6();
        CPermissibleIP* e = d.IPEntry(0);
        EXPECT_TRUE(isEqIPv6(e->IPv6, A(c.v6))) << c.ip;
        EXPECT_EQ(e->Pref, c.pref) << c.ip;
        // The element was rewritten: a reload keeps both forms, a zero mask included.
        CConfigDomain back;
        back.XMLLoadStr(Save(d).c_str());
        EXPECT_EQ(back.IPEntry(0)->Pref, c.pref);
        // Both IPv4 fields are spoiled first, so the checks pass only if IP6to4 works them out
        // again from IPv6 and Pref.
        e->IP = 0;
        e->Mask = 0x12345678;
        d.IP6to4();
        in_addr ip{}, mask{};
        std::memcpy(&ip, &e->IP, 4);
        std::memcpy(&mask, &e->Mask, 4);
        // inet_ntoa returns a static buffer that its next call overwrites, so each result is
        // compared before the other is made.
        EXPECT_STREQ(inet_ntoa(ip), c.ip);
        EXPECT_STREQ(inet_ntoa(mask), c.mask);
        CConfigDomain again;
        again.XMLLoadStr(Save(d).c_str());
        EXPECT_EQ(again.IPEntry(0)->Mask, e->Mask) << c.mask;
    }
    // An entry without IPv4 address and an IPv6 entry stay as they are.
    CConfigDomain d;
    d.XMLLoadStr("<TAVRDOMAIN><CfgIP IPv6=\"2001:db8::\" Pref=\"48\"/></TAVRDOMAIN>");
    d.IP4to6();
    d.IP6to4();
    EXPECT_EQ(d.IPEntry(0)->IP, 0);
    EXPECT_EQ(d.IPEntry(0)->Pref, 48);
}

TEST(ConfigDomain, TypedPrefixes)
{
    // A mapped IPv4 address takes 1 to 32 and stores 96 more (24 becomes 120); other addresses
    // take 1 to 128 unchanged. Anything else gives -1, including 0, although a stored 0 is valid
    // in a document and matches everything.
    const struct
    {
        const char* addr;
        int typed;
        int stored;
    } cases[] = {
        {"::ffff:192.168.1.0", 24, 120}, {"::ffff:192.168.1.0", 32, 128}, {"::ffff:192.168.1.0", 1, 97},
        {"::ffff:192.168.1.0", 33, -1},  {"::ffff:192.168.1.0", 0, -1},   {"2001:db8::", 128, 128},
        {"2001:db8::", 129, -1},         {"2001:db8::", 0, -1},           {"2001:db8::", 33, 33},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CPermissibleIP::StoredPrefix(A(c.addr), c.typed), c.stored) << c.addr << "/" << c.typed;
        // Refused prefixes have no stored form to turn back, so the reverse direction is checked
        // just for accepted ones: 120 is shown as 24 again.
        if (c.stored > 0)
        {
            EXPECT_EQ(CPermissibleIP::ShownPrefix(A(c.addr), c.stored), c.typed);
        }
    }
}

TEST(ConfigDomain, CloudAddress)
{
    Env env;
    // The first item of the IpCloud list wins over Cloud. When that item is empty, as in
    // ";b.example", Cloud is used and the second item is not tried.
    const std::pair<const char*, const char*> cases[] = {
        {"IpCloud=\"a.example;b.example\" Cloud=\"c.example\"", "a.example"},
        {"IpCloud=\"a.example\" Cloud=\"c.example\"", "a.example"},
        {"IpCloud=\";b.example\" Cloud=\"c.example\"", "c.example"},
        {"Cloud=\"c.example\"", "c.example"},
    };
    for (auto [attrs, want] : cases)
    {
        CConfigDomain d;
        d.XMLLoadStr((std::string("<TAVRDOMAIN ") + attrs + "/>").c_str());
        EXPECT_EQ(d.GetAddrCloud().ToStr(), want) << attrs;
    }
}

}  // namespace
