#include "ui/ScreenFrame.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Calls `read` with the X display, the X window and the toolkit's scale of the widget's
// window, under an error trap (the window may be destroyed on the server at any moment,
// and an X error must not end the program); false without an X window or on an error.
template <typename Read>
bool ReadX(WXWidget window, Read read)
{
    if (window == nullptr || !GTK_IS_WIDGET(window))
        return false;
    GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window));
    if (w == nullptr || !GDK_IS_X11_WINDOW(w))
        return false;
    GdkDisplay* display = gdk_window_get_display(w);
    gdk_x11_display_error_trap_push(display);
    const bool ok = read(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(w), std::max(1, gdk_window_get_scale_factor(w)));
    return gdk_x11_display_error_trap_pop(display) == 0 && ok;
}

// Calls `read` with the default X display under an error trap; false off X or on an error.
template <typename Read>
bool ReadDefaultX(Read read)
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display))
        return false;
    gdk_x11_display_error_trap_push(display);
    const bool ok = read(GDK_DISPLAY_XDISPLAY(display));
    return gdk_x11_display_error_trap_pop(display) == 0 && ok;
}

// The extents a window manager has set on an X window, in X pixels.
bool ExtentsInX(Display* d, Window x, FrameExtents& e)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool got = XGetWindowProperty(d, x, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                                        &type, &format, &items, &after, &data) == Success &&
                     data != nullptr && format == 32 && items == 4;
    if (got) {
        const long* p = reinterpret_cast<const long*>(data);
        e = FrameExtents{static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]), static_cast<int>(p[3])};
    }
    if (data != nullptr)
        XFree(data);
    return got;
}

}  // namespace

bool WindowManagerTellsFrames()
{
    GdkScreen* screen = gdk_screen_get_default();
    return screen != nullptr && GDK_IS_X11_SCREEN(screen) &&
           gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"));
}

std::optional<FrameExtents> FrameExtentsOf(WXWidget window)
{
    FrameExtents e;
    const bool ok = ReadX(window, [&](Display* d, Window x, int scale) {
        if (!ExtentsInX(d, x, e))
            return false;
        // The extents are in X pixels; the toolkit counts in its own (scaled) units.
        e = FrameExtents{e.left / scale, e.right / scale, e.top / scale, e.bottom / scale};
        return true;
    });
    return ok ? std::optional<FrameExtents>(e) : std::nullopt;
}

std::optional<FrameExtents> FrameExtentsOfXWindow(unsigned long window)
{
    FrameExtents e;
    return ReadDefaultX([&](Display* d) { return ExtentsInX(d, window, e); }) ? std::optional<FrameExtents>(e)
                                                                                : std::nullopt;
}

namespace {

// The rectangle a mapped X window covers, the frame its window manager told included, in X
// pixels.
bool FramedInX(Display* d, Window x, wxRect& r)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, x, &a) || a.map_state != IsViewable)
        return false;
    int rx = 0, ry = 0;
    Window child = None;
    if (!XTranslateCoordinates(d, x, a.root, 0, 0, &rx, &ry, &child))
        return false;
    r = wxRect(rx, ry, a.width, a.height);
    if (FrameExtents e; ExtentsInX(d, x, e))
        r = wxRect(r.x - e.left, r.y - e.top, r.width + e.left + e.right, r.height + e.top + e.bottom);
    return true;
}

}  // namespace

std::optional<wxRect> FramedRectOf(WXWidget window)
{
    wxRect r;
    const bool ok = ReadX(window, [&](Display* d, Window x, int scale) {
        if (!FramedInX(d, x, r))
            return false;
        r = wxRect(r.x / scale, r.y / scale, r.width / scale, r.height / scale);
        return true;
    });
    return ok ? std::optional<wxRect>(r) : std::nullopt;
}

std::optional<wxRect> FramedRectOfXWindow(unsigned long window)
{
    wxRect r;
    return ReadDefaultX([&](Display* d) { return FramedInX(d, window, r); }) ? std::optional<wxRect>(r) : std::nullopt;
}

bool IsPlacedOnScreen(WXWidget window)
{
    if (!FramedRectOf(window))
        return false;
    return !WindowManagerTellsFrames() || FrameExtentsOf(window).has_value();
}

FrameExtents ExpectedFrame(WXWidget window, WXWidget like)
{
    if (const std::optional<FrameExtents> e = FrameExtentsOf(window))
        return *e;
    if (!WindowManagerTellsFrames())
        return FrameExtents{};
    if (const std::optional<FrameExtents> e = FrameExtentsOf(like))
        return *e;
    return FrameExtents{};
}
