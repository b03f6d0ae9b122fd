// The settings pages against the stand-in configuration interface: every page edited and
// saved in one settings document, teams and users in the structure, the keys page with its
// own Save, the refusal to remove a key in use and the import, the connection list with its
// drop, and the SIP forwarding settings.
#include "MerovaxGuiSupport.h"

#include "strings/MerovaxRes.h"
#include "pages/PageRules.h"
#include "pages/PanelConnects.h"
#include "pages/PanelIP.h"
#include "pages/PanelKey.h"
#include "pages/PanelSIP.h"
#include "pages/PanelTeam.h"
#include "pages/SettingsPages.h"

#include "model/Team.h"
#include "model/Users.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

using namespace merovaxgui;

namespace {

const std::string kAllowed = "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\" Note=\"Office\"/>";

void Choose(wxChoice* list, int index)
{
    list->SetSelection(index);
    wxCommandEvent e(wxEVT_CHOICE, list->GetId());
    e.SetEventObject(list);
    e.SetInt(index);
    list->GetEventHandler()->ProcessEvent(e);
}

// The attribute's value in the first element of that name in the text; "(none)" without it.
std::string Attr(const std::string& xml, const std::string& element, const std::string& name)
{
    const size_t at = xml.find("<" + element + " ");
    if (at == std::string::npos)
        return "(no element)";
    const size_t end = xml.find('>', at);
    const std::string tag = xml.substr(at, end - at);
    const size_t a = tag.find(" " + name + "=\"");
    if (a == std::string::npos)
        return "(none)";
    const size_t b = a + name.size() + 3;
    return tag.substr(b, tag.find('"', b) - b);
}

// The element whose Name attribute is given.
std::string ElementNamed(const std::string& xml, const std::string& element, const std::string& name)
{
    const size_t at = xml.find("<" + element + " Name=\"" + name + "\"");
    if (at != std::string::npos)
        return xml.substr(at, xml.find('>', at) - at + 1);
    for (size_t p = xml.find("<" + element + " "); p != std::string::npos; p = xml.find("<" + element + " ", p + 1))
    {
        const std::string tag = xml.substr(p, xml.find('>', p) - p + 1);
        if (tag.find(" Name=\"" + name + "\"") != std::string::npos)
            return tag;
    }
    return std::string();
}

// Fills the next modal dialog of type T (shown for real) and closes it with its close box;
// the "Save" question is answered by the fixture's scripted boxes. A dialog that does not end
// is cancelled and counted.
template <class T>
class FillDialog
{
public:
    FillDialog(std::function<void(T*)> fill, int* stuck = nullptr)
        : m_Hook([fill, stuck](wxDialog* d) {
              T* dialog = dynamic_cast<T*>(d);
              if (dialog == nullptr)
                  return static_cast<int>(wxID_NONE);
              d->CallAfter([fill, stuck, dialog] {
                  fill(dialog);
                  dialog->Close();
                  if (dialog->IsModal())
                  {
                      if (stuck)
                          ++*stuck;
                      dialog->EndModal(wxID_ABORT);
                  }
              });
              return static_cast<int>(wxID_NONE);
          })
    {
    }

private:
    ModalAnswers m_Hook;
};

using Pages = MerovaxGui;

TEST_F(Pages, EveryPageEditedAndSavedInOneSettingsDocument)
{
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Start();
    ASSERT_TRUE(Connect(*server));
    server->ClearRecords();
    MerovaxDialog* dlg = Dialog();
    auto show = [&](wxWindow* page) {
        Book()->SetSelection(static_cast<size_t>(IndexOf(page)));
        Pump();
        ASSERT_EQ(Book()->GetCurrentPage(), page);
    };

    // Database.
    show(dlg->SQL());
    EXPECT_EQ(dlg->SQL()->HostField()->GetValue(), "db.local");
    EXPECT_FALSE(dlg->IsSaveEnabled()) << "loading marks nothing";
    dlg->SQL()->HostField()->SetValue("db2.local");
    dlg->SQL()->UserField()->SetValue("tavr");
    dlg->SQL()->PasswordField()->SetValue("sql-pw-1");
    EXPECT_TRUE(dlg->IsSaveEnabled());

    // Network: a clash keeps the page, then good values.
    show(dlg->NET());
    const char* const ports[7] = {"48100", "48101", "47000", "47000", "49100", "49101", "12345678"};
    for (int i = 0; i < 7; ++i)
        dlg->NET()->FieldAt(i)->SetValue(ports[i]);
    Tick(dlg->NET()->TimeBox(), true);
    m_Boxes->Clear();
    EXPECT_FALSE(dlg->NET()->KillActive()) << "the clash keeps the page";
    ASSERT_EQ(m_Boxes->Count(), 1u);
    EXPECT_EQ(m_Boxes->LastText(), "47000 - " + _W_(10496));
    dlg->NET()->FieldAt(2)->SetValue("48200");

    // Unit keys: a new key allowed for the cloud service.
    show(dlg->Key());
    int stuck = 0;
    {
        FillDialog<CDialKey> key(
            [](CDialKey* d) {
                d->KeyField()->SetValue("abc12345xy");
                d->RepeatField()->SetValue("abc12345xy");
                Tick(d->CloudBox(), true);
                d->WeightField()->SetValue("4");
                d->NameField()->SetValue("second");
            },
            &stuck);
        m_Boxes->Answer(wxYES);
        Click(dlg->Key()->AddButton());
    }
    EXPECT_EQ(stuck, 0);
    ASSERT_EQ(App().m_Domain->KeyCount(), 2u);
    EXPECT_TRUE(App().m_ModifyKeys);
    EXPECT_FALSE(dlg->Key()->SaveButton()->IsEnabled()) << "the settings are changed: the main Save sends the keys";

    // Notifications.
    show(dlg->Alert());
    PanelAlert* alert = dlg->Alert();
    Tick(alert->Box(PanelAlert::boxEMail), true);
    alert->Field(PanelAlert::fieldSMTP)->SetValue("smtp.example");
    alert->Field(PanelAlert::fieldPort)->SetValue("587");
    alert->Field(PanelAlert::fieldName)->SetValue("mailer");
    alert->Field(PanelAlert::fieldPassMail)->SetValue("mail-pw-1");
    alert->Field(PanelAlert::fieldBox)->SetValue("tavr@example");
    Tick(alert->Box(PanelAlert::boxSIP), true);
    alert->Field(PanelAlert::fieldDomainSIP)->SetValue("pbx.example");
    alert->Field(PanelAlert::fieldLoginSIP)->SetValue("lifts");
    alert->Field(PanelAlert::fieldPassSIP)->SetValue("sip-pw-1");
    alert->Field(PanelAlert::fieldDelay)->SetValue("241");
    m_Boxes->Clear();
    EXPECT_FALSE(alert->KillActive());
    EXPECT_EQ(m_Boxes->LastText(), _W_(10076));
    alert->Field(PanelAlert::fieldDelay)->SetValue("30");

    // OPC UA: enabled with mode 1 and no password is refused, then the password.
    show(dlg->OPC());
    Tick(dlg->OPC()->EnableBox(), true);
    dlg->OPC()->NameField()->SetValue("Opc1");
    dlg->OPC()->UrlField()->SetValue("opc.tcp://srv:4841");
    Choose(dlg->OPC()->ModeList(), 1);
    m_Boxes->Clear();
    EXPECT_FALSE(dlg->OPC()->KillActive());
    EXPECT_EQ(m_Boxes->LastText(), _W_(10476));
    dlg->OPC()->PasswordField()->SetValue("opc-pw-1");

    // Debugging: both notices when it stores.
    show(dlg->Debug());
    dlg->Debug()->DeviceField()->SetValue("1001");
    Tick(dlg->Debug()->DetailBox(), true);
    Choose(dlg->Debug()->LevelList(), 2);

    // Allowed addresses: a host name is refused naming the field, an IPv4 prefix above 32 is
    // refused, 16 is taken.
    show(dlg->IP());
    {
        int attempts = 0;
        FillDialog<CDialIP> ip(
            [&attempts](CDialIP* d) {
                ++attempts;
                d->AddressField()->SetValue(attempts == 1 ? "host.example" : "10.1.0.0");
                d->PrefixField()->SetValue(attempts <= 2 ? "33" : "16");
                d->NoteField()->SetValue("Branch");
            },
            &stuck);
        m_Boxes->Clear();
        m_Boxes->Answer(wxYES);
        Click(dlg->IP()->AddButton());
        EXPECT_EQ(stuck, 1) << "the refused address keeps the dialog";
        EXPECT_EQ(m_Boxes->Calls().back().text, _W_(10079) + ": host.example - " + _W_(25117));
        m_Boxes->Answer(wxYES);
        Click(dlg->IP()->AddButton());
        EXPECT_EQ(stuck, 2) << "the refused prefix keeps the dialog";
        EXPECT_NE(m_Boxes->Calls().back().text.Find(" 1...32"), wxNOT_FOUND) << m_Boxes->Calls().back().text;
        m_Boxes->Answer(wxYES);
        Click(dlg->IP()->AddButton());
        EXPECT_EQ(stuck, 2);
    }
    ASSERT_EQ(App().m_Domain->IPCount(), 2u);
    EXPECT_EQ(dlg->IP()->List()->GetItemText(1, 1), "16");

    // Save: one settings document, and nothing else.
    m_Boxes->Clear();
    server->ClearRecords();
    Click(dlg->SaveButton());
    ASSERT_TRUE(PumpUntil([] { return Gone(); }));
    EXPECT_EQ(Summaries(*server), (std::vector<std::string>{"GET GetConfig", "POST SetConfig", "GET GetConfig"}));
    std::vector<wxString> texts;
    for (const auto& c : m_Boxes->Calls())
        texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<wxString>{_W_(10326), _W_(10327), _W_(IDS_SAVED)}));
    const std::string doc = server->Document("Config");
    const std::pair<const char*, const char*> expected[] = {
        {"MSQL", "db2.local"},        {"User", "tavr"},           {"PassWD", "sql-pw-1"},
        {"UDPLU", "48100"},           {"UDPVoice", "48101"},      {"UDPDrv", "48200"},
        {"UDPTestSIP", "47000"},      {"UDPHubrik", "49100"},     {"TCPHubrik", "49101"},
        {"OwnIdent", "12345678"},     {"LocalTime", "1"},         {"EnableEMail", "1"},
        {"SMTPSrv", "smtp.example"},  {"PortMail", "587"},        {"NameMail", "mailer"},
        {"PassWDMail", "mail-pw-1"},  {"BoxMail", "tavr@example"}, {"EnableSIP", "1"},
        {"DomainSIP", "pbx.example"}, {"LoginSIP", "lifts"},      {"PassWDSIP", "sip-pw-1"},
        {"DelaySIP", "30"},           {"EnableOPC", "1"},         {"NameOPCServ", "Opc1"},
        {"OpcEndPointURL", "opc.tcp://srv:4841"}, {"ModeSecurity", "1"}, {"PassWDOPCKey", "opc-pw-1"},
        {"LogForLU", "1001"},         {"DetailLog", "1"},         {"TypLogSQL", "2"},
        {"DSN", "kept"},              {"UpdLog", "(none)"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Attr(doc, "TAVRDOMAIN", name), value) << name;
    EXPECT_EQ(Attr(doc, "CfgIP", "Note"), "Office");
    EXPECT_NE(doc.find("<CfgIP IPv6=\"::ffff:10.1.0.0\" Mask=\"255.255.255.255\" Pref=\"112\" Note=\"Branch\"/>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("Note=\"second\" Weight=\"4\" UseCloud=\"1\""), std::string::npos) << doc;
    Stop();
    // Passwords and keys reached the log masked only.
    for (const char* secret : {"sql-pw-1", "mail-pw-1", "sip-pw-1", "opc-pw-1", "abc12345xy"})
        EXPECT_TRUE(LogWith(secret).empty()) << secret;
}

