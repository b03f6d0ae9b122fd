#include "ToolXWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <thread>

namespace tooltest {

namespace {

bool OwnedBy(Display* d, Window w, Atom pidAtom, int pid)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    const bool mine = XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                         &value) == Success &&
                      value && items == 1 && static_cast<int>(*reinterpret_cast<unsigned long*>(value)) == pid;
    if (value)
        XFree(value);
    return mine;
}

// The toolkit's UTF-8 title: the older WM_NAME of a Russian title is compound text, which
// XFetchName does not hand out.
bool Titled(Display* d, Window w, const std::string& title)
{
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    std::string name;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &value) == Success &&
        value && type == utf8 && format == 8)
        name.assign(reinterpret_cast<const char*>(value), items);
    if (value)
        XFree(value);
    return name.rfind(title, 0) == 0;
}

}  // namespace

bool ShowsWindow(int pid, const std::string& title)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    bool shown = false;
    // The toolkit marks its windows with the process id; under a bare X server (no window
    // manager) a program's top-level windows are the root's own children.
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (pidAtom != None && XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !shown; ++i) {
            XWindowAttributes attr{};
            shown = OwnedBy(d, children[i], pidAtom, pid) && Titled(d, children[i], title) &&
                    XGetWindowAttributes(d, children[i], &attr) && attr.map_state == IsViewable;
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(d);
    return shown;
}

bool WaitForWindow(int pid, const std::string& title, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ShowsWindow(pid, title))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ShowsWindow(pid, title);
}

}  // namespace tooltest
