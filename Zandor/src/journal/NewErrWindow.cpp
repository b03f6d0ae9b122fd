/*
 * Keeps a floating panel of rows in step with a warning list and lets the user act on them. Each
 * row's item data decides its behaviour: a lift pointer for a lift, zero for a plain text entry,
 * and sorting, lookup, menus and double clicks all read it back. Calls come in through the link,
 * pass through the window to its list, and a removal ends in a check whether the emptied window
 * should close. Closing happens in two steps: the window is marked and hidden at once, then
 * destroyed from a posted call. The closing flag guards both steps, so the closed callback runs at
 * most once.
 */
#include "journal/NewErrWindow.h"
#include "ZandorPopup.h"

#include "cmodel/CloudStrPult.h"
#include "journal/JournalRules.h"
#include "text/StringTable.h"
#include "ui/MenuKeys.h"
#include "ui/WxText.h"
#include "views/LiftArt.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/utils.h>

namespace {

// Turns a row's item data back into what the sort rules compare. Zero data, a text row, leaves the
// entry at its defaults, so text rows are all equal to one another here.
CNewErrRules::Entry EntryOf(wxIntPtr data)
{
    CNewErrRules::Entry e;
    if (auto* lift = reinterpret_cast<CLift*>(data); lift != nullptr)
    {
        e.lift = true;
        e.icon = lift->Icon();
        e.address = lift->Adr();
    }
    return e;
}

// wxWidgets hands the callback the two rows' item data, not their row numbers. Icon and address
// are read from the lift at that moment, so the pointers kept in the rows must still be valid at
// every sort.
int wxCALLBACK CompareEntries(wxIntPtr a, wxIntPtr b, wxIntPtr)
{
    return CNewErrRules::Compare(EntryOf(a), EntryOf(b));
}

}  // namespace

// ---- the list ----------------------------------------------------------------------------

