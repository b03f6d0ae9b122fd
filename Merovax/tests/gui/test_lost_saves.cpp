// Saves whose answer is lost, against the stand-in server over loopback: it takes the save at
// once and closes without an answer, holds it past the client's wait and answers late, closes at
// once and takes it a while later (a read-back in between finds the old state), or loses it. What
// the box says (taken, not taken, unknown) must be what the server holds, for the settings, the
// structure and the unit list alike; the lift-unit list then shows what the server holds, and
// nothing is ever sent twice. Every page that saves shows, after any save, what the server
// holds, with the changes it did not take still over it for the next save.
#include "DrvGuiSupport.h"

#include "network/DialVUV.h"
#include "strings/LURes.h"
#include "strings/MerovaxRes.h"
#include "pages/PanelDrv.h"
#include "pages/PanelKey.h"
#include "pages/PanelLU.h"
#include "pages/PanelSIP.h"
#include "pages/PanelTeam.h"
#include "pages/SettingsPages.h"
#include "server/SaveCheck.h"

#include "model/Team.h"
#include "ui/WxText.h"

#include <libxml/tree.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <chrono>
#include <thread>

using namespace merovaxgui;

namespace {

const std::string kAllowed = "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\"/>";

class LostSaves : public MerovaxGui
{
protected:
    ShortSaveBounds m_Bounds;
    std::unique_ptr<CCfgServer> Open()
    {
        auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
        server->SetLateMs(1200);
        server->SetDocument("ConfigDrv", DrvDoc());
        Start();
        EXPECT_TRUE(Connect(*server));
        server->ClearRecords();
        m_Boxes->Clear();
        return server;
    }
    std::vector<wxString> Texts() const
    {
        std::vector<wxString> out;
        for (const auto& c : m_Boxes->Calls())
            out.push_back(c.text);
        return out;
    }
};

// One document of the main dialog's Save: how to change it, and whether the server holds the
// change.
struct Document
{
    const char* name;
    const char* set;
    const char* get;
    int failText;
    int docText;
    std::function<void()> change;
    std::function<bool(CCfgServer&)> holds;
};

std::vector<Document> Documents()
{
    return {
        {"settings", "SetConfig", "GetConfig", IDS_SAVE_FAIL_CONFIG, IDS_DOC_SETTINGS,
         [] {
             wxGetApp().m_Domain->PortHTTP = 40081;
             wxGetApp().m_ModifyDomain = true;
         },
         [](CCfgServer& s) { return s.Document("Config").find("40081") != std::string::npos; }},
        {"structure", "SetStruct", "GetStruct", IDS_SAVE_FAIL_STRUCT, IDS_DOC_STRUCTURE,
         [] {
             TAVRCloud::CTeamB* team = wxGetApp().m_Cloud->Team(0);
             xmlSetProp(team->XMLNodeG(), BAD_CAST "Name", BAD_CAST "Team Renamed");
             team->m_Modify = true;
         },
         [](CCfgServer& s) { return s.Document("Struct").find("Team Renamed") != std::string::npos; }},
        {"units", "SetUnit", "GetUnit", IDS_SAVE_FAIL_UNITS, IDS_DOC_UNITS,
         [] {
             Unit7* u = wxGetApp().m_Units7->FindUnit(1002);
             u->Note = L"shaft";
             u->Status = Unit7::stChanged;
         },
         [](CCfgServer& s) { return s.Document("Unit").find("Note=\"shaft\"") != std::string::npos; }},
    };
}

TEST_F(LostSaves, TheBoxSaysWhatTheServerHolds)
{
    struct Case
    {
        const char* name;
        CfgFault fault;
        bool unreadable;  // the read-backs fail too
        CSaveFate fate;
    };
    const Case cases[] = {
        {"taken at once, the connection closed without an answer", CfgFault::Close, false, CSaveFate::Taken},
        {"answered after the read-back: held past the client's wait", CfgFault::LateAnswer, false, CSaveFate::Taken},
        {"taken late: closed at once, done a while later", CfgFault::LateApply, false, CSaveFate::Taken},
        {"lost: never done", CfgFault::Drop, false, CSaveFate::NotTaken},
        {"lost, and the server cannot be read", CfgFault::Drop, true, CSaveFate::Unknown},
    };
    for (const Document& doc : Documents())
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(doc.name) + ": " + c.name);
            auto server = Open();
            doc.change();
            App().SetModified(true);
            server->CommandFaultOnce(doc.set, c.fault);
            if (c.unreadable)
            {
                // The reading just before the save still finds the server.
                server->CommandFaultOnce(doc.get, CfgFault::None);
                server->CommandFault(doc.get, CfgFault::Status500);
            }
            Click(Dialog()->SaveButton());
            if (c.fate == CSaveFate::Taken)
            {
                ASSERT_TRUE(PumpUntil([] { return Gone(); }, 10000)) << "a save found taken ends the program";
                EXPECT_EQ(Texts(), std::vector<wxString>{_W_(IDS_SAVED) + "\n" + _W_(doc.docText) + ": " +
                                                         _W_(IDS_SAVE_LOST_APPLIED)});
                EXPECT_TRUE(doc.holds(*server));
            }
            else
            {
                ASSERT_NE(Dialog(), nullptr) << "the dialog stays";
                wxString why = _W_(c.fate == CSaveFate::NotTaken ? IDS_SAVE_LOST_NOT_APPLIED : IDS_SAVE_LOST_UNKNOWN);
                if (c.fate == CSaveFate::Unknown && doc.docText == IDS_DOC_UNITS)
                    why += "\n" + _W_(IDS_UNITS_CHECKED_FIRST);
                // Not taken is a failure to save; unknown is headed as unknown.
                const wxString head = c.fate == CSaveFate::NotTaken
                                          ? _W_(doc.failText)
                                          : wxString::Format(_W_(IDS_SAVE_UNKNOWN_HEAD), _W_(doc.docText));
                EXPECT_EQ(Texts(), std::vector<wxString>{head + "\n" + why});
                EXPECT_EQ(m_Boxes->Calls().back().style & wxICON_MASK,
                          c.fate == CSaveFate::NotTaken ? wxICON_ERROR : wxICON_WARNING);
                // A late save would have been seen: the server can no longer do this one.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                EXPECT_FALSE(doc.holds(*server));
            }
            // What the server holds, read just before; one save, then only readings.
            const std::vector<std::string> asked = Summaries(*server);
            ASSERT_GE(asked.size(), 3u);
            EXPECT_EQ(asked[0], std::string("GET ") + doc.get);
            EXPECT_EQ(asked[1], std::string("POST ") + doc.set);
            for (std::size_t i = 2; i < asked.size(); ++i)
                EXPECT_EQ(asked[i], std::string("GET ") + doc.get) << i;
            if (Dialog() != nullptr)
                Dialog()->Destroy();
            Stop();
        }
}

