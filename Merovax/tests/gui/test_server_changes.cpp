// Every request of the configurator that changes what the server holds, against the stand-in
// server over loopback, with each fault of the field: the answer lost while the server does the
// request a while later, the answer late (past the client's wait), the request lost, the request
// lost while the server cannot be read either, a refusal, and the refusal that says what is in
// the way (409). The box must say what became of the change (its headline too), and what it says
// must be what the server holds; after a lost answer only readings follow, nothing goes twice.
#include "DrvGuiSupport.h"

#include "network/DialSubNet.h"
#include "strings/DrvRes.h"
#include "strings/LURes.h"
#include "network/ListVuvLink.h"
#include "network/DialVUV.h"
#include "strings/MerovaxRes.h"
#include "pages/PanelConnects.h"
#include "pages/PanelKey.h"
#include "pages/PanelLU.h"
#include "pages/PanelMenu.h"
#include "pages/PanelSIP.h"
#include "server/SaveCheck.h"
#include "support/XmlPath.h"

#include "model/Team.h"
#include "ui/WxText.h"

#include <libxml/tree.h>

#include <wx/button.h>
#include <wx/slider.h>

#include <cctype>
#include <chrono>
#include <thread>

using namespace merovaxgui;

namespace {

class ServerChanges;

// One request that changes the server, reached as the administrator reaches it.
struct Path
{
    const char* name;
    const char* set;  // the request whose answer the faults hit
    const char* get;  // the reading that settles a lost answer
    int what;         // what it changes, naming it in the box
    std::function<wxString()> failed;
    std::function<wxString()> done;  // the success's box ("" none)
    bool ends;                       // a change the server holds ends the program
    int boxesBefore;                 // boxes of the step itself (questions) before the outcome's
    // Before the program starts; then up to the moment before the request; then the request.
    std::function<void(CCfgServer&)> prepare;
    std::function<void(ServerChanges&)> open;
    std::function<void(ServerChanges&)> send;
    std::function<bool(CCfgServer&)> holds;
    // The refusal that names what is in the way: staged on the server (null: no such refusal);
    // its text, or 0 when the server holds what was asked already.
    std::function<void(CCfgServer&)> conflict;
    int conflictText = 0;
    // Lines the box adds when the change is not held (the parts an import got onto the server).
    std::function<wxString(CChangeFate)> tail;
    // Another writer, at the first reading after a lost answer: a change of what this change
    // does not touch, made once the server has done the held request (the box still says
    // taken); and a change of what it touches (the box says the server holds another change).
    // Null: the path checks its own way (the unit lists, a removal, a copy).
    std::function<void(CCfgServer&)> elsewhere = nullptr;
    std::function<void(CCfgServer&)> over = nullptr;
    // The change sends a whole document: after another writer's change its next send asks.
    bool asks = false;
    // The change is laid over what the server holds, read just before it goes: the faults
    // of the readings after a lost answer begin after that reading. Where the next send asks,
    // its question names the clash in this line.
    bool reads = false;
    std::function<wxString()> clash = nullptr;
};

// The line of the question where both changed the same (a field by its page's label).
std::function<wxString()> ClashLine(const char* where, const char* here, const char* there)
{
    return [=] {
        return wxString::Format(_W_(IDS_CLASH_LINE), where, "\"" + wxString(here) + "\"", "\"" + wxString(there) + "\"");
    };
}

class ServerChanges : public DrvGui
{
public:
    using DrvGui::Focus;
    using DrvGui::Model;
    using DrvGui::Page;
    using DrvGui::Tree;
    using MerovaxGui::m_Boxes;

    ShortSaveBounds m_Bounds;

