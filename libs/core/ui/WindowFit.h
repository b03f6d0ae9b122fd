// Every top-level window and dialog of the programs fits the work area of the screen it
// opens on: a window larger than the work area is shrunk to it (its sizers then scroll or
// squeeze), and a window that would stand partly off the work area is centred on its
// parent, or on the work area when it has none, and kept inside it; a main window already on
// the display whose size changed (a keypad that grew a line) moves instead the least that
// brings it inside, and steps off the places of the suite's other windows on the display as
// its first place did (RefitClaimedPlace). The window manager's frame counts: the toolkit's
// sizes of a top-level window include the frame once the window manager has told it.
//
// InstallWindowFit() makes this happen for every top-level window the program shows, when
// it is created on the screen, each time it is shown, and each time its size changes while
// it stands partly off the work area (a window manager places and frames a shown window
// some moments later, and the toolkit learns its real size only then; called once at
// start-up, by CAppStartUI::SetNames); FitToWorkArea() does it for one window now. The
// geometry is a plain function of rectangles, FitRect(). The toolkit's own dialogs are
// kept inside by StandardDialogFit.
#pragma once

#include <wx/gdicmn.h>

class wxAboutDialogInfo;
class wxSplitterWindow;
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

// Where a splitter's sash goes in a room of `room` pixels across the split (its sash
// `sash` pixels wide) when it stands at `wanted`: there when the far pane keeps at least
// `least` pixels, else as far on as leaves it that much; a room too small for two such
// panes is shared in half. (The near pane is the person's choice and is left alone: a
// smaller room only ever eats the far one.)
int SashInside(int wanted, int room, int sash, int least);
// The same for `splitter` at its size now, each pane at least a fifth of the room (and the
// splitter's minimum pane size).
int SashInside(const wxSplitterWindow* splitter, int wanted);

// Keeps the sash of `splitter` inside it whenever it shrinks: a frame laid out on a larger
// screen, or for a larger window, and then made smaller keeps both its panes in view (the
// far pane vanished under a sash left where it stood).
void KeepSashInside(wxSplitterWindow* splitter);

// Installs the fit for every top-level window each time it is shown, and Escape closing
// dialogs without a Cancel button and secondary windows (frames with a parent), the place
// of windows before they are mapped (KeepAskedPlaceOnMap: the program's own place under a
// window manager, a place of its own for each main window on the display), and starts the
// watch of modal windows (TavrModalWindows), which keeps each above the window it opens
// over. Calling it again changes nothing.
void InstallWindowFit();

// While it lives, the toolkit's own dialogs that open (the file and folder choosers, print,
// page setup, colour, font, message and About boxes) are no larger than the work area of
// the screen they open on and stand inside it, frame included: GTK's file chooser opens at
// a size of its own whatever the screen, and GTK centres its dialogs on their parent
// without counting the window manager's frame. Each standard dialog is opened under one:
//     StandardDialogFit fit(this);
//     if (dialog.ShowModal() == wxID_OK) ...
class StandardDialogFit
{
public:
    // `parent`: the window the dialog opens over (its screen counts when the dialog does
    // not say which window it belongs to).
    explicit StandardDialogFit(wxWindow* parent);
    ~StandardDialogFit();
    StandardDialogFit(const StandardDialogFit&) = delete;
    StandardDialogFit& operator=(const StandardDialogFit&) = delete;

    // Keeps the standard dialogs fitted for as long as `window` is open: a window that
    // opens them of its own accord (a print preview's Print button).
    static void WhileOpen(wxTopLevelWindow* window);

    wxWindow* Parent() const { return m_Parent; }

private:
    wxWindow* m_Parent;
};

// The toolkit's About box with the program's own icon (the icon of the parent's
// top-level window, else the desktop's picture of a program) instead of the desktop's
// missing-image picture.
void ShowAboutBox(wxAboutDialogInfo info, wxWindow* parent);
