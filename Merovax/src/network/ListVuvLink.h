#pragma once
// The link list of the bus-controller configuration dialog: one row per internal link of
// the controller (link 0, the controller's own addresses, is not listed), with an image for
// the link's state; sorting by a column; a menu that inserts, edits and deletes links,
// allows and disallows exchange over them, pings their addresses, restarts the linked
// controller, starts the service tools on it, views its link addresses live or from a saved
// memory copy, and reloads the dialog. Changes go into the dialog's copy of the
// configuration; the dialog's Apply sends them.

#include "network/StructVUV.h"

#include <vector>

#include <wx/listctrl.h>

class CDialVUV;

class CListVuvLink : public wxListCtrl
{
public:
    static constexpr int SortState = 1000;

    explicit CListVuvLink(wxWindow* parent);
    ~CListVuvLink() override;

    void Init(CDialVUV* dialog);
    void ReInit();
    void Sort(int code);
    static int Icon(const CLinkVUV* link);
    static int wxCALLBACK wxListCompareProc(wxIntPtr item1, wxIntPtr item2, wxIntPtr code);
    // The menu items for the current selection (0 a separator), as the right click shows them;
    // it sets the chosen link like the click does.
    std::vector<int> MenuItems();

    void OnRButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnColClk(wxListEvent& event);
    void OnInsertLink(wxCommandEvent& event);
    void OnDeleteLink(wxCommandEvent& event);
    void OnUpdateLink(wxCommandEvent& event);
    void OnPing0(wxCommandEvent& event);
    void OnPingD(wxCommandEvent& event);
    void OnPing1(wxCommandEvent& event);
    void OnPing2(wxCommandEvent& event);
    void OnLinkAdrEth(wxCommandEvent& event);
    void OnRestart(wxCommandEvent& event);
    void OnLoadIdrex(wxCommandEvent& event);
    void OnLoadNVRAM(wxCommandEvent& event);
    void OnTestBattery(wxCommandEvent& event);
    void OnViewAdrEth(wxCommandEvent& event);
    void OnDisableLinks(wxCommandEvent& event);
    void OnEnableLinks(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);

    CDialVUV* m_pDial = nullptr;
    CLinkVUV* m_pLink = nullptr;
    int m_nSort = 0;

private:
    CLinkVUV* LinkOf(long row) const;
    std::vector<long> Selected() const;
    // The chosen link when it leads to another controller (number 1 or more).
    CLinkVUV* Peer() const;
    void FillRow(long row, CLinkVUV* link);
    void Tool(const char* program);
    void Ping(const CIpAddr& ip);
    void PostToDialog(wxEventType type);
};