    void Begin(const Path& p)
    {
        m_Server = StartStandIn(false, false,
                                ConfigDoc(0, 48000, m_Peer->Port(), "<CfgIP IPv6=\"::1\" Pref=\"128\"/>"));
        m_Server->SetDocument("ConfigDrv", DrvDoc());
        m_Server->SetLateMs(1200);
        if (p.prepare)
            p.prepare(*m_Server);
        Start({"enu"});
        ASSERT_TRUE(Connect(*m_Server, false, "::1"));
        m_Boxes->Clear();
    }
    void Show(wxWindow* page)
    {
        Book()->SetSelection(static_cast<size_t>(IndexOf(page)));
        Pump();
    }
    std::vector<wxString> Texts(std::size_t from) const
    {
        std::vector<wxString> out;
        const auto calls = m_Boxes->Calls();
        for (std::size_t i = from; i < calls.size(); ++i)
            out.push_back(calls[i].text);
        return out;
    }
    // A whole import's two files, as an export of another server wrote them.
    static void ImportFiles()
    {
        WriteFile(MerovaxApp::PathEtc() + "TAVRServerStruct.xml",
                  "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Imported\"/></TAVRCLOUD>");
        WriteFile(MerovaxApp::PathEtc() + "TAVRServerUnits.xml", "<Status><Unit Ident=\"7\"/></Status>");
    }
    static void DispFiles()
    {
        WriteFile(MerovaxApp::PathEtc() + "TAVRDispStruct.xml", ReadFile(Data("TAVRDispStruct.xml")));
        WriteFile(MerovaxApp::PathEtc() + "TAVRDispUsers.xml", ReadFile(Data("TAVRDispUsers.xml")));
    }
    static void EmptyServer(CCfgServer& s)
    {
        s.SetDocument("Struct", "<?xml version=\"1.0\"?>\n<TAVRCLOUD IdDB=\"1\"/>\n");
        s.SetDocument("Unit", "<?xml version=\"1.0\"?>\n<Status/>\n");
    }
    static void AddTeamOnServer(CCfgServer& s, const std::string& name)
    {
        std::string doc = s.Document("Struct");
        const std::size_t end = doc.rfind("</TAVRCLOUD>");
        if (end != std::string::npos)
            doc.insert(end, "<PULT Name=\"" + name + "\"/>");
        else
            doc = "<?xml version=\"1.0\"?>\n<TAVRCLOUD IdDB=\"1\"><PULT Name=\"" + name + "\"/></TAVRCLOUD>\n";
        s.SetDocument("Struct", doc);
    }
    std::unique_ptr<NameDialog> m_Name;
    CDialVUV* m_Vuv = nullptr;
    // The file chooser of the console's file, as the program has it.
    const decltype(PanelMenu::s_ChooseFile) m_Chooser = PanelMenu::s_ChooseFile;
    ~ServerChanges() override { PanelMenu::s_ChooseFile = m_Chooser; }
};

// Another writer sets one attribute of the element the path names (tags from the root down,
// the first of each, or "tag#n" for the one after n others) in a document of the stand-in.
void SetAttr(CCfgServer& s, const std::string& name, const std::vector<std::string>& path, const char* attr,
             const char* value)
{
    const std::string text = s.Document(name);
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
    ASSERT_NE(doc, nullptr) << name;
    xmlNode* n = merovaxtest::XmlAt(xmlDocGetRootElement(doc), path);
    if (n == nullptr)
        xmlFreeDoc(doc);
    ASSERT_NE(n, nullptr) << name;
    xmlSetProp(n, BAD_CAST attr, BAD_CAST value);
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &out, &size, "utf-8");
    s.SetDocument(name, std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(size)));
    xmlFree(out);
    xmlFreeDoc(doc);
}

// The held request done, then another writer's attribute.
std::function<void(CCfgServer&)> DoneThen(const std::string& name, std::vector<std::string> path, const char* attr,
                                          const char* value)
{
    return [=](CCfgServer& s) {
        s.ApplyHeld();
        SetAttr(s, name, path, attr, value);
    };
}

MerovaxApp& TheApp()
{
    return wxGetApp();
}

