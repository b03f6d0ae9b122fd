// The connection list as the report program keeps it: the database settings of an entry,
// their encipherment, the console's attributes left as they are, and the rules of the two
// connection dialogs.
#include "support/QuillonTestSupport.h"

#include "ui/ConnectRules.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace qtest;

namespace {

class ConnectionList : public ::testing::Test
{
protected:
    std::string File() { return m_Home.Home.Path() + "/TAVR/etc/Zandor/ConnectionList.xml"; }
    KeysHome m_Home;
    TestCore m_Core;
};

}  // namespace

TEST_F(ConnectionList, DatabaseSettingsRoundTripEncipheredAndTheConsolesAttributesStay)
{
    tavrtest::WriteFile(File(),
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ListServers Reconnect=\"30\">"
                        "<Server Name=\"Console\" TypServer=\"1\" PortKelvar=\"5009\" FutureAttr=\"kept\"/>"
                        "<Server Name=\"Old\" TypServer=\"4\" SQLPassword=\"plain;pw\"/></ListServers>",
                        0600);
    m_Core.m_Connects.XMLLoadFile(File());
    CServerCFG* console = m_Core.m_Connects.FindServer(L"Console");
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->SQLIsTransit) << "no attribute: through the server";
    EXPECT_EQ(m_Core.m_Connects.FindServer(L"Old")->SQLPassword, L"plain;pw") << "an older plain password";
    console->SQLServer = L"db.local:5432";
    console->SQLUser = L"reports";
    console->SQLPassword = L"Пароль-99";  // nine characters: two blocks
    console->SQLIsTransit = false;
    console->SystemKey = L"KEY123456";
    m_Core.m_Connects.XMLUpdateAll();
    m_Core.m_Connects.XMLSaveFile(File());
    EXPECT_EQ(tavrtest::FileMode(File()), 0600);
    const std::string text = tavrtest::ReadFile(File());
    EXPECT_EQ(text.find("Пароль"), std::string::npos) << "never in the clear";
    EXPECT_EQ(text.find("plain;pw"), std::string::npos);
    EXPECT_NE(text.find("FutureAttr=\"kept\""), std::string::npos);
    EXPECT_NE(text.find("PortKelvar=\"5009\""), std::string::npos);
    EXPECT_NE(text.find("SQLIsTransit=\"0\""), std::string::npos);
    const size_t at = text.find("SQLPassword=\"");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.find('"', at + 13) - (at + 13), 32u) << "two blocks of 16 hex digits";

    TestCore again;
    again.m_Connects.XMLLoadFile(File());
    const CServerCFG* back = again.m_Connects.FindServer(L"Console");
    EXPECT_EQ(back->SQLPassword, L"Пароль-99");
    EXPECT_EQ(back->SQLUser, L"reports");
    EXPECT_FALSE(back->SQLIsTransit);
    EXPECT_EQ(back->SystemKey, L"KEY12345") << "eight characters survive";
    EXPECT_EQ(again.m_Connects.FindServer(L"Old")->SQLPassword, L"plain;pw");
}

TEST_F(ConnectionList, TheConsoleLeavesTheDatabaseAttributesAsTheyAre)
{
    CConnectCFG console;  // the console's own list: no database settings of its own
    console.XMLCreate();
    CServerCFG* e = console.AddServer();
    e->Name = L"S";
    e->XMLUpdate();
    xmlSetProp(e->m_Node, BAD_CAST "SQLPassword", BAD_CAST "00112233445566778899AABBCCDDEEFF");
    e->SQLPassword = L"changed";
    e->XMLUpdate();
    const char* stored = reinterpret_cast<const char*>(xmlGetProp(e->m_Node, BAD_CAST "SQLPassword"));
    EXPECT_STREQ(stored, "00112233445566778899AABBCCDDEEFF");
    xmlFree(const_cast<char*>(stored));
    EXPECT_EQ(xmlHasProp(e->m_Node, BAD_CAST "SQLIsTransit"), nullptr);
}

