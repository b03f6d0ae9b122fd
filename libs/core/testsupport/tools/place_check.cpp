// Looks at the main windows of the suite's programs on the display as a person sees them:
// each window that holds a place claim (_TAVR_WINDOW_PLACE) and is shown, where it stands
// with the window manager's frame, where it stands in the stacking order, and what it claimed.
//   tavr_place_check list    one window a line: pid, x, y, width, height (frame included),
//                            stacking place (bottom 0), title bar height, claim, the order
//                            it claimed in, title
//   tavr_place_check check   the same, then one line for each fault, exit 1 when any:
//     - a window stands elsewhere than its claim names (it was placed again after its map);
//     - a window stands partly off the screen;
//     - two windows stand on one place (corners closer than half a cascade step), neither
//       as large as the screen;
//     - a window stands over one of another program's claimed after it (those kept on top
//       counted over the others): windows started together stand in the order they claimed.
//       A window with a box or modal window of its program open is left out: a box that
//       opens brings the window it belongs to forward;
//     and a note for each window stacked over another that covers a part of its title bar
//     (the frame's top, at least 24 pixels: a bare screen's window is taken by its top),
//     for each title bar the windows over it leave nothing of to take it by (no stretch of a
//     cascade step left of its buttons where the bar's whole height shows), and for each
//     window the windows stacked over it cover wholly; for a title bar left with nothing under
//     a window kept on top, the window it stays under (a window covered so moves out from
//     under it wherever the screen has room). Windows as large as the screen, which
//     have nowhere else to go, are left out of these.
//   tavr_place_check check-uncovered   as check, and each such note a fault (a screen with
//                            room for every window a step apart).
// Exit 2 on a usage or display error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// What a person takes a window by: a stretch of its title bar at least a cascade's step wide,
// left of the buttons at its right end.
constexpr long kGrab = 32;
constexpr long kButtons = 64;

struct Rect {
    long x = 0, y = 0, w = 0, h = 0;
    bool Intersects(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

struct Shown {
    Window window = None;
    long pid = 0;
    Rect framed;
    Rect claim;
    int stack = -1;
    long order = 0;  // the order it claimed in
    bool onTop = false;
    bool boxOpen = false;  // a box or modal window of its program stands shown
    long titleBar = 24;
    std::string title;
};

bool Cardinals(Display* d, Window w, const char* name, Atom kind, std::vector<long>& out)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    out.clear();
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, kind, &type, &format, &count, &after,
                           &data) != Success)
        return false;
    if (data != nullptr && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            out.push_back(static_cast<long>(static_cast<int>(reinterpret_cast<unsigned long*>(data)[i])));
    if (data != nullptr)
        XFree(data);
    return !out.empty();
}

std::string TitleOf(Display* d, Window w)
{
    XTextProperty text{};
    std::string title;
    if (XGetWMName(d, w, &text) && text.value != nullptr) {
        char** list = nullptr;
        int n = 0;
        if (XmbTextPropertyToTextList(d, &text, &list, &n) >= Success && n > 0 && list != nullptr)
            title = list[0];
        else
            title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        if (list != nullptr)
            XFreeStringList(list);
        XFree(text.value);
    }
    return title;
}

// The child of the root that holds `w` (the window manager's frame, or the window itself).
Window TopOf(Display* d, Window w)
{
    for (;;) {
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count))
            return None;
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == None)
            return w;
        w = parent;
    }
}

// The claimed windows shown on the display (`out`) and every shown window of the programs, those
// that name their process (`clients`), down to the client windows inside a window manager's
// frames.
void Collect(Display* d, Window parent, int depth, std::vector<Shown>& out, std::vector<Window>& clients)
{
    Window root = None, up = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        std::vector<long> claim, process;
        XWindowAttributes a;
        const bool named = Cardinals(d, children[i], "_NET_WM_PID", XA_CARDINAL, process);
        if (named && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
            clients.push_back(children[i]);
        if (Cardinals(d, children[i], "_TAVR_WINDOW_PLACE", XA_CARDINAL, claim) && claim.size() >= 4) {
            if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
                continue;
            Shown s;
            s.window = children[i];
            int x = 0, y = 0;
            Window child = None;
            XTranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child);
            std::vector<long> frame;
            if (!Cardinals(d, children[i], "_NET_FRAME_EXTENTS", XA_CARDINAL, frame) || frame.size() < 4)
                frame.assign(4, 0);
            s.framed = {x - frame[0], y - frame[2], a.width + frame[0] + frame[1], a.height + frame[2] + frame[3]};
            s.claim = {claim[0], claim[1], claim[2], claim[3]};
            s.order = claim.size() >= 7 ? claim[6] : 0;
            s.onTop = claim.size() >= 5 && claim[4] != 0;
            s.titleBar = std::max(24L, frame[2]);
            std::vector<long> pid;
            if (Cardinals(d, children[i], "_NET_WM_PID", XA_CARDINAL, pid))
                s.pid = pid[0];
            s.title = TitleOf(d, children[i]);
            out.push_back(s);
        } else if (depth > 0 && !named) {
            Collect(d, children[i], depth - 1, out, clients);
        }
    }
    if (children != nullptr)
        XFree(children);
}