MerovaxDialog* TheDialog()
{
    return wxGetApp().Dialog();
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::vector<Path> Paths()
{
    auto text = [](int id) { return [id] { return _W_(id); }; };
    auto none = [] { return wxString(); };
    auto mainSave = [](ServerChanges&) {
        TheApp().SetModified(true);
        Click(TheDialog()->SaveButton());
    };
    auto importWhole = [](ServerChanges& f) {
        f.Show(TheDialog()->Menu());
        ServerChanges::ImportFiles();
    };
    std::vector<Path> paths;
    paths.push_back({"the main Save: settings", "SetConfig", "GetConfig", IDS_DOC_SETTINGS, text(IDS_SAVE_FAIL_CONFIG),
                     text(IDS_SAVED), true, 0, nullptr,
                     [](ServerChanges&) {
                         TheApp().m_Domain->PortHTTP = 40081;
                         TheApp().m_ModifyDomain = true;
                     },
                     mainSave, [](CCfgServer& s) { return Has(s.Document("Config"), "40081"); }, nullptr, 0, nullptr});
    paths.back().elsewhere = DoneThen("Config", {}, "UDPLU", "48999");
    paths.back().over = DoneThen("Config", {}, "PortHTTP", "40082");
    paths.back().asks = true;
    paths.back().reads = true;
    paths.back().clash = ClashLine("PortHTTP", "40081", "40082");
    paths.push_back({"the main Save: structure", "SetStruct", "GetStruct", IDS_DOC_STRUCTURE,
                     text(IDS_SAVE_FAIL_STRUCT), text(IDS_SAVED), true, 0, nullptr,
                     [](ServerChanges&) {
                         TAVRCloud::CTeamB* team = TheApp().m_Cloud->Team(0);
                         xmlSetProp(team->XMLNodeG(), BAD_CAST "Name", BAD_CAST "Team Renamed");
                         team->m_Modify = true;
                     },
                     mainSave, [](CCfgServer& s) { return Has(s.Document("Struct"), "Team Renamed"); }, nullptr, 0,
                     nullptr});
    paths.back().elsewhere = [](CCfgServer& s) {
        s.ApplyHeld();
        ServerChanges::AddTeamOnServer(s, "Team Two");
    };
    paths.back().over = DoneThen("Struct", {"PULT"}, "Name", "Team Other");
    paths.back().asks = true;
    paths.back().reads = true;
    paths.back().clash = ClashLine("PULT \"Team One\" / Name", "Team Renamed", "Team Other");
    auto editUnit = [](ServerChanges&) {
        Unit7* u = TheApp().m_Units7->FindUnit(1002);
        u->Note = L"shaft";
        u->Status = Unit7::stChanged;
    };
    auto unitsTail = [](CChangeFate f) {
        return f == CChangeFate::Unknown ? "\n" + _W_(IDS_UNITS_CHECKED_FIRST) : wxString();
    };
    auto unitHeld = [](CCfgServer& s) { return Has(s.Document("Unit"), "Note=\"shaft\""); };
    paths.push_back({"the main Save: lift units", "SetUnit", "GetUnit", IDS_DOC_UNITS, text(IDS_SAVE_FAIL_UNITS),
                     text(IDS_SAVED), true, 0, nullptr, editUnit, mainSave, unitHeld, nullptr, 0, unitsTail});
    paths.back().reads = true;
    paths.push_back({"the lift-unit list's Apply", "SetUnit", "GetUnit", IDS_DOC_UNITS, text(IDL_APPLY_FAILED), none,
                     false, 0, nullptr, editUnit,
                     [](ServerChanges&) {
                         wxCommandEvent apply(wxEVT_MENU, IDL_APPLY);
                         TheDialog()->LU()->List()->GetEventHandler()->ProcessEvent(apply);
                     },
                     unitHeld, nullptr, 0, unitsTail});
    paths.back().reads = true;
    paths.push_back({"the unit keys page's Save", "SetConfig", "GetConfig", IDS_DOC_KEYS, text(10362), none, false, 0,
                     nullptr,
                     [](ServerChanges& f) {
                         f.Show(TheDialog()->Key());
                         TheApp().m_Domain->PortHTTP = 40081;
                         TheApp().m_ModifyKeys = true;
                         TheDialog()->Key()->SaveButton()->Enable();
                     },
                     [](ServerChanges&) { Click(TheDialog()->Key()->SaveButton()); },
                     [](CCfgServer& s) { return Has(s.Document("Config"), "40081"); }, nullptr, 0, nullptr});
    paths.back().elsewhere = DoneThen("Config", {}, "UDPLU", "48999");
    paths.back().over = DoneThen("Config", {}, "PortHTTP", "40082");
    paths.back().asks = true;
    paths.back().reads = true;
    paths.back().clash = ClashLine("PortHTTP", "40081", "40082");
    paths.push_back({"the SIP page's Save", "SetConfigSIP", "GetConfigSIP", IDS_DOC_SIP,
                     [] { return "SIP: " + _W_(IDS_SAVE_SIP_FAILED); }, none, false, 0, nullptr,
                     [](ServerChanges& f) {
                         f.Show(TheDialog()->SIP());
                         TheDialog()->SIP()->WaitField()->SetValue("45");
                     },
                     [](ServerChanges&) { Click(TheDialog()->SIP()->SaveButton()); },
                     [](CCfgServer& s) { return Has(s.Document("ConfigSIP"), "DialUpSec=\"45\""); }, nullptr, 0,
                     nullptr});
    paths.back().elsewhere = DoneThen("ConfigSIP", {}, "PublicIP", "203.0.113.9");
    paths.back().over = DoneThen("ConfigSIP", {}, "DialUpSec", "50");
    paths.back().asks = true;
    paths.back().reads = true;
    paths.back().clash = ClashLine("Waiting for call confirmation in seconds, 0 - unlimited", "45", "50");
    paths.push_back({"the connections page's removal", "DelConnection", "GetConnection", IDS_DOC_CONNECTION,
                     text(10318), none, false, 1, nullptr,
                     [](ServerChanges& f) {
                         f.Show(TheDialog()->Connects());
                         ListConnects* list = TheDialog()->Connects()->List();
                         for (long i = 0; i < list->GetItemCount(); ++i)
                         {
                             list->Select(i);
                             if (list->CurrentCode() == 70000)
                                 break;
                         }
                         ASSERT_EQ(list->CurrentCode(), 70000);
                     },
                     [](ServerChanges& f) {
                         f.m_Boxes->Answer(wxYES);
                         wxCommandEvent e;
                         TheDialog()->Connects()->List()->OnDelConnect(e);
                     },
                     [](CCfgServer& s) { return !Has(s.Document("Connection"), "70000"); },
                     // The client went meanwhile: the server has nothing to remove.
                     [](CCfgServer& s) {
                         std::string doc = s.Document("Connection");
                         const std::size_t at = doc.find("70000");
                         const std::size_t begin = doc.rfind('<', at);
                         const std::size_t end = doc.find('>', at);
                         doc.erase(begin, end + 1 - begin);
                         s.SetDocument("Connection", doc);
                     },
                     0, nullptr});
    paths.push_back({"the bus network structure's Save", "SetConfigDrv", "GetConfigDrv", IDS_DOC_DRV,
                     text(IDD_ERR_SET_DRV), none, false, 1, nullptr,
                     [](ServerChanges& f) {
                         f.Show(TheDialog()->Drv());
                         f.Page()->InSlider()->SetValue(3);
                         wxCommandEvent moved(wxEVT_SLIDER, f.Page()->InSlider()->GetId());
                         f.Page()->InSlider()->GetEventHandler()->ProcessEvent(moved);
                     },
                     // Leaving the page asks; Yes saves.
                     [](ServerChanges& f) {
                         f.m_Boxes->Answer(wxYES);
                         f.Page()->KillActive();
                     },
                     [](CCfgServer& s) { return Has(s.Document("ConfigDrv"), "VolumIn=\"3\""); }, nullptr, 0, nullptr});
    paths.back().elsewhere = DoneThen("ConfigDrv", {}, "Name", "Zevr elsewhere");
    paths.back().over = DoneThen("ConfigDrv", {}, "VolumIn", "7");
    paths.back().asks = true;
    paths.back().reads = true;
    paths.back().clash = ClashLine("Input sensitivity", "3", "7");
    paths.push_back({"the bus controller configuration's Apply", "SetConfigSlot", "GetConfigSlot", IDS_DOC_SLOT,
                     text(IDD_ERR_SET_SLOT), none, false, 0,
                     [](CCfgServer& s) {
                         s.SetSlotDocument(1, 0, 5,
                                           "<TabLinkVUV TotInterf=\"1\"><LinkVUV Number=\"0\" UM=\"0\" Slot=\"5\" "
                                           "IP=\"10.0.0.1\" DataPort=\"6000\" VoicePort=\"6001\"/>"
                                           "<LinkVUV Number=\"1\" UM=\"4\" Slot=\"7\" IP=\"10.0.0.4\"/></TabLinkVUV>");
                     },
                     [](ServerChanges& f) {
                         f.Show(TheDialog()->Drv());
                         f.m_Vuv = new CDialVUV(f.Model().FindBlok(1, 0, 5), TheDialog());
                         f.m_Vuv->Show();
                         Pump();
                         ASSERT_GE(f.m_Vuv->m_pList->GetItemCount(), 1);
                         f.m_Vuv->m_pList->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                         wxCommandEvent none;
                         f.m_Vuv->m_pList->OnDisableLinks(none);
                     },
                     [](ServerChanges& f) { Click(f.m_Vuv->m_Apply); },
                     [](CCfgServer& s) { return Has(s.SlotDocument(1, 0, 5), "Disable=\"1\""); }, nullptr, 0, nullptr});
    paths.back().elsewhere = DoneThen("ConfigSlot/1/0/5", {}, "TotInterf", "2");
    // The link the list's first row shows, link 1.
    paths.back().over = DoneThen("ConfigSlot/1/0/5", {"LinkVUV#1"}, "Disable", "2");
    paths.back().asks = true;
    paths.back().reads = true;
    paths.back().clash = ClashLine("LinkVUV \"1\" / Disable", "1", "2");
    paths.push_back({"the copy of a controller's configuration when its subnet is renumbered", "CloneConfigSlot",
                     "GetConfigSlot", IDS_DOC_CLONE, text(IDD_ERR_CLONE), none, false, 1,
                     [](CCfgServer& s) { s.SetSlotDocument(1, 0, 5, "<TabLinkVUV LimitLog=\"9\"/>"); },
                     [](ServerChanges& f) {
                         f.Show(TheDialog()->Drv());
                         f.Focus(f.Model().FindPult(1));
                     },
                     [](ServerChanges& f) {
                         ModalAnswers renumber([&f](wxDialog* d) {
                             auto* s = dynamic_cast<CDialSubNet*>(d);
                             if (s == nullptr)
                                 return static_cast<int>(wxID_CANCEL);
                             s->m_NumberField->SetValue("7");
                             f.m_Boxes->Answer(wxYES);
                             return s->Confirm();
                         });
                         f.Tree()->RunCommand(IDM_EDIT_PULT);
                     },
                     [](CCfgServer& s) { return s.SlotDocument(7, 0, 5) == "<TabLinkVUV LimitLog=\"9\"/>"; }, nullptr, 0,
                     nullptr});
    paths.push_back({"the whole import: its lift units", "ImportUnits", "GetUnit", IDS_DOC_UNITS,
                     [] { return _W_(IDS_TAB_IMPORT) + ": " + _W_(IDS_IMPORT_UNITS_FAILED); }, text(IDS_IMPORTED),
                     true, 0,
                     &ServerChanges::EmptyServer, importWhole,
                     [](ServerChanges&) { Click(TheDialog()->Menu()->Button(1)); },
                     [](CCfgServer& s) { return Has(s.Document("Unit"), "Ident=\"7\""); }, nullptr, 0, nullptr});
    paths.push_back({"the whole import: its structure", "ImportStruct", "GetStruct", IDS_DOC_STRUCTURE,
                     [] { return _W_(IDS_TAB_IMPORT) + ": " + _W_(IDS_IMPORT_STRUCT_FAILED); }, text(IDS_IMPORTED),
                     true, 0,
                     &ServerChanges::EmptyServer, importWhole,
                     [](ServerChanges&) { Click(TheDialog()->Menu()->Button(1)); },
                     [](CCfgServer& s) { return Has(s.Document("Struct"), "Imported"); },
                     [](CCfgServer& s) { ServerChanges::AddTeamOnServer(s, "Elsewhere"); }, IDS_STRUCT_DEFINED,
                     [](CChangeFate) {
                         return "\n" + COutcomeBox::PartsTaken({_W_(IDS_DOC_UNITS)}, IDS_IMPORT_PARTS_TAKEN);
                     }});
    // What the import adds, next to a team someone else made.
    paths.back().elsewhere = [](CCfgServer& s) {
        s.ApplyHeld();
        ServerChanges::AddTeamOnServer(s, "Elsewhere");
    };
    // A team added next to another writer's, and a team of the same name that someone else made
    // (it holds nothing of the loaded team's).
    auto teamNextTo = [](CCfgServer& s) {
        s.ApplyHeld();
        ServerChanges::AddTeamOnServer(s, "Elsewhere");
    };
    auto sameName = [](const char* name) {
        return [name](CCfgServer& s) { ServerChanges::AddTeamOnServer(s, name); };
    };
    paths.push_back({"the import of one team", "ImportStruct", "GetStruct", IDS_DOC_TEAM,
                     [] { return _W_(IDS_TAB_IMPORT) + ": " + _W_(IDS_IMPORT_TEAM_FAILED); },
                     text(IDS_IMPORTED), true, 1, &ServerChanges::EmptyServer,
                     [](ServerChanges& f) {
                         f.Show(TheDialog()->Menu());
                         ServerChanges::DispFiles();
                         f.m_Name = std::make_unique<NameDialog>("Renamed team");
                     },
                     [](ServerChanges&) { Click(TheDialog()->Menu()->Button(3)); },
                     [](CCfgServer& s) { return Has(s.Document("Struct"), "Renamed team"); },
                     [](CCfgServer& s) { ServerChanges::AddTeamOnServer(s, "Elsewhere"); }, IDS_STRUCT_DEFINED,
                     nullptr});
    paths.back().elsewhere = teamNextTo;
    paths.back().over = sameName("Renamed team");
    auto loadFailed = [] { return _W_(IDS_TAB_IMPORT) + ": " + _W_(IDS_LOAD_TEAM_FAILED); };
    paths.push_back({"the load of a new team", "AddTeam", "GetStruct", IDS_DOC_TEAM, loadFailed, text(IDS_UPLOADED),
                     true, 1, nullptr,
                     [](ServerChanges& f) {
                         f.Show(TheDialog()->Menu());
                         ServerChanges::DispFiles();
                         f.m_Name = std::make_unique<NameDialog>("New team");
                     },
                     [](ServerChanges&) { Click(TheDialog()->Menu()->Button(4)); },
                     [](CCfgServer& s) { return Has(s.Document("Struct"), "New team"); },
                     // Another configurator loaded a team of that name meanwhile.
                     [](CCfgServer& s) { ServerChanges::AddTeamOnServer(s, "New team"); }, IDS_TEAM_EXISTS, nullptr});
    paths.back().elsewhere = teamNextTo;
    paths.back().over = sameName("New team");
    paths.push_back({"the load of a team a console downloaded", "AddTeam", "GetStruct", IDS_DOC_TEAM, loadFailed,
                     text(IDS_UPLOADED), true, 2, nullptr,
                     [](ServerChanges& f) {
                         f.Show(TheDialog()->Menu());
                         const std::string file = MerovaxApp::PathEtc() + "Downloaded.xml";
                         WriteFile(file, ReadFile(Data("TAVRDispStruct.xml")));
                         PanelMenu::s_ChooseFile = [file](wxWindow*, wxString& path) {
                             path = wxString::FromUTF8(file);
                             return true;
                         };
                         f.m_Name = std::make_unique<NameDialog>("Console team");
                     },
                     // Its lifts use a key the server does not know: the question comes first.
                     [](ServerChanges& f) {
                         f.m_Boxes->Answer(wxYES);
                         Click(TheDialog()->Menu()->Button(5));
                     },
                     [](CCfgServer& s) { return Has(s.Document("Struct"), "Console team"); },
                     [](CCfgServer& s) { ServerChanges::AddTeamOnServer(s, "Console team"); }, IDS_TEAM_EXISTS,
                     nullptr});
    paths.back().elsewhere = teamNextTo;
    paths.back().over = sameName("Console team");
    return paths;
}

enum class Fault
{
    LateApply,   // closed at once, done a while later: the first readings find the old state
    LateAnswer,  // done and answered after the client gave up waiting
    Lost,        // never done
    LostUnread,  // never done, and the server cannot be read
    Refused,     // status 500
    Conflict,    // 409: what the request would make is in the way, or so already
    Elsewhere,   // answer lost; at the first reading done, and another writer changed the rest
    Over,        // answer lost; at the first reading another writer's change of the same fields
};

struct Case
{
    const char* name;
    Fault fault;
};

const Case kCases[] = {
    {"answer lost, done late", Fault::LateApply}, {"answer late", Fault::LateAnswer},
    {"lost", Fault::Lost},                         {"lost, the server unreadable", Fault::LostUnread},
    {"refused", Fault::Refused},                   {"refused: in the way (409)", Fault::Conflict},
    {"answer lost; another writer changed the rest", Fault::Elsewhere},
    {"answer lost; another writer changed the same", Fault::Over},
};

// The box as the administrator must read it.
wxString Expected(const Path& p, CChangeFate fate, const wxString& why)
{
    const wxString tail = p.tail ? p.tail(fate) : wxString();
    switch (fate)
    {
    case CChangeFate::Done:
        return p.done();
    case CChangeFate::Taken:
        return (p.done().empty() ? wxString() : p.done() + "\n") + _W_(p.what) + ": " + _W_(IDS_SAVE_LOST_APPLIED);
    case CChangeFate::NotTaken:
    case CChangeFate::Refused:
        return p.failed() + "\n" + why + tail;
    case CChangeFate::Other:
        return wxString::Format(_W_(IDS_SAVE_OTHER_HEAD), _W_(p.what)) + "\n" + _W_(IDS_SAVE_LOST_OTHER) +
               (p.asks ? "\n" + _W_(IDS_SAVE_NEXT_ASKS) : wxString()) + tail;
    case CChangeFate::Unknown:
        return wxString::Format(_W_(IDS_SAVE_UNKNOWN_HEAD), _W_(p.what)) + "\n" + _W_(IDS_SAVE_LOST_UNKNOWN) + tail;
    }
    return wxString();
}

class EveryChange : public ServerChanges, public ::testing::WithParamInterface<int>
{
};

TEST_P(EveryChange, TheBoxSaysWhatTheServerHolds)
{
    const Path p = Paths().at(static_cast<std::size_t>(GetParam()));
    for (const Case& c : kCases)
    {
        if ((c.fault == Fault::Conflict && !p.conflict) || (c.fault == Fault::Elsewhere && !p.elsewhere) ||
            (c.fault == Fault::Over && !p.over))
            continue;
        SCOPED_TRACE(std::string(p.name) + ": " + c.name);
        Begin(p);
        p.open(*this);
        m_Server->ClearRecords();
        const std::size_t before = m_Boxes->Count();
        CChangeFate fate = CChangeFate::Taken;
        wxString why;
        switch (c.fault)
        {
        case Fault::LateApply:
            m_Server->CommandFaultOnce(p.set, CfgFault::LateApply);
            break;
        case Fault::LateAnswer:
            m_Server->CommandFaultOnce(p.set, CfgFault::LateAnswer);
            break;
        case Fault::Lost:
            m_Server->CommandFaultOnce(p.set, CfgFault::Drop);
            fate = CChangeFate::NotTaken;
            why = _W_(IDS_SAVE_LOST_NOT_APPLIED);
            break;
        case Fault::LostUnread:
            m_Server->CommandFaultOnce(p.set, CfgFault::Drop);
            // The reading before the save still finds the server.
            if (p.reads)
                m_Server->CommandFaultOnce(p.get, CfgFault::None);
            m_Server->CommandFault(p.get, CfgFault::Status500);
            fate = CChangeFate::Unknown;
            break;
        case Fault::Refused:
            m_Server->CommandFaultOnce(p.set, CfgFault::Status500);
            fate = CChangeFate::Refused;
            why = wxString::Format(_W_(IDS_CFG_REFUSED), 500);
            break;
        case Fault::Conflict:
            p.conflict(*m_Server);
            fate = p.conflictText != 0 ? CChangeFate::Refused : CChangeFate::Done;
            why = p.conflictText != 0 ? _W_(p.conflictText) : wxString();
            break;
        case Fault::Elsewhere:
            m_Server->CommandFaultOnce(p.set, CfgFault::Held);
            // The other writer comes after the reading before the save.
            if (p.reads)
                m_Server->BeforeRead(p.get, [](CCfgServer&) {});
            m_Server->BeforeRead(p.get, p.elsewhere);
            break;
        case Fault::Over:
            m_Server->CommandFaultOnce(p.set, CfgFault::Held);
            if (p.reads)
                m_Server->BeforeRead(p.get, [](CCfgServer&) {});
            m_Server->BeforeRead(p.get, p.over);
            fate = CChangeFate::Other;
            break;
        }
        p.send(*this);
        const bool held = fate == CChangeFate::Taken || fate == CChangeFate::Done;
        if (held && p.ends)
            ASSERT_TRUE(PumpUntil([] { return Gone(); })) << "a change the server holds ends the program";
        else
        {
            const std::size_t boxes = before + static_cast<std::size_t>(p.boxesBefore) +
                                      (Expected(p, fate, why).empty() ? 0 : 1);
            ASSERT_TRUE(PumpUntil([&] { return m_Boxes->Count() >= boxes; }));
        }
        Pump();
        const wxString expected = Expected(p, fate, why);
        EXPECT_EQ(Texts(before + static_cast<std::size_t>(p.boxesBefore)),
                  expected.empty() ? std::vector<wxString>{} : std::vector<wxString>{expected});
        if (fate == CChangeFate::Taken)
        {
            EXPECT_TRUE(p.holds(*m_Server)) << "the box says taken";
        }
        if (fate == CChangeFate::NotTaken || fate == CChangeFate::Unknown ||
            (fate == CChangeFate::Refused && c.fault != Fault::Conflict))
        {
            // A late request would have been seen by now: the server can no longer do it.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(p.holds(*m_Server)) << "the box says not taken";
        }
        if (fate == CChangeFate::Done)
        {
            EXPECT_TRUE(p.holds(*m_Server)) << "the box says so already";
        }
        // The request once, then only readings (a whole import sends its units, then its
        // structure).
        std::size_t sets = 0;
        for (const CCfgRecord& r : m_Server->Records())
            if (r.method == "POST")
                sets += r.command == p.set ? 1 : 0;
            else
            {
                EXPECT_EQ(r.command, p.get) << r.Summary();
            }
        EXPECT_EQ(sets, 1u);
        if (fate == CChangeFate::Other && p.asks)
        {
            // Sent again, it would go over the other writer's change: it asks, and a No sends
            // nothing.
            m_Server->ClearRecords();
            const std::size_t asked = m_Boxes->Count();
            p.send(*this);
            Pump();
            const std::vector<wxString> boxes = Texts(asked + static_cast<std::size_t>(p.boxesBefore));
            if (p.clash)
            {
                // Laid over what the server holds, it asks where both changed the same, and
                // shows both.
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_TRUE(boxes[0].StartsWith(wxString::Format(_W_(IDS_SAVE_CLASH), _W_(p.what), "").BeforeFirst('\n')))
                    << boxes[0];
                EXPECT_NE(boxes[0].Find(p.clash()), wxNOT_FOUND) << boxes[0];
            }
            else
                EXPECT_EQ(boxes, std::vector<wxString>{wxString::Format(_W_(IDS_SAVE_OVERWRITE), _W_(p.what))});
            for (const CCfgRecord& r : m_Server->Records())
            {
                EXPECT_NE(r.method, "POST") << r.Summary();
            }
            EXPECT_NE(TheDialog(), nullptr);
        }
        if (m_Vuv != nullptr)
        {
            m_Vuv->Destroy();
            m_Vuv = nullptr;
        }
        m_Name.reset();
        Close();
        m_Server.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, EveryChange, ::testing::Range(0, static_cast<int>(Paths().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name;
                             for (char ch : std::string(Paths().at(static_cast<std::size_t>(info.param)).name))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });

}  // namespace
