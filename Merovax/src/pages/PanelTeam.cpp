#include "pages/PanelTeam.h"

#include <algorithm>

#include "documents/Cloud.h"
#include "host/AppHost.h"
#include "layout/PageLayout.h"
#include "pages/PageRules.h"

#include "base/ErrorXML.h"
#include "model/Team.h"
#include "model/Users.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

using namespace MerovaxPage;
using TAVRCloud::CTeamB;
using TAVRCloud::CUserTeam;
using TAVRCloud::UserA;

namespace {

enum : int
{
    ID_INSERT_USER = 10038,
    ID_UPDATE_USER = 10039,
    ID_CLR_ADMIN = 10040,
    ID_SET_ADMIN = 10041,
    ID_UNLOCK = 10042,
    ID_LOCK = 10043,
    ID_INSERT_TEAM = 10044,
    ID_UPDATE_TEAM = 10045,
};

void Wipe(wxString& text)
{
    text = wxString(L'\0', text.length());
    text.clear();
}

// The question of the team and user dialogs.
wxString SaveQuestion()
{
    return _W_(10054) + "?";
}

}  // namespace

// ---- users -----------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(CListUsers, wxListCtrl)
    EVT_RIGHT_DOWN(CListUsers::OnRButtonDown)
    EVT_LEFT_DCLICK(CListUsers::OnLeftDblClk)
    EVT_MENU(ID_INSERT_USER, CListUsers::OnInsertUser)
    EVT_MENU(ID_UPDATE_USER, CListUsers::OnUpdPass)
    EVT_MENU(ID_CLR_ADMIN, CListUsers::OnClrAdminUser)
    EVT_MENU(ID_SET_ADMIN, CListUsers::OnSetAdminUser)
    EVT_MENU(ID_UNLOCK, CListUsers::OnUnlockUser)
    EVT_MENU(ID_LOCK, CListUsers::OnLockUser)
wxEND_EVENT_TABLE()

CListUsers::CListUsers(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES)
{
}

void CListUsers::Init(CTeamB* team)
{
    m_Team = team;
    InsertColumn(0, _W_(10448), wxLIST_FORMAT_LEFT, 80);
    InsertColumn(1, _W_(10458), wxLIST_FORMAT_LEFT, 70);
    InsertColumn(2, _W_(10453), wxLIST_FORMAT_LEFT, 100);
    ReInit();
}

void CListUsers::ReInit()
{
    DeleteAllItems();
    if (m_Team == nullptr)
        return;
    const TAVRCloud::CUserTeamTab& table = m_Team->m_TabUser;
    for (size_t i = 0; i < table.Count(); ++i)
    {
        CUserTeam* u = table.User(i);
        const long item = InsertItem(static_cast<long>(i), toWxString(u->Name));
        SetItem(item, 1, (u->Flags & UserA::flagAdmin) ? "X" : "");
        SetItem(item, 2, (u->Flags & UserA::flagLocked) ? "X" : "");
        SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(u));
    }
    // Each column as wide as its header and its widest cell, never narrower than it was made.
    const int least[3] = {80, 70, 100};
    for (int c = 0; c < GetColumnCount() && c < 3; ++c)
    {
        wxListItem head;
        head.SetMask(wxLIST_MASK_TEXT);
        GetColumn(c, head);
        int width = std::max(least[c], GetTextExtent(head.GetText()).x + 24);
        for (long r = 0; r < GetItemCount(); ++r)
            width = std::max(width, GetTextExtent(GetItemText(r, c)).x + 16);
        SetColumnWidth(c, width);
    }
}

void CListUsers::Select(long item)
{
    SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_pCurrent = reinterpret_cast<CUserTeam*>(GetItemData(item));
}

std::vector<int> CListUsers::MenuIds(bool onRow, bool teamInDocument, bool admin, bool blocked)
{
    std::vector<int> ids;
    if (teamInDocument)
        ids.push_back(ID_INSERT_USER);
    if (!onRow)
        return ids;
    ids.push_back(ID_UPDATE_USER);
    ids.push_back(admin ? ID_CLR_ADMIN : ID_SET_ADMIN);
    ids.push_back(blocked ? ID_UNLOCK : ID_LOCK);
    return ids;
}

void CListUsers::OnRButtonDown(wxMouseEvent& event)
{
    const long item = RowAt(this, event);
    const bool inDocument = m_Team != nullptr && m_Team->XMLNodeG() != nullptr;
    if (item == wxNOT_FOUND)
    {
        PopupIds(this, MenuIds(false, inDocument, false, false), event.GetPosition());
        return;
    }
    Select(item);
    PopupIds(this,
             MenuIds(true, inDocument, (m_pCurrent->Flags & UserA::flagAdmin) != 0,
                     (m_pCurrent->Flags & UserA::flagLocked) != 0),
             event.GetPosition());
}

