// The checks of the settings pages and dialogs as tables of cases: the network page's
// ranges and port clashes, the notifications, OPC UA, web and SIP ranges, the unit key rules
// and the key dialog's checks, the naming of imported keys, users and teams, the allowed
// addresses, the connection list and the test call's request.
#include "documents/Cloud.h"
#include "documents/ConfigDomain.h"
#include "pages/PageRules.h"

#include "support/MerovaxTestSupport.h"
#include "support/StandInDocs.h"

#include "base/Utils.h"
#include "model/Team.h"
#include "model/Users.h"
#include "ui/Validators.h"

#include <gtest/gtest.h>

#include <memory>

using namespace merovaxtest;

namespace {

// ---- network ---------------------------------------------------------------------------------

CNetPorts Good()
{
    // Both hubrik ports are 49000 and still pass, since UDP and TCP count their ports separately.
    // The zeros mean "not used". Table cases change single fields of this set, so it must stay
    // free of errors.
    CNetPorts p;
    p.hubrikUdp = 49000;
    p.hubrikTcp = 49000;
    p.lu = 48000;
    p.voice = 48001;
    p.drv = 0;
    p.sipTest = 0;
    p.ident = 12345678;
    return p;
}

TEST(NetRules, RangesInOrderThenTheFirstClashingPair)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they change the
        // copy they are given.
        void (*edit)(CNetPorts&);
        unsigned short text;
        int port;
    };
    // A port must lie above 4999 and below 65535. Zero is allowed for voice, sipTest, drv and
    // hubrikTcp, but not for lu or hubrikUdp. A range error returns its own text with port 0,
    // whereas a clash returns 10496 and the shared port.
    const Case cases[] = {
        {"good", [](CNetPorts&) {}, 0, 0},
        {"data 4999", [](CNetPorts& p) { p.lu = 4999; }, 10427, 0},
        {"data 65535", [](CNetPorts& p) { p.lu = 65535; }, 10427, 0},
        {"data 0", [](CNetPorts& p) { p.lu = 0; }, 10427, 0},
        {"data 65534", [](CNetPorts& p) { p.lu = 65534; }, 0, 0},
        {"voice 0", [](CNetPorts& p) { p.voice = 0; }, 0, 0},
        {"voice 4999", [](CNetPorts& p) { p.voice = 4999; }, 10428, 0},
        {"sip 65535", [](CNetPorts& p) { p.sipTest = 65535; }, 10429, 0},
        {"hubrik udp 0", [](CNetPorts& p) { p.hubrikUdp = 0; }, 10430, 0},
        {"hubrik tcp 0", [](CNetPorts& p) { p.hubrikTcp = 0; }, 0, 0},
        {"hubrik tcp 4999", [](CNetPorts& p) { p.hubrikTcp = 4999; }, 10431, 0},
        {"ident top", [](CNetPorts& p) { p.ident = 16711678; }, 0, 0},
        {"ident above", [](CNetPorts& p) { p.ident = 16711679; }, 10432, 0},
        {"ident below", [](CNetPorts& p) { p.ident = 9999999; }, 10432, 0},
        {"two ranges: the first reported", [](CNetPorts& p) { p.ident = 1; p.voice = 1; }, 10428, 0},
        {"zeros never clash", [](CNetPorts& p) { p.voice = p.sipTest = p.drv = 0; }, 0, 0},
        {"drv = sip", [](CNetPorts& p) { p.drv = p.sipTest = 47000; }, 10496, 47000},
        {"tcp = data is fine", [](CNetPorts& p) { p.hubrikTcp = 48000; }, 0, 0},
        {"drv without range, clash only", [](CNetPorts& p) { p.drv = 99999; }, 0, 0},
        {"several clashes: hubrik first",
         [](CNetPorts& p) {
             // This makes two clashes, 48000 between voice and lu and 49000 between drv and
             // hubrikUdp. The expected 49000 fixes the order in which pairs are compared.
             p.voice = p.lu;
             p.drv = p.hubrikUdp;
         },
         10496, 49000},
        {"data = sip", [](CNetPorts& p) { p.sipTest = 48000; }, 10496, 48000},
    };
    for (const Case& c : cases)
    {
        // Starting from a fresh set keeps one case's edit out of the next.
        CNetPorts p = Good();
        c.edit(p);
        const CPageCheck r = CNetRules::Check(p);
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.port, c.port) << c.name;
    }
}