CListNewErr::CListNewErr(CNewError* window)
    : wxListCtrl(window, wxID_ANY, wxDefaultPosition, window->GetClientSize(),
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      m_Window(window), m_Images(16, 16, true, 15)
{
    for (int icon = 0; icon < 13; ++icon)
        m_Index[icon] = m_Images.Add(LiftArt::MakeNamed(CLift::GetIcon(0, icon, 1), 16, 16));
    // SetImageList does not take ownership: the pictures stay in the m_Images member, which has to
    // live as long as the list shows them.
    SetImageList(&m_Images, wxIMAGE_LIST_SMALL);
    InsertColumn(0, _W_(35000), wxLIST_FORMAT_LEFT, 300);
    InsertColumn(1, wxT("X"), wxLIST_FORMAT_LEFT, 32);
    // Both the callback and the list it returns may be absent; the window then starts empty.
    if (const auto& warn = window->Environment().warn; warn)
        if (CLiftWarn* list = warn(); list != nullptr)
            for (auto& [id, lift] : *list)
            {
                const long row = InsertItem(GetItemCount(), toWxString(lift->Adr()), ImageOfIcon(lift->Icon()));
                SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(lift));
            }
    Sort();
    Bind(wxEVT_LIST_COL_CLICK, &CListNewErr::OnColClk, this);
    Bind(wxEVT_RIGHT_DOWN, &CListNewErr::OnRButtonDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CListNewErr::OnLButtonDblClk, this);
    for (const wxEventTypeTag<wxMouseEvent>& t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
                          wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
        Bind(t, &CListNewErr::OnMouseEvent, this);
    Bind(wxEVT_MENU, &CListNewErr::OnRemoveLiftsFromNewErr, this, CNewErrRules::s_MenuRemove);
    Bind(wxEVT_MENU, &CListNewErr::OnRemoveLiftsLikeErr, this, CNewErrRules::s_MenuRemoveLike);
    Bind(wxEVT_MENU, &CListNewErr::OnRemoveLiftsAllErr, this, CNewErrRules::s_MenuRemoveAll);
    Bind(wxEVT_MENU, &CListNewErr::OnCloseNewErr, this, CNewErrRules::s_MenuClose);
}

int CListNewErr::ImageOfIcon(int icon) const
{
    return m_Index[CNewErrRules::ImageOfIcon(icon)];
}

long CListNewErr::RowOfLift(const CLift* lift) const
{
    for (long row = 0; row < GetItemCount(); ++row)
        if (reinterpret_cast<const CLift*>(GetItemData(row)) == lift)
            return row;
    return -1;
}

// Matches only rows with zero data, so a lift whose address happens to read the same as the text
// is not taken for it.
long CListNewErr::RowOfText(const wchar_t* text) const
{
    const wxString t(text);
    for (long row = 0; row < GetItemCount(); ++row)
        if (GetItemData(row) == 0 && GetItemText(row) == t)
            return row;
    return -1;
}

// Null means either a text row or a row out of range; a caller that must tell them apart checks
// the range first, as Activate does.
CLift* CListNewErr::LiftOfRow(long row) const
{
    return row >= 0 && row < GetItemCount() ? reinterpret_cast<CLift*>(GetItemData(row)) : nullptr;
}

int CListNewErr::ImageOfRow(long row) const
{
    wxListItem item;
    item.SetId(row);
    item.SetColumn(0);
    item.SetMask(wxLIST_MASK_IMAGE);
    if (row < 0 || row >= GetItemCount() || !GetItem(item))
        return -1;
    return item.GetImage();
}

void CListNewErr::Sort()
{
    SortItems(&CompareEntries, 0);
}

// A lift has one row at most: a repeated insert only changes the picture. The sort follows in both
// cases, because a new icon can move an existing row too.
void CListNewErr::Insert(CLift* lift)
{
    if (lift == nullptr)
        return;
    if (const long row = RowOfLift(lift); row >= 0)
        SetItemImage(row, ImageOfIcon(lift->Icon()));
    else
    {
        const long added = InsertItem(GetItemCount(), toWxString(lift->Adr()), ImageOfIcon(lift->Icon()));
        SetItemPtrData(added, reinterpret_cast<wxUIntPtr>(lift));
    }
    Sort();
}

void CListNewErr::Insert(int icon, const wchar_t* text)
{
    // A text already listed is left as it is, picture included, even when the new call brings
    // another icon.
    if (text == nullptr || RowOfText(text) >= 0)
        return;
    InsertItem(GetItemCount(), wxString(text), ImageOfIcon(icon));
    Sort();
}

bool CListNewErr::Remove(CLift* lift)
{
    const long row = RowOfLift(lift);
    return row >= 0 && DeleteItem(row);
}

bool CListNewErr::Remove(const wchar_t* text)
{
    const long row = text != nullptr ? RowOfText(text) : -1;
    return row >= 0 && DeleteItem(row);
}

void CListNewErr::RemoveEntry(long row)
{
    // The lift is read before the row is deleted, since the pointer is stored in the row itself.
    CLift* lift = LiftOfRow(row);
    DeleteItem(row);
    // A lift whose call is still on stays in the warning list (the list refuses it).
    if (lift != nullptr)
        if (const auto& warn = m_Window->Environment().warn; warn)
            if (CLiftWarn* list = warn(); list != nullptr)
                list->Remove(lift, false);
}

void CListNewErr::OnRemoveLiftsFromNewErr(wxCommandEvent&)
{
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row >= 0)
        RemoveEntry(row);
}

void CListNewErr::OnRemoveLiftsLikeErr(wxCommandEvent&)
{
    long row = 0;
    // After a removal the next row slides into the same number, so the index moves on only past a
    // row that stays. With pictures 4, 7, 4 and 4 remembered: row 0 goes, 7 is now row 0 and is
    // kept, then row 1 goes, leaving one row.
    while (row < GetItemCount())
    {
        const int image = ImageOfRow(row);
        if (image < 0)
            break;
        if (image == m_Image)
            RemoveEntry(row);
        else
            ++row;
    }
}

void CListNewErr::OnRemoveLiftsAllErr(wxCommandEvent&)
{
    while (GetItemCount() > 0)
        RemoveEntry(0);
}

void CListNewErr::OnCloseNewErr(wxCommandEvent&)
{
    m_Window->OnCancel();
}

void CListNewErr::MenuAt(long row, bool popup)
{
    // Cleared first, so that the early return for a text row leaves an empty menu and not the
    // previous one.
    m_LastMenu.clear();
    if (row >= 0)
    {
        SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        const long selected = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        CLift* lift = GetSelectedItemCount() == 1 ? LiftOfRow(selected) : nullptr;
        if (lift == nullptr)
            return;
        // Remembered now because the command that removes similar entries runs later, from the
        // menu, and compares each row with this picture.
        m_Image = ImageOfRow(selected);
        m_LastMenu = CNewErrRules::Menu(true, true, GetItemCount(), m_Image >= 0);
    }
    else
        m_LastMenu = CNewErrRules::Menu(false, false, GetItemCount(), false);
    if (!popup || m_LastMenu.empty())
        return;
    wxMenu menu;
    FillMenu(menu);
    CZandorPopup::Popup(this, menu);
}