// True when a window of `clients` other than the claimed window stands over it as a box does
// (its transient, or that of one that is) or is a modal window of its program.
bool BoxOpenOver(Display* d, const Shown& s, const std::vector<Window>& clients)
{
    const Atom modal = XInternAtom(d, "_NET_WM_STATE_MODAL", False);
    for (const Window c : clients) {
        if (c == s.window)
            continue;
        Window x = c, up = None;
        for (int i = 0; i < 8 && XGetTransientForHint(d, x, &up) && up != None && up != x; ++i, x = up)
            if (up == s.window)
                return true;
        std::vector<long> pid, state;
        if (Cardinals(d, c, "_NET_WM_PID", XA_CARDINAL, pid) && pid[0] == s.pid &&
            Cardinals(d, c, "_NET_WM_STATE", XA_ATOM, state) &&
            std::find(state.begin(), state.end(), static_cast<long>(modal)) != state.end())
            return true;
    }
    return false;
}

// True when the rectangles of `over` together leave nothing of `r` showing: the edges of those
// cut `r` into cells, each covered whole or not at all.
bool WhollyCovered(const Rect& r, const std::vector<Rect>& over)
{
    std::vector<long> xs{r.x, r.x + r.w}, ys{r.y, r.y + r.h};
    for (const Rect& o : over) {
        xs.insert(xs.end(), {std::clamp(o.x, r.x, r.x + r.w), std::clamp(o.x + o.w, r.x, r.x + r.w)});
        ys.insert(ys.end(), {std::clamp(o.y, r.y, r.y + r.h), std::clamp(o.y + o.h, r.y, r.y + r.h)});
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j)
            if (xs[i] < xs[i + 1] && ys[j] < ys[j + 1] &&
                std::none_of(over.begin(), over.end(), [&](const Rect& o) {
                    return o.x <= xs[i] && xs[i] < o.x + o.w && o.y <= ys[j] && ys[j] < o.y + o.h;
                }))
                return false;
    return true;
}

std::string Text(const Rect& r)
{
    return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

// The suite's windows shown on the screen, bottom first, read under a grab of the server so
// that none moves or restacks meanwhile; the screen's size.
std::vector<Shown> ReadScreen(Display* d, XWindowAttributes& screen)
{
    const Window root = DefaultRootWindow(d);
    XGrabServer(d);
    std::vector<Shown> shown;
    std::vector<Window> clients;
    Collect(d, root, 3, shown, clients);
    for (Shown& s : shown)
        s.boxOpen = BoxOpenOver(d, s, clients);
    Window r = None, up = None, *tops = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, root, &r, &up, &tops, &count)) {
        for (Shown& s : shown) {
            const Window top = TopOf(d, s.window);
            for (unsigned i = 0; i < count; ++i)
                if (tops[i] == top)
                    s.stack = static_cast<int>(i);
        }
        if (tops != nullptr)
            XFree(tops);
    }
    XGetWindowAttributes(d, root, &screen);
    XUngrabServer(d);
    std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.stack < b.stack; });
    return shown;
}

