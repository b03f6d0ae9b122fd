// The configurator's start-up, the connect page, the pages the server's state allows, Save
// with its requests in order, and closing.
#include "MerovaxGuiSupport.h"

#include "host/MerovaxEvents.h"
#include "strings/MerovaxRes.h"
#include "pages/PanelMenu.h"
#include "server/SaveCheck.h"
#include "pages/PanelTeam.h"
#include "pages/SettingsPages.h"

#include "model/Team.h"
#include "base/Utils.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <array>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/textctrl.h>

using namespace merovaxgui;

namespace {

// These are the tabs expected after a successful connection, in book order. The connect page is
// not among them, so connecting also has to take it away. The names are English because Start()
// without an argument brings the program up in English, while Start({}) gives Russian.
const std::vector<std::string> kAllTabs = {"SQL", "Net", "LU keys", "LU list", "Net \"Zevr\"", "LU network \"Zevr\"",
                                           "Teams", "Notifications", "SIP", "OPC", "Import/export", "Connections",
                                           "Debugging", "Allowed IPs"};

const std::string kAllowed = "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\"/>";

using MerovaxShell = MerovaxGui;

// Runs the program twice in one test. The second run shows that neither the options nor the
// language of the first carry over.
TEST_F(MerovaxShell, StartShowsTheConnectPageAloneAndTheOptionsReachTheApplication)
{
    Start({"-uhost.example", "-P4321", "-s", "-Eyes", "-x", "enuXYZ"});
    EXPECT_EQ(Tabs(), std::vector<std::string>{"Connect"});
    EXPECT_EQ(Dialog()->GetTitle(), "Merovax");
    EXPECT_FALSE(Dialog()->IsSaveEnabled());
    EXPECT_FALSE(App().IsModified());
    EXPECT_EQ(App().m_IPServer, "host.example");
    EXPECT_EQ(App().m_PortServer, "4321");
    EXPECT_TRUE(App().m_UseSSL);
    EXPECT_TRUE(App().m_EditLinks);
    // The language word need not match exactly: enuXYZ is the one argument here that contains enu,
    // and it still selects English.
    EXPECT_TRUE(g_StringENU);
    // The host and port given fill the connect page; -s ticks TLS for good.
    EXPECT_EQ(Dialog()->Connect()->HostBox()->GetValue(), "host.example");
    EXPECT_EQ(Dialog()->Connect()->PortField()->GetValue(), "4321");
    EXPECT_TRUE(Dialog()->Connect()->SslBox()->GetValue());
    EXPECT_FALSE(Dialog()->Connect()->SslBox()->IsEnabled());
    Dialog()->Close();
    // wxWidgets destroys a top-level window from the event loop and not inside Close, so the test
    // has to pump events until it is gone.
    EXPECT_TRUE(PumpUntil([] { return Gone(); }));
    EXPECT_EQ(m_Boxes->Count(), 0u) << "nothing to save: no question";
    Stop();
    const auto start = LogWith("Start v1.0.9");
    // An assertion and not an expectation, because start[0] is read next and would be out of range
    // on an empty result.
    ASSERT_EQ(start.size(), 1u);
    EXPECT_NE(start[0].find(" Merovax -uhost.example -P4321 -s -Eyes -x enuXYZ"), std::string::npos) << start[0];
    EXPECT_EQ(LogWith("Stop").size(), 1u);
    EXPECT_TRUE(FileExists(MerovaxApp::PathEtc()));

    // Without options: localhost, 40080, no TLS, Russian.
    Start({});
    // The first run named host.example but never connected, so the name was not stored and the
    // built-in default applies again.
    EXPECT_EQ(App().m_IPServer, "localhost");
    EXPECT_EQ(App().m_PortServer, "40080");
    EXPECT_FALSE(App().m_UseSSL);
    EXPECT_FALSE(g_StringENU);
    EXPECT_EQ(Tabs(), std::vector<std::string>{"Подключиться"});
}

TEST_F(MerovaxShell, ConnectFetchesTheDocumentsAndAddsEveryPage)
{
    // The UDP port 48123 differs from the 48000 used in the other tests, so finding it in m_Domain
    // and m_SendV7 below shows that it came from this document.
    auto server = StartStandIn(false, false, ConfigDoc(0, 48123, 0, kAllowed));
    Start();
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(Tabs(), kAllTabs);
    EXPECT_EQ(Book()->GetSelection(), 0);
    EXPECT_EQ(Dialog()->GetTitle(), "Merovax localhost");
    EXPECT_EQ(m_Boxes->Count(), 0u) << "the allowed addresses are set: no warning";
    // The order matters as well as the set: settings, then structure, then units. A failure in a
    // later step therefore leaves the earlier documents loaded.
    EXPECT_EQ(Summaries(*server), (std::vector<std::string>{"GET GetConfig", "GET GetStruct", "GET GetUnit"}));
    EXPECT_EQ(App().m_Domain->UDPLU, 48123);
    EXPECT_FALSE(App().m_Domain->UpdLog) << "cleared after GetConfig";
    EXPECT_EQ(App().m_Cloud->TeamCount(), 1u);
    EXPECT_EQ(App().m_Units7->size(), 2u);
    // rfind with position 0 is a prefix test. Both forms localhost can resolve to here pass it:
    // ::1 and the mapped ::ffff:127.0.0.1.
    EXPECT_EQ(App().m_StrAddrServer.rfind("::", 0), 0u) << App().m_StrAddrServer;
    EXPECT_EQ(App().m_SendV7->m_PortLU, 48123);
    EXPECT_TRUE(isEqIPv6(App().m_SendV7->m_AddrLU, App().m_AddrServer));
    EXPECT_GE(App().m_ReceivV7->m_Ident.GetNode(), 10000000);
    // The choice is stored, the host first.
    wxConfigBase* config = wxConfigBase::Get();
    // The keys below are read relative to this path, so it must be set before the reads.
    config->SetPath("/Param");
    EXPECT_EQ(config->Read("IPServer"), "localhost");
    EXPECT_EQ(config->ReadLong("PortServer", 0), server->Port());
    // The pages come and go through the page protocol.
    Book()->SetSelection(static_cast<size_t>(IndexOf(Dialog()->Menu())));
    Pump();
    EXPECT_FALSE(Dialog()->Menu()->Button(1)->IsEnabled()) << "the server has teams: no import";
    EXPECT_TRUE(Dialog()->Menu()->Button(0)->IsEnabled());
    Stop();
    // The documents went to the log with their secrets masked.
    EXPECT_EQ(LogWith("db-secret").size(), 0u);
    EXPECT_EQ(LogWith("user-secret").size(), 0u);
    EXPECT_EQ(LogWith("GetConfig:").size(), 1u);
    EXPECT_FALSE(LogWith("PassWD=\"***\"").empty());
    EXPECT_FALSE(LogWith("OnPageChanged old=0, cur=").empty());
}

TEST_F(MerovaxShell, AServerInItsInitialSetupShowsOnlyTheDatabasePageAndTheWarning)
{
    // Each of these states is non-zero; state 0 is the one that opens the full set of pages. The
    // document is built without allowed addresses, which is why the warning is expected in each
    // round.
    for (int state : {1, 2, 3})
    {
        auto server = StartStandIn(false, false, ConfigDoc(state));
        Start();
        ASSERT_TRUE(Connect(*server)) << state;
        EXPECT_EQ(Tabs(), std::vector<std::string>{"SQL"}) << state;
        ASSERT_EQ(m_Boxes->Count(), 1u);
        EXPECT_EQ(m_Boxes->LastText(), _W_(IDS_ANY_IP) + _W_(IDS_ANY_IP_TAIL));
        // The style also carries the button flags, so the icon bits are masked out before they are
        // compared.
        EXPECT_EQ(m_Boxes->Calls()[0].style & wxICON_WARNING, wxICON_WARNING);
        // Save still asks every page, also those not shown; nothing changed, nothing sent.
        App().SetModified(true);
        Click(Dialog()->SaveButton());
        EXPECT_TRUE(PumpUntil([] { return Gone(); }));
        // The records were not cleared after connecting, so these three are the GET requests of
        // the connection itself. A fourth would mean that Save had sent something.
        EXPECT_EQ(server->Records().size(), 3u);
        Stop();
        // The recorded boxes outlive Stop, and the count of exactly one in the next round relies
        // on starting from none.
        m_Boxes->Clear();
    }
}

// Walks through failures at successive points: a refused request, a dropped connection, a host
// name that does not resolve and a port that is not a number. One server serves all of them, and
// its faults are switched on and off between attempts.
TEST_F(MerovaxShell, AFailedConnectionSaysWhyAndLeavesTheConnectPage)
{
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    // A fault set this way stays until it is set to None, so it has to be lifted before the
    // attempt that should succeed.
    server->CommandFault("GetStruct", CfgFault::Status500);
    Start();
    EXPECT_FALSE(Connect(*server));
    EXPECT_EQ(Tabs(), std::vector<std::string>{"Connect"});
    // Two boxes: the first names the step that failed and the reason, the second repeats both
    // under the general message that connecting failed.
    ASSERT_EQ(m_Boxes->Count(), 2u);
    const wxString refused = wxString::Format(_W_(IDS_CFG_REFUSED), 500);
    const wxString head = _W_(IDS_CONNECT) + ": " + _W_(IDS_READ_STRUCT_FAILED);
    EXPECT_EQ(m_Boxes->Calls()[0].text, head + "\n" + refused);
    EXPECT_EQ(m_Boxes->Calls()[1].text, _W_(IDS_CONNECT_FAILED) + "\n" + head + "\n" + refused);
    EXPECT_TRUE(Dialog()->Connect()->ConnectButton()->IsEnabled());
    // GetConfig is fetched before GetStruct, so the settings were already in place when the
    // structure was refused.
    EXPECT_EQ(App().m_Domain->UDPLU, 48000) << "the settings stay loaded";
    // A second attempt after the server recovers does not double the structure.
    server->CommandFault("GetStruct", CfgFault::None);
    // Failing at the units lets this attempt load the structure first. The third attempt then
    // loads it again, and a team count of 1 rather than 2 shows that it replaces the old one.
    server->CommandFault("GetUnit", CfgFault::Close);
    m_Boxes->Clear();
    EXPECT_FALSE(Connect(*server));
    EXPECT_EQ(m_Boxes->Calls()[0].text,
              _W_(IDS_CONNECT) + ": " + _W_(IDS_READ_UNITS_FAILED) + "\n" + _W_(IDS_CFG_CLOSED));
    server->CommandFault("GetUnit", CfgFault::None);
    ASSERT_TRUE(Connect(*server));
    EXPECT_EQ(App().m_Cloud->TeamCount(), 1u);

    // A host that cannot be resolved is named with the resolver's own words.
    Stop();
    Start();
    m_Boxes->Clear();
    // The top-level domain invalid is reserved and is never assigned, so the lookup fails without
    // depending on a real host.
    EXPECT_FALSE(Connect(*server, false, "no-such-host.invalid"));
    ASSERT_EQ(m_Boxes->Count(), 2u);
    const wxString resolver = m_Boxes->Calls()[0].text;
    EXPECT_TRUE(resolver.StartsWith("getaddrinfo(no-such-host.invalid:")) << resolver;
    EXPECT_EQ(resolver.Find(" - ?"), wxNOT_FOUND) << resolver;
    // The wording of resolver errors differs between systems, so only the presence of some text
    // after the closing bracket is checked.
    EXPECT_GT(resolver.AfterFirst(')').Length(), 3u) << "the resolver's text follows: " << resolver;
    EXPECT_EQ(m_Boxes->Calls()[1].text, _W_(IDS_CONNECT_FAILED) + "\n" + resolver);

    // A port that is no number is refused by its field; nothing is stored or sent.
    Stop();
    // The earlier attempts left records on this same server, and the final check needs an empty
    // list.
    server->ClearRecords();
    Start();
    m_Boxes->Clear();
    // The letter sits in the middle on purpose: a conversion that stops at the first non-digit
    // would accept this text as port 40.
    Dialog()->Connect()->PortField()->SetValue("40o80");
    Click(Dialog()->Connect()->ConnectButton());
    // One box and not two, because the field's check stops the attempt before any connection is
    // tried.
    EXPECT_EQ(m_Boxes->Count(), 1u);
    EXPECT_NE(m_Boxes->LastText().Find("40o80"), wxNOT_FOUND);
    EXPECT_TRUE(server->Records().empty());
}

TEST_F(MerovaxShell, RecentHosts)
{
    EXPECT_EQ(CRecentHosts::Parse("a;b;c"), (wxArrayString(3, std::array<wxString, 3>{"a", "b", "c"}.data())));
    // The empty middle entry counts, but the last separator adds none. Dropping empty entries
    // would give 2, and counting one after the final semicolon would give 4.
    EXPECT_EQ(CRecentHosts::Parse("a;;c;").size(), 3u);
    EXPECT_TRUE(CRecentHosts::Parse("").empty());
    wxArrayString recent = CRecentHosts::Parse("a;b;c");
    // A host already in the list moves to the front without being repeated. The next line expects
    // a, b, c in their old order, so Join must leave the array it is given unchanged.
    EXPECT_EQ(CRecentHosts::Join("b", recent), "b;a;c");
    EXPECT_EQ(CRecentHosts::Join("d", recent), "d;a;b;c");

    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Start();
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath("/Param");
    config->Write("IPServer", "somewhere.example;localhost;other");
    // The dialog goes away without a connection, so the list written above stays as it is for the
    // next start to read.
    Dialog()->Destroy();
    Stop();
    Start();
    EXPECT_EQ(Dialog()->Connect()->HostBox()->GetValue(), "somewhere.example");
    EXPECT_EQ(Dialog()->Connect()->HostBox()->GetCount(), 3u);
    ASSERT_TRUE(Connect(*server));
    config = wxConfigBase::Get();
    config->SetPath("/Param");
    // The stored list was somewhere.example, localhost, other. Connecting to localhost moves it
    // from second place to the front and keeps the other two in order.
    EXPECT_EQ(config->Read("IPServer"), "localhost;somewhere.example;other");
}

// Save: the requests the marks call for, in their order (each after a reading of what the
// server holds now, and a whole document read back once it is taken), with the right update
// flag.
TEST_F(MerovaxShell, SaveSendsWhatChangedInOrder)
{
    // One row sets some change marks and gives the exact requests Save must then make. An empty
    // updLog differs from null: SetConfig must be sent, but without the UpdLog attribute.
    struct Case
    {
        const char* name;
        CSaveMarks marks;
        std::vector<std::string> requests;
        const char* updLog;  // the SetConfig body's UpdLog; null: no SetConfig
    };
    // The marks are given by position: domain, log, keys, structure, units. Log or keys alone ask
    // for UpdLog, but a domain change takes precedence, as the third row shows: with both domain
    // and log set the attribute must be absent.
    const Case cases[] = {
        {"log settings only", {false, true, false, false, false}, {"GET GetConfig", "POST SetConfig", "GET GetConfig"}, "UpdLog=\"1\""},
        {"keys only", {false, false, true, false, false}, {"GET GetConfig", "POST SetConfig", "GET GetConfig"}, "UpdLog=\"1\""},
        {"a setting and the log", {true, true, false, false, false}, {"GET GetConfig", "POST SetConfig", "GET GetConfig"}, ""},
        {"units only", {false, false, false, false, true}, {"GET GetUnit", "POST SetUnit"}, nullptr},
        {"structure and units",
         {false, false, false, true, true},
         {"GET GetStruct", "POST SetStruct", "GET GetStruct", "GET GetUnit", "POST SetUnit"},
         nullptr},
        {"everything",
         {true, false, false, true, true},
         {"GET GetConfig", "POST SetConfig", "GET GetConfig", "GET GetStruct", "POST SetStruct", "GET GetStruct", "GET GetUnit", "POST SetUnit"},
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new server for each row, since Save changes the documents it holds and the next row
        // must begin from the same ones.
        auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
        Start();
        ASSERT_TRUE(Connect(*server));
        // Drops the three GET requests made while connecting, so that the comparison below sees
        // the requests of Save alone.
        server->ClearRecords();
        App().m_ModifyDomain = c.marks.domain;
        App().m_ModifyLog = c.marks.log;
        App().m_ModifyKeys = c.marks.keys;
        // Structure and unit changes have no flag on the application here. They are marked on the
        // objects themselves, the team by m_Modify and the unit by its Status.
        if (c.marks.structure)
            App().m_Cloud->Team(0)->m_Modify = true;
        if (c.marks.units)
            (*App().m_Units7)[1]->Status = Unit7::stChanged;
        App().SetModified(true);
        Click(Dialog()->SaveButton());
        EXPECT_TRUE(PumpUntil([] { return Gone(); }));
        EXPECT_EQ(Summaries(*server), c.requests);
        ASSERT_EQ(m_Boxes->Count(), 1u);
        EXPECT_EQ(m_Boxes->LastText(), "saved");
        const std::vector<CCfgRecord> records = server->Records();
        if (c.updLog != nullptr)
        {
            // Index 1 is the POST: in each row that expects SetConfig, the first record is the GET
            // of the current settings and the second sends them back.
            const std::string& body = records.at(1).body;
            if (*c.updLog)
            {
                EXPECT_NE(body.find(c.updLog), std::string::npos) << body;
            }
            else
            {
                EXPECT_EQ(body.find("UpdLog"), std::string::npos) << body;
            }
            EXPECT_NE(body.find("DSN=\"kept\""), std::string::npos) << "the server's own attributes go back";
            EXPECT_NE(body.find("PassWD=\"db-secret\""), std::string::npos) << "the server gets the password";
        }
        for (const CCfgRecord& r : records)
        {
            if (r.command == "SetUnit")
            {
                // The unit marked above is the one at index 1, whose Ident is 1002. The unit at
                // index 0 is 1001 and must not appear in the body.
                EXPECT_NE(r.body.find("<Unit Ident=\"1002\""), std::string::npos);
                EXPECT_EQ(r.body.find("1001"), std::string::npos) << "unchanged units stay home";
            }
            if (r.command == "SetStruct")
            {
                EXPECT_NE(r.body.find("<PULT Name=\"Team One\""), std::string::npos);
            }
        }
        Stop();
        m_Boxes->Clear();
    }
}

// The first half enables Save with no change marked behind it. The second half lets the save fail
// midway and then repeats it.
TEST_F(MerovaxShell, NothingChangedSavesNothingAndAFailedSaveKeepsEverything)
{
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Start();
    ASSERT_TRUE(Connect(*server));
    server->ClearRecords();
    // This only sets the general modified state; no single mark is set, so Save finds no document
    // to send and closes the dialog without a message.
    App().SetModified(true);
    Click(Dialog()->SaveButton());
    EXPECT_TRUE(PumpUntil([] { return Gone(); }));
    EXPECT_TRUE(server->Records().empty());
    EXPECT_EQ(m_Boxes->Count(), 0u);
    Stop();

    // SetStruct refused after SetConfig went through: the box says so and that the settings
    // were taken, the dialog stays, no SetUnit; the next Save sends only what the server does
    // not hold yet: SetStruct, then SetUnit.
    Start();
    ASSERT_TRUE(Connect(*server));
    server->ClearRecords();
    server->CommandFault("SetStruct", CfgFault::Status500);
    App().m_ModifyDomain = true;
    App().m_Cloud->Team(0)->m_Modify = true;
    (*App().m_Units7)[0]->Status = Unit7::stDelete;
    App().SetModified(true);
    Click(Dialog()->SaveButton());
    EXPECT_FALSE(Gone());
    // The refused SetStruct is still recorded, but no GET follows it, since a document is read
    // back only after it was taken. The units are not reached at all.
    EXPECT_EQ(Summaries(*server),
              (std::vector<std::string>{"GET GetConfig", "POST SetConfig", "GET GetConfig", "GET GetStruct", "POST SetStruct"}));
    ASSERT_EQ(m_Boxes->Count(), 1u);
    EXPECT_EQ(m_Boxes->LastText(), "Failed to save changes to structure\nThe server refused the request (answer status "
                                   "500).\nThe server took: Settings. The next Save sends only what it has not taken.");
    // The mark is cleared as soon as its own document is taken, not at the end of the whole save.
    // That keeps SetConfig out of the second attempt.
    EXPECT_FALSE(App().m_ModifyDomain);
    server->CommandFault("SetStruct", CfgFault::None);
    server->ClearRecords();
    Click(Dialog()->SaveButton());
    EXPECT_TRUE(PumpUntil([] { return Gone(); }));
    EXPECT_EQ(Summaries(*server),
              (std::vector<std::string>{"GET GetStruct", "POST SetStruct", "GET GetStruct", "GET GetUnit", "POST SetUnit"}));
    EXPECT_EQ(server->Document("Unit").find("Ident=\"1001\""), std::string::npos) << "the deleted unit is gone";
}

// A save in parts through the pages: a setting typed on a page goes into the settings the
// server takes; the structure is refused. Whether the page is left again or still in front
// (the page's own mark stays set until it is shown again), and with the Teams page in front,
// the next Save sends only the structure: never the settings the server took.
TEST_F(MerovaxShell, ASaveInPartsSendsOnlyWhatTheServerHasNotTaken)
{
    // The page and the edit are functions because the dialog and its pages are created anew in
    // each round. They must be looked up when called, not when the table is built.
    struct Edit
    {
        const char* name;
        std::function<wxWindow*()> page;
        std::function<void()> type;
        const char* held;  // what the server's settings hold then
    };
    const Edit edits[] = {
        {"database host", [] { return Dialog()->SQL(); }, [] { Dialog()->SQL()->HostField()->SetValue("db2.local"); },
         "MSQL=\"db2.local\""},
        {"mail server", [] { return Dialog()->Alert(); },
         [] { Dialog()->Alert()->Field(PanelAlert::fieldSMTP)->SetValue("smtp.example"); }, "SMTPSrv=\"smtp.example\""},
        {"OPC UA name", [] { return Dialog()->OPC(); }, [] { Dialog()->OPC()->NameField()->SetValue("Other OPC"); },
         "NameOPCServ=\"Other OPC\""},
        {"logged unit alone", [] { return Dialog()->Debug(); },
         [] { Dialog()->Debug()->DeviceField()->SetValue("1002"); }, "LogForLU=\"1002\""},
        {"detailed log", [] { return Dialog()->Debug(); }, [] { Tick(Dialog()->Debug()->DetailBox(), true); },
         "DetailLog=\"1\""},
    };
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    for (const Edit& e : edits)
        for (const bool teamsInFront : {false, true})
        {
            SCOPED_TRACE(std::string(e.name) + (teamsInFront ? ", the Teams page in front" : ", the page in front"));
            // The server is shared by all rounds. Without this reset the value typed in the
            // previous round would already be in its settings, so typing it again would be no
            // change and finding it there would prove nothing.
            server->SetDocument("Config", ConfigDoc(0, 48000, 0, kAllowed));
            Start();
            ASSERT_TRUE(Connect(*server));
            Book()->SetSelection(static_cast<size_t>(IndexOf(e.page())));
            Pump();
            // No settings mark is set by hand, unlike in the tests above. The value must find its
            // way from the field into the saved document through the page itself.
            e.type();
            App().m_Cloud->Team(0)->m_Modify = true;
            if (teamsInFront)
            {
                Book()->SetSelection(static_cast<size_t>(IndexOf(Dialog()->Team())));
                Pump();
            }
            server->ClearRecords();
            // The fault hits a single request, so the second Save gets through without any call to
            // lift it.
            server->CommandFaultOnce("SetStruct", CfgFault::Status500);
            m_Boxes->Clear();
            Click(Dialog()->SaveButton());
            // An assertion, because the rest of the round works with the dialog and its pages.
            ASSERT_FALSE(Gone());
            EXPECT_EQ(Summaries(*server),
                      (std::vector<std::string>{"GET GetConfig", "POST SetConfig", "GET GetConfig", "GET GetStruct", "POST SetStruct"}));
            EXPECT_NE(server->Document("Config").find(e.held), std::string::npos) << server->Document("Config");
            ASSERT_GE(m_Boxes->Count(), 1u);
            EXPECT_EQ(m_Boxes->LastText(), _W_(IDS_SAVE_FAIL_STRUCT) + "\n" +
                                               wxString::Format(_W_(IDS_CFG_REFUSED), 500) + "\n" +
                                               COutcomeBox::PartsTaken({_W_(IDS_DOC_SETTINGS)}));
            // Another round through the pages before the next Save changes nothing of it.
            for (PropertySheetPanel* page : {static_cast<PropertySheetPanel*>(Dialog()->SQL()),
                                              static_cast<PropertySheetPanel*>(Dialog()->Team())})
            {
                // Showing and leaving a page runs its own handling of the fields again. The typed
                // value must not count as a new change there, now that the server holds it.
                Book()->SetSelection(static_cast<size_t>(IndexOf(page)));
                Pump();
            }
            server->ClearRecords();
            m_Boxes->Clear();
            Click(Dialog()->SaveButton());
            EXPECT_TRUE(PumpUntil([] { return Gone(); }));
            EXPECT_EQ(Summaries(*server), (std::vector<std::string>{"GET GetStruct", "POST SetStruct", "GET GetStruct"}));
            Stop();
        }
}

// Each row gives the changes, the answer to the question and what must follow. Changes to units
// alone ask only about saving; changes to the structure or the settings also mention the restart.
TEST_F(MerovaxShell, ClosingAsksWhatToDoWithChanges)
{
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    struct Case
    {
        const char* name;
        bool domain, structure, units;
        int answer;
        const char* question;
        bool gone;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"units, No", false, false, true, wxNO, "Save changes?", true, {}},
        {"structure, Cancel", false, true, false, wxCANCEL, "Save changes and restart the server?", false, {}},
        {"settings, Yes", true, false, false, wxYES, "Save changes and restart the server?", true,
         {"GET GetConfig", "POST SetConfig", "GET GetConfig"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        ASSERT_TRUE(Connect(*server));
        server->ClearRecords();
        App().m_ModifyDomain = c.domain;
        if (c.structure)
            App().m_Cloud->Team(0)->m_Modify = true;
        if (c.units)
            (*App().m_Units7)[0]->Status = Unit7::stChanged;
        // The answer is set before the click, because the question comes up while the click is
        // being handled.
        m_Boxes->Answer(c.answer);
        Click(Dialog()->FindWindow(wxID_CLOSE));
        // At least one and not exactly one, because a save that goes through may add its own box.
        // The question is the first call in either case.
        ASSERT_GE(m_Boxes->Count(), 1u);
        EXPECT_EQ(m_Boxes->Calls()[0].text, c.question);
        // PumpUntil returns whether the condition came true in time. For Cancel the expected
        // result is false, which takes the full wait, so that row gets 200 ms instead of the usual
        // patience.
        EXPECT_EQ(PumpUntil([] { return Gone(); }, c.gone ? kPatienceMs : 200), c.gone);
        EXPECT_EQ(Summaries(*server), c.requests);
        // After Cancel the dialog is still open and has to be removed before Stop. In the other
        // rows it is already gone and the pointer is null.
        if (Dialog())
            Dialog()->Destroy();
        Stop();
        m_Boxes->Clear();
    }
}

}  // namespace

namespace {

// A server that answers with a document that does not load is running: the box names the
// document it could not read, not a server that is away.
TEST_F(MerovaxShell, ADocumentThatDoesNotLoadIsNamed)
{
    struct Case
    {
        const char* document;
        int act, what;
    };
    const Case cases[] = {
        {"Config", IDS_READ_CONFIG_FAILED, IDS_DOC_SETTINGS},
        {"Struct", IDS_READ_STRUCT_FAILED, IDS_DOC_STRUCTURE},
        {"Unit", IDS_READ_UNITS_FAILED, IDS_DOC_UNITS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.document);
        auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
        // The text ends inside an attribute value, so it is not well-formed XML although the
        // request itself succeeds.
        server->SetDocument(c.document, "<?xml version=\"1.0\"?>\n<Half Name=\"cut off");
        Start();
        m_Boxes->Clear();
        EXPECT_FALSE(Connect(*server));
        EXPECT_EQ(Tabs(), std::vector<std::string>{"Connect"});
        // One box here, against two when the server refuses a request or drops the connection: the
        // general message that connecting failed is left out, since the server did answer.
        ASSERT_EQ(m_Boxes->Count(), 1u);
        EXPECT_EQ(m_Boxes->Calls()[0].text, _W_(IDS_CONNECT) + ": " + _W_(c.act) + "\n" +
                                                wxString::Format(_W_(IDS_DOC_UNREADABLE), _W_(c.what)));
        EXPECT_TRUE(Dialog()->Connect()->ConnectButton()->IsEnabled());
        Stop();
    }
}

// The first flag of StartStandIn turns TLS on; the second gives the server a certificate issued
// for another host name. The connection must succeed with the first server and be refused with the
// second.
TEST_F(MerovaxShell, ConnectOverTlsChecksTheServersCertificate)
{
    auto server = StartStandIn(true, false, ConfigDoc(0, 48000, 0, kAllowed));
    Start();
    ASSERT_TRUE(Connect(*server, true));
    EXPECT_EQ(Tabs().size(), kAllTabs.size());
    EXPECT_TRUE(App().m_UseSSL);
    Stop();

    auto wrong = StartStandIn(true, true, ConfigDoc(0, 48000, 0, kAllowed));
    Start();
    m_Boxes->Clear();
    EXPECT_FALSE(Connect(*wrong, true));
    ASSERT_EQ(m_Boxes->Count(), 2u);
    EXPECT_EQ(m_Boxes->Calls()[0].text, _W_(IDS_CONNECT) + ": " + _W_(IDS_READ_CONFIG_FAILED) +
                                            "\nThe secure connection was refused: the server's certificate "
                                            "was issued for another host name.");
    // The certificate is checked during the handshake, before any request is sent, so the server
    // has nothing on record.
    EXPECT_TRUE(wrong->Records().empty());
    Stop();
    EXPECT_EQ(LogWith("CfgPort SSL_connect").size(), 1u);
}

TEST_F(MerovaxShell, MoreDetailsOpensTheSupportPageInTheBrowser)
{
    // A stand-in opener first on PATH writes down its arguments.
    const std::string bin = m_Env->Home() + "/bin";
    const std::string record = m_Env->Home() + "/opened.txt";
    // The script prints each argument on its own line into the record file. It needs mode 0755, or
    // it could not be run as a program.
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\n", 0755);
    // The value is copied into a string at once, since the pointer from getenv may no longer be
    // valid after setenv changes the variable.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    Start();
    Click(Dialog()->Connect()->MoreButton());
    // The shell creates the file for the redirection before printf writes to it, so waiting for
    // its existence alone could read it while it is still empty.
    EXPECT_TRUE(PumpUntil([&] { return FileExists(record) && !ReadFile(record).empty(); }));
    // Comparing the whole file also shows that the address was passed as a single argument, with
    // nothing before or after it.
    EXPECT_EQ(ReadFile(record), std::string(MerovaxApp::SupportUrl) + "\n");

    // Without any opener the administrator is told so.
    ::setenv("PATH", (m_Env->Home() + "/nothing").c_str(), 1);
    Click(Dialog()->Connect()->MoreButton());
    // The result is kept and asserted only after PATH is restored. A failed assertion leaves the
    // test at once, and the changed PATH would then stay in force for the tests that follow in
    // this process.
    const bool told = PumpUntil([&] { return m_Boxes->Count() == 1; });
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(told);
    EXPECT_NE(m_Boxes->LastText().Find("xdg-open"), wxNOT_FOUND);
}

}  // namespace
