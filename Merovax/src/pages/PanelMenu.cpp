#include "pages/PanelMenu.h"

#include "server/CfgPort.h"
#include "server/CfgWait.h"
#include "documents/Cloud.h"
#include "host/AppHost.h"
#include "documents/Units.h"
#include "strings/MerovaxRes.h"
#include "layout/PageLayout.h"
#include "pages/PageRules.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "model/Team.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "ui/WindowFit.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

namespace {

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

[[noreturn]] void Fail(const std::string& text, int code = 0)
{
    ErrorXML e(text.c_str());
    e.m_Code = code;
    throw e;
}

FilePtr OpenOrFail(const std::string& path)
{
    FilePtr f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        Fail(path, errno);
    return f;
}

std::string Etc(const char* name)
{
    return CAppHost::PathEtc() + name;
}

}  // namespace

std::function<bool(wxWindow*, wxString&)> PanelMenu::s_ChooseFile = [](wxWindow* parent, wxString& path) {
    wxFileDialog files(parent, _W_(IDS_SELECT_HUBRIK), wxString::FromUTF8(CAppHost::PathEtc()), wxEmptyString,
                       "Struct (*.xml)|*.xml", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    StandardDialogFit fit(parent);
    if (files.ShowModal() != wxID_OK)
        return false;
    path = files.GetPath();
    return true;
};

PanelMenu::PanelMenu(wxWindow* parent) : PropertySheetPanel(parent) {}

PanelMenu::~PanelMenu()
{
    if (m_Loader.joinable())
        m_Loader.join();
}

void PanelMenu::Init()
{
    static const unsigned short texts[6] = {IDS_EXPORT_BTN,      IDS_IMPORT_SERVER_BTN, IDS_IMPORT_DOMAIN_BTN,
                                            IDS_IMPORT_DISP_BTN, IDS_LOAD_DISP_BTN,     IDS_LOAD_HUBRIK_BTN};
    static void (PanelMenu::*const handlers[6])(wxCommandEvent&) = {
        &PanelMenu::OnExportAllServer, &PanelMenu::OnImportAllServer, &PanelMenu::OnImportAllDomain,
        &PanelMenu::OnImportAllDisp,   &PanelMenu::OnLoadDisp,        &PanelMenu::OnLoadHubrik};
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < 6; ++i)
    {
        m_Buttons[i] = new wxButton(this, wxID_ANY, _W_(texts[i]));
        // Groups: the export, the two whole imports, the team import, the two loads.
        sizer->Add(m_Buttons[i], 0, wxBOTTOM, i == 1 || i == 3 ? 16 : 0);
        m_Buttons[i]->Bind(wxEVT_BUTTON, handlers[i], this);
    }
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 0, wxALL, 8);
    SetSizer(outer);
    outer->Fit(this);
    InitDialog();
}

void PanelMenu::SetActive()
{
    static const int withTeams[3] = {1, 2, 3};
    static const int withoutTeams[3] = {0, 4, 5};
    const int* off = AppHost().Cloud()->TeamCount() > 0 ? withTeams : withoutTeams;
    for (int i = 0; i < 3; ++i)
        m_Buttons[off[i]]->Disable();
}

template <class F>
void PanelMenu::Guard(const wxString& prefix, F steps)
{
    try
    {
        steps();
    }
    catch (ErrorXML& e)
    {
        if (e.m_Text.empty())
            return;  // the administrator cancelled
        AppHost().BadLog()->PutErr((toDBString(prefix) + e.m_Text).c_str(), e.m_Code, true);
    }
}

void PanelMenu::Finish(unsigned short text, const wxString& notes)
{
    TavrMessageBox(_W_(text) + notes, CAppHost::App, wxOK | wxICON_INFORMATION);
    if (CMainHost* dialog = AppHost().Main())
        dialog->Window()->Destroy();
}

