// Another writer changes what the server holds after the configurator has read it, and the
// administrator then saves a change of their own: the settings (the main Save and the keys
// page's), the structure, the lift-unit list, the SIP settings, the bus network and a bus
// controller's configuration. Whatever only the other writer changed stays
// on the server, what only the administrator changed goes, and where both changed the same
// thing the administrator is asked, shown both values. The same holds when the answer to the
// save is lost and the server is read back.
#include "DrvGuiSupport.h"

#include "network/DialVUV.h"
#include "network/ListVuvLink.h"
#include "strings/LURes.h"
#include "strings/MerovaxRes.h"
#include "pages/PanelKey.h"
#include "pages/PanelLU.h"
#include "pages/PanelSIP.h"
#include "pages/SettingsPages.h"
#include "server/FieldLabels.h"
#include "server/SaveCheck.h"

#include "model/Team.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/slider.h>

#include <algorithm>
#include <memory>

using namespace merovaxgui;

namespace {

// The bus controller's configuration that the stand-in serves for subnet 1, unit 0, slot 5:
// its own link and a link to unit 4.
const char* const kSlotDoc = "<TabLinkVUV TotInterf=\"1\"><LinkVUV Number=\"0\" UM=\"0\" Slot=\"5\" IP=\"10.0.0.1\" "
                             "DataPort=\"6000\" VoicePort=\"6001\"/>"
                             "<LinkVUV Number=\"1\" UM=\"4\" Slot=\"7\" IP=\"10.0.0.4\"/></TabLinkVUV>";

// The network key another writer sets, as the server holds it.
const std::string& OthersKey()
{
    static const std::string key = [] {
        CDispVUV driver;
        CPultVUV config(&driver);
        config.Load(0, 5, "<TabLinkVUV/>");
        CSlot::GenKeyNet("other", config.KeyNet);
        return config.KeyText();
    }();
    return key;
}

// The key a configuration holds, whatever half it was enciphered with.
std::string KeyOf(const std::string& doc)
{
    CDispVUV driver;
    CPultVUV config(&driver);
    config.Load(0, 5, doc.c_str());
    return config.KeyText(false);
}

// The controller's configuration dialog while a row has it open.
CDialVUV*& Vuv()
{
    static CDialVUV* v = nullptr;
    return v;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

MerovaxApp& TheApp()
{
    return wxGetApp();
}

// Merovax renames its first team, as the team dialog does.
void RenameTeam(const wchar_t* name)
{
    TAVRCloud::CTeamB* team = TheApp().m_Cloud->Team(0);
    team->m_Name = name;
    team->m_Modify = true;
    team->XMLUpdateG();
    TheApp().SetModified(true);
}

// The list gets a unit added here, as the unit dialog does.
void AddUnit(int node, const wchar_t* note)
{
    auto added = std::make_unique<Unit7>();
    added->Ident = CIdentV7(node, 0);
    added->KeyLU = TheApp().m_Units7->FindUnit(1002)->KeyLU;
    added->Note = note;
    added->Status = Unit7::stNew;
    TheApp().m_Units7->push_back(added.release());
}

// The other writer adds a unit of that number with that note.
void AddServerUnit(CCfgServer& s, int node, const char* note)
{
    Replace(s, "Unit", "</Status>",
            "<Unit Ident=\"" + std::to_string(node) + "\" Key=\"00112233445566778899AABBCCDDEEFF\" Note=\"" + note +
                "\"/></Status>");
}

// Merovax adds a team to its structure, as the team dialog does.
void AddTeam(const wchar_t* name)
{
    CCloud& cloud = *TheApp().m_Cloud;
    TAVRCloud::CTeamB* team = cloud.CreateTeam();
    team->m_Name = name;
    team->Language = 20;
    team->m_Modify = true;
    cloud.m_Child.push_back(team);
    team->XMLAddG();
    TheApp().SetModified(true);
}

enum class Act
{
    MainSave,
    KeysSave,
    Apply,
    SipSave,
    DrvSave,
    SlotApply,
};

struct Row
{
    const char* name;
    const char* set;  // the request that saves
    Act act;
    // The other writer, between the configurator's reading and its save.
    std::function<void(CCfgServer&)> other;
    // The administrator's change.
    std::function<void()> mine;
    // The answer to the question where both changed the same (0: no question).
    int answer;
    // The place (a field by its page's label) and both values the question shows.
    std::string where, here, there;
    // What the server holds after the save.
    std::function<void(CCfgServer&)> holds;
    // What the page shows afterwards (the dialog still open).
    std::function<void()> shows = nullptr;
    // Lines the administrator is told besides the question.
    std::function<wxString()> told = nullptr;
    // Of two elements that ended with one name: which each is, as the question says it.
    std::string hereIs = "", thereIs = "";
    // False: the server's side was kept for everything, so nothing is sent.
    bool sends = true;
};

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    rows.push_back({"another field", "SetConfig", Act::MainSave,
                    [](CCfgServer& s) { Replace(s, "Config", "UDPLU=\"48000\"", "UDPLU=\"48000\" UDPVoice=\"48777\""); },
                    [] {
                        TheApp().m_Domain->UDPLU = 48002;
                        TheApp().m_ModifyDomain = true;
                    },
                    0, "", "", "",
                    [](CCfgServer& s) {
                        EXPECT_TRUE(Has(s.Document("Config"), "UDPVoice=\"48777\"")) << s.Document("Config");
                        EXPECT_TRUE(Has(s.Document("Config"), "UDPLU=\"48002\""));
                        // What neither touched goes back as the server holds it.
                        EXPECT_TRUE(Has(s.Document("Config"), "DSN=\"kept\""));
                    }});
    rows.push_back({"the same field: the administrator's value is chosen", "SetConfig", Act::MainSave,
                    [](CCfgServer& s) {
                        Replace(s, "Config", "UDPLU=\"48000\"", "UDPLU=\"48000\" UDPVoice=\"48777\" PortMail=\"26\"");
                    },
                    [] {
                        TheApp().m_Domain->UDPVoice = 48002;
                        TheApp().m_ModifyDomain = true;
                    },
                    wxYES, "UDP voice port for communication with LU", "48002", "48777",
                    [](CCfgServer& s) {
                        EXPECT_TRUE(Has(s.Document("Config"), "UDPVoice=\"48002\"")) << s.Document("Config");
                        EXPECT_TRUE(Has(s.Document("Config"), "PortMail=\"26\""));
                    }});
    rows.push_back({"a team of a new name", "SetStruct", Act::MainSave,
                    [](CCfgServer& s) { Replace(s, "Struct", "</TAVRCLOUD>", "<PULT Name=\"Team C\"/></TAVRCLOUD>"); },
                    [] { AddTeam(L"Team B"); }, 0, "", "", "",
                    [](CCfgServer& s) {
                        const std::string doc = s.Document("Struct");
                        EXPECT_EQ(Count(doc, "Name=\"Team C\""), 1) << doc;
                        EXPECT_EQ(Count(doc, "Name=\"Team B\""), 1);
                        EXPECT_EQ(Count(doc, "Name=\"Team One\""), 1);
                    }});
    rows.push_back({"a team of the same name: the server's is kept", "SetStruct", Act::MainSave,
                    [](CCfgServer& s) {
                        Replace(s, "Struct", "</TAVRCLOUD>", "<PULT Name=\"Team B\" Language=\"10\"/></TAVRCLOUD>");
                    },
                    [] { AddTeam(L"Team B"); }, wxNO, "PULT \"Team B\"", "Language=\"20\"", "Language=\"10\"",
                    [](CCfgServer& s) {
                        const std::string doc = s.Document("Struct");
                        EXPECT_EQ(Count(doc, "Name=\"Team B\""), 1) << doc;
                        EXPECT_TRUE(Has(doc, "Name=\"Team B\" Language=\"10\""));
                        EXPECT_EQ(Count(doc, "Name=\"Team One\""), 1);
                        // The administrator's own team is kept under a free name.
                        EXPECT_TRUE(Has(doc, "<PULT Name=\"Team B (2)\" TimeAsk=")) << doc;
                    }});
    // One question, either answer: one team of the name stays, and no team is lost.
    auto renamedOverAdded = [](const char* name, int answer, std::function<void(CCfgServer&)> holds) {
        return Row{.name = name,
                   .set = "SetStruct",
                   .act = Act::MainSave,
                   .other = [](CCfgServer& s) {
                       Replace(s, "Struct", "</TAVRCLOUD>", "<PULT Name=\"Team B\" Language=\"10\"/></TAVRCLOUD>");
                   },
                   .mine = [] { RenameTeam(L"Team B"); },
                   .answer = answer,
                   .where = "PULT \"Team B\"",
                   .here = "Language=\"20\"",
                   .there = "Language=\"10\"",
                   .holds = [holds](CCfgServer& s) {
                       EXPECT_EQ(Count(s.Document("Struct"), "Name=\"Team B\""), 1) << s.Document("Struct");
                       holds(s);
                   },
                   .hereIs = " (renamed from \"Team One\", the server's number 10)",
                   .thereIs = " (made anew)"};
    };
    rows.push_back(renamedOverAdded("a team renamed here to the name of a team added there: the server's is kept", wxNO,
                                    [](CCfgServer& s) {
                                        const std::string doc = s.Document("Struct");
                                        EXPECT_TRUE(Has(doc, "Name=\"Team B\" Language=\"10\""));
                                        EXPECT_EQ(Count(doc, "Name=\"Team One\""), 1);
                                    }));
    rows.push_back(renamedOverAdded("a team renamed here to the name of a team added there: the administrator's is chosen",
                                    wxYES, [](CCfgServer& s) {
                                        const std::string doc = s.Document("Struct");
                                        EXPECT_FALSE(Has(doc, "Team One"));
                                        // The renamed team, with its rooms.
                                        EXPECT_TRUE(Has(doc, "IdDB=\"10\""));
                                        EXPECT_TRUE(Has(doc, "Name=\"Room\""));
                                        // The other writer's team, kept under a free name.
                                        EXPECT_TRUE(Has(doc, "<PULT Name=\"Team B (2)\" Language=\"10\"")) << doc;
                                    }));
    rows.push_back({"a key added while the keys page changes another", "SetConfig", Act::KeysSave,
                    [](CCfgServer& s) {
                        Replace(s, "Config", "</TAVRDOMAIN>",
                                "<Key Hash=\"FFEEDDCCBBAA99887766554433221100\" Note=\"other\" Weight=\"1\"/>"
                                "</TAVRDOMAIN>");
                    },
                    [] {
                        TheApp().m_Domain->Key(0)->Note = L"renamed";
                        TheApp().m_Domain->Key(0)->XMLUpdate();
                        TheApp().m_ModifyKeys = true;
                        TheApp().Dialog()->Key()->SaveButton()->Enable();
                    },
                    0, "", "", "",
                    [](CCfgServer& s) {
                        const std::string doc = s.Document("Config");
                        EXPECT_TRUE(Has(doc, "Note=\"other\"")) << doc;
                        EXPECT_TRUE(Has(doc, "Note=\"renamed\""));
                    },
                    [] {
                        // The page lists what the server holds: both keys.
                        EXPECT_EQ(TheApp().Dialog()->Key()->List()->GetItemCount(), 2);
                    }});
    rows.push_back({"a unit changed", "SetUnit", Act::Apply,
                    [](CCfgServer& s) { Replace(s, "Unit", "Note=\"hall\"", "Note=\"Yard (changed by B)\""); },
                    [] {
                        Unit7* u = TheApp().m_Units7->FindUnit(1002);
                        u->Flags |= Unit7::flCloud;
                        u->Status = Unit7::stChanged;
                    },
                    0, "", "", "",
                    [](CCfgServer& s) {
                        const std::string doc = s.Document("Unit");
                        EXPECT_TRUE(Has(doc, "Note=\"Yard (changed by B)\"")) << doc;
                        EXPECT_FALSE(Has(doc, "Note=\"hall\""));
                        EXPECT_TRUE(Has(doc, "Flags=\"4\""));
                    },
                    [] {
                        const Unit7* u = TheApp().m_Units7->FindUnit(1002);
                        ASSERT_NE(u, nullptr);
                        EXPECT_EQ(toWxString(u->Note), "Yard (changed by B)");
                        EXPECT_EQ(u->Flags & Unit7::flCloud, Unit7::flCloud);
                        EXPECT_TRUE(TheApp().m_Units7->OnlyExisting());
                    }});
    rows.push_back({"the same field of a unit: the administrator's value is chosen", "SetUnit", Act::Apply,
                    [](CCfgServer& s) { Replace(s, "Unit", "Note=\"hall\"", "Note=\"Yard (changed by B)\""); },
                    [] {
                        Unit7* u = TheApp().m_Units7->FindUnit(1002);
                        u->Note = L"shaft";
                        u->Status = Unit7::stChanged;
                    },
                    wxYES, "LU 1002 / Note", "shaft", "Yard (changed by B)",
                    [](CCfgServer& s) {
                        const std::string doc = s.Document("Unit");
                        EXPECT_TRUE(Has(doc, "Note=\"shaft\"")) << doc;
                    }});
    rows.push_back({"a unit deleted", "SetUnit", Act::Apply,
                    [](CCfgServer& s) {
                        Replace(s, "Unit",
                                "<Unit Ident=\"1002\" Key=\"00112233445566778899AABBCCDDEEFF\" Note=\"hall\"/>", "");
                    },
                    [] {
                        Unit7* u = TheApp().m_Units7->FindUnit(1002);
                        u->Note = L"shaft";
                        u->Status = Unit7::stChanged;
                    },
                    0, "", "", "",
                    [](CCfgServer& s) {
                        const std::string doc = s.Document("Unit");
                        EXPECT_FALSE(Has(doc, "Ident=\"1002\"")) << doc;
                        EXPECT_TRUE(Has(doc, "Ident=\"1001\""));
                    },
                    [] {
                        EXPECT_EQ(TheApp().m_Units7->FindUnit(1002), nullptr) << "the list shows the unit gone";
                        EXPECT_TRUE(TheApp().m_Units7->OnlyExisting());
                    },
                    [] { return wxString::Format(_W_(IDS_UNIT_GONE), 1002); }});
    // The same number added on both sides; a unit deleted here that was changed there.
    auto unitRow = [](const char* name, int answer, bool added, std::function<void(CCfgServer&)> holds,
                      std::function<void()> shows) {
        Row r{.name = name,
              .set = "SetUnit",
              .act = Act::Apply,
              .other = nullptr,
              .mine = nullptr,
              .answer = answer,
              .where = "",
              .here = "",
              .there = "",
              .holds = std::move(holds)};
        if (added)
        {
            r.other = [](CCfgServer& s) { AddServerUnit(s, 1003, "theirs"); };
            r.mine = [] { AddUnit(1003, L"mine"); };
            r.where = "LU 1003";
            r.here = "Note=\"mine\"";
            r.there = "Note=\"theirs\"";
        }
        else
        {
            r.other = [](CCfgServer& s) { Replace(s, "Unit", "Note=\"hall\"", "Note=\"Yard (changed by B)\""); };
            r.mine = [] { TheApp().m_Units7->FindUnit(1002)->Status = Unit7::stDelete; };
            r.where = "LU 1002";
            r.there = "Note=\"Yard (changed by B)\"";
        }
        // The server's unit kept: nothing goes, and the list shows the server's unit.
        if (shows)
        {
            r.shows = std::move(shows);
            r.sends = false;
        }
        return r;
    };
    auto listShows = [](int node, const char* note) {
        return [node, note] {
            const Unit7* u = TheApp().m_Units7->FindUnit(node);
            ASSERT_NE(u, nullptr) << "the list shows the unit the server kept";
            EXPECT_EQ(toWxString(u->Note), note);
            EXPECT_TRUE(TheApp().m_Units7->OnlyExisting());
        };
    };
    rows.push_back(unitRow(
        "a unit added here of a number added there: the server's is kept", wxNO, true,
        [](CCfgServer& s) {
            EXPECT_EQ(Count(s.Document("Unit"), "Ident=\"1003\""), 1) << s.Document("Unit");
            EXPECT_TRUE(Has(s.Document("Unit"), "Note=\"theirs\""));
        },
        listShows(1003, "theirs")));
    rows.push_back(unitRow(
        "a unit added here of a number added there: the administrator's is chosen", wxYES, true,
        [](CCfgServer& s) {
            EXPECT_EQ(Count(s.Document("Unit"), "Ident=\"1003\""), 1) << s.Document("Unit");
            EXPECT_TRUE(Has(s.Document("Unit"), "Note=\"mine\""));
        },
        nullptr));
    rows.push_back(unitRow(
        "a unit deleted here that was changed there: the server's is kept", wxNO, false,
        [](CCfgServer& s) {
            EXPECT_TRUE(Has(s.Document("Unit"), "Note=\"Yard (changed by B)\"")) << s.Document("Unit");
        },
        listShows(1002, "Yard (changed by B)")));
    rows.push_back(unitRow(
        "a unit deleted here that was changed there: the administrator's is chosen", wxYES, false,
        [](CCfgServer& s) { EXPECT_FALSE(Has(s.Document("Unit"), "Ident=\"1002\"")) << s.Document("Unit"); },
        nullptr));
    rows.push_back({"another SIP setting", "SetConfigSIP", Act::SipSave,
                    [](CCfgServer& s) {
                        Replace(s, "ConfigSIP", "PublicIP=\"203.0.113.7\"", "PublicIP=\"203.0.113.9\"");
                    },
                    [] { TheApp().Dialog()->SIP()->WaitField()->SetValue("45"); }, 0, "", "", "",
                    [](CCfgServer& s) {
                        const std::string doc = s.Document("ConfigSIP");
                        EXPECT_TRUE(Has(doc, "PublicIP=\"203.0.113.9\"")) << doc;
                        EXPECT_TRUE(Has(doc, "DialUpSec=\"45\""));
                    }});
    rows.push_back({"the same SIP setting: the server's value is kept", "SetConfigSIP", Act::SipSave,
                    [](CCfgServer& s) { Replace(s, "ConfigSIP", "DialUpSec=\"60\"", "DialUpSec=\"50\""); },
                    [] { TheApp().Dialog()->SIP()->WaitField()->SetValue("45"); }, wxNO, "Waiting for call confirmation in seconds, 0 - unlimited", "45", "50",
                    [](CCfgServer& s) {
                        EXPECT_TRUE(Has(s.Document("ConfigSIP"), "DialUpSec=\"50\"")) << s.Document("ConfigSIP");
                    },
                    [] {
                        // The page shows what the server holds, and has nothing left to save.
                        EXPECT_EQ(TheApp().Dialog()->SIP()->WaitField()->GetValue(), "50");
                        EXPECT_FALSE(TheApp().Dialog()->SIP()->SaveButton()->IsEnabled());
                    }});
    auto inLevel = [] {
        wxSlider* in = TheApp().Dialog()->Drv()->InSlider();
        in->SetValue(3);
        wxCommandEvent moved(wxEVT_SLIDER, in->GetId());
        in->GetEventHandler()->ProcessEvent(moved);
    };
    rows.push_back({"a subnet added to the bus network", "SetConfigDrv", Act::DrvSave,
                    [](CCfgServer& s) {
                        Replace(s, "ConfigDrv", "</Disp>", "<Pult Number=\"3\" Name=\"East\"/></Disp>");
                    },
                    inLevel, 0, "", "", "",
                    [](CCfgServer& s) {
                        const std::string doc = s.Document("ConfigDrv");
                        EXPECT_TRUE(Has(doc, "Name=\"East\"")) << doc;
                        EXPECT_TRUE(Has(doc, "VolumIn=\"3\""));
                        EXPECT_TRUE(Has(doc, "Name=\"South\""));
                    },
                    [] {
                        // The tree holds the subnet the server holds.
                        EXPECT_NE(TheApp().m_DispCfg->FindPult(3), nullptr);
                    }});
    rows.push_back({"the same setting of the bus network: the administrator's value is chosen", "SetConfigDrv",
                    Act::DrvSave, [](CCfgServer& s) { 
                        Replace(s, "ConfigDrv", "VolumIn=\"5\" VolumOut=\"9\"", "VolumIn=\"8\" VolumOut=\"2\"");
                    },
                    inLevel, wxYES, "Input sensitivity", "3", "8",
                    [](CCfgServer& s) {
                        const std::string doc = s.Document("ConfigDrv");
                        EXPECT_TRUE(Has(doc, "VolumIn=\"3\"")) << doc;
                        EXPECT_TRUE(Has(doc, "VolumOut=\"2\""));
                    }});
    auto disableLink = [] {
        CListVuvLink* list = Vuv()->m_pList;
        ASSERT_GE(list->GetItemCount(), 1);
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxCommandEvent none;
        list->OnDisableLinks(none);
    };
    rows.push_back({"another setting of the bus controller", "SetConfigSlot", Act::SlotApply,
                    [](CCfgServer& s) {
                        std::string doc = s.SlotDocument(1, 0, 5);
                        doc.replace(doc.find("TotInterf=\"1\""), 13, "TotInterf=\"2\"");
                        s.SetSlotDocument(1, 0, 5, doc);
                    },
                    disableLink, 0, "", "", "",
                    [](CCfgServer& s) {
                        const std::string doc = s.SlotDocument(1, 0, 5);
                        EXPECT_TRUE(Has(doc, "TotInterf=\"2\"")) << doc;
                        EXPECT_TRUE(Has(doc, "Disable=\"1\""));
                    },
                    [] { EXPECT_TRUE(Vuv()->m_Enable1) << "the dialog shows the interfaces the server holds"; }});
    auto setOthersKey = [](CCfgServer& s) {
        std::string doc = s.SlotDocument(1, 0, 5);
        doc.replace(doc.find("TotInterf"), 9, "KeyNet=\"" + OthersKey() + "\" TotInterf");
        s.SetSlotDocument(1, 0, 5, doc);
    };
    // The key reads differently at every writing; only a key someone set is a change.
    rows.push_back({"the bus controller's key set elsewhere, a link here", "SetConfigSlot", Act::SlotApply,
                    setOthersKey, disableLink, 0, "", "", "",
                    [](CCfgServer& s) {
                        const std::string doc = s.SlotDocument(1, 0, 5);
                        EXPECT_EQ(KeyOf(doc), KeyOf("<TabLinkVUV KeyNet=\"" + OthersKey() + "\"/>")) << doc;
                        EXPECT_TRUE(Has(doc, "Disable=\"1\""));
                    }});
    // A key is never shown, not even in the question.
    rows.push_back({"the bus controller's key: the server's is kept", "SetConfigSlot", Act::SlotApply,
                    setOthersKey,
                    [] {
                        Vuv()->m_KeyField->SetValue("pass42");
                        wxCommandEvent typed(wxEVT_TEXT, Vuv()->m_KeyField->GetId());
                        Vuv()->OnEnChangeKeyNet(typed);
                    },
                    wxNO, "Network key", "***", "***",
                    [](CCfgServer& s) {
                        EXPECT_EQ(KeyOf(s.SlotDocument(1, 0, 5)), KeyOf("<TabLinkVUV KeyNet=\"" + OthersKey() + "\"/>"))
                            << s.SlotDocument(1, 0, 5);
                    }});
    return rows;
}

class OtherWriter : public MerovaxGui
{
public:
    // A stand-in, and the configurator connected to it with no box shown yet.
    auto Connected()
    {
        auto server = StartStandIn();
        Start();
        EXPECT_TRUE(Connect(*server));
        m_Boxes->Clear();
        return server;
    }

