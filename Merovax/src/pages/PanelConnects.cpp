/*
 * Shows the server's client connections in a sortable list and drops a chosen one. SetActive posts
 * REFR_CONN to the list, whose handler fetches and parses the rows again; the menu's refresh
 * command and a delete that held end in the same handler. The parsed rows stay in m_Rows, and each
 * list item carries its row's index, through which sorting and selection find the data. A row has
 * to be selected before the delete command has a code to act on.
 */
#include "pages/PanelConnects.h"

#include "server/CfgPort.h"
#include "host/AppHost.h"
#include "strings/MerovaxRes.h"
#include "layout/PageLayout.h"
#include "server/SaveCheck.h"

#include "base/ErrorXML.h"
#include "ui/WxText.h"

#include <malloc.h>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>

using namespace MerovaxPage;

wxDEFINE_EVENT(REFR_CONN, wxCommandEvent);

namespace {

// Besides naming the menu commands, 10032 is the string number that OnDelConnect uses for its
// question.
enum : int
{
    ID_DEL_CONNECT = 10032,
    ID_REFRESH = 10033,
};

}  // namespace

// The compare callback is static and is given item data only, so it reaches the rows through this
// pointer. The constructor sets it, so it names the list built last.
ListConnects* ListConnects::s_pList = nullptr;

wxBEGIN_EVENT_TABLE(ListConnects, wxListCtrl)
    EVT_RIGHT_DOWN(ListConnects::OnRButtonDown)
    EVT_MENU(ID_DEL_CONNECT, ListConnects::OnDelConnect)
    EVT_MENU(ID_REFRESH, ListConnects::OnRefresh)
    EVT_COMMAND(wxID_ANY, REFR_CONN, ListConnects::OnRefresh)
wxEND_EVENT_TABLE()

ListConnects::ListConnects(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES)
{
    s_pList = this;
    Bind(wxEVT_LIST_COL_CLICK, &ListConnects::OnColClk, this);
}

void ListConnects::Init()
{
    const wxString titles[CConnRow::s_Columns] = {_W_(10313), _W_(10314), _W_(10315), _W_(10316),
                                                 _W_(10317), "IP:Port",   "ID"};
    // Titles, widths and CConnRow::col share one index, so a new column has to be added to all
    // three at the same position.
    const int widths[CConnRow::s_Columns] = {120, 120, 110, 70, 170, 170, 300};
    for (int i = 0; i < CConnRow::s_Columns; ++i)
        InsertColumn(i, titles[i], wxLIST_FORMAT_LEFT, widths[i]);
}

void ListConnects::OnRefresh(wxCommandEvent& /*event*/)
{
    try
    {
        // Reload reports failure by throwing, and the exception has to be caught here, before it
        // leaves the event handler.
        Reload();
    }
    catch (ErrorXML& e)
    {
        AppHost().BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
    }
}

void ListConnects::Reload()
{
    CCfgPort port(AppHost().CfgTarget());
    // Cleared before the request, so a failed read leaves an empty list and not rows that may no
    // longer be true.
    DeleteAllItems();
    m_Rows.clear();
    std::string text;
    if (!port.SendRequestGET("GetConnection", text))
        throw ErrorXML(
            MerovaxPage::Failed(_W_(IDS_TAB_CONNECTIONS), IDS_READ_CONNECTIONS_FAILED, port).utf8_str().data());
    std::vector<DBString> refused;
    // Texts that the parser refuses are collected and logged one by one, while the accepted rows
    // are still shown.
    m_Rows = CConnRules::Parse(text, &refused);
    for (const DBString& words : refused)
        AppHost().BadLog()->Put(words, false);
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        const long item = InsertItem(static_cast<long>(i), m_Rows[i].col[0]);
        // The index stays with the item when sorting moves it: if row 3 ends up on top, CodeAt(0)
        // reads 3 here and returns m_Rows[3].code.
        SetItemData(item, static_cast<long>(i));
        for (int c = 1; c < CConnRow::s_Columns; ++c)
            SetItem(item, c, m_Rows[i].col[c]);
    }
    ::malloc_trim(0);
}