void PanelMenu::Send(const CChange& change, const COutcomeTexts& texts, const std::vector<wxString>& held,
                     wxString& notes, CChangeFate* fate)
{
    COutcome o = CServerChange::Send(AppHost().CfgTarget(), change);
    if (fate != nullptr)
        *fate = o.fate;
    if (o.fate == CChangeFate::Taken)
        notes += "\n" + texts.what + ": " + o.why;
    if (o.Held())
        return;
    if (!held.empty())
        o.why += (o.why.empty() ? "" : "\n") + COutcomeBox::PartsTaken(held, IDS_IMPORT_PARTS_TAKEN);
    COutcomeBox::Show(o, texts, AppHost().BadLog(), nullptr);
    throw ErrorXML("");
}

bool PanelMenu::AskName(wxString& name)
{
    CDialAddTeam dialog(name.wc_str(), this);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    name = dialog.m_Name;
    return true;
}

void PanelMenu::CheckDispFiles()
{
    OpenOrFail(Etc("TAVRDispStruct.xml"));
    OpenOrFail(Etc("TAVRDispUsers.xml"));
}

std::unique_ptr<CCloud> PanelMenu::LoadTeamFiles(const std::string& structFile, const std::string& usersFile)
{
    // What the reading fills; it outlives a reading that was left.
    struct Result
    {
        std::unique_ptr<CCloud> cloud = std::make_unique<CCloud>();
        std::optional<ErrorXML> error;
    };
    auto result = std::make_shared<Result>();
    const bool ended = CCfgWaitRunner::RunLeavable(
        [result, structFile, usersFile] {
            try
            {
                CMenuFiles::LoadTeam(*result->cloud, structFile, usersFile);
            }
            catch (ErrorXML& e)
            {
                result->error = e;
            }
            catch (std::exception&)
            {
                result->error = ErrorXML(ERRXML_LOAD);
            }
        },
        IDS_LOADING, m_Loader);
    if (!ended)
        throw ErrorXML("");
    if (result->error)
        throw *result->error;
    return std::move(result->cloud);
}

void PanelMenu::SendTeam(CCloud& cloud, const wxString& name, const char* command)
{
    const bool load = std::string(command) == "AddTeam";
    CChange change;
    change.set = command;
    change.body = CMenuFiles::TeamText(cloud, toDBString(name));
    change.get = "GetStruct";
    // The team joins what the server holds; a team of that name that reads otherwise is
    // someone else's.
    change.kind = CChange::Kind::Add;
    // AddTeam is refused when a team of that name exists, ImportStruct when the server has a
    // structure already.
    change.conflictText = load ? IDS_TEAM_EXISTS : IDS_STRUCT_DEFINED;
    wxString notes;
    const wxString failed =
        MerovaxPage::Failed(_W_(IDS_TAB_IMPORT), load ? IDS_LOAD_TEAM_FAILED : IDS_IMPORT_TEAM_FAILED);
    Send(change, {_W_(IDS_DOC_TEAM), failed, wxString()}, {}, notes);
    Finish(load ? IDS_UPLOADED : IDS_IMPORTED, notes);
}

void PanelMenu::OnExportAllServer(wxCommandEvent& /*event*/)
{
    Guard(_W_(IDS_EXPORT) + " ", [this] {
        CAppHost& app = AppHost();
        if (app.Cloud()->TeamCount() == 0)
            throw ErrorXML(IDS_NO_STRUCT);
        if (app.Cloud()->IsModify())
            throw ErrorXML(IDS_STRUCT_CHANGED);
        if (!app.Units7()->OnlyExisting())
            throw ErrorXML(IDS_UNITS_CHANGED);
        const std::string structFile = Etc(m_FileStruct);
        const std::string unitsFile = Etc(m_FileUnits);
        // Both files hold secrets (users' passwords, units' keys): they are the owner's
        // alone. A structure that cannot be written fails the export.
        int error = 0;
        if (!app.Cloud()->XMLFile(structFile.c_str(), &error))
            Fail(SaveFailureText(structFile, error).ToStr());
        app.Units7()->XMLSaveUnitToFile(unitsFile.c_str());
        TavrMessageBox(_W_(IDS_EXPORTED) + wxString::FromUTF8(structFile) + " ," + wxString::FromUTF8(unitsFile),
                       CAppHost::App, wxOK | wxICON_INFORMATION, this);
    });
}