// The faults of the windows' places, each printed (with `strict` a covered title bar or
// window is one too, else a note).
int Faults(const std::vector<Shown>& shown, const XWindowAttributes& screen, bool strict)
{
    const auto fills = [&](const Rect& f) { return f.w >= screen.width && f.h >= screen.height; };
    int faults = 0;
    for (const Shown& a : shown) {
        if (Text(a.claim) != Text(a.framed)) {
            std::printf("fault: %s (%ld) stands at %s, its claim names %s\n", a.title.c_str(), a.pid,
                        Text(a.framed).c_str(), Text(a.claim).c_str());
            ++faults;
        }
        const Rect bar{a.framed.x, a.framed.y, a.framed.w, a.titleBar};
        for (const Shown& b : shown) {
            if (&a == &b)
                continue;
            if (&a < &b && std::labs(a.framed.x - b.framed.x) < 16 && std::labs(a.framed.y - b.framed.y) < 16 &&
                !fills(a.framed) && !fills(b.framed)) {
                std::printf("fault: %s (%ld) and %s (%ld) stand on one place, %s and %s\n", a.title.c_str(), a.pid,
                            b.title.c_str(), b.pid, Text(a.framed).c_str(), Text(b.framed).c_str());
                ++faults;
            }
            if (a.stack > b.stack && a.pid != b.pid && !a.boxOpen && std::pair(a.onTop, a.order) < std::pair(b.onTop, b.order)) {
                std::printf("fault: %s (%ld, claimed %ld) stands over %s (%ld, claimed %ld)\n", a.title.c_str(), a.pid,
                            a.order, b.title.c_str(), b.pid, b.order);
                ++faults;
            }
            if (b.stack > a.stack && !fills(b.framed) && b.framed.Intersects(bar)) {
                std::printf("%s: %s (%ld) at %s covers the title bar of %s (%ld) at %s\n", strict ? "fault" : "note",
                            b.title.c_str(), b.pid, Text(b.framed).c_str(), a.title.c_str(), a.pid,
                            Text(a.framed).c_str());
                faults += strict ? 1 : 0;
            }
        }
        // What the windows over it leave of the title bar, its buttons (the right end) left
        // out: a stretch is taken by only where the bar's whole height shows.
        std::vector<std::pair<long, long>> taken;
        std::vector<Rect> over;
        const long right = bar.x + std::max(1L, bar.w - kButtons);
        for (const Shown& b : shown)
            if (b.stack > a.stack && !fills(b.framed)) {
                over.push_back(b.framed);
                if (b.framed.y < bar.y + bar.h && bar.y < b.framed.y + b.framed.h)
                    taken.emplace_back(b.framed.x, b.framed.x + b.framed.w);
            }
        if (!fills(a.framed) && WhollyCovered(a.framed, over)) {
            std::printf("%s: %s (%ld) at %s is wholly covered by the windows over it\n", strict ? "fault" : "note",
                        a.title.c_str(), a.pid, Text(a.framed).c_str());
            faults += strict ? 1 : 0;
        }
        std::sort(taken.begin(), taken.end());
        long widest = 0, from = bar.x;
        for (const auto& [l, r] : taken) {
            widest = std::max(widest, std::min(l, right) - from);
            from = std::max(from, r);
        }
        widest = std::max(widest, right - from);
        if (widest < std::min(kGrab, bar.w - kButtons)) {
            std::printf("%s: the title bar of %s (%ld) at %s has nothing left to be taken by\n",
                        strict ? "fault" : "note", a.title.c_str(), a.pid, Text(a.framed).c_str());
            faults += strict ? 1 : 0;
            // A window covered by one kept on top moves out from under it wherever the screen
            // has a place that leaves every title bar to be taken by: where it stays, none has.
            for (const Shown& b : shown)
                if (b.onTop && !a.onTop && b.stack > a.stack && !fills(b.framed) && b.framed.Intersects(bar))
                    std::printf("note: the title bar of %s (%ld) at %s stays under %s (%ld) at %s, kept on top: no "
                                "place on the screen leaves it free\n",
                                a.title.c_str(), a.pid, Text(a.framed).c_str(), b.title.c_str(), b.pid,
                                Text(b.framed).c_str());
        }
        if (a.framed.x < 0 || a.framed.y < 0 || a.framed.x + a.framed.w > screen.width ||
            a.framed.y + a.framed.h > screen.height) {
            std::printf("fault: %s (%ld) at %s stands off the screen\n", a.title.c_str(), a.pid,
                        Text(a.framed).c_str());
            ++faults;
        }
    }
    return faults;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool strict = argc == 2 && std::strcmp(argv[1], "check-uncovered") == 0;
    const bool check = strict || (argc == 2 && std::strcmp(argv[1], "check") == 0);
    if (argc != 2 || (!check && std::strcmp(argv[1], "list") != 0)) {
        std::fprintf(stderr, "usage: tavr_place_check list|check|check-uncovered\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "tavr_place_check: no display\n");
        return 2;
    }
    XWindowAttributes screen;
    const std::vector<Shown> shown = ReadScreen(d, screen);
    XCloseDisplay(d);
    for (const Shown& s : shown)
        std::printf("%ld %s stack %d title %ld claim %s order %ld %s\n", s.pid, Text(s.framed).c_str(), s.stack,
                    s.titleBar, Text(s.claim).c_str(), s.order, s.title.c_str());
    if (!check)
        return 0;
    return Faults(shown, screen, strict) == 0 ? 0 : 1;
}
