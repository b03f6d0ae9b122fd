// Every top-level window and dialog of the programs fits the work area of the screen it
// opens on: a window larger than the work area is shrunk to it (its sizers then scroll or
// squeeze), and a window that would stand partly off the work area is centred on its
// parent, or on the work area when it has none, and kept inside it. The window manager's
// frame counts: the toolkit's sizes of a top-level window include the frame once the
// window manager has told it.
//
// InstallWindowFit() makes this happen for every top-level window the program shows, when
// it is created on the screen, each time it is shown, and each time its size changes while
// it stands partly off the work area (a window manager places and frames a shown window
// some moments later, and the toolkit learns its real size only then; called once at
// start-up, by CAppStartUI::SetNames); FitToWorkArea() does it for one window now. The
// geometry is a plain function of rectangles, FitRect().
#pragma once

#include <wx/gdicmn.h>

class wxAboutDialogInfo;
class wxTopLevelWindow;
class wxWindow;

// Where a window of rectangle `window` goes on work area `area`: shrunk to fit, then
// left where it is when it lies inside the area, else centred on `parent` (when given
// and not empty) or on the area, and moved inside the area.
wxRect FitRect(const wxRect& window, const wxRect& area, const wxRect* parent);

// The work area of the display that shows `w` (the first display when none does).
wxRect WorkAreaOf(const wxWindow* w);

// Fits `w` to the work area of its display, centred on its parent window when it must move.
// `centre` centres the window on its parent (or the area) even when it already fits.
void FitToWorkArea(wxTopLevelWindow* w, bool centre = false);

// Installs the fit for every top-level window each time it is shown, and Escape closing
// dialogs without a Cancel button and secondary windows (frames with a parent). Calling
// it again changes nothing.
void InstallWindowFit();

// The toolkit's About box with the program's own icon (the icon of the parent's
// top-level window, else the desktop's picture of a program) instead of the desktop's
// missing-image picture.
void ShowAboutBox(wxAboutDialogInfo info, wxWindow* parent);
