// Another writer changes what the server holds after the configurator has read it, and the
// administrator then saves a change of their own: the settings (the main Save and the keys
// page's), the structure, the lift-unit list, the SIP settings, the bus network and a bus
// controller's configuration. Whatever only the other writer changed stays
// on the server, what only the administrator changed goes, and where both changed the same
// thing the administrator is asked, shown both values. The same holds when the answer to the
// save is lost and the server is read back.
#include "DrvGuiSupport.h"

#include "DialVUV.h"
#include "ListVuvLink.h"
#include "LURes.h"
#include "MerovaxRes.h"
#include "PanelKey.h"
#include "PanelLU.h"
#include "PanelSIP.h"
#include "SaveCheck.h"

#include "model/Team.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/slider.h>

#include <algorithm>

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

// The stand-in's document with one text replaced (the whole text must be there).
void Replace(CCfgServer& s, const std::string& name, const std::string& from, const std::string& to)
{
    std::string doc = s.Document(name);
    const std::size_t at = doc.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    doc.replace(at, from.size(), to);
    s.SetDocument(name, doc);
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
    // The place and both values the question shows.
    std::string where, here, there;
    // What the server holds after the save.
    std::function<void(CCfgServer&)> holds;
    // What the page shows afterwards (the dialog still open).
    std::function<void()> shows = nullptr;
    // Lines the administrator is told besides the question.
    std::function<wxString()> told = nullptr;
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
                    wxYES, "UDPVoice", "48002", "48777",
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
                    }});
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
                    wxYES, "LU 1002: Note", "shaft", "Yard (changed by B)",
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
                    [] { TheApp().Dialog()->SIP()->WaitField()->SetValue("45"); }, wxNO, "DialUpSec", "45", "50",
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
                    inLevel, wxYES, "VolumIn", "3", "8",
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
                    wxNO, "KeyNet", "***", "***",
                    [](CCfgServer& s) {
                        EXPECT_EQ(KeyOf(s.SlotDocument(1, 0, 5)), KeyOf("<TabLinkVUV KeyNet=\"" + OthersKey() + "\"/>"))
                            << s.SlotDocument(1, 0, 5);
                    }});
    return rows;
}

class OtherWriter : public MerovaxGui
{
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
                    // Both values, each where it is.
                    const wxString line = wxString::Format(_W_(IDS_CLASH_LINE), wxString::FromUTF8(r.where),
                                                           "\"" + wxString::FromUTF8(r.here) + "\"",
                                                           "\"" + wxString::FromUTF8(r.there) + "\"");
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
            EXPECT_EQ(std::count_if(asked.begin(), asked.end(), isPost), r.told ? 0 : 1);
            EXPECT_TRUE(post == asked.end() || (post != asked.begin() && (post - 1)->rfind("GET ", 0) == 0));
            if (Vuv() != nullptr)
            {
                Vuv()->Destroy();
                Vuv() = nullptr;
            }
            if (Dialog() != nullptr)
                Dialog()->Destroy();
            Stop();
        }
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
        auto server = StartStandIn();
        Start();
        ASSERT_TRUE(Connect(*server));
        m_Boxes->Clear();
        c.mine();
        server->CommandFaultOnce(c.set, CfgFault::Drop);
        // The reading before the save finds nothing new; the first after the lost answer
        // finds the other writer's change.
        server->BeforeRead(c.get, [](CCfgServer&) {});
        server->BeforeRead(c.get, c.other);
        auto send = [&] {
            if (c.apply)
            {
                wxCommandEvent apply(wxEVT_MENU, IDL_APPLY);
                Dialog()->LU()->List()->GetEventHandler()->ProcessEvent(apply);
            }
            else
            {
                TheApp().SetModified(true);
                Click(Dialog()->SaveButton());
            }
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
    auto server = StartStandIn();
    Start();
    ASSERT_TRUE(Connect(*server));
    m_Boxes->Clear();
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

// The configurator reads the server's document once more just before a save, so that it
// overwrites nothing it has not seen; when even that reading fails, nothing is sent.
TEST_F(OtherWriter, ASaveThatCannotReadTheServerSendsNothing)
{
    auto server = StartStandIn();
    Start();
    ASSERT_TRUE(Connect(*server));
    m_Boxes->Clear();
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