TEST_F(ConnectionList, ParametersDialogRules)
{
    CServerCFG* a = Entry(m_Core, "A", {"::1", "127.0.0.1", "localhost"}, 50001);
    Entry(m_Core, "B", {"::1"}, 50002);
    ParamsValues v = ConnectRules::Fill(*a);
    EXPECT_TRUE(v.Use2 && v.Use3) << "three addresses tick both boxes";
    EXPECT_EQ(v.KindIndex, 2);
    EXPECT_EQ(v.Access, 1);

    // Enable rule: cloud disables addresses, ports, access and SQL; Add1 drives Add2.
    ParamsEnable e = ConnectRules::Enable(0, true, true, 0);
    EXPECT_TRUE(e.Add1Clear && e.Add2Clear);
    EXPECT_FALSE(e.Addr1 || e.Ports || e.Access || e.SQL);
    e = ConnectRules::Enable(2, false, true, 0);
    EXPECT_TRUE(e.Addr1 && e.SQL && e.Add2Clear);
    EXPECT_FALSE(e.Add2Box || e.Addr2 || e.Addr3);
    e = ConnectRules::Enable(1, true, false, 1);
    EXPECT_TRUE(e.Add2Box && e.Addr2);
    EXPECT_FALSE(e.Addr3 || e.SQL);

    struct Check
    {
        const char* what;
        std::function<void(ParamsValues&)> change;
        int id;
    };
    const Check checks[] = {
        {"no name", [](ParamsValues& p) { p.Name.clear(); }, 3204},
        {"no address", [](ParamsValues& p) { p.Addr1.clear(); }, 3176},
        {"cloud needs no address", [](ParamsValues& p) { p.Addr1.clear(), p.KindIndex = 0; }, 0},
        {"empty second", [](ParamsValues& p) { p.Addr2.clear(); }, 3205},
        {"empty third", [](ParamsValues& p) { p.Addr3.clear(); }, 3206},
        {"another's name", [](ParamsValues& p) { p.Name = "B"; }, 3177},
        {"its own name", [](ParamsValues&) {}, 0},
    };
    for (const Check& c : checks) {
        ParamsValues p = v;
        c.change(p);
        EXPECT_EQ(ConnectRules::Check(p, *a), c.id) << c.what;
    }

    ParamsValues p = v;
    p.Use3 = false;
    p.SystemKey = "NEWKEY";
    p.Access = 0;
    p.SQLPassword = "pw";
    ASSERT_TRUE(ConnectRules::Write(p, &v, *a, false));
    EXPECT_EQ(a->IPorDNS.size(), 2u);
    EXPECT_TRUE(a->SystemKey.empty()) << "an unedited key field never overwrites the key";
    EXPECT_FALSE(a->SQLIsTransit);
    EXPECT_EQ(a->SQLPassword, L"pw");
    p.Addr1 = "no-such-host.invalid";
    EXPECT_FALSE(ConnectRules::Write(p, &v, *a, true));
    EXPECT_EQ(a->IPorDNS.front(), L"no-such-host.invalid") << "written before the resolution failed";
}

// An entry the console made (its kind, its ports of 48000, four addresses, no database user)
// saved from the parameters dialog keeps everything the user did not change, so the
// console's log-in with it still works; what the user changed is written.
TEST_F(ConnectionList, TheParametersDialogWritesOnlyWhatTheUserChanged)
{
    CServerCFG* c = Entry(m_Core, "Console", {"::1", "127.0.0.1", "localhost", "::1"}, 48000);
    c->PortServ = 48000;
    c->TypServer = 1;
    c->User = L"oper";
    const auto before = [](const CServerCFG& e) {
        return std::make_tuple(e.Name, e.TypServer, e.Team, e.IPorDNS, e.PortData, e.PortServ, e.SystemKey,
                               e.SQLServer, e.SQLUser, e.SQLPassword, e.SQLIsTransit);
    };
    const auto original = before(*c);
    // The spin controls reach down to the stored ports, so they show them as they are.
    EXPECT_EQ(ConnectRules::PortRange(48000), std::make_pair(48000, 65534));
    EXPECT_EQ(ConnectRules::PortRange(0), std::make_pair(49000, 65534));
    EXPECT_EQ(ConnectRules::PortRange(50000), std::make_pair(49000, 65534));
    EXPECT_EQ(ConnectRules::PortRange(65535), std::make_pair(49000, 65535));

    // As the dialog shows it: a kind of the console's as the first choice, the fourth
    // address not at all, the database user from the entry's user.
    ParamsValues shown = ConnectRules::Fill(*c);
    shown.KindIndex = 0;
    shown.Use2 = shown.Use3 = false;
    ASSERT_TRUE(ConnectRules::Write(shown, &shown, *c, false));
    EXPECT_EQ(before(*c), original);

    ParamsValues edited = shown;
    edited.PortUDP = 50000;
    edited.Team = wxString::FromUTF8("Север");
    ASSERT_TRUE(ConnectRules::Write(edited, &shown, *c, false));
    EXPECT_EQ(c->PortData, 50000);
    EXPECT_EQ(c->Team, L"Север");
    EXPECT_EQ(c->PortServ, 48000);
    EXPECT_EQ(c->TypServer, 1);
    EXPECT_EQ(c->IPorDNS.size(), 4u);
    EXPECT_TRUE(c->SQLUser.empty());

    // A new entry takes everything shown.
    auto fresh = std::make_unique<CServerCFG>(&m_Core.m_Connects);
    ParamsValues n = ConnectRules::Fill(*fresh);
    n.Name = "New";
    n.KindIndex = 2;
    n.Addr1 = "::1";
    n.PortUDP = n.PortTCP = 49000;
    ASSERT_TRUE(ConnectRules::Write(n, nullptr, *fresh, false));
    EXPECT_EQ(fresh->TypServer, 4);
    EXPECT_EQ(fresh->PortData, 49000);
    EXPECT_EQ(fresh->PortServ, 49000);
    EXPECT_EQ(fresh->IPorDNS, std::vector<DBString>{L"::1"});
}

