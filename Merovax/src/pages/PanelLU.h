#pragma once
// The page "LU list": the V7 lift units the server knows, one row each (identifier, note,
// key name, model, firmware, installation place, address, times), with their edit states
// (added, edited, marked for deletion) kept locally until Apply or the main dialog's Save
// sends them with "SetUnit". Its context menu reaches the unit dialog, restart, terminal
// devices, the firmware batch load, the service tools and, in extended mode, the changes of
// static links, MQTT settings and keys written straight into the units.
//
// The list is virtual: its rows are the units of the application's array in the list's own
// order, and the texts of every row are made once per fill (a list of many thousand units
// fills and sorts in about the time the sort of its keys takes).

#include "server/UnitSave.h"
#include "documents/Units.h"

#include "ui/PropertySheetPanel.h"

#include <vector>

#include <wx/listctrl.h>

class LUList;

class PanelLU : public PropertySheetPanel
{
public:
    explicit PanelLU(wxWindow* parent);
    void Init();
    // Refills the list from the array (no server request).
    void SetActive() override;
    bool KillActive() override { return true; }

    LUList* List() const { return m_List; }

private:
    LUList* m_List = nullptr;

    wxDECLARE_CLASS(PanelLU);
};

class LUList : public wxListCtrl
{
public:
    static int m_IconLink;
    static int m_IconNoLink;
    static int m_IconApp;
    static int m_IconAdd;
    static int m_IconEdit;
    static int m_IconDelete;

    explicit LUList(wxWindow* parent);
    void Init();
    // Every row again from the array, in its order; the selection and any sort are gone.
    void ReInit();
    static int Icon(Unit7* unit);
    static int wxCALLBACK wxListCompareProc(wxIntPtr unit1, wxIntPtr unit2, wxIntPtr key);
    // Sorts the rows by the key (the comparison's keys).
    void SortRows(int key);

    // Rows.
    Unit7* UnitAt(long row) const;
    long RowOf(const Unit7* unit) const;
    const std::vector<wxString>& Texts(const Unit7* unit) const;
    // The units of the selected rows, top to bottom.
    std::vector<const Unit7*> SelectedUnits() const;
    void SelectOnly(long row);
    Unit7* Current() const { return m_pCurrent; }
    // The array's records were replaced: no current unit, every row again.
    void UnitsReplaced()
    {
        m_pCurrent = nullptr;
        ReInit();
    }
    void SetCurrent(Unit7* unit) { m_pCurrent = unit; }

    // The context menu for a right-click on the row (-1: beside the rows): its command ids
    // (0 a separator) and the text of its information entry. The row's unit becomes the
    // current unit as with the click.
    std::vector<int> MenuFor(long row, wxString& countText);

    void OnColClk(wxListEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnCancelDel(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnRestart(wxCommandEvent& event);
    void OnTerms(wxCommandEvent& event);
    void OnBatchLoadIdrex(wxCommandEvent& event);
    // The service tools (command id = the entry's text id).
    void OnTool(wxCommandEvent& event);
    void OnInsStaticLink(wxCommandEvent& event);
    void OnUpdStaticLink(wxCommandEvent& event);
    void OnInsOrUpdStaticLink(wxCommandEvent& event);
    void OnDelStaticLink(wxCommandEvent& event);
    void OnInsStaticLinks(wxCommandEvent& event);
    void OnUpdStaticLinks(wxCommandEvent& event);
    void OnInsOrUpdStaticLinks(wxCommandEvent& event);
    void OnDelStaticLinks(wxCommandEvent& event);
    void OnUpdateMQTT(wxCommandEvent& event);
    void OnUpdateMQTTS(wxCommandEvent& event);
    void OnUpdateKey(wxCommandEvent& event);
    void OnUpdateKeys(wxCommandEvent& event);

    // Refresh and Apply as the handlers do them; false when a request failed (reported).
    bool RefreshUnits();
    bool ApplyUnits();

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    void MngStaticLink(int kind);
    void MngStaticLinks(int kind);
    // After a key change: the units that took the chosen key get it in their records, and
    // the records go to the server.
    void KeysChanged(const std::vector<int>& nodes, const CKeySys& key);
    // Replaces the array with the server's list; false when it could not be read.
    bool Fetch();
    // The box of an Apply that the server does not hold, or whose lost answer was found taken.
    void ApplyFailed(CUnitSend fate, const wxString& why);
    void ShowRow(const Unit7* unit);

    std::vector<Unit7*> m_Rows;
    std::vector<std::vector<wxString>> m_Texts;  // by the unit's fill row
    std::vector<int> m_Widths;                   // the columns' widths as made
    void FitColumns();
    std::vector<int> m_Coloured;                 // by the unit's fill row: colour, -1 none
    Unit7* m_pCurrent = nullptr;

    wxDECLARE_EVENT_TABLE();
};