// ---- notifications, OPC UA, web, debugging, SIP ---------------------------------------------

TEST(PageRules, NotificationsOpcWebDebugAndSip)
{
    struct Alert
    {
        bool email;
        const char* smtp;
        const char* box;
        int port;
        bool sip;
        int delay;
        unsigned short text;
    };
    // The e-mail fields are checked in the order server, mailbox, port, and the first fault is
    // returned. Ports 1 and 65534 pass, 0 and 65535 do not. A server of one blank passes, as the
    // text is not trimmed. The delay counts only with the SIP switch on, where 240 passes and 241
    // and -1 fail.
    const Alert alerts[] = {
        {false, "", "", 0, false, 999, 0},     {true, "", "", 25, false, 0, 10310},
        {true, "smtp", "", 25, false, 0, 10311}, {true, "smtp", "a@b", 0, false, 0, 10312},
        {true, "smtp", "a@b", 65535, false, 0, 10312}, {true, "smtp", "a@b", 1, false, 0, 0},
        {true, " ", "a@b", 65534, false, 0, 0}, {false, "", "", 0, true, 240, 0},
        {false, "", "", 0, true, 241, 10076},  {false, "", "", 0, true, -1, 10076},
        {false, "", "", 0, false, -1, 0},
    };
    for (const Alert& a : alerts)
        EXPECT_EQ(CAlertRules::Check(a.email, a.smtp, a.box, a.port, a.sip, a.delay), a.text)
            << a.smtp << "|" << a.box << "|" << a.port << "|" << a.delay;

    EXPECT_EQ(COpcRules::Check(false, "", "", 1, ""), 0);
    EXPECT_EQ(COpcRules::Check(true, "", "", 1, ""), 10474);
    EXPECT_EQ(COpcRules::Check(true, "opc", "", 1, ""), 10475);
    // The last text is demanded when the number before it is 1. With 0 the same empty text passes.
    EXPECT_EQ(COpcRules::Check(true, "opc", "n", 1, ""), 10476);
    EXPECT_EQ(COpcRules::Check(true, "opc", "n", 0, ""), 0);
    EXPECT_EQ(COpcRules::Check(true, " ", " ", 1, " "), 0);

    // With the web service off the ports are not looked at, so even 70000 gives no message.
    // Switched on, either port alone can fail the check.
    EXPECT_EQ(CWebRules::Check(false, 0, 70000), 0);
    EXPECT_EQ(CWebRules::Check(true, 65535, 443), 10469);
    EXPECT_EQ(CWebRules::Check(true, 80, 0), 10469);
    EXPECT_EQ(CWebRules::Check(true, 80, 443), 0);

    // The two notices are independent: the switch brings 10326, and a number other than zero
    // brings 10327. They come as a list because both can apply at once.
    EXPECT_EQ(CDebugRules::Notices(true, 2), (std::vector<unsigned short>{10326, 10327}));
    EXPECT_TRUE(CDebugRules::Notices(false, 0).empty());
    EXPECT_EQ(CDebugRules::Notices(false, 7), std::vector<unsigned short>{10327});

    struct Sip
    {
        int wait;
        int duration;
        unsigned short text;
        int low;
        int high;
    };
    // Zero is accepted for either value and skips its range; otherwise the wait must be 30 to 120
    // and the duration 180 to 360. With 29 and 361 both are wrong and the wait is reported. low
    // and high carry the limits for the message and stay 0 when all is well.
    const Sip sips[] = {{0, 0, 0, 0, 0},          {30, 180, 0, 0, 0},         {120, 360, 0, 0, 0},
                        {29, 0, 10067, 30, 120},  {121, 0, 10067, 30, 120},   {0, 179, 10068, 180, 360},
                        {0, 361, 10068, 180, 360}, {29, 361, 10067, 30, 120}};
    for (const Sip& s : sips)
    {
        const CPageCheck c = CSipRules::Check(s.wait, s.duration);
        EXPECT_EQ(c.text, s.text) << s.wait << " " << s.duration;
        EXPECT_EQ(c.low, s.low);
        EXPECT_EQ(c.high, s.high);
    }
}

