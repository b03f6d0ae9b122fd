// The layout check of the window tests: walks a shown top-level window and lists what a
// person would see as broken on the screen it is on.
//   - the window, or a control, lies outside the screen's work area (a control inside a
//     scrolled window may lie outside its parent: it is scrolled to);
//   - a control's text is wider or taller than the control (the toolkit's text extent of
//     the label, of a list's column header or cell, against the control's size);
//   - two shown sibling controls overlap;
//   - a button shows neither a label nor a picture.
// Each problem is one line naming the window path (class and label of every level).
#pragma once

#include <string>
#include <vector>

class wxTopLevelWindow;
class wxWindow;

namespace tavrlayout {

std::vector<std::string> CheckLayout(wxTopLevelWindow* window);

// Every shown top-level window of the program, checked; the problems of all of them.
std::vector<std::string> CheckShownWindows();

// The problems as one text for a test's failure message ("" when none).
std::string Describe(const std::vector<std::string>& problems);

// The languages a layout test checks, true for English: the one TAVR_LAYOUT_LANG names
// ("rus" or "enu"; CTest runs each in a process of its own), else both.
std::vector<bool> Languages();

// The screen's size as "WxH" (for the names of screenshots and failure messages).
std::string ScreenName();

// Saves a picture of the window under <build>/screenshots/layout/<name>.png when the
// environment variable TAVR_LAYOUT_SHOTS is set; false when nothing was written.
bool LayoutShot(wxTopLevelWindow* window, const std::string& name);

// LayoutShot of the window under `name`, then CheckShownWindows: "" when nothing is wrong,
// else the problems under a line naming the picture and the screen (a test's failure text).
std::string ShotAndCheck(wxTopLevelWindow* window, const std::string& name);

}  // namespace tavrlayout