TEST_F(Pages, TeamsAndUsersGoIntoTheStructure)
{
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Start();
    ASSERT_TRUE(Connect(*server));
    MerovaxDialog* dlg = Dialog();
    Book()->SetSelection(static_cast<size_t>(IndexOf(dlg->Team())));
    Pump();
    EXPECT_EQ(TeamList::MenuIds(false), std::vector<int>{10044});
    EXPECT_EQ(TeamList::MenuIds(true), (std::vector<int>{10044, 10045}));
    int stuck = 0;
    // A new team: its users cannot be added before it is in the model; the same name as an
    // existing team is refused, then another name is taken.
    {
        int attempt = 0;
        FillDialog<CDialTeam> team(
            [&](CDialTeam* d) {
                EXPECT_FALSE(d->UserAddButton()->IsEnabled());
                EXPECT_EQ(d->Users()->GetItemCount(), 0);
                d->NameField()->SetValue(++attempt == 1 ? "Team One" : "Team Two");
                d->LanguageBox()->SetSelection(1);
            },
            &stuck);
        m_Boxes->Answer(wxYES);
        Click(dlg->Team()->AddButton());
        EXPECT_EQ(m_Boxes->LastText(), _W_(10463));
        m_Boxes->Answer(wxYES);
        Click(dlg->Team()->AddButton());
    }
    EXPECT_EQ(stuck, 1);
    ASSERT_EQ(App().m_Cloud->TeamCount(), 2u);
    EXPECT_EQ(dlg->Team()->List()->GetItemText(1), "Team Two");
    EXPECT_TRUE(dlg->IsSaveEnabled());

    // The new team again: a user with a password, administrator.
    TAVRCloud::CTeamB* two = App().m_Cloud->Team(1);
    {
        FillDialog<CDialUser> user(
            [](CDialUser* d) {
                d->NameField()->SetValue("op");
                d->PasswordField()->SetValue("Op-pass1");
                d->RepeatField()->SetValue("Op-pass1");
                d->NoteField()->SetValue("night shift");
                Tick(d->AdminBox(), true);
            },
            &stuck);
        FillDialog<CDialTeam> team([](CDialTeam* d) {
            EXPECT_TRUE(d->UserAddButton()->IsEnabled());
            Click(d->UserAddButton());
        });
        m_Boxes->Answer(wxYES);  // the user's "Save?"
        dlg->Team()->List()->Select(1);
        wxCommandEvent e;
        dlg->Team()->List()->OnUpdateTeam(e);
    }
    EXPECT_EQ(stuck, 1);
    ASSERT_EQ(two->m_TabUser.Count(), 1u);
    TAVRCloud::CUserTeam* op = two->m_TabUser.User(0);
    EXPECT_EQ(op->Flags, TAVRCloud::UserA::flagAdmin);

    // Block and unblock through the list's commands; the list shows the marks.
    // Lists of the dialog's own (it frees them).
    CListUsers& list = *new CListUsers(dlg);
    list.Init(two);
    EXPECT_EQ(CListUsers::MenuIds(true, true, true, false), (std::vector<int>{10038, 10039, 10040, 10043}));
    EXPECT_EQ(CListUsers::MenuIds(false, false, false, false), std::vector<int>{});
    list.Select(0);
    wxCommandEvent e;
    list.OnLockUser(e);
    EXPECT_EQ(list.GetItemText(0, 1), "X");
    EXPECT_EQ(list.GetItemText(0, 2), "X");
    list.Select(0);
    list.OnUnlockUser(e);
    EXPECT_EQ(list.GetItemText(0, 2), "");
    // The first team's administrator is blocked and keeps the right.
    CListUsers& first = *new CListUsers(dlg);
    first.Init(App().m_Cloud->Team(0));
    first.Select(0);
    first.OnLockUser(e);

    server->ClearRecords();
    m_Boxes->Clear();
    Click(dlg->SaveButton());
    ASSERT_TRUE(PumpUntil([] { return Gone(); }));
    EXPECT_EQ(Summaries(*server), (std::vector<std::string>{"GET GetStruct", "POST SetStruct", "GET GetStruct"}));
    const std::string doc = server->Document("Struct");
    const std::string pult = ElementNamed(doc, "PULT", "Team Two");
    ASSERT_FALSE(pult.empty()) << doc;
    EXPECT_EQ(Attr(pult, "PULT", "Language"), "14");
    const std::string user = ElementNamed(doc, "User", "op");
    ASSERT_FALSE(user.empty()) << doc;
    EXPECT_EQ(Attr(user, "User", "PassWd"), "Op-pass1");
    EXPECT_EQ(Attr(user, "User", "Comment"), "night shift");
    EXPECT_EQ(Attr(user, "User", "Flags"), "2");
    EXPECT_NE(doc.find("<PULT Name=\"Team Two\""), std::string::npos);
    EXPECT_LT(doc.find("Team One"), doc.find("Team Two")) << "a new team comes last";
    EXPECT_EQ(Attr(ElementNamed(doc, "User", "admin"), "User", "Flags"), "3");
    EXPECT_EQ(Attr(ElementNamed(doc, "User", "admin"), "User", "PassWd"), "user-secret");
    Stop();
    EXPECT_TRUE(LogWith("Op-pass1").empty());
}

