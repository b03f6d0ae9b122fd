// What a window manager makes of a top-level window on X. A window manager takes a shown
// window some moments later (it reparents it into a frame of its own, sets the frame's
// extents, places it and tells the program through ConfigureNotify), so the toolkit's
// idea of a window's place and size lags behind what the user sees. These read what the
// X server has now. Without a window manager a window has no frame.
//
// The functions take the toolkit's widget of a top-level window (wxWindow::GetHandle(),
// or a dialog of the toolkit's own); they answer nothing off X.
#pragma once

#include <optional>

#include <wx/defs.h>
#include <wx/gdicmn.h>

// The widths of the frame a window manager draws around a window.
struct FrameExtents
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

// True when a window manager runs on the default screen and tells the frames it draws
// (it supports _NET_FRAME_EXTENTS).
bool WindowManagerTellsFrames();

// The extents the window manager has set on the window; none before it has, without a
// window manager, or while the window is not on X.
std::optional<FrameExtents> FrameExtentsOf(WXWidget window);

// The same for an X window of any program on the default display, in X pixels.
std::optional<FrameExtents> FrameExtentsOfXWindow(unsigned long window);

// The rectangle the window covers on the screen now, its frame included; none while the
// window is not shown.
std::optional<wxRect> FramedRectOf(WXWidget window);

// The same for an X window of any program on the default display, by its X window, in X
// pixels; none while it is not mapped.
std::optional<wxRect> FramedRectOfXWindow(unsigned long window);

// True once the window is on the screen as the user sees it: shown and, under a window
// manager that tells frames, framed by it.
bool IsPlacedOnScreen(WXWidget window);

// The frame `window` would have under the window manager now running: its own once set,
// else that of `like` (a window of the same kind, its parent say), else none.
FrameExtents ExpectedFrame(WXWidget window, WXWidget like);
