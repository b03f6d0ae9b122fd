#pragma once
// The unit keys page: the encryption keys the server uses with its V7 lift units, listed by
// weight (the key itself is never shown), added, renamed, allowed for the cloud service and
// removed through the key dialog, imported in bulk from a console's team structure file,
// and sent to the server at once with the page's own Save.

#include "documents/ConfigDomain.h"

#include "ui/PropertySheetPanel.h"

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

class wxButton;
class wxCheckBox;
class wxTextCtrl;
class PanelKey;

class KeyList : public wxListCtrl
{
public:
    explicit KeyList(PanelKey* page);
    void Init();
    // Every row again, by weight, heaviest first.
    void ReInit();

    // A row becomes the selected one and its entry the current entry.
    void Select(long item);
    // The entries of the context menu, a separator as 0.
    static std::vector<int> MenuIds(bool onRow);

    void OnColClk(wxListEvent& event);
    static int wxCALLBACK wxListCompareProc(wxIntPtr item1, wxIntPtr item2, wxIntPtr column);
    void OnRightClick(wxMouseEvent& event);
    void OnLeftDblClk(wxMouseEvent& event);
    void OnInsertKey(wxCommandEvent& event);
    void OnUpdateKey(wxCommandEvent& event);
    void OnDeleteKey(wxCommandEvent& event);
    void OnLoadKeyCloud(wxCommandEvent& event);

    TAVRDomain::CDomainKey* Current() const { return m_pCurrent; }
    TAVRDomain::CDomainKey* EntryAt(long item) const;

private:
    // After every change of the entries: the keys mark, the page's Save, the rows.
    void Changed();
    // The first unit of the server's list that uses the key; false when none does.
    static bool UnitWithKey(const CKeySys& key, wxString& ident);

    TAVRDomain::CDomainKey* m_pCurrent = nullptr;
    PanelKey* m_Page;

    wxDECLARE_EVENT_TABLE();
};

class PanelKey : public PropertySheetPanel
{
public:
    explicit PanelKey(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override { return true; }
    void OnInsertKey(wxCommandEvent& event);
    void OnSaveKeys(wxCommandEvent& event);
    // The settings document the server holds after a save becomes the page's.
    void TakeServers(const std::string& text);

    KeyList* List() const { return m_List; }
    wxButton* AddButton() const { return m_Add; }
    wxButton* SaveButton() const { return m_Save; }

    // The file dialog of the import (tests put their answer here): true when a file was
    // chosen, its path in `path`.
    static std::function<bool(wxWindow* parent, wxString& path)> s_ChooseFile;

private:
    KeyList* m_List = nullptr;
    wxButton* m_Add = nullptr;
    wxButton* m_Save = nullptr;
};

// A key entry: a new one (the key typed twice) or an existing one (its key stays; name,
// weight and the cloud permission change). Its only way out is the close box, which asks
// whether to save.
class CDialKey : public wxDialog
{
public:
    CDialKey(TAVRDomain::CDomainKey* entry, bool edit, wxWindow* parent);
    ~CDialKey() override;

    void OnInitDialog(wxInitDialogEvent& event);
    void OnEnChange(wxCommandEvent& event);
    void OnEnChangePass(wxCommandEvent& event);
    void OnBnClickedUseCloud(wxCommandEvent& event);
    // The four rules on the key text, with their messages.
    bool testKeyForCloud();
    bool getContr();
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* KeyField() const { return m_KeyField; }
    wxTextCtrl* RepeatField() const { return m_RepeatField; }
    wxTextCtrl* WeightField() const { return m_WeightField; }
    wxTextCtrl* NameField() const { return m_NameField; }
    wxCheckBox* CloudBox() const { return m_CloudBox; }

private:
    wxString m_Key;
    wxString m_Repeat;
    int m_Weight = 0;
    wxString m_Name;
    bool m_UseCloud = false;
    bool m_Modify = false;
    TAVRDomain::CDomainKey* m_Entry;
    bool m_Edit;
    wxCheckBox* m_CloudBox = nullptr;
    wxTextCtrl* m_KeyField = nullptr;
    wxTextCtrl* m_RepeatField = nullptr;
    wxTextCtrl* m_WeightField = nullptr;
    wxTextCtrl* m_NameField = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// Allowing an existing key for the cloud service: its text must be typed again, must meet
// the rules and must give the stored key.
class CCheckKey : public wxDialog
{
public:
    CCheckKey(TAVRDomain::CDomainKey* entry, wxWindow* parent);
    ~CCheckKey() override;
    void OnBnClickedCheckKey(wxCommandEvent& event);

    wxTextCtrl* KeyField() const { return m_Field; }
    wxButton* CheckButton() const { return m_Check; }

private:
    TAVRDomain::CDomainKey* m_Entry;
    wxString m_Key;
    wxString m_Name;
    wxTextCtrl* m_Field = nullptr;
    wxButton* m_Check = nullptr;
};

// The rule message of the key dialogs (texts 10330 to 10334).
wxString KeyRulesText();
