/*
 * Draws the lifts in one window and runs the frame that holds it. Work reaches the frame as queued
 * events: a change to a lift ends in a repaint, a change to the set of lifts in a fitting, an
 * ended link in a removal. Each paint stores the display's size in the application's shared
 * geometry and works out where the shafts stand, and the mouse handlers use the same geometry to
 * find the lift under the pointer, so they find nothing before the first paint. Menus, the tip and
 * queued removals remember a lift by its serial and look it up again, because it may be gone by
 * then.
 */
#include "KordaleFrame.h"
#include "ui/MenuKeys.h"

#include "KordaleApp.h"
#include "KordaleEvents.h"
#include "KordaleRes.h"
#include "LiftImages.h"

#include "LiftLink.h"

#include "base/Utils.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WindowPlace.h"
#include "ui/WindowFit.h"
#include "ui/WxText.h"

#include <algorithm>

#include <wx/aboutdlg.h>
#include <wx/config.h>
#include <wx/datetime.h>
#include <wx/dcclient.h>
#include <wx/menu.h>

namespace {

constexpr int idDeleteLift = 10015;
constexpr int idMoveToFloor = 10016;
constexpr int idTimerTip = 6000;
constexpr int idTimerClose = 5999;
// Bit of the lift's Sost that is handed to ModePicture along with the mode.
constexpr int kDispatcherCall = 10;

wxString Text(int id) { return toWxString(DBString(_S_(id))); }

wxString LabelText(const DBString& label)
{
    wxString text = toWxString(label);
    text.Replace("\r\n", "\n");
    return text;
}

// The shaft's fill colour, teal for a good state and orange otherwise. DrawLift erases the old
// cabin with it too, so both must take it from here.
wxColour ColorBack(const CLift* lift)
{
    return lift->State.IsGood() ? wxColour(0, 128, 128) : wxColour(255, 128, 0);
}

wxFont LiftFont(int points) { return wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false); }

// The screen less what the desktop keeps for itself (panels, docks).
wxRect ScreenArea(const wxWindow* window) { return WorkAreaOf(window); }

int PopupFromUser(wxWindow* window, wxMenu& menu, const wxPoint& at) { return window->GetPopupMenuSelectionFromUser(menu, at); }

// The tip's text: a click on it closes the tip.
class TipStaticText : public wxStaticText
{
public:
    TipStaticText(wxWindow* parent, const wxString& text) : wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 32)
    {
        // The text covers the tip's whole client area and mouse events do not travel up to a
        // parent window, so the clicks are caught here.
        Bind(wxEVT_LEFT_DOWN, &TipStaticText::OnMouseDown, this);
        Bind(wxEVT_RIGHT_DOWN, &TipStaticText::OnMouseDown, this);
    }

private:
    // The text's parent is the tip and the tip's parent is the display. Clearing the tip destroys
    // this very control, hence the call deferred through the display, which outlives both.
    void OnMouseDown(wxMouseEvent&)
    {
        // The tip goes once this handler has returned.
        if (auto* display = wxDynamicCast(GetParent()->GetParent(), KordaleDisplay))
            display->CallAfter([display] { display->ClearToolTip(); });
    }
};

} // namespace

// ---- the tip ----

CToolTip::CToolTip(wxWindow* parent, const wxString& text, const wxPoint& point)
    : wxWindow(parent, wxID_ANY, point, wxSize(400, 200), 0, wxPanelNameStr), TimerClose(this, idTimerClose)
{
    // The 400 by 200 given to the base is provisional: the text is measured first, then the tip
    // shrinks to it, and only then can TipPlace choose a spot from the real size and the parent's
    // client area.
    SetBackgroundColour(wxColour(64, 64, 64));
    SetForegroundColour(*wxWHITE);
    m_Text = new TipStaticText(this, text);
    m_Text->SetForegroundColour(*wxWHITE);
    m_Text->SetBackgroundColour(wxColour(64, 64, 64));
    const wxSize size = m_Text->GetBestSize();
    SetClientSize(size);
    m_Text->SetSize(size);
    const wxSize parentSize = parent->GetClientSize();
    const CPt at = CDisplayRules::TipPlace({point.x, point.y}, size.x, size.y, parentSize.x, parentSize.y);
    Move(at.x, at.y);
    Bind(wxEVT_TIMER, &CToolTip::OnAutoCloseTimer, this, idTimerClose);
    TimerClose.StartOnce(5000);
}