TEST_F(Pages, UnitKeysSaveOnTheirOwnKeepKeysInUseAndImportNewOnes)
{
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Start();
    ASSERT_TRUE(Connect(*server));
    MerovaxDialog* dlg = Dialog();
    PanelKey* page = dlg->Key();
    Book()->SetSelection(static_cast<size_t>(IndexOf(page)));
    Pump();
    KeyList* list = page->List();
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_FALSE(page->SaveButton()->IsEnabled());
    EXPECT_EQ(KeyList::MenuIds(true), (std::vector<int>{10034, 10035, 10036, 0, 10037}));
    EXPECT_EQ(KeyList::MenuIds(false), (std::vector<int>{10034, 0, 10037}));

    // The units use the key "main": it stays.
    list->Select(0);
    wxCommandEvent e;
    m_Boxes->Clear();
    list->OnDeleteKey(e);
    EXPECT_EQ(m_Boxes->LastText(), _W_(10355) + "1001.0");
    EXPECT_EQ(App().m_Domain->KeyCount(), 1u);

    // Import from a console's team file: one key is known, one is new.
    const std::string file = MerovaxApp::PathEtc() + "Hubrik.xml";
    WriteFile(file, ReadFile(Data("TAVRDispStruct.xml")));
    PanelKey::s_ChooseFile = [&](wxWindow*, wxString& path) {
        path = wxString::FromUTF8(file);
        return true;
    };
    m_Boxes->Clear();
    list->OnLoadKeyCloud(e);
    EXPECT_EQ(m_Boxes->LastText(), _W_(10360) + " 1");
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_TRUE(page->SaveButton()->IsEnabled());
    EXPECT_TRUE(App().m_ModifyKeys);
    EXPECT_FALSE(dlg->IsSaveEnabled()) << "the main Save is not touched";
    const wxString imported = list->GetItemText(1, 2);
    EXPECT_TRUE(imported.StartsWith("Key")) << imported;
    EXPECT_TRUE(imported.EndsWith("_001")) << imported;
    // Again: nothing new.
    m_Boxes->Clear();
    list->OnLoadKeyCloud(e);
    EXPECT_EQ(m_Boxes->LastText(), _W_(10358));
    // A file with two teams is refused.
    WriteFile(file, "<?xml version=\"1.0\"?><TAVRCLOUD><PULT Name=\"a\"/><PULT Name=\"b\"/></TAVRCLOUD>");
    m_Boxes->Clear();
    list->OnLoadKeyCloud(e);
    EXPECT_EQ(m_Boxes->Count(), 1u);
    EXPECT_EQ(list->GetItemCount(), 2);

    // Sorting by name puts upper case first; a click on the number restores the order.
    wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
    click.m_col = 2;
    list->OnColClk(click);
    EXPECT_EQ(list->GetItemText(0, 2), imported);
    click.m_col = 0;
    list->OnColClk(click);
    EXPECT_EQ(list->GetItemText(0, 2), "main");

    // The imported key is in no unit: removing it asks, then it goes.
    list->Select(1);
    m_Boxes->Clear();
    m_Boxes->Answer(wxYES);
    list->OnDeleteKey(e);
    EXPECT_EQ(m_Boxes->LastText(), _W_(10036) + " \"" + imported + "\" ?");
    EXPECT_EQ(list->GetItemCount(), 1);

    // The page's own Save sends the settings with UpdLog 1; a refusal keeps the mark and says
    // why.
    server->ClearRecords();
    server->CommandFault("SetConfig", CfgFault::Status500);
    m_Boxes->Clear();
    Click(page->SaveButton());
    EXPECT_EQ(m_Boxes->LastText(), _W_(10362) + "\n" + wxString::Format(_W_(IDS_CFG_REFUSED), 500));
    EXPECT_TRUE(page->SaveButton()->IsEnabled());
    EXPECT_TRUE(App().m_ModifyKeys);
    server->CommandFault("SetConfig", CfgFault::None);
    Click(page->SaveButton());
    EXPECT_FALSE(page->SaveButton()->IsEnabled());
    EXPECT_FALSE(App().m_ModifyKeys);
    EXPECT_EQ(Attr(server->Document("Config"), "TAVRDOMAIN", "UpdLog"), "1");
    EXPECT_EQ(server->Document("Config").find("Key2"), std::string::npos) << "the removed key is gone";

    // An existing key: untouched, the dialog ends without a question; allowing it for the
    // cloud asks for the key again, and a wrong text is refused.
    int stuck = 0;
    {
        FillDialog<CDialKey> unchanged([](CDialKey*) {}, &stuck);
        m_Boxes->Clear();
        list->Select(0);
        list->OnUpdateKey(e);
        EXPECT_EQ(m_Boxes->Count(), 0u);
    }
    {
        FillDialog<CCheckKey> check([](CCheckKey* d) {
            d->KeyField()->SetValue("wrong1key");
            Click(d->CheckButton());
        });
        FillDialog<CDialKey> cloud([](CDialKey* d) {
            EXPECT_FALSE(d->KeyField()->IsEnabled());
            Tick(d->CloudBox(), true);
            EXPECT_FALSE(d->CloudBox()->GetValue()) << "the check was not passed";
        });
        m_Boxes->Clear();
        m_Boxes->Answer(wxNO);
        list->OnUpdateKey(e);
    }
    EXPECT_EQ(stuck, 0);
    EXPECT_FALSE(App().m_Domain->Key(0)->UseCloud);
}