void PanelMenu::ImportAll(const char* structName, const char* unitsName)
{
    Guard(wxString(), [&] {
        CAppHost& app = AppHost();
        if (app.Cloud()->TeamCount() > 0)
            throw ErrorXML(IDS_STRUCT_DEFINED);
        const std::string structFile = Etc(structName);
        const std::string unitsFile = Etc(unitsName);
        FilePtr s = OpenOrFail(structFile);
        FilePtr u = OpenOrFail(unitsFile);
        const std::string structText = CMenuFiles::ReadText(s.get(), structFile);
        const std::string unitsText = CMenuFiles::ReadText(u.get(), unitsFile);
        // The units first: a structure refers to them. Units that an earlier import of this
        // run got onto the server are not sent again.
        std::vector<wxString> held;
        wxString notes;
        if (unitsText == m_UnitsUnsure)
        {
            // Whether the last import's units got there is unknown: the server's list tells.
            CCfgPort port(app.CfgTarget());
            std::string read;
            bool there = false;
            try
            {
                there = port.SendRequestGET("GetUnit", read) && CMenuFiles::HoldsUnits(unitsText, read);
            }
            catch (ErrorXML&)
            {
                read.clear();
            }
            if (read.empty())
            {
                const wxString head = MerovaxPage::Failed(_W_(IDS_TAB_IMPORT), IDS_IMPORT_UNITS_FAILED);
                throw ErrorXML(
                    (head + "\n" + WithCfgWhy(_W_(IDS_UNITS_CHECK_FAILED), port)).utf8_str().data());
            }
            m_UnitsUnsure.clear();
            if (there)
                m_UnitsTaken = unitsText;
        }
        if (unitsText != m_UnitsTaken)
        {
            CChange units;
            units.set = "ImportUnits";
            units.body = unitsText;
            units.get = "GetUnit";
            units.holds = [&unitsText](const std::string& read) { return CMenuFiles::HoldsUnits(unitsText, read); };
            CChangeFate fate = CChangeFate::Done;
            try
            {
                Send(units,
                     {_W_(IDS_DOC_UNITS), MerovaxPage::Failed(_W_(IDS_TAB_IMPORT), IDS_IMPORT_UNITS_FAILED),
                      wxString()},
                     held, notes, &fate);
            }
            catch (ErrorXML&)
            {
                if (fate == CChangeFate::Unknown)
                    m_UnitsUnsure = unitsText;
                throw;
            }
            m_UnitsTaken = unitsText;
        }
        held.push_back(_W_(IDS_DOC_UNITS));
        CChange structure;
        structure.set = "ImportStruct";
        structure.body = structText;
        structure.get = "GetStruct";
        structure.kind = CChange::Kind::Add;
        structure.conflictText = IDS_STRUCT_DEFINED;
        Send(structure,
             {_W_(IDS_DOC_STRUCTURE), MerovaxPage::Failed(_W_(IDS_TAB_IMPORT), IDS_IMPORT_STRUCT_FAILED), wxString()},
             held, notes);
        m_UnitsTaken.clear();
        Finish(IDS_IMPORTED, notes);
    });
}

void PanelMenu::OnImportAllServer(wxCommandEvent& /*event*/)
{
    ImportAll("TAVRServerStruct.xml", "TAVRServerUnits.xml");
}

void PanelMenu::OnImportAllDomain(wxCommandEvent& /*event*/)
{
    ImportAll("TAVRDomainStruct.xml", "TAVRDomainUnits.xml");
}

void PanelMenu::OnImportAllDisp(wxCommandEvent& /*event*/)
{
    Guard(wxString(), [this] {
        CAppHost& app = AppHost();
        if (app.Cloud()->TeamCount() > 0)
            throw ErrorXML(IDS_STRUCT_DEFINED);
        CheckDispFiles();
        // The files are read into a structure of their own, which then takes the empty one's
        // place.
        app.TakeCloud(LoadTeamFiles(Etc("TAVRDispStruct.xml"), Etc("TAVRDispUsers.xml")));
        CCloud& cloud = *app.Cloud();
        if (cloud.TeamCount() != 1)
            throw ErrorXML("Invalid files structure");
        wxString name = toWxString(cloud.Team(0)->m_Name);
        if (!AskName(name))
            throw ErrorXML("");
        SendTeam(cloud, name, "ImportStruct");
    });
}