TEST_F(ConnectionList, ConnectionDialogRules)
{
    CServerCFG* a = Entry(m_Core, "A", {"::1"}, 1);
    CServerCFG* b = Entry(m_Core, "B", {"::1", "::2"}, 2);
    EXPECT_EQ(ConnectRules::ChooseIndex(m_Core.m_Connects, L"B"), 1);
    EXPECT_EQ(ConnectRules::ChooseIndex(m_Core.m_Connects, L"none"), -1);
    ConnectRules::MarkLast(m_Core.m_Connects, b);
    EXPECT_EQ(ConnectRules::ChooseIndex(m_Core.m_Connects, L"none"), 1);
    EXPECT_FALSE(a->LastConnect);
    ConnectRules::RememberUser(*a, L"oper");
    ConnectRules::RememberUser(*a, L"oper");
    ConnectRules::RememberUser(*a, L"chief");
    EXPECT_EQ(a->ListUser, (std::vector<DBString>{L"oper", L"chief"}));
    EXPECT_EQ(a->User, L"chief");

    std::vector<DBString> titles, lines;
    std::vector<int> tried;
    const bool ok = ConnectRules::RunAttempts(
        *b, L"oper", L"B", L"p/", [&](int i) { tried.push_back(i); return i == 1; },
        [&](const DBString& t) { titles.push_back(t); }, [&](const DBString& l) { lines.push_back(l); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(tried, (std::vector<int>{0, 1}));
    EXPECT_EQ(titles.back(), L"Подключение к ::2");
    EXPECT_EQ(lines.back(), L"Удаленное подключение NumIP=1 B/oper/ - успешно");
    b->TypServer = typServerCloud;
    tried.clear();
    lines.clear();
    EXPECT_FALSE(ConnectRules::RunAttempts(
        *b, L"oper", L"B", L"p/", [&](int i) { tried.push_back(i); return false; }, [](const DBString&) {},
        [&](const DBString& l) { lines.push_back(l); }));
    EXPECT_EQ(tried, (std::vector<int>{0}));
    EXPECT_EQ(lines, (std::vector<DBString>{L"p/ - неудачно"}));
    b->IPorDNS.clear();
    b->TypServer = typServerServer;
    EXPECT_FALSE(ConnectRules::RunAttempts(*b, L"oper", L"B", L"p/", [](int) { return true; }, [](const DBString&) {},
                                           [&](const DBString&) { ADD_FAILURE() << "no attempt, no line"; }));
    // The title names transit mode in the program's language.
    const bool wasEnglish = g_StringENU;
    for (const bool english : {false, true}) {
        g_StringENU = english;
        EXPECT_EQ(ConnectRules::MainTitle(L"Centre", L"oper", true, L"db"),
                  wxString::FromUTF8(english ? "Quillon - Centre.oper (transit)" : "Quillon - Centre.oper (транзит)"));
        EXPECT_EQ(ConnectRules::MainTitle(L"Centre", L"oper", false, L"db"), "Quillon - Centre.oper (db)");
    }
    g_StringENU = wasEnglish;
}