void CListNewErr::FillMenu(wxMenu& menu) const
{
    for (int id : m_LastMenu)
    {
        // An item's id is also the number of its caption in the string table, except for the
        // remove command, which takes text 30008.
        if (id == 0)
            menu.AppendSeparator();
        else
            menu.Append(id, _W_(static_cast<unsigned short>(id == CNewErrRules::s_MenuRemove ? 30008 : id)));
    }
    // The table's texts carry no letters of their own.
    AssignMnemonics(&menu);
}

void CListNewErr::OnRButtonDown(wxMouseEvent& event)
{
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    MenuAt(row, true);
}

void CListNewErr::Activate(long row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    CLift* lift = LiftOfRow(row);
    const CNewError::Env& env = m_Window->Environment();
    if (lift == nullptr)
    {
        // A text row has no lift to open, so the double click simply dismisses it; this may empty
        // the list, hence the check for closing.
        DeleteItem(row);
        m_Window->AutoClose();
        return;
    }
    // Such a lift is made current first and its dialog opened after; its row is not touched here.
    // Other lifts are only struck off the warning list.
    if (lift->m_Addr != 32 || lift->IsProOrIdent())
    {
        if (env.setCurLift)
            env.setCurLift(lift);
        if (env.dialDrivLift)
            env.dialDrivLift(lift);
        return;
    }
    if (env.warn)
        if (CLiftWarn* list = env.warn(); list != nullptr)
            list->Remove(lift, false);
}

void CListNewErr::OnLButtonDblClk(wxMouseEvent& event)
{
    int flags = 0;
    Activate(HitTest(event.GetPosition(), flags));
}

void CListNewErr::DragTo(int x, int y, bool held)
{
    // The start value -1 means no pointer position is known yet, so the first call only records
    // one.
    if (m_LastX >= 0 && held)
    {
        const wxPoint p = m_Window->GetScreenPosition();
        const wxSize s = m_Window->GetSize();
        switch (CNewErrRules::Drag(p.x, p.y, s.x, s.y, x, y))
        {
        case CNewErrRules::dragWiden:
            // Changes are relative to the previous call: with a width of 400 and the pointer going
            // from 495 to 500, the new width is 405.
            m_Window->SetSize(s.x + x - m_LastX, s.y);
            SetCursor(wxCursor(wxCURSOR_SIZEWE));
            break;
        case CNewErrRules::dragHeighten:
            m_Window->SetSize(s.x, s.y + y - m_LastY);
            SetCursor(wxCursor(wxCURSOR_SIZENS));
            break;
        default:
            m_Window->Move(m_Window->GetPosition() + wxPoint(x - m_LastX, y - m_LastY));
            SetCursor(wxCursor(wxCURSOR_CROSS));
            break;
        }
    }
    else
        SetCursor(wxNullCursor);
    // Stored on moves without a button too, so a drag begins from where the pointer last was and
    // the window does not jump.
    m_LastX = x;
    m_LastY = y;
}

// Every mouse event but the right press and the left double click comes here and goes no
// further: a drag moves or sizes the window.
void CListNewErr::OnMouseEvent(wxMouseEvent& event)
{
    // Screen coordinates are needed because the event's own are relative to the list, which moves
    // along with the window being dragged.
    const wxPoint p = wxGetMousePosition();
    DragTo(p.x, p.y, event.Dragging());
}

void CListNewErr::OnColClk(wxListEvent& event)
{
    // The narrow second column, headed X, serves as the close button.
    if (event.GetColumn() == 1)
        m_Window->OnCancel();
}

// ---- the window --------------------------------------------------------------------------

CNewError::CNewError(wxWindow* parent, Env env)
    : wxWindow(parent, wxID_ANY, wxPoint(100, env.top), wxSize(400, 200), wxBORDER_SIMPLE), m_Env(std::move(env))
{
    m_List = new CListNewErr(this);
    // Reads m_Env, as the env parameter has been moved from by now.
    Move(100, m_Env.top);
    Bind(wxEVT_CHAR_HOOK, &CNewError::OnKeyDown, this);
    Bind(wxEVT_SIZE, &CNewError::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CNewError::OnClose, this);
    parent->Bind(wxEVT_SIZE, &CNewError::OnParentSize, this);
    Raise();
    Show();
}

