// The on-line journal of the main frame: a virtual list over the console's in-memory journal
// that reads each visible row from the journal when it is drawn and follows the journal to
// its newest record. From a row the dispatcher reaches the event's lift: a click makes it
// current, a double click opens its control dialog, a right click its menu (work mode).
#pragma once

#include <wx/imaglist.h>
#include <wx/listctrl.h>

class CLift;
class IFrameHost;

class ListLog : public wxListCtrl
{
public:
    // Commands the list answers with "Not implemented" (no lift menu offers them).
    static constexpr int s_NotImplemented[3] = {30158, 30159, 30160};

    ListLog(wxWindow* parent, IFrameHost& host);

    // Brings the row count in step with the journal, repaints and shows the newest row.
    bool AddItem();
    void GoEnd();
    void Clear();
    // The lift code of journal record n, 0 when there is none.
    int GetCodLift(int n);
    // The main frame's title for the journal.
    void SetTitle();
    // The current column widths, as the team's setting keeps them.
    void ColumnWidths(int widths[4]);

    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    // The text of one column of the journal's current record.
    wxString GetValue(int column) const;

    void OnSize(wxSizeEvent& event);
    void OnColumnDragged(wxListEvent& event);
    // The columns as CColLog::Fit lays them out in the list's present width.
    void FitColumns();
    void OnLMouseDown(wxMouseEvent& event);
    void OnRMouseDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    // The whole message of the row under the pointer as its tip, when its column cuts it.
    void OnMotion(wxMouseEvent& event);
    // The rows' own window, below the header (the list itself where it has none).
    wxWindow* RowsWindow();
    void OnLiftCommand(wxCommandEvent& event);
    void OnNotImplemented(wxCommandEvent& event);

    // The lift of the last menu opened (null: none); every menu command acts on it.
    CLift* MenuLift() const { return m_MenuLift; }
    // The list picture of an entry of the picture table.
    int ImageOf(int entry) const { return m_Index[entry]; }

private:
    // The row under the pointer, selected; -1 for none.
    long HitRow(const wxPoint& pos);
    // The lift of journal record n in the model, or null.
    CLift* LiftOf(long n);

    IFrameHost& m_Host;
    wxImageList m_Images;
    int m_Index[2 * 13 * 3] = {};
    // The widths the team's setting or the dispatcher's drag asked for; what the pane's
    // width lets them be is laid out from these, so a pane that grows gives them back.
    int m_Wanted[4] = {};
    CLift* m_MenuLift = nullptr;
};
