#pragma once
// The teams page and the users of a team. Teams are added and renamed, users added,
// changed, blocked and given administrator rights, all straight in the network model: the
// nodes and their elements change at once and are marked, and the main dialog's Save sends
// the whole structure (SetStruct).

#include "ui/PropertySheetPanel.h"

#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxTextCtrl;

namespace TAVRCloud {
class CTeamB;
class CUserTeam;
}  // namespace TAVRCloud

// The users of one team: name, administrator, blocked.
class CListUsers : public wxListCtrl
{
public:
    explicit CListUsers(wxWindow* parent);
    void Init(TAVRCloud::CTeamB* team);
    void ReInit();

    void Select(long item);
    // The context menu's entries: insert only for a team that is in the document; on a row
    // also update, the administrator entry that fits and the block entry that fits.
    static std::vector<int> MenuIds(bool onRow, bool teamInDocument, bool admin, bool blocked);

    void OnRButtonDown(wxMouseEvent& event);
    void OnLeftDblClk(wxMouseEvent& event);
    void OnInsertUser(wxCommandEvent& event);
    void OnUpdPass(wxCommandEvent& event);
    void OnClrAdminUser(wxCommandEvent& event);
    void OnSetAdminUser(wxCommandEvent& event);
    void OnUnlockUser(wxCommandEvent& event);
    void OnLockUser(wxCommandEvent& event);

    TAVRCloud::CUserTeam* Current() const { return m_pCurrent; }

private:
    // Sets or clears flag bits of the current user and writes its element.
    void SetFlags(int set, int clear);

    TAVRCloud::CTeamB* m_Team = nullptr;
    TAVRCloud::CUserTeam* m_pCurrent = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// A user: name, password typed twice, note, administrator, blocked. The password fields
// never show the stored password; two fixed placeholders stand in for it.
class CDialUser : public wxDialog
{
public:
    CDialUser(TAVRCloud::CUserTeam* user, bool edit, wxWindow* parent);
    ~CDialUser() override;
    void OnInitDialog(wxInitDialogEvent& event);
    void OnEnChange(wxCommandEvent& event);
    bool getContr();
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* NameField() const { return m_Fields[0]; }
    wxTextCtrl* PasswordField() const { return m_Fields[1]; }
    wxTextCtrl* RepeatField() const { return m_Fields[2]; }
    wxTextCtrl* NoteField() const { return m_Fields[3]; }
    wxCheckBox* AdminBox() const { return m_AdminBox; }
    wxCheckBox* BlockedBox() const { return m_BlockedBox; }

private:
    wxString m_Name;
    wxString m_Password;
    wxString m_Repeat;
    wxString m_Note;
    bool m_Admin = false;
    bool m_Blocked = false;
    bool m_Modify = false;
    TAVRCloud::CUserTeam* m_User;
    bool m_Edit;
    wxTextCtrl* m_Fields[4] = {};
    wxCheckBox* m_AdminBox = nullptr;
    wxCheckBox* m_BlockedBox = nullptr;

    wxDECLARE_EVENT_TABLE();
};

class TeamList : public wxListCtrl
{
public:
    explicit TeamList(wxWindow* parent);
    void Init();
    void ReInit();

    void Select(long item);
    static std::vector<int> MenuIds(bool onRow);

    void OnRightClick(wxMouseEvent& event);
    void OnLeftDblClk(wxMouseEvent& event);
    void OnInsertTeam(wxCommandEvent& event);
    void OnUpdateTeam(wxCommandEvent& event);

    TAVRCloud::CTeamB* Current() const { return m_pCurrent; }

private:
    TAVRCloud::CTeamB* m_pCurrent = nullptr;

    wxDECLARE_EVENT_TABLE();
};

class PanelTeam : public PropertySheetPanel
{
public:
    explicit PanelTeam(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override { return true; }
    void OnInsertTeam(wxCommandEvent& event);

    TeamList* List() const { return m_List; }
    wxButton* AddButton() const { return m_Add; }

private:
    TeamList* m_List = nullptr;
    wxButton* m_Add = nullptr;
};

// A team's name and language, and its users.
class CDialTeam : public wxDialog
{
public:
    CDialTeam(TAVRCloud::CTeamB* team, bool edit, wxWindow* parent);
    void OnInitDialog(wxInitDialogEvent& event);
    void OnEnChange(wxCommandEvent& event);
    void OnBnClickedUserAdd(wxCommandEvent& event);
    bool getContr();
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* NameField() const { return m_NameField; }
    wxComboBox* LanguageBox() const { return m_LanguageBox; }
    CListUsers* Users() const { return m_Users; }
    wxButton* UserAddButton() const { return m_UserAdd; }

private:
    wxString m_Name;
    int m_Language = -1;
    bool m_Modify = false;
    TAVRCloud::CTeamB* m_Team;
    bool m_Edit;
    CListUsers* m_Users = nullptr;
    wxButton* m_UserAdd = nullptr;
    wxTextCtrl* m_NameField = nullptr;
    wxComboBox* m_LanguageBox = nullptr;

    wxDECLARE_EVENT_TABLE();
};
