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
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool got = XGetWindowProperty(d, x, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                                            XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
                         data != nullptr && format == 32 && items == 4;
        if (got) {
            // The extents are in X pixels; the toolkit counts in its own (scaled) units.
            const long* p = reinterpret_cast<const long*>(data);
            e = FrameExtents{static_cast<int>(p[0]) / scale, static_cast<int>(p[1]) / scale,
                             static_cast<int>(p[2]) / scale, static_cast<int>(p[3]) / scale};
        }
        if (data != nullptr)
            XFree(data);
        return got;
    });
    return ok ? std::optional<FrameExtents>(e) : std::nullopt;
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
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, x, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success &&
        data != nullptr && format == 32 && items == 4) {
        const long* e = reinterpret_cast<const long*>(data);
        r = wxRect(r.x - static_cast<int>(e[0]), r.y - static_cast<int>(e[2]), r.width + static_cast<int>(e[0] + e[1]),
                   r.height + static_cast<int>(e[2] + e[3]));
    }
    if (data != nullptr)
        XFree(data);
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
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display))
        return std::nullopt;
    wxRect r;
    gdk_x11_display_error_trap_push(display);
    const bool ok = FramedInX(GDK_DISPLAY_XDISPLAY(display), window, r);
    return gdk_x11_display_error_trap_pop(display) == 0 && ok ? std::optional<wxRect>(r) : std::nullopt;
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