void CListUsers::OnLeftDblClk(wxMouseEvent& event)
{
    const long item = RowAt(this, event);
    if (item == wxNOT_FOUND)
        return;
    Select(item);
    wxCommandEvent update;
    OnUpdPass(update);
}

void CListUsers::OnInsertUser(wxCommandEvent& /*event*/)
{
    if (m_Team == nullptr)
        return;
    auto user = std::make_unique<CUserTeam>(&m_Team->m_TabUser);
    CDialUser dialog(user.get(), false, this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    user.release();  // the user table owns it now
    AppHost().SetModified(true);
    ReInit();
}

void CListUsers::OnUpdPass(wxCommandEvent& /*event*/)
{
    if (m_pCurrent == nullptr)
        return;
    CDialUser dialog(m_pCurrent, true, this);
    dialog.ShowModal();
    AppHost().SetModified(true);
    ReInit();
}

void CListUsers::SetFlags(int set, int clear)
{
    if (m_pCurrent == nullptr)
        return;
    m_pCurrent->Flags = (m_pCurrent->Flags & ~clear) | set;
    m_pCurrent->m_Modify = true;
    m_pCurrent->XMLUpdateG();
    AppHost().SetModified(true);
    ReInit();
}

void CListUsers::OnClrAdminUser(wxCommandEvent& /*event*/)
{
    SetFlags(0, UserA::flagAdmin);
}

void CListUsers::OnSetAdminUser(wxCommandEvent& /*event*/)
{
    SetFlags(UserA::flagAdmin, 0);
}

void CListUsers::OnUnlockUser(wxCommandEvent& /*event*/)
{
    SetFlags(0, UserA::flagLocked);
}

void CListUsers::OnLockUser(wxCommandEvent& /*event*/)
{
    SetFlags(UserA::flagLocked, 0);
}

// ---- the user dialog -------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(CDialUser, wxDialog)
    EVT_CLOSE(CDialUser::OnClose)
    EVT_INIT_DIALOG(CDialUser::OnInitDialog)
wxEND_EVENT_TABLE()

CDialUser::CDialUser(CUserTeam* user, bool edit, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(10447)), m_Name(toWxString(user->Name)), m_Password(CUserRules::s_PassPlace),
      m_Repeat(CUserRules::s_RepeatPlace), m_Note(toWxString(user->Comment)),
      m_Admin((user->Flags & UserA::flagAdmin) != 0), m_Blocked((user->Flags & UserA::flagLocked) != 0),
      m_User(user), m_Edit(edit)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    wxString* const members[4] = {&m_Name, &m_Password, &m_Repeat, &m_Note};
    const unsigned long limits[4] = {32, 16, 16, 32};
    for (int i = 0; i < 4; ++i)
    {
        wxBoxSizer* row = Row(this, column, _W_(static_cast<unsigned short>(10448 + i)), 160, 4);
        m_Fields[i] = MerovaxPage::Field(this, 160, limits[i], i == 1 || i == 2 ? wxTE_PASSWORD : 0);
        m_Fields[i]->SetValidator(StringValidator(members[i], wxEmptyString, 0));
        m_Fields[i]->Bind(wxEVT_TEXT, &CDialUser::OnEnChange, this);
        Add(row, m_Fields[i]);
    }
    wxBoxSizer* row = Row(this, column, _W_(10452), 160, 4);
    m_AdminBox = new wxCheckBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                wxGenericValidator(&m_Admin));
    Add(row, m_AdminBox);
    row = Row(this, column, _W_(10453), 160, 4);
    m_BlockedBox = new wxCheckBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                  wxGenericValidator(&m_Blocked));
    Add(row, m_BlockedBox);
    m_AdminBox->Bind(wxEVT_CHECKBOX, &CDialUser::OnEnChange, this);
    m_BlockedBox->Bind(wxEVT_CHECKBOX, &CDialUser::OnEnChange, this);
    SetSizer(column);
    column->Fit(this);
}

CDialUser::~CDialUser()
{
    Wipe(m_Password);
    Wipe(m_Repeat);
    m_Fields[1]->ChangeValue(wxEmptyString);
    m_Fields[2]->ChangeValue(wxEmptyString);
}