// Destroying a child window deletes it at once, and the timer is a member of the tip, so the
// removal waits until this handler is over.
void CToolTip::OnAutoCloseTimer(wxTimerEvent&)
{
    if (auto* display = wxDynamicCast(GetParent(), KordaleDisplay))
        display->CallAfter([display] { display->ClearToolTip(); });
}

// ---- the display ----

KordaleDisplay::Clock::time_point (*KordaleDisplay::s_Now)() = &KordaleDisplay::Clock::now;
// Returns the chosen id instead of sending a menu event; OnRMouseDown makes the event itself.
int (*KordaleDisplay::s_PopupMenu)(wxWindow*, wxMenu&, const wxPoint&) = PopupFromUser;

// The rest time starts counting at construction, but PosMouse begins at -1, so no tip can appear
// before the first mouse event has come in.
KordaleDisplay::KordaleDisplay(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(320, 80), 0, wxPanelNameStr), TimeMouse(s_Now()),
      TimerTip(this, idTimerTip)
{
    SetBackgroundColour(wxColour(208, 208, 208));
    Bind(wxEVT_PAINT, &KordaleDisplay::OnPaint, this);
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { OnLButtonDblClk(e.GetPosition()); });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) { OnRMouseDown(e.GetPosition()); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDeleteLift(); }, idDeleteLift);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnMoveToFloor(); }, idMoveToFloor);
    // Each of these restarts the rest time before a tip. The left double click and the right press
    // are left out because they have their own handlers above. The type is known only at run time,
    // so the tag tells Bind which event class goes with it.
    for (wxEventType type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_UP,
          wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP,
          wxEVT_AUX2_DCLICK, wxEVT_MOTION, wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW, wxEVT_MOUSEWHEEL, wxEVT_MAGNIFY})
        Bind(wxEventTypeTag<wxMouseEvent>(type), &KordaleDisplay::OnMouseEvent, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnToolTip(); }, idTimerTip);
    // With a tick each second and a rest of about one second, a tip comes up between one and two
    // seconds after the last mouse event.
    TimerTip.Start(1000);
    TavrOpenMenus::Track();
}

// The timer stops first, so that no tick can build a new tip while the display is going.
KordaleDisplay::~KordaleDisplay()
{
    TimerTip.Stop();
    ClearToolTip();
}

// Buttons, the wheel and entering or leaving renew the rest time as well, but only real movement
// is reported to the open menus. Skip leaves the toolkit's own handling in place.
void KordaleDisplay::OnMouseEvent(wxMouseEvent& event)
{
    PosMouse = event.GetPosition();
    TimeMouse = s_Now();
    if (event.Moving() || event.Dragging())
        TavrOpenMenus::PointerMoved();
    event.Skip();
}

// The offset added to a level before it is turned into a height. It is worked out against the
// bottom value of the lift's own row in the row layout and of the whole table in the single row. A
// lift whose Row lies outside 0 to Rows - 1 has no row to read and counts against 0.
int KordaleDisplay::AddBottom(const CLift* lift) const
{
    KordaleApp& app = wxGetApp();
    CTabLift& table = app.Table();
    if (app.RowMode())
        return lift->AddBottom(lift->Row >= 0 && lift->Row < CTabLift::Rows ? table.Row(lift->Row).MaxBottomValue : 0);
    return lift->AddBottom(table.s_MaxBottom);
}

// In the row layout the box comes from lift->Rect, so a pending ReLocate must have run first. In
// the single row it is computed afresh from the lift's index and the display height. Drawing and
// mode hit tests both go through here, which keeps them in agreement.
CShaft KordaleDisplay::ShaftOf(const CLift* lift) const
{
    KordaleApp& app = wxGetApp();
    const CLayoutGeometry& g = app.Geometry();
    if (app.RowMode()) {
        const int base = lift->Row >= 0 && lift->Row < CTabLift::Rows ? app.Table().Row(lift->Row).Base : 0;
        return CDisplayRules::InRow({lift->Rect.x, lift->Rect.y, lift->Rect.width, lift->Rect.height}, base);
    }
    return CDisplayRules::SingleRow(g, lift->Index, g.HeightDisp, lift->Levels(), AddBottom(lift));
}

void KordaleDisplay::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (wxGetApp().RowMode())
        OnDrawEx(dc);
    else
        OnDraw(dc);
}

// Setting IsSizeDisp here is what opens FindLift, FindMode, ReDraw and the picture drawing; until
// a paint has run they return without doing anything.
CLayoutGeometry& KordaleDisplay::TakeSize()
{
    CLayoutGeometry& g = wxGetApp().Geometry();
    const wxSize size = GetClientSize();
    g.WidthDisp = size.x;
    g.HeightDisp = size.y;
    g.IsSizeDisp = true;
    return g;
}