// ---- unit keys -------------------------------------------------------------------------------

TEST(KeyRules, StrengthForTheCloudService)
{
    // A strong key has at least eight characters, contains both letters and digits and never
    // repeats a character three times in a row. abc123x fails with seven characters, aaab1234 by
    // its three a's, while aab12345 passes. a1a1a1a1a111 is long and mixed but ends in 111.
    const std::pair<const char*, bool> cases[] = {
        {"", false},           {"abc123x", false},    {"abc123xy", true},   {"abcdefgh", false},
        {"12345678", false},   {"aaab1234", false},   {"aab12345", true},   {"ab12cc34dd", true},
        {"x1yyy234", false},   {"1", false},          {"11a22b33", true},
        {"a1a1a1a1a111", false},
    };
    for (const auto& [key, strong] : cases)
        EXPECT_EQ(CKeyRules::Strong(wxString::FromUTF8(key)), strong) << key;
}

TEST(KeyRules, TheKeyDialogsChecksInOrder)
{
    Env env;
    TAVRDomain::CDomainCFG doc;
    doc.XMLLoadStr(ConfigDoc().c_str());  // key "main"
    CKeySys used;
    used.Create(L"secret-key");
    // The stored key is replaced by one derived from a known text, so that typing secret-key in a
    // case meets a key already in the document.
    doc.Key(0)->m_Key = used;

    struct Case
    {
        const char* name;
        bool edit;
        const char* key;
        const char* repeat;
        const char* keyName;
        unsigned short text;
    };
    // 1111111 and 2222222 are what the two fields show before anyone types. They differ on
    // purpose: an untouched new key fails the repeat, while in an edit the same pair means that
    // the key stays. The checks run from the name through the key and its repeat to the search for
    // duplicates.
    const Case cases[] = {
        {"no name first", false, "1111111", "2222222", "", 10347},
        {"untouched new key fails the repeat", false, "1111111", "2222222", "k", 10348},
        {"empty key", false, "", "", "k", 10338},
        {"repeat differs", false, "abc", "abd", "k", 10348},
        {"single character is a key", false, "x", "x", "k", 0},
        {"a key already set", false, "secret-key", "secret-key", "k", 10350},
        {"a name already used", false, "other-key", "other-key", "main", 10351},
        {"names differ in case", false, "other-key", "other-key", "Main", 0},
        {"edit keeps the key", true, "1111111", "2222222", "renamed", 0},
        {"edit keeps its own name", true, "1111111", "2222222", "main", 0},
    };
    for (const Case& c : cases)
    {
        TAVRDomain::CDomainKey fresh(&doc);
        // For an edit this refers to the entry inside the document, so Contr writes straight into
        // it. A new entry belongs to the loop and is not added to the document.
        TAVRDomain::CDomainKey& entry = c.edit ? *doc.Key(0) : fresh;
        const CKeySys before = entry.m_Key;
        const CPageCheck r = CKeyRules::Contr(doc, entry, c.edit, wxString::FromUTF8(c.key),
                                              wxString::FromUTF8(c.repeat), wxString::FromUTF8(c.keyName), 7, true);
        EXPECT_EQ(r.text, c.text) << c.name;
        if (c.text == 10350)
        {
            // The suffix names the entry that already holds the key, so the message can say where
            // it is.
            EXPECT_EQ(r.suffix, " \"main\"") << c.name;
        }
        if (c.text == 0)
        {
            // A passed check has also stored the name, the weight 7 and the cloud switch; Contr
            // both checks and writes.
            EXPECT_EQ(entry.Note, DBString(wxString::FromUTF8(c.keyName).wc_str())) << c.name;
            EXPECT_EQ(entry.Weight, 7);
            EXPECT_TRUE(entry.UseCloud);
            if (c.edit)
                EXPECT_EQ(entry.m_Key, before) << c.name;
            else
            {
                CKeySys expected;
                // The stored key is derived from the typed text by Create, not read as hex digits
                // as Set does.
                expected.Create(wxString::FromUTF8(c.key).wc_str());
                EXPECT_EQ(entry.m_Key, expected) << c.name;
            }
        }
        if (c.edit)
        {
            // Edits change the one document that the cases share. Without putting the values back,
            // the case after "renamed" would no longer find its entry under the name main, and the
            // old weight 7 would hide a missing store.
            doc.Key(0)->Note = L"main";
            doc.Key(0)->Weight = 3;
            doc.Key(0)->UseCloud = false;
        }
    }
}

