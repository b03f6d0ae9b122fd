#include "journal/ListLog.h"

#include "cmodel/CloudStrPult.h"
#include "FrameHost.h"
#include "journal/JournalRules.h"
#include "lift/LiftMenu.h"
#include "journal/JourFile.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "views/LiftArt.h"

#include <wx/msgdlg.h>

#include <algorithm>

ListLog::ListLog(wxWindow* parent, IFrameHost& host)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      m_Host(host), m_Images(16, 16, true, 80)
{
    for (int set = 0; set < CLogImages::s_Sets; ++set)
        for (int icon = 0; icon < CLogImages::s_Icons; ++icon)
            for (int entry = 0; entry < CLogImages::s_Entries; ++entry)
            {
                const char* name = CLift::GetIcon(set, icon, CLogImages::StateOfEntry(entry));
                m_Index[CLogImages::Index(set, icon, entry)] = m_Images.Add(LiftArt::MakeNamed(name, 16, 16));
            }
    SetImageList(&m_Images, wxIMAGE_LIST_SMALL);

    int widths[CColLog::s_Columns];
    CTeam* team = m_Host.Team();
    CColLog::Parse(team != nullptr ? team->ColLog : DBString(), widths);
    static const unsigned short captions[CColLog::s_Columns] = {33120, 42000, 33123, 33124};
    for (int c = 0; c < CColLog::s_Columns; ++c)
    {
        InsertColumn(c, _W_(captions[c]), wxLIST_FORMAT_LEFT, widths[c]);
        m_Wanted[c] = widths[c];
    }

    Bind(wxEVT_SIZE, &ListLog::OnSize, this);
    Bind(wxEVT_LIST_COL_END_DRAG, &ListLog::OnColumnDragged, this);
    Bind(wxEVT_LEFT_DOWN, &ListLog::OnLMouseDown, this);
    Bind(wxEVT_RIGHT_DOWN, &ListLog::OnRMouseDown, this);
    Bind(wxEVT_LEFT_DCLICK, &ListLog::OnLButtonDblClk, this);
    Bind(wxEVT_MOTION, &ListLog::OnMotion, this);
    for (int id : {CLiftMenu::cmdDeselect, CLiftMenu::cmdSelect, CLiftMenu::cmdInfoLift, CLiftMenu::cmdSelEvent,
                   CLiftMenu::cmdDinamic, CLiftMenu::cmdStatGraf, CLiftMenu::cmdWavPlay, CLiftMenu::cmdProgIAP,
                   CLiftMenu::cmdNVRAM, CLiftMenu::cmdTerm, CLiftMenu::cmdBattery, CLiftMenu::cmdOperMsg,
                   CLiftMenu::cmdServiceRequest, CLiftMenu::cmdMap})
        Bind(wxEVT_MENU, &ListLog::OnLiftCommand, this, id);
    for (int id : s_NotImplemented)
        Bind(wxEVT_MENU, &ListLog::OnNotImplemented, this, id);
}

bool ListLog::AddItem()
{
    CJourFile* journal = m_Host.Journal();
    const int records = journal != nullptr ? journal->TotRecord() : 0;
    const CLogSync s = CLogSync::Step(records, GetItemCount());
    if (s.clear)
        DeleteAllItems();
    if (s.count >= 0)
        SetItemCount(s.count);
    // The journal may have shifted its records under the same count.
    Refresh();
    if (s.toEnd)
        EnsureVisible(GetItemCount() - 1);
    return true;
}

void ListLog::GoEnd()
{
    if (GetItemCount() > 0)
        EnsureVisible(GetItemCount() - 1);
}

void ListLog::Clear()
{
    DeleteAllItems();
}

int ListLog::GetCodLift(int n)
{
    CJourFile* journal = m_Host.Journal();
    if (journal == nullptr || !journal->Get(n))
        return 0;
    return journal->m_Event.CodLift;
}

void ListLog::SetTitle()
{
    wxWindow* frame = wxGetTopLevelParent(this);
    CTeam* team = m_Host.Team();
    if (frame == nullptr || team == nullptr)
        return;
    frame->SetLabel(wxT("Zandor - ") + toWxString(team->TitlePanel(_S_(30203))));
}

void ListLog::ColumnWidths(int widths[4])
{
    // What the dispatcher asked for, not what a narrow pane made of it: a console started on
    // a wider screen gets them back.
    std::copy(m_Wanted, m_Wanted + CColLog::s_Columns, widths);
}

wxWindow* ListLog::RowsWindow()
{
    wxWindow* rows = this;
    for (wxWindow* child : GetChildren())
        if (child->GetPosition().y > 0)
            rows = child;
    return rows;
}

