#pragma once
// The connections page: the server's current client connections (GetConnection), sorted by
// any column, refreshed on showing and on request, and dropped one at a time
// (DelConnection). It edits no settings and can always be left.

#include "pages/PageRules.h"

#include "ui/PropertySheetPanel.h"

#include <vector>

#include <wx/listctrl.h>

// Queued to the list to make it refresh.
wxDECLARE_EVENT(REFR_CONN, wxCommandEvent);

class ListConnects : public wxListCtrl
{
public:
    explicit ListConnects(wxWindow* parent);
    void Init();

    // The rows again from the server; a failure is logged and shown (the list stays empty).
    void OnRefresh(wxCommandEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnDelConnect(wxCommandEvent& event);
    void OnColClk(wxListEvent& event);
    static int wxCALLBACK wxListCompareProc(wxIntPtr item1, wxIntPtr item2, wxIntPtr column);

    // The row becomes the one the menu acts on: its code and its description.
    void Select(long item);
    static std::vector<int> MenuIds(bool onRow, long long code);
    long long CurrentCode() const { return m_Cod; }
    const wxString& CurrentText() const { return m_Text; }
    // The connection code of a row, wherever sorting has put it.
    long long CodeAt(long item) const;

    static ListConnects* s_pList;

private:
    void Reload();

    // Each row's item data is its index here: a code keeps its full width (the server's
    // decimal integer), whatever the row count, and sorting reads the texts from here.
    std::vector<CConnRow> m_Rows;
    long long m_Cod = 0;
    wxString m_Text;

    wxDECLARE_EVENT_TABLE();
};

class PanelConnects : public PropertySheetPanel
{
public:
    explicit PanelConnects(wxWindow* parent);
    void Init();
    // Queues the refresh, so the rows come just after the page shows.
    void SetActive() override;
    bool KillActive() override { return true; }

    ListConnects* List() const { return m_List; }

private:
    ListConnects* m_List = nullptr;
};
