// Asks the windows of one process to close as a window manager does when its user presses
// Alt+F4 or a taskbar's close: a WM_PROTOCOLS client message naming WM_DELETE_WINDOW, sent
// to each of the process's shown top-level windows that take part in that protocol.
//   tavr_wm_close list PID     the process's shown top-level windows, one a line:
//                              id, x, y, width, height, title (frame excluded)
//   tavr_wm_close close PID    sends the message to each; prints how many were asked
// A window belongs to the process by its _NET_WM_PID. Exit 0 when at least one window was
// found, 1 when none was, 2 on a usage or display error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool PidOf(Display* d, Window w, long& pid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(d, "_NET_WM_PID", False);
    if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
        return false;
    const bool ok = data != nullptr && type == XA_CARDINAL && format == 32 && count == 1;
    if (ok)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return ok;
}

bool TakesDelete(Display* d, Window w)
{
    Atom* protocols = nullptr;
    int count = 0;
    bool takes = false;
    if (XGetWMProtocols(d, w, &protocols, &count)) {
        const Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
        for (int i = 0; i < count; ++i)
            takes = takes || protocols[i] == del;
        XFree(protocols);
    }
    return takes;
}

std::string TitleOf(Display* d, Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    std::string title;
    if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data != nullptr)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return title;
}

// The client windows of the screen: children of the root (bare X) or of a frame the window
// manager made (one level down), that carry the process's pid and are mapped.
void Collect(Display* d, Window w, long pid, int depth, std::vector<Window>& out)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        long p = 0;
        if (PidOf(d, children[i], p)) {
            if (p == pid)
                out.push_back(children[i]);
        } else if (depth < 3) {
            Collect(d, children[i], pid, depth + 1, out);
        }
    }
    if (children)
        XFree(children);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "list") != 0 && std::strcmp(argv[1], "close") != 0)) {
        std::fprintf(stderr, "usage: tavr_wm_close list|close PID\n");
        return 2;
    }
    const long pid = std::strtol(argv[2], nullptr, 10);
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "tavr_wm_close: cannot open the display\n");
        return 2;
    }
    std::vector<Window> windows;
    Collect(d, DefaultRootWindow(d), pid, 0, windows);
    int asked = 0;
    for (Window w : windows) {
        if (std::strcmp(argv[1], "list") == 0) {
            XWindowAttributes a;
            XGetWindowAttributes(d, w, &a);
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
            std::printf("0x%lx %d %d %d %d %s\n", w, x, y, a.width, a.height, TitleOf(d, w).c_str());
            continue;
        }
        if (!TakesDelete(d, w))
            continue;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        ++asked;
    }
    XSync(d, False);
    XCloseDisplay(d);
    if (std::strcmp(argv[1], "close") == 0)
        std::printf("%d\n", asked);
    return windows.empty() ? 1 : 0;
}
