// The monitor's main frame and its display. The display draws every lift as a shaft with
// its floors, the cabin's state picture at the cabin's floor, the calls and commands of
// each floor, the floor names, the lift's name above and its mode picture below; a
// resting pointer shows the lift's label in a tip, a right click opens the lift's menu
// (remove it from the display, send the cabin to the floor under the pointer), a double
// click its control dialog. The frame stays on top, turns the program's events into
// repaints, fittings and removals, and in the single-row layout fits itself to the lifts
// and the screen, shrinking the pictures when the lifts would not fit.
#pragma once

#include "DisplayRules.h"

#include <chrono>

#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/timer.h>

struct CLift;
class wxDC;
class wxPaintEvent;
class wxMouseEvent;

// A tip: the text on dark grey, closing itself after 5 s or at a click.
class CToolTip : public wxWindow
{
public:
    CToolTip(wxWindow* parent, const wxString& text, const wxPoint& point);
    wxString Text() const { return m_Text->GetLabel(); }

private:
    void OnAutoCloseTimer(wxTimerEvent& event);

    wxTimer TimerClose;
    wxStaticText* m_Text;
};

// The display window (the lifts' drawing). Named apart from the keypads' display widget
// of the shared library.
class KordaleDisplay : public wxWindow
{
public:
    explicit KordaleDisplay(wxWindow* parent);
    ~KordaleDisplay() override;

    // Paint the whole display on `dc`: the single-row and the row layout.
    void OnDraw(wxDC& dc);
    void OnDrawEx(wxDC& dc);

    // Where the lift is drawn in the layout in force.
    CShaft ShaftOf(const CLift* lift) const;
    // The lift whose shaft box holds the point, or null; writes the box into `rect`
    // and sets the lift's SelFloor to the floor under the point (kept on a floor line).
    CLift* FindLift(const wxPoint& point, wxRect* rect = nullptr) const;
    // The lift whose mode picture holds the point, or null.
    CLift* FindMode(const wxPoint& point, wxRect* rect = nullptr) const;

    // One tick of the tip timer (tests call it).
    void OnToolTip();
    void ClearToolTip();
    CToolTip* TipWnd = nullptr;
    // The right click's menu for the lift at `point`; the chosen item is carried out.
    void OnRMouseDown(const wxPoint& point);
    // The menu's items: ask, then remove the lift; send its cabin to its SelFloor.
    void OnDeleteLift();
    void OnMoveToFloor();
    // The double click: the lift's control dialog, modal.
    void OnLButtonDblClk(const wxPoint& point);
    void ReDraw();

    // The monotonic clock of the tip's rest time (tests replace it).
    using Clock = std::chrono::steady_clock;
    static Clock::time_point (*s_Now)();
    // Pop-up menus (tests replace it): the chosen item's id, or wxID_NONE.
    static int (*s_PopupMenu)(wxWindow* window, class wxMenu& menu, const wxPoint& at);

    wxPoint PosMouse{-1, -1};
    Clock::time_point TimeMouse;
    unsigned LiftTip = 0;   // serial of the lift whose tip the last tick showed
    unsigned LiftMenu = 0;  // serial of the lift of the last right click

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
    // The display's size as the paint finds it; the background above the ground.
    struct CLayoutGeometry& TakeSize();
    void FillBack(wxDC& dc, int height);
    void DrawFull(CLift* lift, wxDC& dc);
    void DrawShaft(CLift* lift, const CShaft& at, wxDC& dc);
    void DrawMode(CLift* lift, const CShaft& at, wxDC& dc);
    void DrawLift(CLift* lift, const CShaft& at, wxDC& dc);
    void DrawIcon(CLift* lift, const CShaft& at, int position, int levels, int picture, wxDC& dc);
    void DrawCallComm(CLift* lift, const CShaft& at, wxDC& dc);
    int AddBottom(const CLift* lift) const;

    wxTimer TimerTip;
};

class KordaleFrame : public wxFrame
{
public:
    explicit KordaleFrame(const wxString& title);
    KordaleDisplay* Display() const { return m_Display; }
    // In row mode the frame's place and size are kept in "/Param" of the settings store.
    bool Destroy() override;
    void OnAbout();
    // Fits the frame to the lifts (single-row layout); in row mode lays them out again.
    void ReSize();
    // Queues one of the program's events (any thread): `index` the lift's index,
    // `serial` the lift's serial.
    void Post(wxEventType type, int index = 0, long serial = 0);

    // The part of the screen the frame may cover: the work area of the display that shows
    // `window` (tests replace it).
    static wxRect (*s_ScreenArea)(const wxWindow* window);
    // The frame's first height and place: 200 pixels wide at the right edge of the area.
    static int StartHeight();
    static wxPoint StartPosition();
    int MinWidth = 200;

private:
    void OnSize(wxSizeEvent& event);
    void OnStartKordale(wxCommandEvent& event);
    void OnDrawAny(wxCommandEvent& event);
    void OnDelLift(wxCommandEvent& event);

    KordaleDisplay* m_Display;
    // The size the frame last asked for, and the wait of a fitting for the frame to have it.
    wxSize m_Asked;
    wxTimer m_FitLater;
    bool m_FitWaiting = false;
    std::chrono::steady_clock::time_point m_FitWaitSince;
    static constexpr int s_FitLookMs = 100;
    static constexpr std::chrono::seconds s_FitPatience{2};
};
