// Where a program's main window opens on X, among the suite's other windows on the display.
//
// A window manager places a window where the program put it only when the window stands
// there as it is mapped (its size hints then say the program chose the place): the toolkit
// moves the window there only once it is mapped, too late, and the window manager puts it
// at the top left instead. KeepAskedPlaceOnMap moves it on the server before the map.
//
// Programs of the suite started together (a monitor and the device tools a service
// engineer opens at once) would each open where their code puts them, the same place for
// most (the top left, the centre), and a tool kept on top would hide the title bar of the
// one under it. Each main window claims the place it opens at on the display, under a grab
// of the X server, so that two started at the same moment see each other's claim: the
// claim is a property of its own X window, gone with it.
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include <wx/gdicmn.h>

class wxTopLevelWindow;
typedef struct _GdkDisplay GdkDisplay;

// A grab of the X server held for the scope that looks at the claims and writes one: given
// back on every way out of it (a return, a throw), together with the requests made under it,
// since every other program on the display stands frozen while the grab is held. Grabs nest.
class ServerGrab
{
  public:
    explicit ServerGrab(GdkDisplay* display);
    ~ServerGrab();
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

  private:
    GdkDisplay* m_display;
};

// The calls that take and give back the grab: the toolkit's, unless a test counts them.
struct ServerGrabCalls
{
    void (*grab)(GdkDisplay*);
    void (*ungrab)(GdkDisplay*);
};
// Puts `calls` in place of those in use, and returns those.
ServerGrabCalls SwapServerGrabCalls(ServerGrabCalls calls);

// A window of the suite's that stands, or is about to stand, on the display.
struct PlaceClaim
{
    wxRect rect;         // frame included
    bool onTop = false;  // kept above the other windows
    long order = 0;      // the order it claimed in: it stands over those of its layer claimed before it
};

// Where a window of rectangle `wanted` (frame included), claimed `order`th, opens among
// `others` on work area `area`: at `wanted` (inside the area) when nothing is wrong there,
// else at the first step of a cascade (from the wanted place, then from the area's corner;
// then any place of the area a step apart) where it stands on no other's place and no
// window standing over another covers that one's title bar (`titleBar` high). A window
// stands over those of its layer (kept on top or not) claimed before it, under those claimed
// after it. A cascade that meets the area's far edge wraps to a new column or row. Where
// every step is wrong, the first that stands on the fewest others' places, then leaves the
// fewest windows wholly covered (nothing of them shows to bring them up by), then the fewest
// title bars with nothing to take them by: a title bar is taken only where its whole height
// shows, a step wide left of its buttons (a window as large as the screen has nowhere else
// to go).
wxPoint PlaceApart(const wxRect& wanted, bool onTop, const std::vector<PlaceClaim>& others, const wxRect& area,
                   int titleBar, long order = std::numeric_limits<long>::max());

// Where a window of rectangle `window` (frame included), claimed `order`th, goes when its size
// changed while it stands on work area `area` among `others`: shrunk to the area, then left
// where it stands when it lies inside the area, else moved the least that brings it inside.
// Where that place stands on another's place, leaves a window wholly covered or leaves a
// title bar with nothing to be taken by (by the rules of PlaceApart), it goes to the nearest
// place a step apart that leaves the fewest of those; a title bar it covers only a part of
// is no reason to move further (a keypad grown past the screen's bottom goes up by what
// passes, over the keypad cascaded before it as it stood).
wxRect RefitApart(const wxRect& window, bool onTop, const std::vector<PlaceClaim>& others, const wxRect& area,
                  int titleBar, long order = std::numeric_limits<long>::max());

// Where a window that is not kept on top, standing at its claim `window` among `others`, goes
// when a window kept on top covers its title bar so that nothing of it is left to take it by:
// the window kept on top keeps its place, and this one moves to the nearest place a step
// apart (the least move) where every title bar keeps a stretch to be taken by, no window is
// wholly covered and none shares another's place. None when its title bar is not under a
// window kept on top, or no such place is left on the area (it stays covered).
std::optional<wxPoint> OutFromUnderOnTop(const PlaceClaim& window, const std::vector<PlaceClaim>& others,
                                         const wxRect& area, int titleBar);

// The place, RefitApart among the claims on its display (none for a window that keeps its own
// place), of a main window standing on the display whose size changed while it stands at
// `window` (frame included) on work area `area`, its claim renewed there; none for a window
// that holds no claim or has not been mapped yet (those are fitted as every other window).
std::optional<wxRect> RefitClaimedPlace(wxTopLevelWindow* w, const wxRect& window, const wxRect& area);

// A main window standing on the display whose size changed inside the work area (a keypad
// that grew its line under the keys) claims the size it has now, at the place it claimed.
void ClaimNewSize(wxTopLevelWindow* w);

// The suite's windows that stand or are about to stand on the window's display, itself left
// out, by their claims.
std::vector<PlaceClaim> ClaimsOnDisplay(const wxTopLevelWindow* self);

// Claims a place for a main window (one without a parent) about to be mapped for the first
// time and moves it there; false when it claimed none (a window with a parent, one mapped
// before, one not on X). Claiming again before the map renews the claim in its first order.
// Programs started together map their windows in any order: as it is mapped, a window is
// stacked once under the windows of its layer that claimed after it and stand already.
bool ClaimFirstPlace(wxTopLevelWindow* w);
// The window's place is its program's own rule: it claims the place it opens at whatever
// the others claimed, and they step off it. Called before the window is first shown.
void KeepOwnPlace(wxTopLevelWindow* w);

// A window shown on a screen without a window manager, as the keeping of the windows kept on
// top looks at it: its X window, whether it is kept on top (_NET_WM_STATE_ABOVE) and the
// window it is a box or dialog of (WM_TRANSIENT_FOR, 0 for none).
struct StackedWindow
{
    unsigned long x = 0;
    bool above = false;
    unsigned long owner = 0;
};

// The restack that puts the windows kept on top back over the others: `raised`, bottom
// first, each stacked just over the one before it, the first just over `over`.
struct LayerRaise
{
    unsigned long over = 0;
    std::vector<unsigned long> raised;  // none: every window kept on top stands over the others
};

// What a window manager's layer of windows kept on top would make of `stacked` (the shown
// windows, bottom first): the windows kept on top, of any program, with the boxes and
// dialogs that stand over them by WM_TRANSIENT_FOR, stand over every other window, in the
// order they stand in now (two kept on top never swap; a box stays over its owner). A box of
// a window that is not kept on top is no part of the layer: a window kept on top of another
// program may stand over it, as under a window manager. Only those of the layer under the
// topmost window of the others move, to just over it; nothing when none stands under it.
LayerRaise KeptOnTopRaise(const std::vector<StackedWindow>& stacked);

// On a screen without a window manager, where nothing else keeps them there: the screen's
// windows kept on top, and their boxes, go back over any other window raised over them (the
// rule of KeptOnTopRaise). Called at the end of each raise the program makes of its own
// windows, and as each of them is mapped (a box's map follows the toolkit's raise of the
// window it stands over). Nothing under a window manager, or when nothing stands over them.
void KeepKeptOnTopOver();

// A window of the program's made kept on top once it is being shown (a box shown while a
// notice stands on top) says so on the X server too: on a bare screen the toolkit writes a
// window's _NET_WM_STATE only as it maps it, and no window manager keeps it after that.
void MarkKeptOnTop(WXWidget window);

// Installs, once, for every window of the program's own (not the toolkit's dialogs) about to
// be mapped: a main window's claim, and the move on the server to the place the program gave
// it. Called by InstallWindowFit.
void KeepAskedPlaceOnMap();
