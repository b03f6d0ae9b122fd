#pragma once
// The allowed addresses page: the addresses (single hosts or networks, IPv4 or IPv6, with a
// prefix length) from which the server accepts configuration. Changes go into the settings
// document in memory and reach the server with the main dialog's Save.

#include "documents/ConfigDomain.h"

#include "ui/PropertySheetPanel.h"

#include <netinet/in.h>

#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

class wxButton;
class wxTextCtrl;
class PanelIP;

class CListIPs : public wxListCtrl
{
public:
    explicit CListIPs(PanelIP* page);
    void Init();
    void ReInit();

    void Select(long item);
    static std::vector<int> MenuIds(bool onRow);

    void OnColClk(wxListEvent& event);
    static int wxCALLBACK wxListCompareProc(wxIntPtr item1, wxIntPtr item2, wxIntPtr column);
    void OnRightClick(wxMouseEvent& event);
    void OnLeftDblClk(wxMouseEvent& event);
    void OnInsertIP(wxCommandEvent& event);
    void OnUpdateIP(wxCommandEvent& event);
    void OnDeleteIP(wxCommandEvent& event);

    TAVRDomain::CPermissibleIP* Current() const { return m_pCurrent; }

private:
    // After every change: the settings mark, Save, the rows.
    void Changed();

    TAVRDomain::CPermissibleIP* m_pCurrent = nullptr;
    PanelIP* m_Page;

    wxDECLARE_EVENT_TABLE();
};

class PanelIP : public PropertySheetPanel
{
public:
    explicit PanelIP(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override { return true; }
    void OnBnClickedInsertIP(wxCommandEvent& event);

    CListIPs* List() const { return m_List; }
    wxButton* AddButton() const { return m_Add; }

private:
    CListIPs* m_List = nullptr;
    wxButton* m_Add = nullptr;
};

// One allowed address: the address (dotted IPv4 or IPv6 text), its prefix (of the IPv4
// address for an IPv4 address) and a note.
class CDialIP : public wxDialog
{
public:
    CDialIP(TAVRDomain::CPermissibleIP* entry, bool edit, wxWindow* parent);
    void OnInitDialog(wxInitDialogEvent& event);
    void OnEnChange(wxCommandEvent& event);
    bool getContr();
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* AddressField() const { return m_AddrField; }
    wxTextCtrl* PrefixField() const { return m_PrefixField; }
    wxTextCtrl* NoteField() const { return m_NoteField; }

private:
    in6_addr m_Addr{};
    int m_Prefix = 0;
    wxString m_Note;
    bool m_Modify = false;
    TAVRDomain::CPermissibleIP* m_Entry;
    bool m_Edit;
    wxTextCtrl* m_AddrField = nullptr;
    wxTextCtrl* m_PrefixField = nullptr;
    wxTextCtrl* m_NoteField = nullptr;

    wxDECLARE_EVENT_TABLE();
};