// Clears the whole surface, then fills the top `height` pixels. It leaves the transparent pen
// selected, and OnDraw relies on that for an outline-free ground.
void KordaleDisplay::FillBack(wxDC& dc, int height)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(208, 208, 208)));
    dc.DrawRectangle(0, 0, wxGetApp().Geometry().WidthDisp, height);
}

// TakeSize has to come first, since the ground height and every shaft are computed from the size
// it stores. With a height of 600 and a ground of 100, the plain back covers 0 to 499 and the
// hatching 500 to 599.
void KordaleDisplay::OnDraw(wxDC& dc)
{
    KordaleApp& app = wxGetApp();
    CLayoutGeometry& g = TakeSize();
    app.EnsureImages();
    CTabLift& table = app.Table();
    const int h = g.HeightDisp;
    const int ground = CDisplayRules::GroundHeight(g, table.s_MaxBottom);
    FillBack(dc, h - ground);
    dc.SetBrush(wxBrush(*wxBLACK, wxBRUSHSTYLE_BDIAGONAL_HATCH));
    dc.DrawRectangle(0, h - ground, g.WidthDisp, ground);
    for (int i = 0; i < table.Count(); ++i) {
        CLift* lift = table.GetLift(i);
        DrawShaft(lift, ShaftOf(lift), dc);
    }
}

void KordaleDisplay::OnDrawEx(wxDC& dc)
{
    KordaleApp& app = wxGetApp();
    CLayoutGeometry& g = TakeSize();
    // ReSize only raises this flag in the row layout. The layout is done here, after TakeSize and
    // before any shaft is drawn, so that it uses the current size and ShaftOf reads the new
    // rectangles.
    if (app.Relayout) {
        app.ReLocate();
        app.Relayout = false;
    }
    app.EnsureImages();
    FillBack(dc, g.HeightDisp);
    CTabLift& table = app.Table();
    // Rows are taken to be filled from the first one on: the first empty row ends the drawing.
    for (int r = 0; r < CTabLift::Rows; ++r) {
        const CTabLiftRow& row = table.Row(r);
        if (row.Lifts.empty())
            break;
        const int top = CDisplayRules::RowGroundTop(g, row.Base, row.MaxBottomValue);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(*wxBLACK, wxBRUSHSTYLE_BDIAGONAL_HATCH));
        dc.DrawRectangle(0, top, row.MaxRight(), row.Base - top);
        for (CLift* lift : row.Lifts)
            DrawFull(lift, dc);
    }
}

void KordaleDisplay::DrawFull(CLift* lift, wxDC& dc) { DrawShaft(lift, ShaftOf(lift), dc); }

// Paints from the back to the front: the body covers everything in the shaft, then come the name,
// the floor lines, the mode, the cabin and the calls. A step moved before the body would be
// painted over.
void KordaleDisplay::DrawShaft(CLift* lift, const CShaft& at, wxDC& dc)
{
    const CLayoutGeometry& g = wxGetApp().Geometry();
    const CBox& b = at.box;
    dc.SetBrush(wxBrush(ColorBack(lift)));
    // Must be set before the name is split, because SplitName measures the text through this dc
    // with the font then selected.
    dc.SetFont(LiftFont(14));
    dc.SetPen(wxPen(*wxBLACK, 3, wxPENSTYLE_SOLID));
    dc.SetTextForeground(*wxBLACK);
    dc.SetTextBackground(*wxWHITE);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawRoundedRectangle(b.x, b.y, b.width, b.height, 6);

    // The name above the shaft, split in two lines when it is wider than the column.
    const CDisplayRules::NameLines name = CDisplayRules::SplitName(
        std::wstring(lift->P.TextLift.c_str()), g.WidthLift,
        [&dc](const std::wstring& t) { return dc.GetTextExtent(wxString(t)).x; });
    // The first part is empty when the name fits on one line; that line then takes the lower
    // place, right above the shaft.
    if (!name.first.empty())
        dc.DrawText(wxString(name.first), b.x, b.y - 36);
    dc.DrawText(wxString(name.second), b.x, b.y - 20);

    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    // Only the borders between floors are drawn, one fewer than the levels. With 5 levels, a step
    // of 20 and a top at 100 they lie at 120, 140, 160 and 180, each running 20 pixels past the
    // shaft beside the floor names.
    for (int j = 1; j < lift->Levels(); ++j)
        dc.DrawLine(b.x, b.y + j * g.StepLvl, b.x + b.width + 20, b.y + j * g.StepLvl);
    DrawMode(lift, at, dc);
    DrawLift(lift, at, dc);
    DrawCallComm(lift, at, dc);
}