CNewError::~CNewError()
{
    // The handler was bound on the parent, not on this window, so it has to be taken off there.
    GetParent()->Unbind(wxEVT_SIZE, &CNewError::OnParentSize, this);
    // Gone with the main frame: the console forgets it.
    if (!m_Closing)
    {
        m_Closing = true;
        if (m_Env.closed)
            m_Env.closed();
    }
}

void CNewError::Insert(CLift* lift)
{
    m_List->Insert(lift);
}

void CNewError::Insert(int icon, const wchar_t* text)
{
    m_List->Insert(icon, text);
}

void CNewError::Remove(CLift* lift)
{
    m_List->Remove(lift);
    AutoClose();
}

void CNewError::Remove(const wchar_t* text)
{
    m_List->Remove(text);
    AutoClose();
}

// Closes only when the team's setting is on, the list is empty and no close is under way. The
// postponed call goes through all these tests again, so an entry inserted in the meantime keeps
// the window open.
void CNewError::AutoClose()
{
    CTeam* team = m_Env.team ? m_Env.team() : nullptr;
    if (team == nullptr || team->AvtoCloseNewErr == 0 || m_List->GetItemCount() != 0 || m_Closing)
        return;
    // Within the console's own call the window lock is held: close on the next turn, if
    // the list is still empty then.
    if (m_InService)
        CallAfter([this] { AutoClose(); });
    else
        OnCancel();
}

void CNewError::OnCancel()
{
    if (m_Closing)
        return;
    // Set before the callback: if the console drops its link in there, the link's destructor sees
    // a closing window and does not cancel it again.
    m_Closing = true;
    Hide();
    if (m_Env.closed)
        m_Env.closed();
    // Posted because this can run inside one of the list's own event handlers, which must return
    // before the list is destroyed.
    CallAfter([this] { Close(true); });
}

void CNewError::OnClose(wxCloseEvent&)
{
    Destroy();
}

void CNewError::OnKeyDown(wxKeyEvent& event)
{
    // The char hook reaches the window before the focused list handles the key, so Escape works
    // while the list has the focus.
    if (event.GetKeyCode() == WXK_ESCAPE)
        OnCancel();
    event.Skip();
}

void CNewError::OnSize(wxSizeEvent& event)
{
    if (m_List != nullptr)
        m_List->SetSize(GetClientSize());
    event.Skip();
}

void CNewError::OnParentSize(wxSizeEvent& event)
{
    event.Skip();
    // The frame fills its client area with its one pane only while it has one child: with
    // this window over it, the pane is sized here.
    auto* frame = dynamic_cast<wxFrame*>(GetParent());
    if (frame == nullptr)
        return;
    wxWindow* pane = nullptr;
    int panes = 0;
    for (wxWindow* child : frame->GetChildren())
    {
        if (child == this || child->IsTopLevel() || child == frame->GetToolBar() ||
            child == static_cast<wxWindow*>(frame->GetStatusBar()))
            continue;
        pane = child;
        ++panes;
    }
    // With no pane, or with several, there is no single one to stretch and the layout is left
    // alone.
    if (panes == 1)
        pane->SetSize(frame->GetClientSize());
}

// ---- the console's hold ------------------------------------------------------------------

CNewErrLink::CNewErrLink(wxWindow* parent, CNewError::Env env) : m_Window(new CNewError(parent, std::move(env))) {}

// The weak reference turns null once the window is destroyed, so the link may outlive it.
// Detaching comes before the cancel, which would otherwise call back into the console.
CNewErrLink::~CNewErrLink()
{
    // The console has forgotten the window already: it only closes.
    if (CNewError* w = m_Window.get(); w != nullptr && !w->IsClosing() && !w->IsBeingDeleted())
    {
        w->Detach();
        w->OnCancel();
    }
}

void CNewErrLink::Insert(CLift* lift)
{
    if (CNewError* w = m_Window.get(); w != nullptr && !w->IsClosing())
    {
        w->m_InService = true;
        w->Insert(lift);
        w->m_InService = false;
    }
}

void CNewErrLink::Remove(CLift* lift)
{
    if (CNewError* w = m_Window.get(); w != nullptr && !w->IsClosing())
    {
        // The flag makes an automatic close wait for a later turn, so the window is still there
        // when the flag is reset after the call.
        w->m_InService = true;
        w->Remove(lift);
        w->m_InService = false;
    }
}