TEST(KeyImport, NamesWeightsAndWhatIsAlreadyKnown)
{
    Env env;
    std::tm t{};
    // std::tm counts years from 1900 and months from zero, so month 2 is March and the prefix
    // reads 24 03 05, then 14 07 09 for the time.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    EXPECT_EQ(CKeyImport::Prefix(t), L"Key240305140709_");

    TAVRDomain::CDomainCFG doc;
    doc.XMLLoadStr(ConfigDoc().c_str());
    const CKeySys known = doc.Key(0)->m_Key;
    CKeySys a, b;
    a.Set(L"0102030405060708090A0B0C0D0E0F10");
    b.Set(L"A102030405060708090A0B0C0D0E0F10");

    EXPECT_EQ(CKeyImport::Add(doc, {}, L"P_").result, CKeyImport::resNoKeys);
    // The two empty outcomes are kept apart: no keys were given at all, or all of those given are
    // known. Neither may change the document.
    EXPECT_EQ(CKeyImport::Add(doc, {{known, 4}}, L"P_").result, CKeyImport::resNoNew);
    EXPECT_EQ(doc.KeyCount(), 1u);

    // Two new keys in key order, weights from the lifts; the known one is skipped.
    CKeyImport::Result r = CKeyImport::Add(doc, {{b, 1}, {known, 9}, {a, 5}}, L"P_");
    EXPECT_EQ(r.result, CKeyImport::resAdded);
    EXPECT_EQ(r.count, 2);
    EXPECT_FALSE(r.tooMany);
    ASSERT_EQ(doc.KeyCount(), 3u);
    EXPECT_EQ(doc.Key(1)->Note, L"P_001");
    EXPECT_EQ(doc.Key(1)->m_Key, a);
    EXPECT_EQ(doc.Key(1)->Weight, 5);
    EXPECT_EQ(doc.Key(2)->Note, L"P_002");
    EXPECT_EQ(doc.Key(2)->Weight, 1);
    // Imported keys start with the cloud switch off.
    EXPECT_FALSE(doc.Key(2)->UseCloud);

    // The same prefix a second time continues after the names taken.
    CKeySys c;
    c.Set(L"B102030405060708090A0B0C0D0E0F10");
    r = CKeyImport::Add(doc, {{c, 2}}, L"P_");
    EXPECT_EQ(doc.Key(3)->Note, L"P_003");
    // The entries are in the document.
    std::string text;
    // The tree is brought up to date before it is written to text. The search then looks for the
    // name, the key in hex and the weight as attributes.
    doc.XMLUpdate();
    doc.XMLSaveStr(text);
    EXPECT_NE(text.find("Note=\"P_003\""), std::string::npos);
    EXPECT_NE(text.find("Hash=\"B102030405060708090A0B0C0D0E0F10\""), std::string::npos);
    EXPECT_NE(text.find("Weight=\"2\""), std::string::npos);

    // When every number is taken the import stops with "too many".
    for (int n = 4; n <= 9999; ++n)
    {
        auto* k = new TAVRDomain::CDomainKey(&doc);
        wchar_t name[16];
        // %03d pads to at least three digits, in the same form as the names the import gives: 4
        // becomes P_004, and 1000 simply has four digits. The longest name, P_9999, fits easily
        // into the buffer.
        std::swprintf(name, 16, L"P_%03d", n);
        k->Note = name;
        doc.m_Child.push_back(k);
    }
    CKeySys d;
    d.Set(L"C102030405060708090A0B0C0D0E0F10");
    r = CKeyImport::Add(doc, {{d, 1}}, L"P_");
    EXPECT_TRUE(r.tooMany);
    EXPECT_EQ(r.count, 0);
    // A key that finds no free number must not be left half added: the count is 0 and the document
    // does not know it.
    EXPECT_EQ(doc.FindKey(d), nullptr);
}