void KordaleDisplay::DrawMode(CLift* lift, const CShaft& at, wxDC& dc)
{
    KordaleApp& app = wxGetApp();
    if (!app.Geometry().IsSizeDisp || !app.Images().ImgMode())
        return;
    const CLiftImages& img = app.Images();
    const int pic = CDisplayRules::ModePicture(lift->State.Mode, lift->State.Sost.tstBit(kDispatcherCall),
                                               lift->State.ModeKnown);
    if (pic == CDisplayRules::s_ModeNone) {
        // The ground shows where the picture would be; whatever was drawn there before (the
        // mode of a unit since lost) goes.
        const int edge = app.Geometry().SizeMode;
        // The plain fill comes first because hatching leaves gaps through which the old picture
        // would still show.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(GetBackgroundColour()));
        dc.DrawRectangle(at.modeCorner.x, at.modeCorner.y, edge, edge);
        dc.SetBrush(wxBrush(*wxBLACK, wxBRUSHSTYLE_BDIAGONAL_HATCH));
        dc.DrawRectangle(at.modeCorner.x, at.modeCorner.y, edge, edge);
        return;
    }
    // The bell has an index of its own; other results of ModePicture are positions in IndxMode.
    img.ImgMode()->Draw(pic == CDisplayRules::s_ModeBell ? img.IndxAsk : img.IndxMode[pic], dc, at.modeCorner.x,
                        at.modeCorner.y, wxIMAGELIST_DRAW_NORMAL, false);
}

void KordaleDisplay::DrawLift(CLift* lift, const CShaft& at, wxDC& dc)
{
    KordaleApp& app = wxGetApp();
    const CLayoutGeometry& g = app.Geometry();
    if (!g.IsSizeDisp)
        return;
    CLiftState& st = lift->State;
    const int b = AddBottom(lift);
    // The old cabin is wiped only if the number of levels is unchanged, as its place is computed
    // from the current count and would otherwise miss. With an offset of 1, a move from level 3 to
    // 4 wipes position 4 and draws at position 5.
    if (st.DrawnCurLvl != st.CurLvl && st.DrawnLevels == st.Levels) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ColorBack(lift)));
        dc.DrawRectangle(at.cabinX, CDisplayRules::IconY(g, at.base, st.Levels, st.DrawnCurLvl + b), g.SizeSost,
                         g.SizeSost);
    }
    // Recorded after the wipe, which still needs the previous values.
    st.DrawnLevels = st.Levels;
    st.DrawnCurLvl = st.CurLvl;
    st.DrawnGood = st.IsGood();
    // A unit that is lost, or has never answered, is no cabin at rest.
    const int pic = CDisplayRules::StatePicture(st.Move, st.Door, st.Load, st.PowerOff, st.ShowsNoLink(), st.ShowsNoInfo());
    DrawIcon(lift, at, st.CurLvl + b, st.Levels, pic, dc);
}

// `position` already includes the AddBottom offset, and `picture` indexes IndxSost unchecked, so
// it must be a value StatePicture returns.
void KordaleDisplay::DrawIcon(CLift*, const CShaft& at, int position, int levels, int picture, wxDC& dc)
{
    KordaleApp& app = wxGetApp();
    const CLayoutGeometry& g = app.Geometry();
    if (!g.IsSizeDisp || !app.Images().ImgSost())
        return;
    app.Images().ImgSost()->Draw(app.Images().IndxSost[picture], dc, at.cabinX,
                                 CDisplayRules::IconY(g, at.base, levels, position), wxIMAGELIST_DRAW_NORMAL, false);
}