TEST_F(Pages, ConnectionsAreListedSortedAndDropped)
{
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Start();
    ASSERT_TRUE(Connect(*server));
    server->ClearRecords();
    MerovaxDialog* dlg = Dialog();
    Book()->SetSelection(static_cast<size_t>(IndexOf(dlg->Connects())));
    ListConnects* list = dlg->Connects()->List();
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 3; }));
    EXPECT_EQ(Summaries(*server), std::vector<std::string>{"GET GetConnection"});
    EXPECT_EQ(list->GetItemText(1, 0), "Team Two");
    EXPECT_EQ(ListConnects::MenuIds(true, 0), std::vector<int>{10033});
    EXPECT_EQ(ListConnects::MenuIds(false, 5), std::vector<int>{10033});
    EXPECT_EQ(ListConnects::MenuIds(true, 5), (std::vector<int>{10033, 0, 10032}));

    // By address text: "10." before "127." before "9.".
    wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
    click.m_col = 5;
    list->OnColClk(click);
    EXPECT_EQ(list->GetItemText(0, 5), "10.0.0.2:6000");
    EXPECT_EQ(list->GetItemText(2, 5), "9.1.1.1:5000");
    // The row that was clicked is dropped, with its full code.
    list->Select(0);
    EXPECT_EQ(list->CurrentCode(), 70000);
    EXPECT_EQ(list->CurrentText(), "Team Two/op 10.0.0.2:6000");
    server->ClearRecords();
    m_Boxes->Clear();
    wxCommandEvent e;
    list->OnDelConnect(e);  // "No"
    EXPECT_TRUE(server->Records().empty());
    m_Boxes->Answer(wxYES);
    list->OnDelConnect(e);
    EXPECT_EQ(m_Boxes->Calls().back().text, _W_(10032) + " Team Two/op 10.0.0.2:6000");
    const auto records = server->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].body, CConnRules::DelBody(70000));
    EXPECT_EQ(records[1].command, "GetConnection");
    EXPECT_EQ(list->GetItemCount(), 2);

    // A failed refresh says so and leaves the list empty.
    server->CommandFault("GetConnection", CfgFault::Status500);
    m_Boxes->Clear();
    dlg->Connects()->SetActive();
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes->Count() > 0; }));
    EXPECT_EQ(m_Boxes->LastText(), _W_(IDS_TAB_CONNECTIONS) + ": " + _W_(IDS_READ_CONNECTIONS_FAILED) + "\n" +
                                       wxString::Format(_W_(IDS_CFG_REFUSED), 500));
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(Pages, SipForwardingSettingsAreFetchedCheckedAndSaved)
{
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Start();
    ASSERT_TRUE(Connect(*server));
    MerovaxDialog* dlg = Dialog();
    PanelSIP* sip = dlg->SIP();
    server->ClearRecords();
    Book()->SetSelection(static_cast<size_t>(IndexOf(sip)));
    Pump();
    EXPECT_EQ(Summaries(*server), std::vector<std::string>{"GET GetConfigSIP"});
    EXPECT_TRUE(sip->IsFetched());
    EXPECT_TRUE(sip->Key(0, '#')->GetValue());
    EXPECT_TRUE(sip->Key(0, '1')->IsEnabled());
    EXPECT_FALSE(sip->Key(1, '1')->IsEnabled()) << "no prolonging: its keypad is off";
    EXPECT_EQ(sip->ClearList()->GetSelection(), 1);
    EXPECT_EQ(sip->WaitField()->GetValue(), "60");
    EXPECT_FALSE(sip->SaveButton()->IsEnabled());

    // A wait out of range is refused with its range; nothing is sent.
    sip->WaitField()->SetValue("29");
    EXPECT_TRUE(sip->SaveButton()->IsEnabled());
    server->ClearRecords();
    m_Boxes->Clear();
    Click(sip->SaveButton());
    EXPECT_EQ(m_Boxes->LastText(), wxString::Format(_W_(10067), 30, 120));
    EXPECT_TRUE(server->Records().empty());

    // Good values: sent with the addresses no page edits.
    sip->WaitField()->SetValue("30");
    sip->DurationField()->SetValue("360");
    Tick(sip->ProlongBox(), true);
    EXPECT_TRUE(sip->Key(1, '1')->IsEnabled());
    sip->Key(1, '*')->SetValue(true);
    Click(sip->SaveButton());
    EXPECT_FALSE(sip->SaveButton()->IsEnabled());
    const std::string doc = server->Document("ConfigSIP");
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"BoundIP", "10.0.0.5"}, {"PublicIP", "203.0.113.7"}, {"DialUpSec", "30"}, {"CallDurSec", "360"},
             {"CallProlong", "1"}, {"DTMFProlong", "42"}, {"CodDTMF", "35"}, {"UseConf", "1"}, {"OnAfterConf", "1"}})
        EXPECT_EQ(Attr(doc, "TAVRSIPSrv", name), value) << name;
    EXPECT_FALSE(sip->IsModify());

    // Leaving with changes asks; No leaves the server as it is.
    sip->WaitField()->SetValue("90");
    server->ClearRecords();
    m_Boxes->Clear();
    EXPECT_TRUE(sip->KillActive());
    EXPECT_EQ(m_Boxes->LastText(), _W_(10069));
    EXPECT_TRUE(server->Records().empty());

    // A failed fetch: the page says so, and its values are never sent over the server's.
    server->CommandFault("GetConfigSIP", CfgFault::Status500);
    m_Boxes->Clear();
    sip->SetActive();
    EXPECT_EQ(m_Boxes->LastText(),
              "SIP: " + _W_(IDS_READ_SIP_FAILED) + "\n" + wxString::Format(_W_(IDS_CFG_REFUSED), 500));
    EXPECT_FALSE(sip->IsFetched());
    sip->WaitField()->SetValue("100");
    EXPECT_FALSE(sip->SaveButton()->IsEnabled());
    server->ClearRecords();
    m_Boxes->Clear();
    EXPECT_TRUE(sip->KillActive());
    EXPECT_EQ(m_Boxes->LastText(), _W_(IDS_SIP_NOT_FETCHED));
    EXPECT_TRUE(server->Records().empty());
    EXPECT_EQ(Attr(server->Document("ConfigSIP"), "TAVRSIPSrv", "BoundIP"), "10.0.0.5");
}

}  // namespace