// ---- the lift-unit list ------------------------------------------------------------------------

class LostApply : public LostSaves
{
protected:
    LUList* List() const { return Dialog()->LU()->List(); }
    void Apply()
    {
        wxCommandEvent apply(wxEVT_MENU, IDL_APPLY);
        List()->GetEventHandler()->ProcessEvent(apply);
    }
    // The list's edits: 1002's note changed, 1005 added.
    void Edit()
    {
        Unit7* u = App().m_Units7->FindUnit(1002);
        u->Note = L"shaft";
        u->Status = Unit7::stChanged;
        auto added = std::make_unique<Unit7>();
        added->Ident = CIdentV7(1005, 0);
        added->Note = L"new";
        added->Status = Unit7::stNew;
        App().m_Units7->push_back(added.release());
        List()->UnitsReplaced();
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

TEST_F(LostApply, TheListShowsWhatTheServerHoldsAndNothingIsSentTwice)
{
    // Taken late: the list is the server's, nothing pending, and the menu offers Refresh.
    {
        auto server = Open();
        Edit();
        server->CommandFaultOnce("SetUnit", CfgFault::LateApply);
        Apply();
        EXPECT_EQ(Texts(), std::vector<wxString>{_W_(IDS_DOC_UNITS) + ": " + _W_(IDS_SAVE_LOST_APPLIED)});
        EXPECT_TRUE(App().m_Units7->OnlyExisting());
        EXPECT_EQ(List()->GetItemCount(), 3);
        wxString count;
        EXPECT_EQ(List()->MenuFor(-1, count).back(), IDL_REFRESH);
        EXPECT_EQ(Count(server->Document("Unit"), "Ident=\"1005\""), 1);
        Dialog()->Destroy();
        Stop();
    }
    // Lost: the edits stay pending over the server's list; the next Apply sends them once.
    {
        auto server = Open();
        Edit();
        server->CommandFaultOnce("SetUnit", CfgFault::Drop);
        Apply();
        EXPECT_EQ(Texts(),
                  std::vector<wxString>{_W_(IDL_APPLY_FAILED) + "\n" + _W_(IDS_SAVE_LOST_NOT_APPLIED)});
        EXPECT_EQ(App().m_Units7->FindUnit(1002)->Status, Unit7::stChanged);
        EXPECT_EQ(App().m_Units7->FindUnit(1005)->Status, Unit7::stNew);
        server->ClearRecords();
        m_Boxes->Clear();
        Apply();
        EXPECT_EQ(Summaries(*server), (std::vector<std::string>{"GET GetUnit", "POST SetUnit", "GET GetUnit"}));
        EXPECT_EQ(Count(server->Document("Unit"), "Ident=\"1005\""), 1);
        EXPECT_TRUE(App().m_Units7->OnlyExisting());
        Dialog()->Destroy();
        Stop();
    }
    // Unknown: the server took it while it could not be read. The next Apply reads the list
    // first, finds the edits there, and sends nothing.
    {
        auto server = Open();
        Edit();
        server->CommandFaultOnce("SetUnit", CfgFault::LateApply);
        server->CommandFaultOnce("GetUnit", CfgFault::None);
        server->CommandFault("GetUnit", CfgFault::Status500);
        Apply();
        EXPECT_EQ(Texts(), std::vector<wxString>{wxString::Format(_W_(IDS_SAVE_UNKNOWN_HEAD), _W_(IDS_DOC_UNITS)) +
                                                 "\n" + _W_(IDS_SAVE_LOST_UNKNOWN) + "\n" +
                                                 _W_(IDS_UNITS_CHECKED_FIRST)});
        EXPECT_TRUE(App().m_Units7->m_Unsure);
        EXPECT_FALSE(App().m_Units7->OnlyExisting());
        server->CommandFault("GetUnit", CfgFault::None);
        server->ClearRecords();
        m_Boxes->Clear();
        Apply();
        EXPECT_EQ(Summaries(*server), std::vector<std::string>{"GET GetUnit"});
        EXPECT_TRUE(m_Boxes->Calls().empty());
        EXPECT_TRUE(App().m_Units7->OnlyExisting());
        EXPECT_FALSE(App().m_Units7->m_Unsure);
        EXPECT_EQ(List()->GetItemCount(), 3);
        EXPECT_EQ(Count(server->Document("Unit"), "Ident=\"1005\""), 1);
        Dialog()->Destroy();
        Stop();
    }
}

// ---- the pages after a save ---------------------------------------------------------------------

// The first team renamed, as the team dialog does.
TAVRCloud::CTeamB* TheTeam()
{
    return wxGetApp().m_Cloud->Team(0);
}

void RenameTeam()
{
    TAVRCloud::CTeamB* team = TheTeam();
    team->m_Name = L"Team Renamed";
    team->m_Modify = true;
    team->XMLUpdateG();
}

// A bus controller's configuration with its second interface on and a link to another one.
const char* const kSlot = "<TabLinkVUV TotInterf=\"2\"><LinkVUV Number=\"0\" UM=\"0\" Slot=\"5\" IP=\"10.0.0.1\" "
                          "IPDop1=\"10.1.0.1\" DataPort=\"6000\" VoicePort=\"6001\"/>"
                          "<LinkVUV Number=\"1\" UM=\"4\" Slot=\"7\" IP=\"10.0.0.4\"/></TabLinkVUV>";

// The network key a configuration holds, whatever half it was enciphered with; empty: none.
std::string KeyOf(const std::string& doc)
{
    CDispVUV driver;
    CPultVUV config(&driver);
    config.Load(0, 5, doc.c_str());
    return config.KeyText(false);
}

// The key of a pass-phrase, as KeyOf gives it.
std::string KeyOfPhrase(const char* phrase)
{
    CDispVUV driver;
    CPultVUV config(&driver);
    config.Load(0, 5, "<TabLinkVUV/>");
    CSlot::GenKeyNet(phrase, config.KeyNet);
    return config.KeyText(false);
}

class PageAfterSave : public LostApply
{
protected:
    CCfgServer* m_Server = nullptr;
    CDialVUV* m_Vuv = nullptr;
    void Show(wxWindow* page)
    {
        const int at = IndexOf(page);
        ASSERT_NE(at, wxNOT_FOUND);
        Book()->SetSelection(static_cast<size_t>(at));
    }
    std::vector<wxString> Teams() const
    {
        std::vector<wxString> out;
        TeamList* list = Dialog()->Team()->List();
        for (long i = 0; i < list->GetItemCount(); ++i)
            out.push_back(list->GetItemText(i));
        return out;
    }
};

// What became of the administrator's own change once the save is over.
enum class After
{
    Mine,     // the server took it
    Pending,  // it did not: the page still has it, and the next save sends it
    Theirs,   // both changed it, and the other writer's value was kept
};

// Whatever became of a save (answered, its answer lost, merged over another writer's change, or
// asked where both changed the same), each page that saved shows what the server holds once it
// is over: the change another writer made meanwhile, with the administrator's own over it where
// the server did not take it, still to send; leaving the page then stores nothing old over it.
// The main Save's settings and structure stay on view only when a later part of the Save
// fails, so each is followed by a refused part.
TEST_F(PageAfterSave, ThePageShowsWhatTheServerHolds)
{
    struct Kind
    {
        const char* name;
        const char* set;
        std::function<void(CCfgServer&)> other;  // another writer, after the configurator read
        std::function<void(CCfgServer&)> same;   // another writer, of what the administrator changes
        std::function<void()> mine;              // the administrator's edit, on the page
        const char* later;                       // the part after it, refused
        std::function<void()> laterEdit;
        std::function<void()> save;
        std::function<void(After)> shows;
        bool asksFirst = false;  // the save asks whether to save
        std::function<void()> close = nullptr;  // a window of its own to close
    };
    auto* self = this;
    const Kind kinds[] = {
        {"settings", "SetConfig",
         [](CCfgServer& s) { Replace(s, "Config", "User=\"postgres\"", "User=\"operator\""); },
         [](CCfgServer& s) { Replace(s, "Config", "MSQL=\"db.local\"", "MSQL=\"db.other\""); },
         [self] {
             self->Show(Dialog()->SQL());
             Dialog()->SQL()->HostField()->SetValue("db.renamed");
         },
         "SetStruct", [] { RenameTeam(); }, [] { Click(Dialog()->SaveButton()); },
         [self](After after) {
             const wxString host = after == After::Theirs ? "db.other" : "db.renamed";
             PanelSQL* sql = Dialog()->SQL();
             EXPECT_EQ(sql->HostField()->GetValue(), host);
             EXPECT_EQ(sql->UserField()->GetValue(), "operator");
             EXPECT_EQ(App().m_ModifyDomain, after == After::Pending);
             // Leaving the page stores nothing of what it showed before.
             self->Show(Dialog()->NET());
             EXPECT_EQ(toWxString(App().m_Domain->MSQL), host);
             EXPECT_EQ(toWxString(App().m_Domain->User), "operator");
             EXPECT_EQ(App().m_ModifyDomain, after == After::Pending);
         }},
        {"structure", "SetStruct",
         [](CCfgServer& s) { Replace(s, "Struct", "</TAVRCLOUD>", "<PULT Name=\"Team C\"/></TAVRCLOUD>"); },
         [](CCfgServer& s) { Replace(s, "Struct", "Name=\"Team One\" Language=\"20\"", "Name=\"Team One\" Language=\"10\""); },
         [self] {
             self->Show(Dialog()->Team());
             RenameTeam();
             TheTeam()->Language = 30;
             TheTeam()->XMLUpdateG();
             Dialog()->Team()->SetActive();
         },
         "SetUnit", [self] { self->Edit(); }, [] { Click(Dialog()->SaveButton()); },
         [self](After after) {
             EXPECT_EQ(self->Teams(), (std::vector<wxString>{"Team Renamed", "Team C"}));
             EXPECT_EQ(TheTeam()->Language, after == After::Theirs ? 10 : 30);
             EXPECT_EQ(App().m_Cloud->IsModify(), after == After::Pending);
         }},
        {"unit list", "SetUnit",
         [](CCfgServer& s) {
             Replace(s, "Unit", "Note=\"lobby\"", "Note=\"lobby (changed by B)\"");
             Replace(s, "Unit", "</Status>",
                     "<Unit Ident=\"1003\" Key=\"00112233445566778899AABBCCDDEEFF\" Note=\"added by B\"/></Status>");
         },
         [](CCfgServer& s) { Replace(s, "Unit", "Note=\"hall\"", "Note=\"yard\""); },
         [self] {
             self->Show(Dialog()->LU());
             self->Edit();
         },
         nullptr, nullptr, [self] { self->Apply(); },
         [self](After after) {
             Unit7Array& units = *App().m_Units7;
             ASSERT_NE(units.FindUnit(1001), nullptr);
             EXPECT_EQ(toWxString(units.FindUnit(1001)->Note), "lobby (changed by B)");
             ASSERT_NE(units.FindUnit(1003), nullptr) << "the other writer's unit is listed";
             // Not done: the list's own edits stay pending over the server's records.
             EXPECT_EQ(toWxString(units.FindUnit(1002)->Note), after == After::Theirs ? "yard" : "shaft");
             EXPECT_EQ(units.FindUnit(1002)->Status, after == After::Pending ? Unit7::stChanged : Unit7::stUnchanged);
             ASSERT_NE(units.FindUnit(1005), nullptr);
             EXPECT_EQ(units.FindUnit(1005)->Status, after == After::Pending ? Unit7::stNew : Unit7::stUnchanged);
             EXPECT_EQ(self->List()->GetItemCount(), 4);
         }},
        {"unit keys", "SetConfig",
         [](CCfgServer& s) {
             Replace(s, "Config", "</TAVRDOMAIN>",
                     "<Key Hash=\"FFEEDDCCBBAA99887766554433221100\" Note=\"other\" Weight=\"1\"/></TAVRDOMAIN>");
         },
         [](CCfgServer& s) { Replace(s, "Config", "Note=\"main\"", "Note=\"theirs\""); },
         [self] {
             self->Show(Dialog()->Key());
             // As the key dialog leaves it.
             App().m_Domain->Key(0)->Note = L"renamed";
             App().m_Domain->Key(0)->XMLUpdate();
             App().m_ModifyKeys = true;
             Dialog()->Key()->SaveButton()->Enable();
             Dialog()->Key()->SetActive();
         },
         nullptr, nullptr, [] { Click(Dialog()->Key()->SaveButton()); },
         [](After after) {
             KeyList* list = Dialog()->Key()->List();
             std::vector<wxString> notes;
             for (long i = 0; i < list->GetItemCount(); ++i)
                 notes.push_back(list->GetItemText(i, 2));
             EXPECT_EQ(notes, (std::vector<wxString>{after == After::Theirs ? "theirs" : "renamed", "other"}));
             EXPECT_EQ(App().m_ModifyKeys, after == After::Pending);
             EXPECT_EQ(Dialog()->Key()->SaveButton()->IsEnabled(), after == After::Pending);
         }},
        {"SIP", "SetConfigSIP",
         [](CCfgServer& s) { Replace(s, "ConfigSIP", "PublicIP=\"203.0.113.7\"", "PublicIP=\"203.0.113.9\""); },
         [](CCfgServer& s) { Replace(s, "ConfigSIP", "DialUpSec=\"60\"", "DialUpSec=\"50\""); },
         [self] {
             self->Show(Dialog()->SIP());
             Dialog()->SIP()->WaitField()->SetValue("45");
         },
         nullptr, nullptr, [] { Click(Dialog()->SIP()->SaveButton()); },
         [](After after) {
             EXPECT_EQ(Dialog()->SIP()->WaitField()->GetValue(), after == After::Theirs ? "50" : "45");
             EXPECT_EQ(Dialog()->SIP()->SaveButton()->IsEnabled(), after == After::Pending);
         }},
        {"bus network", "SetConfigDrv",
         [](CCfgServer& s) { Replace(s, "ConfigDrv", "Note=\"Hall\"", "Note=\"Hall (by B)\""); },
         [](CCfgServer& s) { Replace(s, "ConfigDrv", "VolumIn=\"5\"", "VolumIn=\"8\""); },
         [self] {
             self->Show(Dialog()->Drv());
             wxSlider* in = Dialog()->Drv()->InSlider();
             in->SetValue(3);
             wxCommandEvent moved(wxEVT_SLIDER, in->GetId());
             in->GetEventHandler()->ProcessEvent(moved);
         },
         nullptr, nullptr, [] { Click(Dialog()->Drv()->SaveButton()); },
         [](After after) {
             std::string doc;
             App().m_DispCfg->XMLSaveStr(doc);
             EXPECT_NE(doc.find("Note=\"Hall (by B)\""), std::string::npos) << doc;
             EXPECT_EQ(Dialog()->Drv()->InSlider()->GetValue(), after == After::Theirs ? 8 : 3);
             EXPECT_EQ(App().m_DispCfg->VolumIn, after == After::Theirs ? 8 : 3);
             EXPECT_EQ(Dialog()->Drv()->Tree()->m_Modify, after == After::Pending);
         },
         true},
        {"bus controller", "SetConfigSlot",
         [](CCfgServer& s) { Replace(s, "ConfigSlot/1/0/5", "IP=\"10.0.0.4\"", "IP=\"10.0.0.9\""); },
         [](CCfgServer& s) { Replace(s, "ConfigSlot/1/0/5", "IPDop1=\"10.1.0.1\"", "IPDop1=\"10.1.0.8\""); },
         [self] {
             self->m_Server->SetSlotDocument(1, 0, 5, kSlot);
             self->Show(Dialog()->Drv());
             self->m_Vuv = new CDialVUV(App().m_DispCfg->FindBlok(1, 0, 5), Dialog());
             self->m_Vuv->Show();
             Pump();
             self->m_Vuv->m_Field1->SetValue("10.1.0.7");
             self->m_Vuv->m_KeyField->SetValue("pass42");
         },
         nullptr, nullptr, [self] { Click(self->m_Vuv->m_Apply); },
         [self](After after) {
             CDialVUV* vuv = self->m_Vuv;
             EXPECT_TRUE(vuv->m_Check1->GetValue());
             EXPECT_EQ(vuv->m_Field1->GetValue(), after == After::Theirs ? "10.1.0.8" : "10.1.0.7");
             const CLinkVUV* other = vuv->m_Config.m_pSlot->m_TabLinkVUV.Find(1);
             ASSERT_NE(other, nullptr) << "the other controller's link is listed";
             EXPECT_EQ(other->m_IP.GetString().ToStr(), "10.0.0.9");
             // The key set here, pending or not, is shown only as stars and never logged.
             EXPECT_EQ(vuv->m_KeyField->GetValue(), "********");
             EXPECT_EQ(vuv->m_Config.KeyText(false), KeyOfPhrase("pass42"));
             const std::string held = self->m_Server->SlotDocument(1, 0, 5);
             // The controller's own link, read with its number 0 and written without it, is
             // still one link however the changes met.
             EXPECT_EQ(self->Count(held, "<LinkVUV"), 2) << held;
             EXPECT_EQ(KeyOf(held), after == After::Pending ? std::string() : KeyOfPhrase("pass42")) << held;
             // Neither the key as it went (with its fresh half) nor without the half is logged.
             if (const std::size_t at = held.find("KeyNet=\""); at != std::string::npos)
             {
                 EXPECT_TRUE(LogWith(held.substr(at + 8, 16)).empty());
             }
             EXPECT_TRUE(LogWith(KeyOfPhrase("pass42")).empty());
             EXPECT_EQ(vuv->IsModify(), after == After::Pending);
             EXPECT_EQ(vuv->m_Apply->IsEnabled(), after == After::Pending);
         },
         false,
         [self] {
             self->m_Vuv->Destroy();
             self->m_Vuv = nullptr;
         }},
    };
    struct Answer
    {
        const char* name;
        CfgFault fault;
        bool same;  // the other writer changed what the administrator changes too
        After after;
    };
    const Answer answers[] = {
        {"the answer arrives", CfgFault::None, false, After::Mine},
        {"the answer is lost and the save never done", CfgFault::Drop, false, After::Pending},
        {"the answer is lost and the save done", CfgFault::Close, false, After::Mine},
        {"both changed the same and the server's value is kept", CfgFault::None, true, After::Theirs},
    };
    for (const Kind& k : kinds)
        for (const Answer& a : answers)
        {
            SCOPED_TRACE(std::string(k.name) + ": " + a.name);
            auto server = Open();
            m_Server = server.get();
            k.mine();
            App().SetModified(true);
            k.other(*server);
            if (k.asksFirst)
                m_Boxes->Answer(wxYES);
            if (a.same)
            {
                k.same(*server);
                m_Boxes->Answer(wxNO);
            }
            if (a.fault != CfgFault::None)
                server->CommandFaultOnce(k.set, a.fault);
            if (k.later != nullptr)
            {
                k.laterEdit();
                App().SetModified(true);
                server->CommandFault(k.later, CfgFault::Status500);
            }
            k.save();
            ASSERT_NE(Dialog(), nullptr) << "the dialog stays";
            k.shows(a.after);
            if (a.after == After::Pending)
            {
                // The next save sends it, over the other writer's change.
                if (k.asksFirst)
                    m_Boxes->Answer(wxYES);
                k.save();
                ASSERT_NE(Dialog(), nullptr);
                k.shows(After::Mine);
            }
            if (k.close)
                k.close();
            Dialog()->Destroy();
            Stop();
        }
}
}  // namespace