// Floors count from 1 to Levels(). Each gets its name, up to four call marks and a command mark,
// which is drawn in grey when no command is set, so an old red one is painted over.
void KordaleDisplay::DrawCallComm(CLift* lift, const CShaft& at, wxDC& dc)
{
    const CLayoutGeometry& g = wxGetApp().Geometry();
    if (!g.IsSizeDisp)
        return;
    const CBox& b = at.box;
    const CCallComm& cc = lift->State.CallComm;
    const int levels = lift->Levels();
    dc.SetFont(LiftFont(g.ModePic == 2 ? 8 : 12));
    const wxPen callPen(wxColour(255, 128, 0), 3, wxPENSTYLE_SOLID);
    const wxColour set(255, 0, 0), clear(192, 192, 192);
    for (int n = 1; n <= levels; ++n) {
        const int c = CDisplayRules::CellTop(b, levels, n, g.StepLvl);
        const int y = c + CDisplayRules::FloorTextOffset(g.ModePic);
        if (cc.TestAsk(n)) {
            dc.SetTextForeground(wxColour(255, 255, 0));
            dc.SetTextBackground(wxColour(255, 0, 0));
        } else {
            dc.SetTextForeground(*wxBLACK);
            dc.SetTextBackground(*wxWHITE);
        }
        // The text background colour shows only in solid mode. The mode goes back to transparent
        // after the loop, as DrawShaft had it.
        dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
        dc.DrawText(toWxString(NameFloor(lift->P.Floors, lift->P.Bottom, n)), b.x + b.width + 2, y + 2);
        dc.SetPen(callPen);
        // The order must follow the values of CallSide, because the array index is cast to it
        // below.
        const bool calls[] = {cc.TestAskUpA(n), cc.TestAskDownA(n), cc.TestAskUpB(n), cc.TestAskDownB(n)};
        for (int side = 0; side < 4; ++side)
            if (calls[side]) {
                const auto l = CDisplayRules::CallMark(b, c, g.StepLvl, static_cast<CDisplayRules::CallSide>(side));
                dc.DrawLine(l.x, l.y0, l.x, l.y1);
            }
        const wxColour& mark = cc.TestCmd(n) ? set : clear;
        dc.SetPen(wxPen(mark, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(mark));
        const CBox m = CDisplayRules::CommandMark(b, c, g.ModePic);
        dc.DrawEllipse(m.x, m.y, m.width, m.height);
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

// Although const, this changes the lift it finds: SelFloor follows the point. The tip's tick calls
// it too, so resting on another floor moves SelFloor without a click. If boxes overlap, the first
// lift in table order wins.
CLift* KordaleDisplay::FindLift(const wxPoint& point, wxRect* rect) const
{
    KordaleApp& app = wxGetApp();
    const CLayoutGeometry& g = app.Geometry();
    CTabLift& table = app.Table();
    if (!g.IsSizeDisp || table.Count() == 0)
        return nullptr;
    for (int i = 0; i < table.Count(); ++i) {
        CLift* lift = table.GetLift(i);
        // The row layout tests RowHitBox, made from the lift's rectangle, and not the drawn shaft
        // box.
        const CBox box = app.RowMode()
                             ? CDisplayRules::RowHitBox({lift->Rect.x, lift->Rect.y, lift->Rect.width, lift->Rect.height})
                             : ShaftOf(lift).box;
        if (!box.Contains(point.x, point.y))
            continue;
        if (rect)
            *rect = wxRect(box.x, box.y, box.width, box.height);
        // FloorAt gives 0 when the point belongs to no floor, and SelFloor then keeps its last
        // value.
        if (const int floor = CDisplayRules::FloorAt(box, lift->Levels(), g.StepLvl, point.y))
            lift->SelFloor = floor;
        return lift;
    }
    return nullptr;
}

// Tests the same square that DrawMode paints, also when no picture is shown there. Unlike FindLift
// it leaves SelFloor alone.
CLift* KordaleDisplay::FindMode(const wxPoint& point, wxRect* rect) const
{
    KordaleApp& app = wxGetApp();
    const CLayoutGeometry& g = app.Geometry();
    if (!g.IsSizeDisp)
        return nullptr;
    for (int i = 0; i < app.Table().Count(); ++i) {
        CLift* lift = app.Table().GetLift(i);
        const CPt c = ShaftOf(lift).modeCorner;
        const wxRect box(c.x, c.y, g.SizeMode, g.SizeMode);
        if (box.Contains(point)) {
            if (rect)
                *rect = box;
            return lift;
        }
    }
    return nullptr;
}

void KordaleDisplay::ReDraw()
{
    if (wxGetApp().Geometry().IsSizeDisp)
        Refresh(true);
}

// The pointer is cleared before the tip is destroyed. A click and the close timer can each queue a
// call, and the later one then finds null and does nothing.
void KordaleDisplay::ClearToolTip()
{
    if (TipWnd) {
        CToolTip* tip = TipWnd;
        TipWnd = nullptr;
        tip->Destroy();
    }
}

// Returning early while a menu is open also keeps FindLift from running, so SelFloor stays the
// floor named in the menu.
void KordaleDisplay::OnToolTip()
{
    // No tooltip covers an open menu (the lift's own, opened where the pointer rests).
    if (TavrOpenMenus::Any()) {
        ClearToolTip();
        LiftTip = 0;
        return;
    }
    // The pointer must have rested for just over a second. The test on x also holds back the tip
    // before the first mouse event, when PosMouse is still -1.
    if (s_Now() - TimeMouse <= std::chrono::nanoseconds(1000999999) || PosMouse.x <= 0)
        return;
    CLift* lift = FindLift(PosMouse);
    // Over a lift with serial 7 the ticks alternate: one shows the tip and stores 7, the next
    // finds 7 and only resets LiftTip to 0, and the one after builds the tip anew.
    if (!lift || lift->Serial == LiftTip) {
        LiftTip = 0;
        return;
    }
    ClearToolTip();
    TipWnd = new CToolTip(this, LabelText(lift->Label), PosMouse);
    TipWnd->Show();
    LiftTip = lift->Serial;
}

void KordaleDisplay::OnRMouseDown(const wxPoint& point)
{
    CLift* lift = FindLift(point);
    // Kept as a serial for the menu handlers, which run after the menu has closed.
    LiftMenu = lift ? lift->Serial : 0;
    if (!lift)
        return;
    wxMenu menu;
    menu.Append(idDeleteLift, Text(IDS_DELETE_LIFT));
    if (lift->P.Ident > 0 && (lift->P.Mask & 512)) {
        menu.AppendSeparator();
        // FindLift above has just set SelFloor from the click, so the item names the floor under
        // the pointer.
        menu.Append(idMoveToFloor,
                    Text(IDS_MOVE_LIFT) + " " + toWxString(NameFloor(lift->P.Floors, lift->P.Bottom, lift->SelFloor)));
    }
    AssignMnemonics(&menu);
    // Events are handled while the menu is open, so the lift may be removed meanwhile. `lift` must
    // not be used after this call; the handlers start again from LiftMenu.
    const int chosen = s_PopupMenu(this, menu, point);
    if (chosen == idDeleteLift || chosen == idMoveToFloor) {
        // The popup only returned an id, so the menu event is made here and reaches the handlers
        // bound in the constructor. A dismissed menu matches neither id and sends nothing.
        wxCommandEvent command(wxEVT_MENU, chosen);
        command.SetEventObject(this);
        ProcessWindowEvent(command);
    }
}

void KordaleDisplay::OnDeleteLift()
{
    // The lift is looked up by serial before and after the question: it may have been
    // removed meanwhile (its link ended while the menu or the box was open).
    CLift* lift = wxGetApp().FindLift(LiftMenu);
    if (!lift)
        return;
    const unsigned serial = lift->Serial;
    const wxString text = Text(IDS_DELETE_LIFT) + " " + LabelText(lift->Label) + " ?";
    if (TavrMessageBoxLabels(text, KordaleApp::App, wxYES_NO | wxICON_QUESTION, this, Text(IDS_YES), Text(IDS_NO), {}) !=
        wxYES)
        return;
    if (CLift* still = wxGetApp().FindLift(serial))
        wxGetApp().DeleteLift(still);
}

// Does nothing if the lift has gone since the click. Only the low byte of the floor is passed on,
// so 258 would go out as 2.
void KordaleDisplay::OnMoveToFloor()
{
    if (CLift* lift = wxGetApp().FindLift(LiftMenu))
        wxGetApp().MoveToFloor(lift, lift->SelFloor & 0xFF);
}

void KordaleDisplay::OnLButtonDblClk(const wxPoint& point)
{
    CLift* lift = FindLift(point);
    if (!lift)
        return;
    const bool suppOpen = lift->P.Ident > 0 && lift->State.SupportsSubscription();
    // A control dialog needs one of two ways in: a positive Ident with subscription support, or a
    // display address that is not all zero. Otherwise the double click has no effect.
    if (suppOpen || !isNulIPv6(lift->P.AddrDisp))
        wxGetApp().OpenDriv(lift);
}

// ---- the frame ----

wxRect (*KordaleFrame::s_ScreenArea)(const wxWindow*) = ScreenArea;

// StartPosition and StartHeight run before the base window exists, so they are static and ask for
// the screen area with a null window.
KordaleFrame::KordaleFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, StartPosition(), wxSize(200, StartHeight()), wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP)
{
    SetIcon(CLiftImages::ProgramIcon());
    // The monitor stands at the top right: tools started beside it step off its place.
    KeepOwnPlace(this);
    auto* menu = new wxMenu;
    menu->Append(5001, "&" + Text(25005) + "\tCtrl+Q");
    menu->Append(5014, Text(IDS_ABOUT));
    auto* bar = new wxMenuBar;
    bar->Append(menu, "&" + Text(25004));
    SetMenuBar(bar);
    m_Display = new KordaleDisplay(this);
    m_Display->SetSize(GetClientSize());
    // Bound only once m_Display is set, since OnSize reads it.
    Bind(wxEVT_SIZE, &KordaleFrame::OnSize, this);
    // Closing the window and the menu's quit item both end in Destroy, where the row layout saves
    // the frame's place.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAbout(); }, 5014);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Destroy(); }, 5001);
    Bind(ID_INVALIDATE, [this](wxCommandEvent&) { m_Display->Refresh(true); });
    Bind(ID_RESIZE, [this](wxCommandEvent&) {
        ReSize();
        // The lift's state colour may be what changed: the display is painted anew.
        m_Display->Refresh(true);
    });
    Bind(ID_DRAW_LIFT, &KordaleFrame::OnDrawAny, this);
    Bind(ID_DRAW_CALLCOMM, &KordaleFrame::OnDrawAny, this);
    Bind(ID_DRAW_MODE, &KordaleFrame::OnDrawAny, this);
    Bind(ID_START_KORDALE, &KordaleFrame::OnStartKordale, this);
    Bind(TAVR_LIFT_DEL, &KordaleFrame::OnDelLift, this);
    // The starting size counts as asked for, so the first fitting need not wait if the frame
    // really has it.
    m_Asked = GetSize();
    // Goes through the queue like other fittings, so the display is repainted as well.
    m_FitLater.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Post(ID_RESIZE); });
    // Queued and not called, so the first lift is added when the event loop runs, after the
    // constructor has finished.
    Post(ID_START_KORDALE);
}