void CDialUser::OnInitDialog(wxInitDialogEvent& /*event*/)
{
    TransferDataToWindow();
    m_Modify = false;
}

void CDialUser::OnEnChange(wxCommandEvent& /*event*/)
{
    m_Modify = true;
}

bool CDialUser::getContr()
{
    bool keep = false;
    const CPageCheck c = CUserRules::Contr(m_Edit, m_Name, m_Password, m_Repeat, keep);
    if (!c.Passed())
    {
        if (c.text == 10479)
            MerovaxPage::Box(c.suffix + " - " + _W_(c.text), wxOK, this);
        else
            MerovaxPage::Box(_W_(c.text), wxOK | wxICON_ERROR, this);
        return false;
    }
    CUserRules::Store(*m_User, m_Name, m_Note, m_Admin, m_Blocked, keep, m_Password);
    return true;
}

void CDialUser::OnClose(wxCloseEvent& event)
{
    if (!CloseToSave(this, event, m_Edit && !m_Modify, SaveQuestion()))
        return;
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (unsigned short text = CUserRules::Duplicate(*m_User, m_Edit, m_Name))
    {
        MerovaxPage::Box(_W_(text), wxOK | wxICON_ERROR, this);
        return;
    }
    if (!getContr())
        return;
    m_User->m_Modify = true;
    if (m_Edit)
        m_User->XMLUpdateG();
    else
    {
        // The element first (with the table's element when this is its first user), then
        // the user joins the table.
        try
        {
            m_User->XMLAddG();
        }
        catch (ErrorXML& e)
        {
            AppHost().BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
            return;
        }
        m_User->Table()->m_Child.push_back(m_User);
    }
    EndModal(wxID_OK);
}

// ---- teams -----------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(TeamList, wxListCtrl)
    EVT_RIGHT_DOWN(TeamList::OnRightClick)
    EVT_LEFT_DCLICK(TeamList::OnLeftDblClk)
    EVT_MENU(ID_INSERT_TEAM, TeamList::OnInsertTeam)
    EVT_MENU(ID_UPDATE_TEAM, TeamList::OnUpdateTeam)
wxEND_EVENT_TABLE()

TeamList::TeamList(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 288),
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES)
{
}

void TeamList::Init()
{
    InsertColumn(0, _W_(10448), wxLIST_FORMAT_LEFT, 160);
    ReInit();
}

void TeamList::ReInit()
{
    DeleteAllItems();
    // The rows go, and the structure they pointed into may have been replaced.
    m_pCurrent = nullptr;
    const CCloud& cloud = *AppHost().Cloud();
    for (size_t i = 0; i < cloud.TeamCount(); ++i)
    {
        CTeamB* team = cloud.Team(i);
        const long item = InsertItem(static_cast<long>(i), toWxString(team->m_Name));
        SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(team));
    }
}

void TeamList::Select(long item)
{
    SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_pCurrent = reinterpret_cast<CTeamB*>(GetItemData(item));
}

std::vector<int> TeamList::MenuIds(bool onRow)
{
    if (onRow)
        return {ID_INSERT_TEAM, ID_UPDATE_TEAM};
    return {ID_INSERT_TEAM};
}

void TeamList::OnRightClick(wxMouseEvent& event)
{
    const long item = RowAt(this, event);
    if (item != wxNOT_FOUND)
        Select(item);
    PopupIds(this, MenuIds(item != wxNOT_FOUND), event.GetPosition());
}

void TeamList::OnLeftDblClk(wxMouseEvent& event)
{
    const long item = RowAt(this, event);
    if (item == wxNOT_FOUND)
        return;
    Select(item);
    wxCommandEvent update;
    OnUpdateTeam(update);
}