// ---- teams and users ------------------------------------------------------------------------

TEST(TeamUserRules, NamesAndPasswords)
{
    Env env;
    CCloud cloud;
    cloud.XMLLoadStr(StructDoc());
    TAVRCloud::CTeamB* team = cloud.Team(0);
    EXPECT_EQ(CTeamRules::Check(cloud, nullptr, false, ""), 10464);
    EXPECT_EQ(CTeamRules::Check(cloud, nullptr, false, "Team One"), 10463);
    // Team names are compared with upper and lower case kept apart, so "team one" is free beside
    // "Team One".
    EXPECT_EQ(CTeamRules::Check(cloud, nullptr, false, "team one"), 0);
    EXPECT_EQ(CTeamRules::Check(cloud, team, true, "Team One"), 0) << "its own name";
    EXPECT_EQ(CTeamRules::Check(cloud, team, true, "Other"), 0);

    EXPECT_EQ(CUserRules::BadChars("Abc!~09"), "");
    // Allowed are the characters from '!' to '~', the two ends tested just above. The refused ones
    // come back in the order of the text: blank, the Cyrillic letter and 0x7F.
    EXPECT_EQ(CUserRules::BadChars(wxString::FromUTF8("a bЖc\x7f")), wxString::FromUTF8(" Ж\x7f"));

    struct Case
    {
        const char* name;
        bool edit;
        const char* user;
        const char* pass;
        const char* repeat;
        unsigned short text;
        bool keep;
    };
    // The name is checked first, then the password. Both placeholders untouched mean "keep the
    // password" in an edit, but a failed repeat for a new user. Changing just one field fails the
    // repeat as well.
    const Case cases[] = {
        {"no name", true, "", "1111111", "2222222", 10455, false},
        {"edit untouched keeps the password", true, "u", "1111111", "2222222", 0, true},
        {"new untouched fails the repeat", false, "u", "1111111", "2222222", 10457, false},
        {"password only in one field", true, "u", "newpass", "2222222", 10457, false},
        {"empty password", false, "u", "", "", 10456, false},
        {"blank and cyrillic", false, "u", "a bЖ", "a bЖ", 10479, false},
        {"good", false, "u", "Pa$$w0rd", "Pa$$w0rd", 0, false},
    };
    for (const Case& c : cases)
    {
        // keep starts as the opposite of what is expected, so a call that forgets to set it fails
        // the case.
        bool keep = !c.keep;
        const CPageCheck r = CUserRules::Contr(c.edit, wxString::FromUTF8(c.user), wxString::FromUTF8(c.pass),
                                               wxString::FromUTF8(c.repeat), keep);
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(keep, c.keep) << c.name;
        if (c.text == 10479)
        {
            EXPECT_EQ(r.suffix, wxString::FromUTF8(" Ж")) << c.name;
        }
    }

    TAVRCloud::CUserTeam* admin = team->m_TabUser.User(0);
    EXPECT_EQ(CUserRules::Duplicate(*admin, true, "admin"), 0);
    // The new user is built for the table but is not in it, so the clash can come only from the
    // stored admin.
    TAVRCloud::CUserTeam fresh(&team->m_TabUser);
    EXPECT_EQ(CUserRules::Duplicate(fresh, false, "admin"), 10454);
    EXPECT_EQ(CUserRules::Duplicate(fresh, false, "Admin"), 0);
    // An empty name is no duplicate; Contr reports it with its own text, 10455.
    EXPECT_EQ(CUserRules::Duplicate(fresh, false, ""), 0);

    // Storing keeps the other flag bits and, with the placeholders, the password.
    admin->Flags = 0x10 | TAVRCloud::UserA::flagAdmin;
    CUserRules::Store(*admin, "boss", "note", false, true, true, "ignored");
    EXPECT_EQ(admin->Flags, 0x10 | TAVRCloud::UserA::flagLocked);
    EXPECT_EQ(admin->PassWd, L"user-secret");
    EXPECT_EQ(admin->Name, L"boss");
    EXPECT_EQ(admin->Comment, L"note");
    // With keep false the new password is taken. Admin and locked together are the 3 in the
    // expected flags.
    CUserRules::Store(*admin, "boss", "", true, true, false, "N3w!");
    EXPECT_EQ(admin->PassWd, L"N3w!");
    EXPECT_EQ(admin->Flags, 0x10 | 3);
}