int KordaleFrame::StartHeight()
{
    // 600 pixels, but never taller than the screen: the lifts stand at the bottom of the
    // display and would be out of sight below a screen lower than the frame.
    const int screen = s_ScreenArea(nullptr).height;
    return screen > 0 ? std::min(600, screen) : 600;
}

// GetRight is the last pixel inside the area, hence the + 1. An area from 0 with a width of 1920
// gives 1919 + 1 - 200 = 1720.
wxPoint KordaleFrame::StartPosition()
{
    const wxRect area = s_ScreenArea(nullptr);
    return {area.GetRight() + 1 - 200, area.y};
}

// The event must be on the heap, because QueueEvent takes ownership of it.
void KordaleFrame::Post(wxEventType type, int index, long serial)
{
    auto* event = new wxCommandEvent(type, wxID_ANY);
    event->SetInt(index);
    event->SetExtraLong(serial);
    GetEventHandler()->QueueEvent(event);
}

void KordaleFrame::OnSize(wxSizeEvent&)
{
    if (!m_Display)
        return;
    m_Display->SetSize(GetClientSize());
    KordaleApp& app = wxGetApp();
    if (app.RowMode()) {
        // Laid out for the size the display has now, not the one of its last paint.
        CLayoutGeometry& g = app.Geometry();
        const wxSize size = m_Display->GetClientSize();
        g.WidthDisp = size.x;
        g.HeightDisp = size.y;
        app.ReLocate();
    }
}