void TeamList::OnInsertTeam(wxCommandEvent& /*event*/)
{
    std::unique_ptr<CTeamB> team(AppHost().Cloud()->CreateTeam());
    team->Language = 20;
    CDialTeam dialog(team.get(), false, this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    team.release();  // the model owns it now
    AppHost().SetModified(true);
    ReInit();
}

void TeamList::OnUpdateTeam(wxCommandEvent& /*event*/)
{
    if (m_pCurrent == nullptr)
        return;
    CDialTeam dialog(m_pCurrent, true, this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    AppHost().SetModified(true);
    ReInit();
}

PanelTeam::PanelTeam(wxWindow* parent) : PropertySheetPanel(parent) {}

void PanelTeam::Init()
{
    auto* page = new wxBoxSizer(wxHORIZONTAL);
    m_List = new TeamList(this);
    page->Add(m_List, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    page->Add(buttons, 0, wxEXPAND | wxALL, 5);
    m_Add = new wxButton(this, wxID_ANY, _W_(10462), wxDefaultPosition, wxSize(160, -1));
    buttons->Add(m_Add, 0, wxBOTTOM, 32);
    m_Add->Bind(wxEVT_BUTTON, &PanelTeam::OnInsertTeam, this);
    m_List->Init();
    SetSizer(page);
    page->Fit(this);
}

void PanelTeam::SetActive()
{
    m_List->ReInit();
}

void PanelTeam::OnInsertTeam(wxCommandEvent& event)
{
    m_List->OnInsertTeam(event);
}

// ---- the team dialog -------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(CDialTeam, wxDialog)
    EVT_CLOSE(CDialTeam::OnClose)
    EVT_INIT_DIALOG(CDialTeam::OnInitDialog)
wxEND_EVENT_TABLE()

CDialTeam::CDialTeam(CTeamB* team, bool edit, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(10459)), m_Name(toWxString(team->m_Name)),
      m_Language(CAppHost::LanguageToListIndx(team->Language)), m_Team(team), m_Edit(edit)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* row = Row(this, column, _W_(10460), 160, 4);
    m_NameField = MerovaxPage::Field(this, 160, 32);
    m_NameField->SetValidator(StringValidator(&m_Name, wxEmptyString, 0));
    Add(row, m_NameField);
    row = Row(this, column, _W_(10480), 160, 4);
    wxArrayString names;
    for (int i = 0; !CAppHost::ListIndxToName(i).empty(); ++i)
        names.Add(CAppHost::ListIndxToName(i));
    m_LanguageBox = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, -1), names,
                                   wxCB_READONLY | wxCB_DROPDOWN);
    Add(row, m_LanguageBox);
    row = Row(this, column, _W_(10461), 160, 4);
    m_Users = new CListUsers(this);
    m_Users->SetMinSize(wxSize(290, 160));
    row->Add(m_Users, 1, wxEXPAND);
    m_UserAdd = new wxButton(this, wxID_ANY, _W_(10462), wxDefaultPosition, wxSize(128, -1));
    Add(row, m_UserAdd, wxLEFT, 4);
    m_Users->Init(team);
    m_UserAdd->Enable(team->XMLNodeG() != nullptr);
    m_NameField->Bind(wxEVT_TEXT, &CDialTeam::OnEnChange, this);
    m_LanguageBox->Bind(wxEVT_COMBOBOX, &CDialTeam::OnEnChange, this);
    m_UserAdd->Bind(wxEVT_BUTTON, &CDialTeam::OnBnClickedUserAdd, this);
    SetSizer(column);
    column->Fit(this);
}

void CDialTeam::OnInitDialog(wxInitDialogEvent& /*event*/)
{
    TransferDataToWindow();
    m_LanguageBox->SetSelection(m_Language);
    m_Modify = false;
}

void CDialTeam::OnEnChange(wxCommandEvent& /*event*/)
{
    m_Modify = true;
}

void CDialTeam::OnBnClickedUserAdd(wxCommandEvent& event)
{
    m_Users->OnInsertUser(event);
}

bool CDialTeam::getContr()
{
    if (m_Name.empty())
    {
        MerovaxPage::Box(_W_(10464), wxOK | wxICON_ERROR, this);
        return false;
    }
    m_Team->m_Name = toDBString(m_Name);
    m_Team->Language = CAppHost::ListIndxToLanguage(m_Language);
    return true;
}

void CDialTeam::OnClose(wxCloseEvent& event)
{
    if (!CloseToSave(this, event, m_Edit && !m_Modify, SaveQuestion()))
        return;
    if (!Validate() || !TransferDataFromWindow())
        return;
    m_Language = m_LanguageBox->GetSelection();
    CCloud& cloud = *AppHost().Cloud();
    if (CTeamRules::Check(cloud, m_Team, m_Edit, m_Name) == 10463)
    {
        MerovaxPage::Box(_W_(10463), wxOK | wxICON_ERROR, this);
        return;
    }
    if (!getContr())
        return;
    m_Team->m_Modify = true;
    if (m_Edit)
        m_Team->XMLUpdateG();
    else
    {
        cloud.m_Child.push_back(m_Team);
        try
        {
            m_Team->XMLAddG();
        }
        catch (ErrorXML& e)
        {
            // The model keeps no team without its element.
            cloud.m_Child.Remove(m_Team);
            AppHost().BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
            return;
        }
    }
    EndModal(wxID_OK);
}