// ---- allowed addresses ---------------------------------------------------------------------

TEST(IPRules, PrefixesByKindAndDuplicates)
{
    Env env;
    TAVRDomain::CDomainCFG doc;
    doc.XMLLoadStr(ConfigDoc(0, 48000, 0, "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\"/>"
                                           "<CfgIP IPv6=\"2001:db8::\" Pref=\"32\"/>")
                       .c_str());
    // The parsed result is used without a check, so every address text in this test has to be
    // valid.
    auto addr = [](const char* text) { return *ParseIPv6Text(text); };
    struct Case
    {
        const char* addr;
        int prefix;
        unsigned short text;
        int high;
    };
    const Case cases[] = {
        {"10.0.0.0", 24, 0, 0},         {"10.0.0.0", 32, 0, 0},         {"10.0.0.0", 33, 10080, 32},
        {"10.0.0.0", 0, 10080, 32},     {"2001:db9::", 128, 0, 0},      {"2001:db9::", 129, 10080, 128},
        {"2001:db9::", 0, 10080, 128},  {"192.168.1.0", 16, 10078, 0},  {"::ffff:192.168.1.0", 24, 10078, 0},
        {"2001:db8::", 64, 10078, 0},
    };
    for (const Case& c : cases)
    {
        const CPageCheck r = CIPRules::Check(doc, nullptr, addr(c.addr), c.prefix);
        EXPECT_EQ(r.text, c.text) << c.addr << "/" << c.prefix;
        EXPECT_EQ(r.high, c.high) << c.addr << "/" << c.prefix;
    }
    // The entry itself is no duplicate.
    EXPECT_EQ(CIPRules::Check(doc, doc.IPEntry(0), addr("192.168.1.0"), 24).text, 0);
    EXPECT_EQ(TAVRDomain::CPermissibleIP::StoredPrefix(addr("10.0.0.0"), 24), 120);
}

// ---- connections and the test call ------------------------------------------------------------