// The lift is added first in both layouts. Only the row layout then restores the place and size
// that Destroy saved; without saved values it starts at the right edge of the area, MinWidth wide
// and 600 high.
void KordaleFrame::OnStartKordale(wxCommandEvent&)
{
    KordaleApp& app = wxGetApp();
    app.AddLift(app.Params());
    if (app.RowMode()) {
        wxConfigBase* config = wxConfigBase::Get();
        config->SetPath("/Param");
        const int y = static_cast<int>(config->ReadLong("y", 0));
        const wxRect area = s_ScreenArea(this);
        const int x = static_cast<int>(config->ReadLong("x", area.GetRight() + 1 - MinWidth));
        Move(x, y);
        const int h = static_cast<int>(config->ReadLong("height", 600));
        const int w = static_cast<int>(config->ReadLong("width", MinWidth));
        SetSize(w, h);
    }
}

// The lift may have been removed after the event was queued, so an index without a lift is
// ignored. The three drawing events repaint the whole display.
void KordaleFrame::OnDrawAny(wxCommandEvent& event)
{
    if (wxGetApp().Table().GetLift(event.GetInt()))
        m_Display->Refresh(true);
}

void KordaleFrame::OnDelLift(wxCommandEvent& event)
{
    // The lift may have gone already (removed by the operator or an earlier event).
    if (CLift* lift = wxGetApp().FindLift(static_cast<unsigned>(event.GetExtraLong())))
        wxGetApp().DeleteLift(lift);
}