void PanelMenu::OnLoadDisp(wxCommandEvent& /*event*/)
{
    Guard(wxString(), [this] {
        CheckDispFiles();
        wxString name;
        if (!AskName(name))
            throw ErrorXML("");
        if (AppHost().Cloud()->m_Child.Find(toDBString(name).c_str()) != nullptr)
            throw ErrorXML(IDS_TEAM_EXISTS);
        const std::unique_ptr<CCloud> loaded = LoadTeamFiles(Etc("TAVRDispStruct.xml"), Etc("TAVRDispUsers.xml"));
        CCloud& team = *loaded;
        if (team.TeamCount() != 1)
            throw ErrorXML("Invalid files structure");
        SendTeam(team, name, "AddTeam");
    });
}

void PanelMenu::OnLoadHubrik(wxCommandEvent& /*event*/)
{
    Guard(wxString(), [this] {
        CAppHost& app = AppHost();
        wxString path;
        if (!s_ChooseFile(this, path))
            throw ErrorXML("");
        const std::unique_ptr<CCloud> loaded = LoadTeamFiles(std::string(path.utf8_str()), std::string());
        CCloud& team = *loaded;
        if (team.TeamCount() != 1)
            throw ErrorXML("Invalid files structure");
        // Keys of the file's lift units that the server does not know yet.
        const std::map<CKeySys, int> keys = CMenuFiles::NewKeys(team, *app.Domain());
        if (!keys.empty() &&
            TavrMessageBox(_W_(IDS_NEW_KEYS), CAppHost::App, wxYES_NO | wxICON_QUESTION) != wxYES)
            throw ErrorXML("");
        wxString name = toWxString(team.Team(0)->m_Name);
        if (!AskName(name))
            throw ErrorXML("");
        if (app.Cloud()->m_Child.Find(toDBString(name).c_str()) != nullptr)
            throw ErrorXML(IDS_TEAM_EXISTS);
        SendTeam(team, name, "AddTeam");
    });
}

// ---- CDialAddTeam ------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(CDialAddTeam, wxDialog)
    EVT_INIT_DIALOG(CDialAddTeam::OnInitDialog)
wxEND_EVENT_TABLE()

CDialAddTeam::CDialAddTeam(const wchar_t* name, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(IDS_TEAM_DOWNLOAD)), m_Name(name ? name : L"")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    // As high as its text, so that it stands level with its field.
    row1->Add(MerovaxPage::Label(this, _W_(IDS_NAME), 160), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    m_Field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(160, 32), 0,
                             wxGenericValidator(&m_Name));
    m_Field->SetMaxLength(32);
    row1->Add(m_Field, 0, 0, 0);
    sizer->Add(row1, 0, wxEXPAND | wxALL, 4);
    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    auto* create = new wxButton(this, wxID_ANY, _W_(IDS_CREATE));
    auto* cancel = new wxButton(this, wxID_ANY, _W_(IDS_CANCEL));
    row2->Add(create, 0, wxRIGHT, 4);
    row2->Add(cancel, 0, wxLEFT, 4);
    sizer->Add(row2, 0, wxEXPAND | wxALL, 4);
    create->Bind(wxEVT_BUTTON, &CDialAddTeam::OnBnClickedCreate, this);
    cancel->Bind(wxEVT_BUTTON, &CDialAddTeam::OnBnClickedCancel, this);
    SetSizerAndFit(sizer);
}

CDialAddTeam::~CDialAddTeam() = default;

void CDialAddTeam::OnInitDialog(wxInitDialogEvent& /*event*/)
{
    TransferDataToWindow();
}

void CDialAddTeam::OnBnClickedCreate(wxCommandEvent& /*event*/)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (m_Name.empty())
    {
        TavrMessageBox(_W_(IDS_TEAM_NO_NAME), CAppHost::App, wxOK | wxICON_ERROR);
        return;
    }
    EndModal(wxID_OK);
}

void CDialAddTeam::OnBnClickedCancel(wxCommandEvent& /*event*/)
{
    EndModal(wxID_CANCEL);
}
