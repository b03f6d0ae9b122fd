#pragma once
// The page "LU network 'Zevr'": the lift units the server knows on its bus network, one row
// each (bus address, model, firmware version, note), fetched again at every activation. The
// operator sorts the rows, narrows them with a filter of four prefixes, refreshes them, and
// reaches the service tools and the firmware batch load of one unit through the context
// menu. Nothing on the page changes the server's configuration.

#include "dialogs/LURules.h"
#include "documents/Units.h"

#include "ui/PropertySheetPanel.h"

#include <wx/dialog.h>
#include <wx/listctrl.h>

class CListUnitsZevr;

class PanelZevrLU : public PropertySheetPanel
{
public:
    explicit PanelZevrLU(wxWindow* parent);
    void Init();
    // Fetches the units and refills the list, nothing selected.
    void SetActive() override;
    bool KillActive() override { return true; }

    CListUnitsZevr* List() const { return m_List; }

private:
    CListUnitsZevr* m_List = nullptr;

    wxDECLARE_CLASS(PanelZevrLU);
};

class CListUnitsZevr : public wxListCtrl
{
public:
    static int m_IconNoLink;
    static int m_IconLink;

    explicit CListUnitsZevr(wxWindow* parent);
    void Init();
    // The rows again from the array through the filter; a positive node number selects that
    // unit's row when it is shown.
    void ReInit(long long node);
    static int Icon(UnitZevr* unit);
    long long GetFocusIdent() const;
    void SetFocusIdent(long long node);
    bool IsEmptyFiltr() const { return m_Filter.IsEmpty(); }
    static int wxCALLBACK wxListCompareProc(wxIntPtr unit1, wxIntPtr unit2, wxIntPtr key);

    // "GetUnitZevr" into the array; false when it failed (reported).
    bool Fetch();
    // The context menu for the rows selected now (the one selected row's unit becomes the
    // current unit): command ids, 0 a separator, and the text of the information entry.
    std::vector<int> MenuFor(wxString& countText);
    UnitZevr* Current() const { return m_pCurrent; }
    LURules::CZevrFilter& Filter() { return m_Filter; }
    UnitZevr* UnitAt(long row) const { return reinterpret_cast<UnitZevr*>(GetItemData(row)); }

    void OnColClk(wxListEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnCreateFiltr(wxCommandEvent& event);
    void OnUpdateFiltr(wxCommandEvent& event);
    void OnDeleteFiltr(wxCommandEvent& event);
    void OnBatchLoadIdrex(wxCommandEvent& event);
    // The service tools (command id = the entry's text id).
    void OnTool(wxCommandEvent& event);

private:
    // Opens the filter dialog on the texts; true (and the texts changed) on OK.
    bool EditFilter(LURules::CZevrFilter& filter);

    UnitZevr* m_pCurrent = nullptr;
    LURules::CZevrFilter m_Filter;
    // The sort's row texts, by unit: made once per fill.
    std::vector<std::vector<wxString>> m_Texts;

    wxDECLARE_EVENT_TABLE();
};

// The four texts of the filter, each a prefix of its column; "*" first in the note seeks the
// rest anywhere in the note.
class FiltrUnitsZevr : public wxDialog
{
public:
    explicit FiltrUnitsZevr(wxWindow* parent);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxString m_Address;
    wxString m_Type;
    wxString m_Version;
    wxString m_Note;
};