void ListLog::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    const wxString text = row >= 0 ? OnGetItemText(row, 3) : wxString();
    // A message its column cuts is read whole under the pointer (the console's own rows on
    // the link run to two hundred letters, and a 1024 x 768 frame leaves their column about
    // three hundred pixels).
    // The tip goes on the window the pointer is over (the list hands its motion on as its
    // own).
    wxWindow* under = RowsWindow();
    if (!text.empty() && CColLog::Cut(GetTextExtent(text).GetWidth(), GetColumnWidth(3)))
    {
        if (under->GetToolTipText() != text)
            under->SetToolTip(text);
    }
    else if (under->GetToolTip() != nullptr)
        under->UnsetToolTip();
}

void ListLog::OnSize(wxSizeEvent& event)
{
    event.Skip();
    FitColumns();
}

void ListLog::OnColumnDragged(wxListEvent& event)
{
    event.Skip();
    // The message's own width is whatever the rest of the pane is: only the columns before
    // it are the dispatcher's to set, and only the one dragged is taken (the others may stand
    // narrower than set, given way to the message in a narrow pane).
    const int column = event.GetColumn();
    if (column < 0 || column + 1 >= CColLog::s_Columns)
        return;
    auto take = [this, column] {
        m_Wanted[column] = GetColumnWidth(column);
        FitColumns();
    };
    take();
    // And once more after the control has settled the width, whichever it does first.
    CallAfter(take);
}

void ListLog::FitColumns()
{
    int widths[CColLog::s_Columns];
    std::copy(m_Wanted, m_Wanted + CColLog::s_Columns, widths);
    CColLog::Fit(widths, GetClientSize().GetWidth());
    for (int c = 0; c < CColLog::s_Columns; ++c)
        if (widths[c] != GetColumnWidth(c))
            SetColumnWidth(c, widths[c]);
}

wxString ListLog::OnGetItemText(long item, long column) const
{
    CJourFile* journal = m_Host.Journal();
    if (journal == nullptr || !journal->Get(static_cast<int>(item)))
        return wxT("??????");
    return GetValue(static_cast<int>(column));
}

wxString ListLog::GetValue(int column) const
{
    CJourFile* journal = m_Host.Journal();
    if (journal == nullptr)
        return wxT("?");
    switch (column)
    {
    case 0: return toWxString(journal->m_Event.DataEvent.DatTimString());
    case 1: return toWxString(journal->LiftID());
    case 2: return toWxString(journal->MesRec());
    case 3: return toWxString(journal->Message());
    default: return wxT("?");
    }
}

int ListLog::OnGetItemImage(long item) const
{
    CJourFile* journal = m_Host.Journal();
    if (journal == nullptr || !journal->Get(static_cast<int>(item)))
        return -1;
    // The console's own rows are of no lift: no lift's picture.
    if (journal->m_Own)
        return -1;
    const int entry = CLogImages::RowImage(journal->m_Event.Flags, journal->m_Event.Icon, journal->m_Event.KeyState);
    return entry >= 0 ? m_Index[entry] : -1;
}

long ListLog::HitRow(const wxPoint& pos)
{
    int flags = 0;
    const long row = HitTest(pos, flags);
    if (row < 0 || row >= GetItemCount())
        return -1;
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    return row;
}

CLift* ListLog::LiftOf(long n)
{
    const int code = GetCodLift(static_cast<int>(n));
    CCloud* model = m_Host.Model();
    return code != 0 && model != nullptr ? model->FindLift(code) : nullptr;
}

// The presses are taken here: the list's own click handling does not run for them.
void ListLog::OnLMouseDown(wxMouseEvent& event)
{
    const long row = HitRow(event.GetPosition());
    if (row < 0)
        return;
    if (CLift* lift = LiftOf(row))
        m_Host.SetCurLift(lift);
    // The pane the dispatcher works in names itself in the frame's title, as the tree and
    // the status view do on their presses (making a lift current has just named the view).
    SetTitle();
}

void ListLog::OnRMouseDown(wxMouseEvent& event)
{
    const long row = HitRow(event.GetPosition());
    if (row < 0 || m_Host.Mode() != 2 || GetCodLift(static_cast<int>(row)) == 0)
        return;
    m_MenuLift = LiftOf(row);
    if (m_MenuLift != nullptr)
        CLiftMenu::MenuRButtonO(*m_MenuLift, this);
}

void ListLog::OnLButtonDblClk(wxMouseEvent& event)
{
    const long row = HitRow(event.GetPosition());
    if (row < 0)
        return;
    CLift* lift = LiftOf(row);
    if (lift != nullptr && m_Host.Mode() == 2 && lift->m_InsContr != 0)
        m_Host.DialDrivLift(lift);
}

void ListLog::OnLiftCommand(wxCommandEvent& event)
{
    if (m_MenuLift != nullptr)
        CLiftMenu::DoCommand(*m_MenuLift, event.GetId(), this);
}

void ListLog::OnNotImplemented(wxCommandEvent&)
{
    TavrMessageBox(_W_(36008), wxMessageBoxCaptionStr, wxOK | wxCENTRE, this);
}