void KordaleFrame::ReSize()
{
    KordaleApp& app = wxGetApp();
    if (app.RowMode()) {
        // Nothing is laid out yet: the next OnDrawEx does it. The ID_RESIZE handler follows with a
        // Refresh, and another caller needs one too.
        app.Relayout = true;
        return;
    }
    // The fitting counts from the frame as it stands once it has the size it last asked for
    // and the display has followed it. While a window manager maps the frame the toolkit
    // reports passing sizes first (a few pixels high), and the display follows a size late:
    // a fitting from those left the frame that low. It looks again shortly, and after a
    // while takes what there is (the window manager or the operator gave another size).
    const wxSize size = GetSize();
    const bool settled = size == m_Asked && m_Display->GetSize() == GetClientSize();
    const auto now = std::chrono::steady_clock::now();
    if (!settled) {
        // The start of the wait is noted once and kept over the repeated looks, so the patience
        // counts from the first unsettled one: a look about every 100 ms, for 2 s at most.
        if (!m_FitWaiting) {
            m_FitWaiting = true;
            m_FitWaitSince = now;
        }
        if (now - m_FitWaitSince < s_FitPatience) {
            // Several fittings asked for during the wait share one timer.
            if (!m_FitLater.IsRunning())
                m_FitLater.StartOnce(s_FitLookMs);
            return;
        }
    }
    m_FitWaiting = false;
    // After a wait that ran out this accepts the size the frame really has, so the next fitting
    // does not wait for the old one.
    m_Asked = size;
    CLayoutGeometry& g = app.Geometry();
    CFrameFit::In in;
    in.lifts = app.Table().Count();
    in.maxHigh = app.Table().MaxHigh();
    const wxSize display = m_Display->GetClientSize();
    in.widthDisp = display.x;
    in.heightDisp = display.y;
    // The fitting counts from the area's corner.
    const wxRect area = s_ScreenArea(this);
    in.screenW = area.width;
    in.screenH = area.height;
    const wxPoint at = GetPosition();
    // With an area starting at 1920 and the frame at 2000, the fitting sees 80; the corner is
    // added back before the move.
    in.x = at.x - area.x;
    in.y = at.y - area.y;
    in.width = size.x;
    in.height = size.y;
    in.modePic = g.ModePic;
    in.minWidth = MinWidth;
    const CFrameFit::Out out = CFrameFit::Settle(in);
    // Comes before the early return, because the picture size can change even when the frame stays
    // as it is.
    if (out.modePic != g.ModePic)
        app.CreateImage(out.modePic);
    if (!out.apply)
        return;
    Move(out.x + area.x, out.y + area.y);
    SetSize(out.width, out.height);
    // The next fitting waits until the frame has reached this size.
    m_Asked = wxSize(out.width, out.height);
}

bool KordaleFrame::Destroy()
{
    // The program ends with its frame: what the links say from now on is only written.
    if (CKordaleBadLog* log = wxGetApp().BadLog())
        log->Quiet();
    // Must run while the frame still has its place and size. The keys are those OnStartKordale
    // reads, and Flush writes them out at once.
    if (wxGetApp().RowMode()) {
        wxConfigBase* config = wxConfigBase::Get();
        config->SetPath("/Param");
        const wxPoint at = GetPosition();
        const wxSize size = GetSize();
        config->Write("x", static_cast<long>(at.x));
        config->Write("y", static_cast<long>(at.y));
        config->Write("width", static_cast<long>(size.x));
        config->Write("height", static_cast<long>(size.y));
        config->Flush();
    }
    // A top-level window is not deleted on the spot: the toolkit does it once pending events are
    // handled, so handlers may call this.
    return wxFrame::Destroy();
}

void KordaleFrame::OnAbout()
{
    wxAboutDialogInfo info;
    info.SetName(KordaleApp::App);
    info.SetVersion(KordaleApp::Version);
    info.SetDescription(Text(IDS_DESCRIPTION));
    info.SetCopyright(wxString::Format("(C) %d", wxDateTime::Now().GetYear()));
    info.SetWebSite(Text(43089));
    info.AddDeveloper(Text(43090));
    ShowAboutBox(info, this);
}
