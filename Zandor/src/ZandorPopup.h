// Every context menu of the console opens here. While a menu is open the window thread runs
// inside the menu's own loop, below the handler that opened it: the window the menu belongs
// to must outlive it. A rebuild of the main frame asked for meanwhile (a control room of
// the other view kind chosen by the same right click) waits until the menu has closed; a
// window that goes anyway closes its menu, so that the thread leaves the menu's loop and
// the console can still end.
#pragma once

#include <wx/gdicmn.h>

#include <functional>

class wxMenu;
class wxWindow;

class CZandorPopup
{
public:
    // Shows `menu` over `owner` (at `pos` in its client coordinates, or at the pointer) and
    // returns once it has closed and its command, if one was chosen, has run: true, or
    // false when `owner` was destroyed meanwhile (the caller touches nothing of it then).
    static bool Popup(wxWindow* owner, wxMenu& menu, const wxPoint& pos = wxDefaultPosition);
    // Whether a menu is open now; the innermost one, or null.
    static bool IsOpen();
    static wxMenu* Current();
    // What to do once the last open menu has closed (one listener: the console's windows);
    // null to forget it.
    static void SetOnClosed(std::function<void()> onClosed);
};
