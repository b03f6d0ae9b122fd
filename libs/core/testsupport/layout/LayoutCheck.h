// The layout check of the window tests: walks a shown top-level window and lists what a
// person would see as broken on the screen it is on.
//   - the window, or a control, lies outside the screen's work area (a control inside a
//     scrolled window may lie outside its parent: it is scrolled to);
//   - a control's text is wider or taller than the control (the toolkit's text extent of
//     the label, of a list's column header or cell, against the control's size);
//   - two shown sibling controls overlap;
//   - a button shows neither a label nor a picture.
// Each problem is one line naming the window path (class and label of every level).
//
// A window manager places and frames a shown window some moments later, so each window
// is measured once it stands where the user sees it (AwaitPlaced), and by the X server's
// account of it, frame included.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <wx/defs.h>
#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

namespace tavrlayout {

std::vector<std::string> CheckLayout(wxTopLevelWindow* window);

// Waits, handling the toolkit's events, until the window stands where the user sees it:
// shown on the X server, framed by the window manager when one runs, and unchanged over
// two rounds through the window manager (what it was asked before a round is done by its
// end), over more while the toolkit's idea of its place is not the server's. False when
// the window did not settle within `limit`; a hidden window has nothing to wait for.
bool AwaitPlaced(wxTopLevelWindow* window, std::chrono::milliseconds limit = std::chrono::seconds(5));

// One round: the toolkit's events handled, a round trip through the window manager (without
// one, through the X server), and the events that came of it handled. What the program asked
// of the window manager before it is done by its end.
void SettleRound(std::chrono::milliseconds limit = std::chrono::seconds(5));

// The same for a dialog of the toolkit's own (the file chooser behind wxFileDialog, the
// print dialog), by its widget: the rectangle it covers, frame included, once settled.
std::optional<wxRect> AwaitPlacedDialog(WXWidget dialog, std::chrono::milliseconds limit = std::chrono::seconds(5));

// Every shown top-level window of the program, checked; the problems of all of them.
std::vector<std::string> CheckShownWindows();

// The problems as one text for a test's failure message ("" when none).
std::string Describe(const std::vector<std::string>& problems);

// The languages a layout test checks, true for English: the one TAVR_LAYOUT_LANG names
// ("rus" or "enu"; CTest runs each in a process of its own), else both.
std::vector<bool> Languages();

// The screen's size as "WxH", with "-<window manager>" under one (for the names of
// screenshots and failure messages).
std::string ScreenName();

// Saves a picture of the window under <build>/screenshots/layout/<name>.png when the
// environment variable TAVR_LAYOUT_SHOTS is set; false when nothing was written.
bool LayoutShot(wxTopLevelWindow* window, const std::string& name);

// The same for a dialog of the toolkit's own, by its widget, as it stands now.
bool DialogShot(WXWidget dialog, const std::string& name);

// LayoutShot of the window under `name`, then CheckShownWindows: "" when nothing is wrong,
// else the problems under a line naming the picture and the screen (a test's failure text).
std::string ShotAndCheck(wxTopLevelWindow* window, const std::string& name);

}  // namespace tavrlayout