long long ListConnects::CodeAt(long item) const
{
    const auto row = static_cast<size_t>(GetItemData(item));
    // An index outside the rows gives 0, the value that MenuIds and OnDelConnect take as no
    // connection.
    return row < m_Rows.size() ? m_Rows[row].code : 0;
}

void ListConnects::Select(long item)
{
    SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The code and the text are copies, so a refresh that replaces the rows does not disturb a
    // delete question already being asked.
    m_Cod = CodeAt(item);
    m_Text = GetItemText(item, 0) + "/" + GetItemText(item, 1) + " " + GetItemText(item, 5);
}

std::vector<int> ListConnects::MenuIds(bool onRow, long long code)
{
    // The row test matters as well as the code: m_Cod keeps its value from an earlier selection,
    // and a click beside the rows must not offer to delete that one.
    if (onRow && code != 0)
        return {ID_REFRESH, 0, ID_DEL_CONNECT};
    return {ID_REFRESH};
}

void ListConnects::OnRButtonDown(wxMouseEvent& event)
{
    const long item = RowAt(this, event);
    if (item != wxNOT_FOUND)
        Select(item);
    PopupIds(this, MenuIds(item != wxNOT_FOUND, m_Cod), event.GetPosition());
}

void ListConnects::OnDelConnect(wxCommandEvent& event)
{
    if (m_Cod == 0)
        return;
    if (MerovaxPage::Box(_W_(10032) + " " + m_Text, wxYES_NO | wxICON_QUESTION, nullptr) != wxYES)
        return;
    CAppHost& app = AppHost();
    CChange change;
    change.set = "DelConnection";
    change.body = CConnRules::DelBody(m_Cod);
    change.get = "GetConnection";
    const long long code = m_Cod;
    // Judges a connection list read from the server: with code 42 being dropped, a list of 41 and
    // 43 gives true, and one that still has 42 gives false. The code is captured by value, so the
    // answer does not depend on a later selection.
    change.holds = [code](const std::string& read) {
        for (const CConnRow& row : CConnRules::Parse(read))
            if (row.code == code)
                return false;
        return true;
    };
    // A connection that is gone already is what was asked for.
    change.conflictIsDone = true;
    const COutcome o = CServerChange::Send(app.CfgTarget(), change);
    // Shown before the Held test, so a failed delete is reported too.
    COutcomeBox::Show(o, {_W_(IDS_DOC_CONNECTION), _W_(10318), wxString()}, app.BadLog(), this);
    if (!o.Held())
        return;
    // The server needs a moment to let the client go.
    if (o.fate == CChangeFate::Done)
        wxSleep(1);
    OnRefresh(event);
}

void ListConnects::OnColClk(wxListEvent& event)
{
    // A click on the header outside the columns is reported as column -1 and sorts nothing.
    if (event.GetColumn() != -1)
        SortItems(&ListConnects::wxListCompareProc, event.GetColumn());
}

int wxCALLBACK ListConnects::wxListCompareProc(wxIntPtr item1, wxIntPtr item2, wxIntPtr column)
{
    const std::vector<CConnRow>& rows = s_pList->m_Rows;
    const auto a = static_cast<size_t>(item1);
    const auto b = static_cast<size_t>(item2);
    // Returning 0 treats the two items as equal, so an index or column out of range never reaches
    // the vector or the array.
    if (a >= rows.size() || b >= rows.size() || column < 0 || column >= CConnRow::s_Columns)
        return 0;
    return rows[a].col[column].compare(rows[b].col[column]);
}

PanelConnects::PanelConnects(wxWindow* parent) : PropertySheetPanel(parent) {}

void PanelConnects::Init()
{
    m_List = new ListConnects(this);
    m_List->Init();
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_List, 1, wxEXPAND);
    SetSizer(sizer);
    sizer->Fit(this);
}

void PanelConnects::SetActive()
{
    wxCommandEvent refresh(REFR_CONN, wxID_ANY);
    // The list exists only after Init, which therefore has to run before the page is first
    // activated.
    wxPostEvent(m_List->GetEventHandler(), refresh);
}