    // The lift-unit list's Apply, or the main Save.
    void ApplyOrSave(bool apply)
    {
        if (apply)
        {
            wxCommandEvent event(wxEVT_MENU, IDL_APPLY);
            Dialog()->LU()->List()->GetEventHandler()->ProcessEvent(event);
        }
        else
        {
            TheApp().SetModified(true);
            Click(Dialog()->SaveButton());
        }
    }

    // The controller's dialog, the configurator's and the program.
    void CloseAll()
    {
        if (Vuv() != nullptr)
        {
            Vuv()->Destroy();
            Vuv() = nullptr;
        }
        if (Dialog() != nullptr)
            Dialog()->Destroy();
        Stop();
    }

protected:
    ShortSaveBounds m_Bounds;
};

TEST_F(OtherWriter, NothingTheOtherWriterDidIsLost)
{
    for (const Row& r : Rows())
        for (const bool lost : {false, true})
        {
            SCOPED_TRACE(std::string(r.name) + (lost ? ": the answer lost" : ": the answer arrives"));
            auto server = StartStandIn();
            server->SetLateMs(1200);
            server->SetDocument("ConfigDrv", DrvDoc());
            server->SetSlotDocument(1, 0, 5, kSlotDoc);
            Start();
            ASSERT_TRUE(Connect(*server));
            m_Boxes->Clear();
            auto show = [this](wxWindow* page) {
                Book()->SetSelection(static_cast<size_t>(IndexOf(page)));
                Pump();
            };
            switch (r.act)
            {
            case Act::KeysSave:
                show(Dialog()->Key());
                break;
            case Act::SipSave:
                show(Dialog()->SIP());
                break;
            case Act::DrvSave:
                show(Dialog()->Drv());
                break;
            case Act::SlotApply:
                show(Dialog()->Drv());
                Vuv() = new CDialVUV(TheApp().m_DispCfg->FindBlok(1, 0, 5), Dialog());
                Vuv()->Show();
                Pump();
                break;
            default:
                break;
            }
            server->ClearRecords();
            // The configurator has read everything: the other writer comes now.
            r.other(*server);
            r.mine();
            // The structure's Save asks first whether to save.
            if (r.act == Act::DrvSave)
                m_Boxes->Answer(wxYES);
            if (r.answer != 0)
                m_Boxes->Answer(r.answer);
            if (lost)
                server->CommandFaultOnce(r.set, CfgFault::Close);
            switch (r.act)
            {
            case Act::MainSave:
                TheApp().SetModified(true);
                Click(Dialog()->SaveButton());
                ASSERT_TRUE(PumpUntil([] { return Gone(); })) << "a save the server holds ends the program";
                break;
            case Act::KeysSave:
                Click(Dialog()->Key()->SaveButton());
                break;
            case Act::Apply: {
                wxCommandEvent apply(wxEVT_MENU, IDL_APPLY);
                Dialog()->LU()->List()->GetEventHandler()->ProcessEvent(apply);
                break;
            }
            case Act::SipSave:
                Click(Dialog()->SIP()->SaveButton());
                break;
            case Act::DrvSave:
                Click(Dialog()->Drv()->SaveButton());
                break;
            case Act::SlotApply:
                Click(Vuv()->m_Apply);
                break;
            }
            Pump();
            const auto calls = m_Boxes->Calls();
            std::size_t questions = 0;
            for (const auto& c : calls)
                if ((c.style & wxCANCEL) != 0)
                {
                    ++questions;
                    // Both values, each where it is (none here: removed here).
                    const wxString here =
                        r.here.empty() ? _W_(IDS_CLASH_GONE) : "\"" + wxString::FromUTF8(r.here) + "\"";
                    const wxString line =
                        wxString::Format(_W_(IDS_CLASH_LINE), wxString::FromUTF8(r.where),
                                         here + wxString::FromUTF8(r.hereIs),
                                         "\"" + wxString::FromUTF8(r.there) + "\"" + wxString::FromUTF8(r.thereIs));
                    EXPECT_NE(c.text.Find(line), wxNOT_FOUND) << c.text << "\n" << line;
                }
            EXPECT_EQ(questions, r.answer != 0 ? 1u : 0u);
            if (r.told)
            {
                bool seen = false;
                for (const auto& c : calls)
                    seen = seen || c.text.Find(r.told()) != wxNOT_FOUND;
                EXPECT_TRUE(seen) << "the administrator is told";
            }
            r.holds(*server);
            if (r.shows && Dialog() != nullptr)
                r.shows();
            // The save read what the server holds just before it went, and went at most once.
            const std::vector<std::string> asked = Summaries(*server);
            // (with its query, if it has one)
            auto isPost = [&r](const std::string& a) {
                const std::string post = std::string("POST ") + r.set;
                return a == post || a.rfind(post + "?", 0) == 0;
            };
            const auto post = std::find_if(asked.begin(), asked.end(), isPost);
            EXPECT_EQ(std::count_if(asked.begin(), asked.end(), isPost), r.told || !r.sends ? 0 : 1);
            EXPECT_TRUE(post == asked.end() || (post != asked.begin() && (post - 1)->rfind("GET ", 0) == 0));
            CloseAll();
        }
}

// The interface has no version, so a save can still meet another writer's change that lands
// between the save's own reading and its write, or right after the write. After the save the
// page shows what the server then holds, not the document as it went, and the next save is
// laid over that: a field the other writer changed is the page's to change again, without a
// question, and it goes.
TEST_F(OtherWriter, AfterASaveThePageShowsWhatTheServerHolds)
{
    struct Page
    {
        const char* name;
        const char* get;
        Act act;
        std::function<void()> mine;            // the first change
        std::function<void(CCfgServer&)> other;  // the other writer's change of one field
        std::function<void(bool theirs)> shows;  // the page shows that field as the server holds it
        std::function<void()> again;           // the administrator changes that field
        std::function<void(CCfgServer&)> holds;  // after the second save
    };
    auto key = [] { return TheApp().m_Domain->Key(0); };
    auto slide = [](wxSlider* slider, int value) {
        slider->SetValue(value);
        wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
        slider->GetEventHandler()->ProcessEvent(moved);
    };
    const Page pages[] = {
        {"keys", "GetConfig", Act::KeysSave,
         [key] {
             key()->Note = L"renamed";
             key()->XMLUpdate();
             TheApp().m_ModifyKeys = true;
             TheApp().Dialog()->Key()->SaveButton()->Enable();
         },
         [](CCfgServer& s) { Replace(s, "Config", "Weight=\"3\"", "Weight=\"7\""); },
         [key](bool theirs) {
             EXPECT_EQ(key()->Weight, theirs ? 7 : 3);
             EXPECT_EQ(TheApp().Dialog()->Key()->List()->GetItemText(0, 1).Trim(false), theirs ? "7" : "3");
         },
         [key] {
             key()->Weight = 5;
             key()->XMLUpdate();
             TheApp().m_ModifyKeys = true;
             TheApp().Dialog()->Key()->SaveButton()->Enable();
         },
         [](CCfgServer& s) {
             const std::string doc = s.Document("Config");
             EXPECT_TRUE(Has(doc, "Weight=\"5\"")) << doc;
             EXPECT_TRUE(Has(doc, "Note=\"renamed\""));
         }},
        {"SIP", "GetConfigSIP", Act::SipSave, [] { TheApp().Dialog()->SIP()->WaitField()->SetValue("45"); },
         [](CCfgServer& s) { Replace(s, "ConfigSIP", "CallDurSec=\"240\"", "CallDurSec=\"300\""); },
         [](bool theirs) { EXPECT_EQ(TheApp().Dialog()->SIP()->DurationField()->GetValue(), theirs ? "300" : "240"); },
         [] { TheApp().Dialog()->SIP()->DurationField()->SetValue("200"); },
         [](CCfgServer& s) {
             const std::string doc = s.Document("ConfigSIP");
             EXPECT_TRUE(Has(doc, "CallDurSec=\"200\"")) << doc;
             EXPECT_TRUE(Has(doc, "DialUpSec=\"45\""));
         }},
        {"bus network", "GetConfigDrv", Act::DrvSave, [slide] { slide(TheApp().Dialog()->Drv()->InSlider(), 3); },
         [](CCfgServer& s) { Replace(s, "ConfigDrv", "VolumOut=\"9\"", "VolumOut=\"2\""); },
         [](bool theirs) {
             EXPECT_EQ(TheApp().m_DispCfg->VolumOut, theirs ? 2 : 9);
             EXPECT_EQ(TheApp().Dialog()->Drv()->OutSlider()->GetValue(), theirs ? 2 : 9);
         },
         [slide] { slide(TheApp().Dialog()->Drv()->OutSlider(), 4); },
         [](CCfgServer& s) {
             const std::string doc = s.Document("ConfigDrv");
             EXPECT_TRUE(Has(doc, "VolumOut=\"4\"")) << doc;
             EXPECT_TRUE(Has(doc, "VolumIn=\"3\""));
         }},
        {"bus controller", "GetConfigSlot", Act::SlotApply,
         [] {
             CListVuvLink* list = Vuv()->m_pList;
             ASSERT_GE(list->GetItemCount(), 1);
             list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
             wxCommandEvent none;
             list->OnDisableLinks(none);
         },
         [](CCfgServer& s) {
             std::string doc = s.SlotDocument(1, 0, 5);
             doc.replace(doc.find("TotInterf=\"1\""), 13, "TotInterf=\"2\"");
             // The controller's own link (the first) gets a second interface's address.
             const std::size_t second = doc.find("<LinkVUV", doc.find("<LinkVUV") + 1);
             const std::size_t dop = doc.find("IPDop1=\"0.0.0.0\"");
             if (dop < second)
                 doc.replace(dop, 16, "IPDop1=\"10.0.0.2\"");
             else
                 doc.replace(doc.find("IP=\"10.0.0.1\""), 13, "IP=\"10.0.0.1\" IPDop1=\"10.0.0.2\"");
             s.SetSlotDocument(1, 0, 5, doc);
         },
         [](bool theirs) { EXPECT_EQ(Vuv()->m_Enable1, theirs); },
         [] { Vuv()->m_Check1->SetValue(false); },
         [](CCfgServer& s) {
             const std::string doc = s.SlotDocument(1, 0, 5);
             EXPECT_TRUE(Has(doc, "TotInterf=\"1\"")) << doc;
             EXPECT_TRUE(Has(doc, "Disable=\"1\""));
         }},
    };
    for (const Page& p : pages)
        // Inside the window the other writer's change is written over: the interface cannot
        // refuse a stale document. Right after the write it stays, and the page shows it.
        for (const bool afterWrite : {false, true})
        {
            SCOPED_TRACE(std::string(p.name) + (afterWrite ? ": right after the write" : ": before the write"));
            auto server = StartStandIn();
            server->SetDocument("ConfigDrv", DrvDoc());
            server->SetSlotDocument(1, 0, 5, kSlotDoc);
            Start();
            ASSERT_TRUE(Connect(*server));
            m_Boxes->Clear();
            Book()->SetSelection(static_cast<size_t>(
                IndexOf(p.act == Act::KeysSave  ? static_cast<wxWindow*>(Dialog()->Key())
                        : p.act == Act::SipSave ? static_cast<wxWindow*>(Dialog()->SIP())
                                                : static_cast<wxWindow*>(Dialog()->Drv()))));
            Pump();
            if (p.act == Act::SlotApply)
            {
                Vuv() = new CDialVUV(TheApp().m_DispCfg->FindBlok(1, 0, 5), Dialog());
                Vuv()->Show();
                Pump();
            }
            auto save = [&] {
                switch (p.act)
                {
                case Act::KeysSave:
                    Click(Dialog()->Key()->SaveButton());
                    break;
                case Act::SipSave:
                    Click(Dialog()->SIP()->SaveButton());
                    break;
                case Act::DrvSave:
                    m_Boxes->Answer(wxYES);  // whether to save the structure
                    Click(Dialog()->Drv()->SaveButton());
                    break;
                default:
                    Click(Vuv()->m_Apply);
                    break;
                }
                Pump();
            };
            p.mine();
            if (afterWrite)
            {
                // The save's own reading finds nothing new; the one after the write does.
                server->BeforeRead(p.get, [](CCfgServer&) {});
                server->BeforeRead(p.get, p.other);
            }
            else
                server->AfterRead(p.get, p.other);
            server->ClearRecords();
            save();
            const std::vector<std::string> asked = Summaries(*server);
            ASSERT_GE(asked.size(), 3u);
            EXPECT_EQ(asked.back().rfind(std::string("GET ") + p.get, 0), 0u) << "the save is read back";
            ASSERT_NE(Dialog(), nullptr);
            p.shows(afterWrite);
            // The next save is laid over what was read back.
            p.again();
            save();
            p.holds(*server);
            for (const auto& c : m_Boxes->Calls())
            {
                EXPECT_EQ(c.style & wxCANCEL, 0) << "no question: " << c.text;
            }
            CloseAll();
        }
}

// The save was answered but reading it back fails: it is still a save the server took, and the
// page keeps the document as it went.
TEST_F(OtherWriter, ASaveWhoseReadingBackFailsIsStillTaken)
{
    auto server = Connected();
    Book()->SetSelection(static_cast<size_t>(IndexOf(Dialog()->Key())));
    Pump();
    TheApp().m_Domain->Key(0)->Note = L"renamed";
    TheApp().m_Domain->Key(0)->XMLUpdate();
    TheApp().m_ModifyKeys = true;
    Dialog()->Key()->SaveButton()->Enable();
    server->ClearRecords();
    server->CommandFaultOnce("GetConfig", CfgFault::None);
    server->CommandFaultOnce("GetConfig", CfgFault::Status500);
    Click(Dialog()->Key()->SaveButton());
    Pump();
    EXPECT_EQ(Summaries(*server), (std::vector<std::string>{"GET GetConfig", "POST SetConfig", "GET GetConfig"}));
    EXPECT_TRUE(Has(server->Document("Config"), "Note=\"renamed\""));
    EXPECT_EQ(m_Boxes->Count(), 0u) << m_Boxes->LastText();
    EXPECT_FALSE(Dialog()->Key()->SaveButton()->IsEnabled());
    EXPECT_EQ(toWxString(TheApp().m_Domain->Key(0)->Note), "renamed");
    CloseAll();
}

// A save whose answer was lost and that the server never did: the readings that settle it
// find another writer's change, and the next save still carries only the administrator's
// own (what those readings showed is not taken for a change made here).
TEST_F(OtherWriter, AfterALostSaveTheNextKeepsWhatTheReadingsShowed)
{
    struct Case
    {
        const char* name;
        const char* set;
        const char* get;
        bool apply;
        std::function<void(CCfgServer&)> other;
        std::function<void()> mine;
        std::function<void(CCfgServer&)> holds;
    };
    const Case cases[] = {
        {"settings", "SetConfig", "GetConfig", false,
         [](CCfgServer& s) { Replace(s, "Config", "UDPLU=\"48000\"", "UDPLU=\"48000\" UDPVoice=\"48777\""); },
         [] {
             TheApp().m_Domain->UDPLU = 48002;
             TheApp().m_ModifyDomain = true;
         },
         [](CCfgServer& s) {
             EXPECT_TRUE(Has(s.Document("Config"), "UDPVoice=\"48777\"")) << s.Document("Config");
             EXPECT_TRUE(Has(s.Document("Config"), "UDPLU=\"48002\""));
         }},
        {"a unit", "SetUnit", "GetUnit", true,
         [](CCfgServer& s) { Replace(s, "Unit", "Note=\"hall\"", "Note=\"Yard (changed by B)\""); },
         [] {
             Unit7* u = TheApp().m_Units7->FindUnit(1002);
             u->Flags |= Unit7::flCloud;
             u->Status = Unit7::stChanged;
         },
         [](CCfgServer& s) {
             EXPECT_TRUE(Has(s.Document("Unit"), "Note=\"Yard (changed by B)\"")) << s.Document("Unit");
             EXPECT_TRUE(Has(s.Document("Unit"), "Flags=\"4\""));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto server = Connected();
        c.mine();
        server->CommandFaultOnce(c.set, CfgFault::Drop);
        // The reading before the save finds nothing new; the first after the lost answer
        // finds the other writer's change.
        server->BeforeRead(c.get, [](CCfgServer&) {});
        server->BeforeRead(c.get, c.other);
        auto send = [&] {
            ApplyOrSave(c.apply);
            Pump();
        };
        send();
        ASSERT_NE(Dialog(), nullptr);
        ASSERT_GE(m_Boxes->Count(), 1u);
        EXPECT_NE(m_Boxes->LastText().Find(_W_(IDS_SAVE_LOST_NOT_APPLIED)), wxNOT_FOUND) << m_Boxes->LastText();
        m_Boxes->Clear();
        send();
        if (!c.apply)
        {
            ASSERT_TRUE(PumpUntil([] { return Gone(); }));
        }
        c.holds(*server);
        if (Dialog() != nullptr)
            Dialog()->Destroy();
        Stop();
    }
}

// A question waits for the administrator while the server goes on: what another writer
// changes while it is open is not written over either.
TEST_F(OtherWriter, WhatChangesWhileTheQuestionIsOpenStays)
{
    auto server = Connected();
    Replace(*server, "Config", "UDPLU=\"48000\"", "UDPLU=\"48000\" UDPVoice=\"48777\"");
    TheApp().m_Domain->UDPVoice = 48002;
    TheApp().m_ModifyDomain = true;
    m_Boxes->WhileNextOpen([&] { Replace(*server, "Config", "UDPLU=\"48000\"", "UDPLU=\"48000\" PortMail=\"27\""); });
    m_Boxes->Answer(wxYES);
    TheApp().SetModified(true);
    Click(Dialog()->SaveButton());
    ASSERT_TRUE(PumpUntil([] { return Gone(); }));
    const std::string doc = server->Document("Config");
    EXPECT_TRUE(Has(doc, "UDPVoice=\"48002\"")) << doc;
    EXPECT_TRUE(Has(doc, "PortMail=\"27\"")) << doc;
    Stop();
}

// The other writer saves again while the question is open, over the very field asked about:
// the answer given was to values the administrator no longer sees, so the question comes
// again with what the server holds now, and only that answer is applied.
TEST_F(OtherWriter, AClashThatAppearsWhileTheQuestionIsOpenIsAskedAgain)
{
    struct Case
    {
        const char* name;
        bool apply;
        std::function<void(CCfgServer&)> other, again;
        std::function<void()> mine;
        std::vector<const char*> first, second;  // a line of each question: where, here, there
        std::function<void(CCfgServer&)> holds;
    };
    // (made once the program's language is set)
    auto line = [](const std::vector<const char*>& v) {
        return std::string(wxString::Format(_W_(IDS_CLASH_LINE), v[0], wxString("\"") + v[1] + "\"",
                                            wxString("\"") + v[2] + "\"")
                               .utf8_str());
    };
    const Case cases[] = {
        {"settings", false,
         [](CCfgServer& s) { Replace(s, "Config", "UDPLU=\"48000\"", "UDPLU=\"48000\" UDPVoice=\"48777\""); },
         [](CCfgServer& s) { Replace(s, "Config", "UDPVoice=\"48777\"", "UDPVoice=\"48999\""); },
         [] {
             TheApp().m_Domain->UDPVoice = 48002;
             TheApp().m_ModifyDomain = true;
         },
         {"UDP voice port for communication with LU", "48002", "48777"},
         {"UDP voice port for communication with LU", "48002", "48999"},
         [](CCfgServer& s) { EXPECT_TRUE(Has(s.Document("Config"), "UDPVoice=\"48999\"")) << s.Document("Config"); }},
        {"a unit", true, [](CCfgServer& s) { Replace(s, "Unit", "Note=\"hall\"", "Note=\"Yard\""); },
         [](CCfgServer& s) { Replace(s, "Unit", "Note=\"Yard\"", "Note=\"Cellar\""); },
         [] {
             Unit7* u = TheApp().m_Units7->FindUnit(1002);
             u->Note = L"shaft";
             u->Status = Unit7::stChanged;
         },
         {"LU 1002 / Note", "shaft", "Yard"}, {"LU 1002 / Note", "shaft", "Cellar"},
         [](CCfgServer& s) { EXPECT_TRUE(Has(s.Document("Unit"), "Note=\"Cellar\"")) << s.Document("Unit"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto server = Connected();
        c.other(*server);
        c.mine();
        m_Boxes->WhileNextOpen([&] { c.again(*server); });
        // The first answer takes the administrator's value; seeing the new one, they keep it.
        m_Boxes->Answer(wxYES);
        m_Boxes->Answer(wxNO);
        ApplyOrSave(c.apply);
        if (!c.apply)
        {
            ASSERT_TRUE(PumpUntil([] { return Gone(); })) << "a save the server holds ends the program";
        }
        Pump();
        std::vector<std::string> questions;
        for (const auto& call : m_Boxes->Calls())
            if ((call.style & wxCANCEL) != 0)
                questions.emplace_back(call.text.utf8_str());
        ASSERT_EQ(questions.size(), 2u);
        EXPECT_TRUE(Has(questions[0], line(c.first))) << questions[0];
        EXPECT_TRUE(Has(questions[1], line(c.second))) << questions[1];
        c.holds(*server);
        if (Dialog() != nullptr)
            Dialog()->Destroy();
        Stop();
    }
}

// The question where both changed the units' UDP port names the field by the label the
// network page shows beside it (it named the attribute, "UDPLU"); and every settings field
// the question knows a label of is labelled so on a settings page.
TEST_F(OtherWriter, TheQuestionNamesAFieldAsItsPageShowsIt)
{
    auto server = Connected();
    // What the pages show: every label, with its wrapping undone.
    std::vector<wxString> shown;
    std::function<void(wxWindow*)> gather = [&](wxWindow* w) {
        wxString text;
        if (auto* t = dynamic_cast<wxStaticText*>(w))
            text = t->GetLabelText();
        else if (auto* c = dynamic_cast<wxCheckBox*>(w))
            text = c->GetLabelText();
        else if (auto* b = dynamic_cast<wxStaticBox*>(w))
            text = b->GetLabelText();
        text.Replace("\n", " ");
        if (!text.Trim().IsEmpty())
            shown.push_back(text.EndsWith(":") ? text.RemoveLast().Trim() : text);
        for (wxWindow* child : w->GetChildren())
            gather(child);
    };
    MerovaxDialog* dlg = Dialog();
    for (size_t i = 0; i < Book()->GetPageCount(); ++i)
        gather(Book()->GetPage(i));
    for (const CFieldLabels::Row& row : CFieldLabels::Rows())
    {
        if (std::string(row.tag) != "TAVRDOMAIN")
            continue;
        EXPECT_NE(std::find(shown.begin(), shown.end(), CFieldLabels::Text(row)), shown.end()) << row.attr;
    }

    // The label beside the units' port on the network page.
    wxSizer* line = dlg->NET()->FieldAt(0)->GetContainingSizer();
    ASSERT_NE(line, nullptr);
    auto* label = dynamic_cast<wxStaticText*>(line->GetItem(static_cast<size_t>(0))->GetWindow());
    ASSERT_NE(label, nullptr);
    wxString field = label->GetLabelText();
    field.Replace("\n", " ");
    field.Trim();
    if (field.EndsWith(":"))
        field.RemoveLast().Trim();
    Replace(*server, "Config", "UDPLU=\"48000\"", "UDPLU=\"48999\"");
    TheApp().m_Domain->UDPLU = 48002;
    TheApp().m_ModifyDomain = true;
    m_Boxes->Answer(wxNO);
    TheApp().SetModified(true);
    Click(dlg->SaveButton());
    Pump();
    std::vector<wxString> questions;
    for (const auto& call : m_Boxes->Calls())
        if ((call.style & wxCANCEL) != 0)
            questions.push_back(call.text);
    ASSERT_EQ(questions.size(), 1u);
    const wxString asked = wxString::Format(_W_(IDS_CLASH_LINE), field, "\"48002\"", "\"48999\"");
    EXPECT_NE(questions[0].Find("\n" + asked), wxNOT_FOUND) << questions[0] << "\n" << asked;
    EXPECT_EQ(questions[0].Find("UDPLU"), wxNOT_FOUND) << questions[0];
    Stop();
}

// The configurator reads the server's document once more just before a save, so that it
// overwrites nothing it has not seen; when even that reading fails, nothing is sent.
TEST_F(OtherWriter, ASaveThatCannotReadTheServerSendsNothing)
{
    auto server = Connected();
    server->ClearRecords();
    TheApp().m_Domain->UDPLU = 48002;
    TheApp().m_ModifyDomain = true;
    server->CommandFault("GetConfig", CfgFault::Status500);
    TheApp().SetModified(true);
    Click(Dialog()->SaveButton());
    Pump();
    ASSERT_NE(Dialog(), nullptr) << "the dialog stays with the change";
    EXPECT_EQ(Summaries(*server), std::vector<std::string>{"GET GetConfig"});
    ASSERT_EQ(m_Boxes->Count(), 1u);
    EXPECT_NE(m_Boxes->LastText().Find(_W_(IDS_SAVE_READ_NOW_FAILED)), wxNOT_FOUND) << m_Boxes->LastText();
    Dialog()->Destroy();
    Stop();
}

}  // namespace