TEST(ConnRules, RowsCodesAndTheDropBody)
{
    Env env;
    const std::vector<CConnRow> rows = CConnRules::Parse(ConnectionDoc());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].col[0], "Team One");
    EXPECT_EQ(rows[0].col[5], "9.1.1.1:5000");
    EXPECT_EQ(rows[0].code, 5);
    EXPECT_EQ(rows[1].col[0], "Team Two") << "trimmed";
    EXPECT_EQ(rows[1].code, 70000) << "a code above 32767 keeps its value";
    EXPECT_EQ(rows[2].code, 0) << "no CodConn";
    EXPECT_EQ(rows[2].col[4], "");

    EXPECT_TRUE(CConnRules::Parse("<?xml version=\"1.0\"?><Other><Cli Team=\"x\"/></Other>").empty());
    // The loose text between the elements is passed over, and a Cli without attributes still makes
    // a row.
    EXPECT_TRUE(CConnRules::Parse("<Clients><Cli/>x</Clients>").size() == 1);
    // Broken XML raises an error, unlike a wrong root element, which gives an empty list.
    EXPECT_EQ(ErrorOf([] { CConnRules::Parse("<Clients>"); }), "Error loadXML");

    EXPECT_EQ(CConnRules::DelBody(5), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<DelConnection Cod=\"5\"/>");

    // A code that is no number of its own is told and leaves its row undroppable: "12x" is
    // no connection 12.
    for (const char* code : {"12x", " 12", "-3", "99999999999999999999", "0x1F", ""}) {
        std::vector<DBString> refused;
        const std::vector<CConnRow> bad =
            CConnRules::Parse(std::string("<Clients><Cli Team=\"t\" CodConn=\"") + code + "\"/></Clients>", &refused);
        ASSERT_EQ(bad.size(), 1u) << code;
        EXPECT_EQ(bad[0].code, 0) << code;
        ASSERT_EQ(refused.size(), 1u) << code;
        // rfind with position 0 tests whether the message starts with this text. The wording after
        // the value is left open.
        EXPECT_EQ(refused[0].ToStr().rfind(std::string("Element Cli, attribute CodConn: the value \"") + code, 0), 0u)
            << refused[0].ToStr();
    }
}

TEST(TestSIPRules, ChecksAndTheRequest)
{
    Env env;
    struct Case
    {
        bool modified;
        int port;
        int way;
        const char* dst;
        const char* src;
        const char* account;
        const char* password;
        unsigned short text;
    };
    // Unsaved changes are reported first, then a missing port, then a missing destination. Way 0
    // needs nothing more, way 1 needs source, account and password, and way 2 needs the source
    // alone. An account given with way 2 does not replace the source.
    const Case cases[] = {
        {true, 0, 0, "", "", "", "", 10435},         {false, 0, 0, "", "", "", "", 10436},
        {false, 47000, 0, "", "", "", "", 10437},    {false, 47000, 0, "sip:a@b", "", "", "", 0},
        {false, 47000, 1, "sip:a@b", "", "", "", 10438}, {false, 47000, 1, "sip:a@b", "sip:me", "", "", 10439},
        {false, 47000, 1, "sip:a@b", "sip:me", "acc", "", 10440},
        {false, 47000, 1, "sip:a@b", "sip:me", "acc", "pw", 0},
        {false, 47000, 2, "sip:a@b", "", "acc", "pw", 10438}, {false, 47000, 2, "sip:a@b", "sip:me", "", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTestSIPRules::Check(c.modified, c.port, c.way, c.dst, c.src, c.account, c.password), c.text)
            << c.way << " " << c.dst << " " << c.src << " " << c.account;

    // Empty values leave their attributes out altogether instead of writing them empty.
    EXPECT_EQ(CTestSIPRules::Request("sip:100@pbx", "", "", ""),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TestSIP Dst=\"sip:100@pbx\"/>\n");
    // The ampersand must be escaped for the XML to stay valid, while the Cyrillic letters go out
    // as plain UTF-8, matching the declared encoding.
    EXPECT_EQ(CTestSIPRules::Request("sip:100@pbx", "sip:me@pbx", "me", wxString::FromUTF8("пароль&")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TestSIP Dst=\"sip:100@pbx\" Src=\"sip:me@pbx\" "
              "Login=\"me\" Passwd=\"пароль&amp;\"/>\n");
}

}  // namespace
