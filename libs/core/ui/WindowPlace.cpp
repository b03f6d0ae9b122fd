#include "ui/WindowPlace.h"

#include "ui/ScreenFrame.h"
#include "ui/WindowFit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include <poll.h>

#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

ServerGrabCalls& GrabCallsInUse()
{
    static ServerGrabCalls calls{gdk_x11_display_grab, gdk_x11_display_ungrab};
    return calls;
}

ServerGrabCalls SwapServerGrabCalls(ServerGrabCalls calls) { return std::exchange(GrabCallsInUse(), calls); }

ServerGrab::ServerGrab(GdkDisplay* display) : m_display(display) { GrabCallsInUse().grab(m_display); }

ServerGrab::~ServerGrab()
{
    // What was asked under the grab is done before the others on the display go on.
    XSync(GDK_DISPLAY_XDISPLAY(m_display), False);
    GrabCallsInUse().ungrab(m_display);
    gdk_display_flush(m_display);
}

namespace {

// The X errors of the requests made in a scope (a window gone meanwhile) are the scope's to
// ignore, on every way out of it.
class ErrorTrap
{
  public:
    explicit ErrorTrap(GdkDisplay* display) : m_display(display) { gdk_x11_display_error_trap_push(m_display); }
    ~ErrorTrap() { gdk_x11_display_error_trap_pop_ignored(m_display); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

  private:
    GdkDisplay* m_display;
};

// Windows whose corners lie closer than half a step stand on one place.
constexpr int kStep = 32;
constexpr size_t kSteps = 64;
// The least of a title bar that must stay free for the user to take the window by (what a
// cascade's step leaves of it), and the right end of the bar, which holds its buttons.
constexpr int kGrab = kStep;
constexpr int kButtons = 2 * kStep;

wxRect TitleBarOf(const wxRect& r, int titleBar) { return wxRect(r.x, r.y, r.width, std::max(1, titleBar)); }

// True when the window of `a` stands over that of `b`: a window kept on top over one that is
// not, else the one claimed later.
bool Over(bool aOnTop, long aOrder, bool bOnTop, long bOrder) { return aOnTop != bOnTop ? aOnTop : aOrder > bOrder; }

// The widest stretch of the title bar, its buttons left out, that none of `over` covers any
// part of: a user takes a window by its title bar only where the whole height of it shows (a
// strip of a few pixels above another window is no grip).
int FreeStretch(wxRect bar, const std::vector<const wxRect*>& over)
{
    bar.width = std::max(1, bar.width - kButtons);
    std::vector<std::pair<int, int>> taken;
    for (const wxRect* o : over)
        if (o->y <= bar.GetBottom() && bar.y <= o->GetBottom())
            taken.emplace_back(o->x, o->GetRight() + 1);
    std::sort(taken.begin(), taken.end());
    int widest = 0, from = bar.x;
    for (const auto& [left, right] : taken) {
        widest = std::max(widest, std::min(left, bar.GetRight() + 1) - from);
        from = std::max(from, right);
    }
    return std::max(widest, bar.GetRight() + 1 - from);
}

// True when the windows of `over` together leave nothing of `r` showing.
bool WhollyCovered(const wxRect& r, const std::vector<const wxRect*>& over)
{
    // The edges of the covering windows cut `r` into cells, each covered whole or not at all.
    std::vector<int> xs{r.x, r.GetRight() + 1}, ys{r.y, r.GetBottom() + 1};
    for (const wxRect* o : over)
        if (o->Intersects(r)) {
            const wxRect part = o->Intersect(r);
            xs.insert(xs.end(), {part.x, part.GetRight() + 1});
            ys.insert(ys.end(), {part.y, part.GetBottom() + 1});
        }
    for (std::vector<int>* edges : {&xs, &ys}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j)
            if (std::none_of(over.begin(), over.end(), [&](const wxRect* o) { return o->Contains(xs[i], ys[j]); }))
                return false;
    return true;
}

// What is wrong with a window of rectangle `r`, claimed `order`th, among `others`, the worst
// first: places it shares with another (piled on it), windows it leaves wholly covered
// (itself under those over it included: nothing of such a window shows to bring it up by),
// and title bars it leaves with too little to be taken by; and title bars it covers a part of or has a part of
// its own covered, which only a place with nothing wrong avoids: where the screen has no room
// for that, the cascade's order decides among the places with the fewest of the others.
struct Wrongs
{
    int buried = 0;
    int shared = 0;
    int hidden = 0;
    int covered = 0;
    bool Fair() const { return buried == 0 && shared == 0 && hidden == 0; }
    bool Clean() const { return Fair() && covered == 0; }
    bool operator<(const Wrongs& o) const
    {
        return std::tuple(shared, buried, hidden) < std::tuple(o.shared, o.buried, o.hidden);
    }
};

Wrongs WrongsAt(const wxRect& r, bool onTop, long order, const std::vector<PlaceClaim>& others, int titleBar)
{
    Wrongs wrongs;
    // The windows over one of the others, this one left out.
    const auto overOther = [&](const PlaceClaim& o) {
        std::vector<const wxRect*> over;
        for (const PlaceClaim& p : others)
            if (&p != &o && Over(p.onTop, p.order, o.onTop, o.order))
                over.push_back(&p.rect);
        return over;
    };
    const auto hidden = [&](const PlaceClaim& o, const std::vector<const wxRect*>& over) {
        return FreeStretch(TitleBarOf(o.rect, titleBar), over) < std::min(kGrab, o.rect.width - kButtons);
    };
    std::vector<const wxRect*> overThis;
    for (const PlaceClaim& o : others) {
        if (std::abs(o.rect.x - r.x) < kStep / 2 && std::abs(o.rect.y - r.y) < kStep / 2)
            ++wrongs.shared;
        if (Over(onTop, order, o.onTop, o.order)) {
            if (r.Intersects(o.rect)) {
                // Counted only where this window takes the last of it.
                std::vector<const wxRect*> over = overOther(o);
                const bool hiddenBefore = hidden(o, over), buriedBefore = WhollyCovered(o.rect, over);
                over.push_back(&r);
                if (r.Intersects(TitleBarOf(o.rect, titleBar))) {
                    ++wrongs.covered;
                    if (!hiddenBefore && hidden(o, over))
                        ++wrongs.hidden;
                }
                if (!buriedBefore && WhollyCovered(o.rect, over))
                    ++wrongs.buried;
            }
        } else {
            overThis.push_back(&o.rect);
            if (o.rect.Intersects(TitleBarOf(r, titleBar)))
                ++wrongs.covered;
        }
    }
    if (FreeStretch(TitleBarOf(r, titleBar), overThis) < std::min(kGrab, r.width - kButtons))
        ++wrongs.hidden;
    if (WhollyCovered(r, overThis))
        ++wrongs.buried;
    return wrongs;
}

wxPoint Inside(wxPoint p, const wxSize& size, const wxRect& area)
{
    p.x = std::clamp(p.x, area.x, std::max(area.x, area.GetRight() + 1 - size.x));
    p.y = std::clamp(p.y, area.y, std::max(area.y, area.GetBottom() + 1 - size.y));
    return p;
}

// The places of a cascade along one axis of the area, from `at` (inside it) on: a step at a
// time up to the far edge (`room` past `start`), the edge itself where the steps miss it,
// then wrapped round to the near edge, on the same steps, back up to `at`.
std::vector<int> CascadeAxis(int at, int start, int room)
{
    const int far = start + std::max(0, room);
    std::vector<int> places;
    for (int v = at; v <= far; v += kStep)
        places.push_back(v);
    if (places.back() < far)
        places.push_back(far);
    for (int v = start + (at - start) % kStep; v < at; v += kStep)
        places.push_back(v);
    return places;
}

}  // namespace

wxPoint PlaceApart(const wxRect& wanted, bool onTop, const std::vector<PlaceClaim>& others, const wxRect& area,
                   int titleBar, long order)
{
    // The cascade from the wanted place, then from the area's corner, then every place of the
    // area a step apart, row by row. Each is judged where the window will stand, inside the
    // area, and that is the place given: the claim is where the window stands.
    std::vector<wxPoint> places;
    const wxSize size = wanted.GetSize();
    for (const wxPoint from : {Inside(wanted.GetPosition(), size, area), area.GetPosition()}) {
        // Where a step would take the window over the area's far edge, the cascade wraps to a
        // new column (from the top) or a new row (from the left).
        const std::vector<int> xs = CascadeAxis(from.x, area.x, area.width - size.x);
        const std::vector<int> ys = CascadeAxis(from.y, area.y, area.height - size.y);
        for (size_t k = 0; k < kSteps; ++k)
            places.emplace_back(xs[k % xs.size()], ys[k % ys.size()]);
    }
    for (int y = area.y; y + wanted.height <= area.GetBottom() + 1; y += kStep)
        for (int x = area.x; x + wanted.width <= area.GetRight() + 1; x += kStep)
            places.emplace_back(x, y);
    wxPoint best = places.front();
    std::optional<Wrongs> fewest;
    for (const wxPoint& p : places) {
        const Wrongs wrongs = WrongsAt(wxRect(p, size), onTop, order, others, titleBar);
        if (wrongs.Clean())
            return p;
        if (!fewest || wrongs < *fewest) {
            fewest = wrongs;
            best = p;
        }
    }
    return best;
}

namespace {

// The places inside the area a step apart from `at` (inside it), on its steps and on the
// area's edges, for a window of `size`.
std::vector<wxPoint> StepsAround(const wxPoint& at, const wxSize& size, const wxRect& area)
{
    const auto steps = [](int from, int near, int far) {
        std::vector<int> places{near, far};
        for (int v = from; v >= near; v -= kStep)
            places.push_back(v);
        for (int v = from + kStep; v <= far; v += kStep)
            places.push_back(v);
        return places;
    };
    std::vector<wxPoint> out;
    for (const int y : steps(at.y, area.y, std::max(area.y, area.GetBottom() + 1 - size.y)))
        for (const int x : steps(at.x, area.x, std::max(area.x, area.GetRight() + 1 - size.x)))
            out.emplace_back(x, y);
    return out;
}

long MovedBy(const wxPoint& from, const wxPoint& to)
{
    const wxPoint d = to - from;
    return static_cast<long>(d.x) * d.x + static_cast<long>(d.y) * d.y;
}

}  // namespace

wxRect RefitApart(const wxRect& window, bool onTop, const std::vector<PlaceClaim>& others, const wxRect& area,
                  int titleBar, long order)
{
    const wxSize size(std::min(window.width, area.width), std::min(window.height, area.height));
    const wxRect r(window.GetPosition(), size);
    if (area.Contains(r))
        return r;
    // The places inside the area a step apart, on the steps from the least move (the nearest
    // place inside) and on the area's edges. The window goes to the nearest of those with the
    // least wrong: the least move itself unless it lands on another's place, hides another
    // or leaves its own title bar with nothing to be taken by. A title bar only partly
    // covered, as a cascade leaves it, is no reason to move further.
    const wxPoint least = Inside(r.GetPosition(), size, area);
    wxPoint best = least;
    Wrongs fewest = WrongsAt(wxRect(least, size), onTop, order, others, titleBar);
    if (fewest.Fair())
        return wxRect(least, size);
    for (const wxPoint& p : StepsAround(least, size, area)) {
        const Wrongs wrongs = WrongsAt(wxRect(p, size), onTop, order, others, titleBar);
        if (wrongs < fewest || (!(fewest < wrongs) && MovedBy(r.GetPosition(), p) < MovedBy(r.GetPosition(), best))) {
            fewest = wrongs;
            best = p;
        }
    }
    return wxRect(best, size);
}

std::optional<wxPoint> OutFromUnderOnTop(const PlaceClaim& window, const std::vector<PlaceClaim>& others,
                                         const wxRect& area, int titleBar)
{
    if (window.onTop)
        return std::nullopt;
    std::vector<const wxRect*> over;
    bool underOnTop = false;
    const wxRect bar = TitleBarOf(window.rect, titleBar);
    for (const PlaceClaim& o : others)
        if (Over(o.onTop, o.order, window.onTop, window.order)) {
            over.push_back(&o.rect);
            underOnTop = underOnTop || (o.onTop && o.rect.Intersects(bar));
        }
    if (!underOnTop || FreeStretch(bar, over) >= std::min(kGrab, window.rect.width - kButtons))
        return std::nullopt;
    // The nearest place where nothing is wrong that a window manager's user would mind: no
    // title bar left without a stretch to take it by, none wholly covered, none shared.
    const wxPoint at = Inside(window.rect.GetPosition(), window.rect.GetSize(), area);
    std::optional<wxPoint> best;
    for (const wxPoint& p : StepsAround(at, window.rect.GetSize(), area))
        if ((!best || MovedBy(window.rect.GetPosition(), p) < MovedBy(window.rect.GetPosition(), *best)) &&
            WrongsAt(wxRect(p, window.rect.GetSize()), false, window.order, others, titleBar).Fair())
            best = p;
    return best;
}

namespace {

// The claim on a main window's X window: x, y, width and height (frame included, in X
// pixels), 1 when it is kept on top, 1 while it is not yet mapped, the order it claimed in.
constexpr const char* kClaimAtom = "_TAVR_WINDOW_PLACE";
constexpr const char* kClaimedKey = "tavr-place-claimed";
constexpr const char* kOwnPlaceKey = "tavr-place-own";

// What a main window claimed: where the program wanted it, where it was put, and whether it
// has been mapped since (a claim holds until then). Until the map is handled, also where the
// program last asked for the window and where the toolkit last told it stood (toolkit
// pixels), and where the X server's notices put it as it was mapped (X pixels): the toolkit
// asks the server where a window stands as it reads a notice, so what it tells may be a move
// made after the map.
struct ClaimState
{
    wxPoint wanted;
    wxSize size;
    wxPoint chosen;
    long order = 0;
    bool mapped = false;
    std::optional<wxPoint> asked;
    std::optional<wxPoint> told;
    std::optional<wxPoint> noticed;  // by the server's last notice of a move read so far
    std::optional<wxPoint> atMap;
    bool framed = false;  // inside a window manager's frame: its plain notices are the frame's
    bool mapNoticed = false;
    // Moved by another since its map (the user, a script, the window manager): it stays
    // where it was put, a window kept on top over its title bar or not.
    bool placedByOther = false;
};
using Claim = std::array<long, 7>;

// A claim seen on the display, by the X window that holds it.
struct SeenClaim
{
    PlaceClaim place;
    Window x = None;
    bool mapped = false;
};

Atom ClaimAtom(Display* d) { return XInternAtom(d, kClaimAtom, False); }

bool ReadClaim(Display* d, Window x, Claim& claim)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool got = XGetWindowProperty(d, x, ClaimAtom(d), 0, claim.size(), False, XA_CARDINAL, &type, &format,
                                        &items, &after, &data) == Success &&
                     data != nullptr && format == 32 && items == claim.size();
    // Each value is 32 bits on the wire, a place left of or above the screen's origin
    // negative.
    if (got)
        std::transform(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + claim.size(),
                       claim.begin(), [](long v) { return static_cast<long>(static_cast<int32_t>(v)); });
    if (data != nullptr)
        XFree(data);
    return got;
}

void WriteClaim(Display* d, Window x, const Claim& claim)
{
    XChangeProperty(d, x, ClaimAtom(d), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(claim.data()), static_cast<int>(claim.size()));
}

// The claims below `parent`, down to the client windows inside a window manager's frames.
void CollectClaims(Display* d, Window parent, Window self, int depth, int scale, std::vector<SeenClaim>& out)
{
    Window root = None, up = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        const Window x = children[i];
        Claim claim{};
        if (x != self && ReadClaim(d, x, claim)) {
            // A window hidden again stands nowhere; one not yet mapped where it claimed. So does
            // one mapped whose program has not handled the map yet: wherever it stands for the
            // moment (moved again by its program once shown, as a dialog centred again is), its
            // program takes it back to its claim as it handles the map, and a window placed
            // meanwhile off where it stands would land on that claim. A window just mapped may
            // still have the provisional size the toolkit maps it at.
            const std::optional<wxRect> r = FramedRectOfXWindow(x);
            const wxPoint from = r && claim[5] == 0 ? r->GetPosition()
                                                    : wxPoint(static_cast<int>(claim[0]), static_cast<int>(claim[1]));
            const wxRect at(from, wxSize(static_cast<int>(std::max<long>(r ? r->width : 0, claim[2])),
                                         static_cast<int>(std::max<long>(r ? r->height : 0, claim[3]))));
            if (r || claim[5] != 0)
                out.push_back({{wxRect(at.x / scale, at.y / scale, at.width / scale, at.height / scale), claim[4] != 0,
                                claim[6]},
                               x,
                               r.has_value()});
        } else if (depth > 0) {
            CollectClaims(d, x, self, depth - 1, scale, out);
        }
    }
    if (children != nullptr)
        XFree(children);
}

GdkWindow* X11WindowOf(const wxTopLevelWindow* w)
{
    GtkWidget* h = w ? w->GetHandle() : nullptr;
    GdkWindow* g = h ? gtk_widget_get_window(h) : nullptr;
    return g != nullptr && GDK_IS_X11_WINDOW(g) ? g : nullptr;
}

std::vector<SeenClaim> SeenOn(GdkWindow* g)
{
    std::vector<SeenClaim> out;
    Display* d = GDK_WINDOW_XDISPLAY(g);
    const int scale = std::max(1, gdk_window_get_scale_factor(g));
    // A window manager's frames hold the client windows, some in a window of their own.
    CollectClaims(d, DefaultRootWindow(d), GDK_WINDOW_XID(g), 3, scale, out);
    return out;
}

std::vector<PlaceClaim> ClaimsOn(GdkWindow* g)
{
    std::vector<PlaceClaim> out;
    for (const SeenClaim& c : SeenOn(g))
        out.push_back(c.place);
    return out;
}

// The 32-bit values of a window's property of `type`, at most `most` of them.
std::vector<long> PropertyValues(Display* d, Window x, const char* name, Atom type, long most)
{
    Atom got = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(d, x, XInternAtom(d, name, False), 0, most, False, type, &got, &format, &items, &after,
                           &data) == Success &&
        data != nullptr && format == 32)
        out.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + items);
    if (data != nullptr)
        XFree(data);
    return out;
}

// The client windows shown on the display, the bottom one first: a window manager lists them
// in its stacking order; on a bare screen they are the root's mapped children.
std::vector<Window> ShownClients(Display* d)
{
    std::vector<Window> out;
    if (WindowManagerTellsFrames()) {
        for (const long x : PropertyValues(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW, 4096))
            out.push_back(static_cast<Window>(x));
        return out;
    }
    Window root = None, up = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &up, &children, &count))
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
                out.push_back(children[i]);
        }
    if (children != nullptr)
        XFree(children);
    return out;
}

// A client window shown on the display, as the stacking by claim looks at it.
struct ShownClient
{
    Window x = None;
    Window owner = None;  // the window it is the transient of
};

// The client windows shown on the display, the bottom one first, each read once.
std::vector<ShownClient> ReadShownClients(Display* d)
{
    std::vector<ShownClient> out;
    for (const Window x : ShownClients(d)) {
        ShownClient c{x};
        if (Window up = None; XGetTransientForHint(d, x, &up) && up != x)
            c.owner = up;
        out.push_back(c);
    }
    return out;
}

// The windows of `shown` (bottom first) that stay over `x` whenever it is raised: its boxes
// and dialogs (its transients, and theirs), in their order. Another window of its program
// is no box of it (a notice shown while a modal dialog runs stands over the dialog).
std::vector<Window> KeptOver(Window x, const std::vector<ShownClient>& shown)
{
    const auto ownerOf = [&](Window w) {
        const auto c = std::find_if(shown.begin(), shown.end(), [&](const ShownClient& s) { return s.x == w; });
        return c != shown.end() ? c->owner : None;
    };
    std::vector<Window> over;
    for (const ShownClient& c : shown) {
        if (c.x == x)
            continue;
        constexpr int kDepth = 8;
        bool stands = false;
        Window up = c.owner;
        for (int i = 0; !stands && up != None && i < kDepth; ++i, up = ownerOf(up))
            stands = up == x;
        if (stands)
            over.push_back(c.x);
    }
    return over;
}

// True when `g` and `boxes` are the only top-level windows of the program's own that are
// mapped.
bool OnlyWindowShownWith(GdkWindow* g, const std::vector<Window>& boxes)
{
    bool only = true;
    GList* all = gtk_window_list_toplevels();
    for (GList* i = all; i != nullptr; i = i->next) {
        auto* w = static_cast<GtkWidget*>(i->data);
        GdkWindow* o = gtk_widget_get_window(w);
        if (gtk_widget_get_mapped(w) && o != g && gtk_window_get_window_type(GTK_WINDOW(w)) == GTK_WINDOW_TOPLEVEL &&
            (o == nullptr || !GDK_IS_X11_WINDOW(o) ||
             std::find(boxes.begin(), boxes.end(), GDK_WINDOW_XID(o)) == boxes.end()))
            only = false;
    }
    g_list_free(all);
    return only;
}

// Stacks a window just mapped over the windows that stand already and claimed before it in
// its layer, and under those that claimed after it (or are kept on top when it is not):
// programs started together map their windows in another order than they claimed, and each
// claim left free the title bars of the windows it would stand over by its order only. A
// window manager may also keep a new window under the one that has the focus (a modal
// window of another program). Once, at the map: the user stacks the windows afterwards.
//
// A window manager restacks a window only to the top or the bottom of its layer (openbox
// takes no sibling), and handles the restacks asked of it in the order they reach it, some
// moments later (those another program asked as it mapped a window claimed before this one
// may come after this window's map): the window is raised whatever stands, then those
// claimed after it, in their order, as they are on a bare screen. Each raised window takes
// the boxes and dialogs that stand over it back over it: a window never goes over a box of
// its own.
void StackByClaim(GdkWindow* g, const Claim& own, std::vector<SeenClaim>& seen)
{
    Display* d = GDK_WINDOW_XDISPLAY(g);
    const auto rank = [](bool onTop, long order) { return std::pair<int, long>(onTop ? 1 : 0, order); };
    const std::pair<int, long> mine = rank(own[4] != 0, own[6]);
    seen = SeenOn(g);
    std::vector<SeenClaim> later;
    for (const SeenClaim& c : seen)
        if (c.mapped && rank(c.place.onTop, c.place.order) > mine)
            later.push_back(c);
    std::sort(later.begin(), later.end(), [&](const SeenClaim& a, const SeenClaim& b) {
        return rank(a.place.onTop, a.place.order) < rank(b.place.onTop, b.place.order);
    });
    std::vector<Window> claimed{GDK_WINDOW_XID(g)};
    for (const SeenClaim& c : later)
        claimed.push_back(c.x);
    // A window with nothing claimed after it standing, and no other window of its program
    // shown, has no boxes to take along: the shown windows are not read (each a round trip
    // under the grab, which keeps the window manager waiting).
    const bool alone = later.empty() && OnlyWindowShownWith(g, {});
    const std::vector<ShownClient> shown = alone ? std::vector<ShownClient>{} : ReadShownClients(d);
    // Nothing claimed after it stands: the window stays where it was mapped over the other
    // windows of its program that are not its own boxes (a notice shown while a modal dialog
    // runs stands under the dialog's box, as its program put it). A window manager handles
    // the restacks asked of it some moments later, in the order they reach it: those another
    // program asked as it mapped a window claimed before this one may reach it after this
    // window was mapped, and raise that program's windows over this one. A program's window
    // with only its own boxes and dialogs shown asks for its raise all the same, after
    // theirs; on a bare screen, where it was mapped over them, its boxes go back over it.
    if (later.empty()) {
        const std::vector<Window> boxes = KeptOver(GDK_WINDOW_XID(g), shown);
        if (!WindowManagerTellsFrames()) {
            for (const Window x : boxes)
                XRaiseWindow(d, x);
            KeepKeptOnTopOver();
            return;
        }
        if (!OnlyWindowShownWith(g, boxes))
            return;
    }
    std::vector<Window> raised;
    for (const Window x : claimed) {
        raised.push_back(x);
        for (const Window over : KeptOver(x, shown))
            raised.push_back(over);
    }
    // A window raised twice stands where its last raise puts it.
    for (auto i = raised.begin(); i != raised.end();)
        i = std::find(std::next(i), raised.end(), *i) != raised.end() ? raised.erase(i) : std::next(i);
    // Without a window manager the windows are raised on the server: restacking this one
    // alone under the first of them would leave those mapped before it, and claimed after
    // it, under it. The screen's windows kept on top then go back over them, as a window
    // manager's layer keeps them (those of other programs too, which hold no claim).
    if (!WindowManagerTellsFrames()) {
        for (const Window x : raised)
            XRaiseWindow(d, x);
        KeepKeptOnTopOver();
        return;
    }
    if (!gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(g),
                                             gdk_atom_intern_static_string("_NET_RESTACK_WINDOW")))
        return;
    for (const Window x : raised) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = x;
        e.xclient.message_type = XInternAtom(d, "_NET_RESTACK_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;  // as a pager asks: a window manager obeys it at once
        e.xclient.data.l[1] = None;
        e.xclient.data.l[2] = Above;
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
}

// The frame, in X pixels, the window manager will draw around a window it has not framed
// yet: the window's own once told, else that of the other windows it frames (the toolkit
// knows the frames of some kinds of window only, not of a dialog's). The window manager is
// asked for the window's own (`ask`), and its answer awaited a moment: a claim made without
// the frame (the first window on the display, with none framed to go by) is short of it,
// and the window manager would push a window claimed at the screen's far edge back inside,
// off its claim.
FrameExtents FrameToCome(GdkWindow* g, bool ask)
{
    Display* d = GDK_WINDOW_XDISPLAY(g);
    const Window x = GDK_WINDOW_XID(g);
    if (const std::optional<FrameExtents> own = FrameExtentsOfXWindow(x))
        return *own;
    if (!WindowManagerTellsFrames())
        return FrameExtents{};
    GdkScreen* screen = gdk_window_get_screen(g);
    if (ask && gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"))) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = x;
        e.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
        e.xclient.format = 32;
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        constexpr int kAnswerWaitMs = 500;
        constexpr int kAnswerPollMs = 5;
        for (int waited = 0; waited < kAnswerWaitMs; waited += kAnswerPollMs) {
            XSync(d, False);
            if (const std::optional<FrameExtents> own = FrameExtentsOfXWindow(x))
                return *own;
            ::poll(nullptr, 0, kAnswerPollMs);
        }
    }
    FrameExtents seen;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0, 4096, False,
                           XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const long* clients = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < items && seen.top == 0; ++i)
            if (const std::optional<FrameExtents> e = FrameExtentsOfXWindow(static_cast<Window>(clients[i])))
                seen = *e;
    }
    if (data != nullptr)
        XFree(data);
    return seen;
}

// The top of a window where the user takes it, in the toolkit's pixels: its title bar under a
// window manager; a bare screen has no title bars, but the top of a window holds its menu.
int TitleBarHeight(const FrameExtents& frame, int scale)
{
    constexpr int kBareTitle = 24;
    return std::max(kBareTitle, frame.top / scale);
}

// Runs `look` (which reads the claims and writes the window's own) under a grab of the X
// server: no other program reads or writes a claim between the look and the claim, so two
// windows placed at the same moment cannot choose one place.
template <class Look>
void ClaimUnderGrab(GdkWindow* g, Look&& look)
{
    GdkDisplay* display = gdk_window_get_display(g);
    const ErrorTrap trap(display);
    const ServerGrab grab(display);
    look();
}

// The wx window of a top-level widget of the toolkit's.
wxTopLevelWindow* WxWindowOf(GtkWidget* widget)
{
    for (wxWindow* w : wxTopLevelWindows)
        if (w->GetHandle() == widget)
            return wxDynamicCast(w, wxTopLevelWindow);
    return nullptr;
}

// A claimed main window standing on the display that is not kept on top, and whose place is
// neither its program's rule nor one another moved it to since its map, leaves a place where
// a window kept on top covers its title bar (OutFromUnderOnTop): the window kept on top keeps
// its place, this one takes the nearest place that leaves every title bar to be taken by, its
// claim renewed there.
void StepOutFromUnder(GdkWindow* g, const std::vector<SeenClaim>* seen = nullptr)
{
    gpointer data = nullptr;
    gdk_window_get_user_data(g, &data);
    auto* widget = static_cast<GtkWidget*>(data);
    wxTopLevelWindow* w = widget != nullptr && GTK_IS_WINDOW(widget) ? WxWindowOf(widget) : nullptr;
    auto* state = w != nullptr ? static_cast<ClaimState*>(g_object_get_data(G_OBJECT(widget), kClaimedKey)) : nullptr;
    if (state == nullptr || !state->mapped || state->placedByOther ||
        g_object_get_data(G_OBJECT(widget), kOwnPlaceKey) != nullptr)
        return;
    Display* d = GDK_WINDOW_XDISPLAY(g);
    const int scale = std::max(1, gdk_window_get_scale_factor(g));
    const int titleBar = TitleBarHeight(FrameToCome(g, false), scale);
    const wxRect area = WorkAreaOf(w);
    Claim claim{};
    // Where to step to, by the claims as they stand: none when the window need not move.
    const auto outFromUnder = [&](const std::vector<PlaceClaim>& others) -> std::optional<wxPoint> {
        if (!ReadClaim(d, GDK_WINDOW_XID(g), claim) || claim[4] != 0 || claim[5] != 0)
            return std::nullopt;
        const PlaceClaim self{wxRect(static_cast<int>(claim[0]) / scale, static_cast<int>(claim[1]) / scale,
                                     static_cast<int>(claim[2]) / scale, static_cast<int>(claim[3]) / scale),
                              false, claim[6]};
        return OutFromUnderOnTop(self, others, area, titleBar);
    };
    // Looked at first without the grab (by the claims read as the window was stacked, when
    // given): every window not kept on top looks as it is mapped, and mostly none kept on top
    // covers its title bar. A grab held over a walk of the display's windows at each
    // map, with programs started together, keeps the window manager from framing and
    // answering them for seconds on a loaded machine.
    GdkDisplay* display = gdk_window_get_display(g);
    gdk_x11_display_error_trap_push(display);
    std::vector<PlaceClaim> others;
    if (seen != nullptr)
        for (const SeenClaim& c : *seen)
            others.push_back(c.place);
    std::optional<wxPoint> to = outFromUnder(seen != nullptr ? others : ClaimsOn(g));
    gdk_x11_display_error_trap_pop_ignored(display);
    if (!to)
        return;
    ClaimUnderGrab(g, [&] {
        to = outFromUnder(ClaimsOn(g));
        if (to) {
            claim[0] = to->x * scale;
            claim[1] = to->y * scale;
            WriteClaim(d, GDK_WINDOW_XID(g), claim);
        }
    });
    if (to) {
        w->Move(*to);
        state->chosen = *to;
    }
}

gboolean StepOutLater(gpointer x)
{
    GdkDisplay* display = gdk_display_get_default();
    if (GdkWindow* g = gdk_x11_window_lookup_for_display(display, static_cast<Window>(reinterpret_cast<uintptr_t>(x))))
        StepOutFromUnder(g);
    return G_SOURCE_REMOVE;
}

// A window kept on top that has just taken its place tells each window standing under it that
// is not kept on top, and whose title bar it covers, to look at its place again.
void TellCovered(GdkWindow* g, const Claim& own)
{
    if (own[4] == 0)
        return;
    Display* d = GDK_WINDOW_XDISPLAY(g);
    const int scale = std::max(1, gdk_window_get_scale_factor(g));
    const wxRect mine(static_cast<int>(own[0]) / scale, static_cast<int>(own[1]) / scale,
                      static_cast<int>(own[2]) / scale, static_cast<int>(own[3]) / scale);
    const int titleBar = TitleBarHeight(FrameToCome(g, false), scale);
    for (const SeenClaim& c : SeenOn(g))
        if (c.mapped && !c.place.onTop && mine.Intersects(TitleBarOf(c.place.rect, titleBar))) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = c.x;
            e.xclient.message_type = ClaimAtom(d);
            e.xclient.format = 32;
            XSendEvent(d, c.x, False, NoEventMask, &e);
        }
    gdk_display_flush(gdk_window_get_display(g));
}

// The server's notices of the window's moves, read in the order it sent them: a plain notice
// names where the window stands in its parent (the screen, until a window manager frames it),
// one the window manager sends where it stands on the screen. Their last before the map is
// where the window was mapped (none told since it was framed: not known).
GdkFilterReturn NoticeClaimedMoves(GdkXEvent* xevent, GdkEvent*, gpointer data)
{
    auto* state = static_cast<ClaimState*>(data);
    const auto* e = static_cast<const XEvent*>(xevent);
    if (e->type == ClientMessage && e->xclient.message_type == ClaimAtom(e->xclient.display)) {
        // Looked at once the toolkit has handled what came before.
        g_idle_add(StepOutLater, reinterpret_cast<gpointer>(static_cast<uintptr_t>(e->xclient.window)));
        return GDK_FILTER_REMOVE;
    }
    if (state->mapNoticed)
        return GDK_FILTER_CONTINUE;
    if (e->type == ReparentNotify) {
        state->framed = e->xreparent.parent != DefaultRootWindow(e->xreparent.display);
        state->noticed.reset();
    } else if (e->type == ConfigureNotify && (e->xconfigure.send_event || !state->framed))
        state->noticed = wxPoint(e->xconfigure.x, e->xconfigure.y);
    else if (e->type == MapNotify) {
        state->mapNoticed = true;
        state->atMap = state->noticed;
    }
    return GDK_FILTER_CONTINUE;
}

// A place the toolkit holds for the window that no notice told it: the program asked for it.
void NoteAsked(ClaimState& state, const wxTopLevelWindow& w)
{
    const wxPoint at = w.GetPosition();
    if (!state.told || at != *state.told)
        state.asked = at;
}

// Before the toolkit's own handling of a notice of the window's place (an emission hook runs
// before every handler), and after it (a handler connected after the toolkit's own).
gboolean BeforeConfigured(GSignalInvocationHint*, guint count, const GValue* params, gpointer)
{
    auto* object = count > 0 ? static_cast<GObject*>(g_value_get_object(&params[0])) : nullptr;
    if (auto* state = object ? static_cast<ClaimState*>(g_object_get_data(object, kClaimedKey)) : nullptr;
        state != nullptr && !state->mapped)
        if (const wxTopLevelWindow* w = WxWindowOf(GTK_WIDGET(object)))
            NoteAsked(*state, *w);
    return TRUE;  // stays installed
}

gboolean AfterConfigured(GtkWidget* widget, GdkEvent*, gpointer)
{
    if (auto* state = static_cast<ClaimState*>(g_object_get_data(G_OBJECT(widget), kClaimedKey));
        state != nullptr && !state->mapped)
        if (const wxTopLevelWindow* w = WxWindowOf(widget))
            state->told = w->GetPosition();
    return FALSE;
}

// The window's top left corner on the screen, frame left out, in X pixels.
std::optional<wxPoint> ClientOrigin(Display* d, Window x)
{
    int at_x = 0, at_y = 0;
    Window child = None;
    if (!XTranslateCoordinates(d, x, DefaultRootWindow(d), 0, 0, &at_x, &at_y, &child))
        return std::nullopt;
    return wxPoint(at_x, at_y);
}

// Under a grab of the server: the windows another program raises meanwhile, by what it saw
// mapped a moment before, would come over those raised here after them. The claims it saw
// on the display, the window's own left out.
std::vector<SeenClaim> StackUnderGrab(GdkWindow* g, const Claim& claim)
{
    std::vector<SeenClaim> seen;
    const ServerGrab grab(gdk_window_get_display(g));
    StackByClaim(g, claim, seen);
    return seen;
}

void ForgetMappedWith(GtkWidget* widget, gpointer claimed);

// A window of the program's shown with a claimed one was mapped: the claimed window, if it
// still stands, is stacked by its claim once more.
gboolean OnMappedWith(GtkWidget* widget, GdkEvent*, gpointer claimed)
{
    ForgetMappedWith(widget, claimed);
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkWindow* g = gdk_x11_window_lookup_for_display(display, static_cast<Window>(reinterpret_cast<uintptr_t>(claimed)));
    if (g == nullptr)
        return FALSE;
    gdk_x11_display_error_trap_push(display);
    Claim claim{};
    if (ReadClaim(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), claim) && claim[5] == 0)
        StackUnderGrab(g, claim);
    gdk_x11_display_error_trap_pop_ignored(display);
    return FALSE;
}

void ForgetMappedWith(GtkWidget* widget, gpointer claimed)
{
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnMappedWith), claimed);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(ForgetMappedWith), claimed);
}

// The program's windows shown with a claimed one that the server has not mapped yet (a box
// or dialog shown over it at once, whose showing the toolkit puts off until the window
// manager has told its frame): a window manager stacks such a window as it maps it, and
// raises the window it stands over with it, after the claimed window was stacked. As each
// of them is mapped, the claimed window is stacked by its claim once more; a window hidden
// before it was mapped is forgotten.
void StackAgainWith(GtkWidget* claimed, GdkWindow* g)
{
    Display* d = GDK_WINDOW_XDISPLAY(g);
    const gpointer x = reinterpret_cast<gpointer>(static_cast<uintptr_t>(GDK_WINDOW_XID(g)));
    for (wxWindow* w : wxTopLevelWindows) {
        GtkWidget* h = w->GetHandle();
        if (h == nullptr || h == claimed || !w->IsShown() || !GTK_IS_WINDOW(h) ||
            gtk_window_get_window_type(GTK_WINDOW(h)) != GTK_WINDOW_TOPLEVEL)
            continue;
        GdkWindow* o = gtk_widget_get_window(h);
        XWindowAttributes a;
        if (o != nullptr && GDK_IS_X11_WINDOW(o) && XGetWindowAttributes(d, GDK_WINDOW_XID(o), &a) &&
            a.map_state == IsViewable)
            continue;
        ForgetMappedWith(h, x);
        g_signal_connect_after(h, "map-event", G_CALLBACK(OnMappedWith), x);
        g_signal_connect(h, "unmap", G_CALLBACK(ForgetMappedWith), x);
    }
}

gboolean OnClaimedMapped(GtkWidget* widget, GdkEvent*, gpointer)
{
    GdkWindow* g = gtk_widget_get_window(widget);
    if (g == nullptr || !GDK_IS_X11_WINDOW(g))
        return FALSE;
    auto* state = static_cast<ClaimState*>(g_object_get_data(G_OBJECT(widget), kClaimedKey));
    wxTopLevelWindow* w = WxWindowOf(widget);
    // Where the window stood as it was mapped, and where it stands now, frame left out.
    std::optional<wxPoint> atMap, now;
    if (state != nullptr && !state->mapped) {
        if (w != nullptr)
            NoteAsked(*state, *w);
        atMap = state->atMap;
        now = ClientOrigin(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g));
    }
    if (state != nullptr)
        state->mapped = true;
    GdkDisplay* display = gdk_window_get_display(g);
    gdk_x11_display_error_trap_push(display);
    Claim claim{};
    if (ReadClaim(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), claim) && claim[5] != 0) {
        claim[5] = 0;
        // Mapped, the window has the frame the window manager drew and stands where it put
        // it (a frame it told only now, a window larger than the screen shrunk to it): the
        // claim names that. A window placed elsewhere between its claim and its map (moved
        // again by its program once shown, or put aside by the frame's decoration) goes back
        // to its claim wherever it fits there with the frame it has now, as the others chose
        // their places around that.
        //
        // A window moved since its map, before its program got to handle the map (a loaded
        // machine; the user, a script or the window manager placing it), stays where it was
        // moved, and claims that place. A move the program asked for once it showed the
        // window is done by the server at once on a bare screen, and goes back to the claim;
        // a window manager does it only once it has placed the window, and it stays.
        if (std::optional<wxRect> r = FramedRectOfXWindow(GDK_WINDOW_XID(g))) {
            const int scale = std::max(1, gdk_window_get_scale_factor(g));
            const wxRect area = WorkAreaOf(w);
            const wxRect areaX(area.x * scale, area.y * scale, area.width * scale, area.height * scale);
            const wxRect claimed(static_cast<int>(claim[0]), static_cast<int>(claim[1]), r->width, r->height);
            const bool asked = state != nullptr && state->asked && r->GetPosition() == *state->asked * scale;
            // Where the notices did not tell where it was mapped: moved by another where it
            // stands neither on its claim nor where its program asked for it.
            const bool movedSince = atMap && now ? *now != *atMap : !asked && r->GetPosition() != claimed.GetPosition();
            const bool stays = movedSince && (WindowManagerTellsFrames() || !asked);
            if (state != nullptr)
                state->placedByOther = stays;
            if (w != nullptr && !stays && r->GetPosition() != claimed.GetPosition() && areaX.Contains(claimed)) {
                w->Move(wxPoint(claimed.x / scale, claimed.y / scale));
                r = claimed;
            }
            claim[0] = r->x;
            claim[1] = r->y;
            claim[2] = std::min(r->width, areaX.width);
            claim[3] = std::min(r->height, areaX.height);
        }
        WriteClaim(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g), claim);
        const std::vector<SeenClaim> seen = StackUnderGrab(g, claim);
        StackAgainWith(widget, g);
        if (claim[4] != 0)
            TellCovered(g, claim);
        else
            StepOutFromUnder(g, &seen);
    }
    gdk_x11_display_error_trap_pop_ignored(display);
    return FALSE;
}

// The toolkit keeps a place given before the map as a request of its own and moves the X
// window there only with the map or after it (with the deferred show of a window manager
// that tells frames, not at all before the map): the window manager then finds the window
// at the top left, the place its size hints say the program chose. A window not yet mapped
// is moved there on the server as it is created and each time the toolkit sizes it (last
// before it maps it); a main window first claims its place.
void PlaceBeforeMap(GtkWidget* widget)
{
    GdkWindow* g = gtk_widget_get_window(widget);
    if (gtk_widget_get_mapped(widget) || !gtk_widget_get_realized(widget) || g == nullptr || !GDK_IS_X11_WINDOW(g))
        return;
    const bool claimed = ClaimFirstPlace(WxWindowOf(widget));
    Display* d = GDK_WINDOW_XDISPLAY(g);
    const Window x = GDK_WINDOW_XID(g);
    GdkDisplay* display = gdk_window_get_display(g);
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes a;
    if (XGetWindowAttributes(d, x, &a)) {
        // Without a place in its size hints the window manager places the window by rules
        // of its own wherever the window stands.
        int at_x = 0, at_y = 0;
        gtk_window_get_position(GTK_WINDOW(widget), &at_x, &at_y);
        const int scale = std::max(1, gdk_window_get_scale_factor(g));
        if (a.x != at_x * scale || a.y != at_y * scale)
            XMoveWindow(d, x, at_x * scale, at_y * scale);
    }
    XSizeHints hints{};
    long supplied = 0;
    // The place was chosen among the suite's windows: the window manager keeps it (the
    // toolkit says so too once it next sets the hints).
    if (claimed && XGetWMNormalHints(d, x, &hints, &supplied) && (hints.flags & (PPosition | USPosition)) == 0) {
        hints.flags |= PPosition;
        XSetWMNormalHints(d, x, &hints);
    }
    gdk_x11_display_error_trap_pop_ignored(display);
}

void OnAllocated(GtkWidget* widget, GdkRectangle*, gpointer) { PlaceBeforeMap(widget); }

// The toolkit emits no size signal to a window without a handler of its own: each window of
// the program's own is given one as it is created on the server.
gboolean OnRealized(GSignalInvocationHint*, guint count, const GValue* params, gpointer)
{
    auto* object = count > 0 ? static_cast<GObject*>(g_value_get_object(&params[0])) : nullptr;
    // Menus, tooltips and pop-ups are placed by the toolkit against their owners.
    if (object != nullptr && GTK_IS_WINDOW(object) && !GTK_IS_DIALOG(object) &&
        gtk_window_get_window_type(GTK_WINDOW(object)) == GTK_WINDOW_TOPLEVEL &&
        WxWindowOf(GTK_WIDGET(object)) != nullptr) {
        g_signal_connect_after(object, "size-allocate", G_CALLBACK(OnAllocated), nullptr);
        PlaceBeforeMap(GTK_WIDGET(object));
    }
    return TRUE;  // stays installed
}

// The shown windows of a bare screen, bottom first, as the keeping of the windows kept on
// top looks at them.
std::vector<StackedWindow> ReadStacked(Display* d)
{
    const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    std::vector<StackedWindow> out;
    for (const ShownClient& c : ReadShownClients(d)) {
        StackedWindow w{c.x, false, c.owner};
        for (const long state : PropertyValues(d, c.x, "_NET_WM_STATE", XA_ATOM, 64))
            w.above = w.above || static_cast<Atom>(state) == above;
        out.push_back(w);
    }
    return out;
}

}  // namespace

LayerRaise KeptOnTopRaise(const std::vector<StackedWindow>& stacked)
{
    std::vector<ShownClient> shown;
    for (const StackedWindow& w : stacked)
        shown.push_back({w.x, w.owner});
    std::vector<bool> layer(stacked.size(), false);
    for (size_t i = 0; i < stacked.size(); ++i) {
        if (!stacked[i].above)
            continue;
        layer[i] = true;
        for (const Window box : KeptOver(stacked[i].x, shown))
            for (size_t j = 0; j < stacked.size(); ++j)
                layer[j] = layer[j] || stacked[j].x == box;
    }
    LayerRaise out;
    size_t top = stacked.size();
    for (size_t i = stacked.size(); i-- > 0 && top == stacked.size();)
        if (!layer[i])
            top = i;
    if (top == stacked.size())
        return out;
    for (size_t i = 0; i < top; ++i)
        if (layer[i])
            out.raised.push_back(stacked[i].x);
    if (!out.raised.empty())
        out.over = stacked[top].x;
    return out;
}

void KeepKeptOnTopOver()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display) || WindowManagerTellsFrames())
        return;
    Display* d = GDK_DISPLAY_XDISPLAY(display);
    const ErrorTrap trap(display);
    // Mostly nothing stands over them: looked at first without a grab of the server. The
    // restack is looked at again and made under one, so that no other program's raise comes
    // between the look and the restack.
    if (!KeptOnTopRaise(ReadStacked(d)).raised.empty()) {
        const ServerGrab grab(display);
        const LayerRaise raise = KeptOnTopRaise(ReadStacked(d));
        // Each just over the one before, not to the top: a menu or tooltip (not a shown
        // client of the screen) stays where it stands.
        Window below = raise.over;
        for (const unsigned long x : raise.raised) {
            XWindowChanges c{};
            c.sibling = below;
            c.stack_mode = Above;
            XConfigureWindow(d, x, CWSibling | CWStackMode, &c);
            below = x;
        }
    }
}

void MarkKeptOnTop(WXWidget window)
{
    GdkWindow* g = window != nullptr ? gtk_widget_get_window(window) : nullptr;
    if (g == nullptr || !GDK_IS_X11_WINDOW(g) || WindowManagerTellsFrames())
        return;
    Display* d = GDK_WINDOW_XDISPLAY(g);
    GdkDisplay* display = gdk_window_get_display(g);
    gdk_x11_display_error_trap_push(display);
    const long above = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_ABOVE", False));
    std::vector<long> states = PropertyValues(d, GDK_WINDOW_XID(g), "_NET_WM_STATE", XA_ATOM, 64);
    if (std::find(states.begin(), states.end(), above) == states.end()) {
        states.push_back(above);
        XChangeProperty(d, GDK_WINDOW_XID(g), XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    }
    gdk_x11_display_error_trap_pop_ignored(display);
}

std::vector<PlaceClaim> ClaimsOnDisplay(const wxTopLevelWindow* self)
{
    GdkWindow* g = X11WindowOf(self);
    if (g == nullptr)
        return {};
    GdkDisplay* display = gdk_window_get_display(g);
    gdk_x11_display_error_trap_push(display);
    std::vector<PlaceClaim> out = ClaimsOn(g);
    gdk_x11_display_error_trap_pop_ignored(display);
    return out;
}

bool ClaimFirstPlace(wxTopLevelWindow* w)
{
    if (w == nullptr || w->GetParent() != nullptr || w->IsMaximized() || w->IsFullScreen())
        return false;
    GdkWindow* g = X11WindowOf(w);
    GtkWidget* h = w->GetHandle();
    if (g == nullptr)
        return false;
    auto* state = static_cast<ClaimState*>(g_object_get_data(G_OBJECT(h), kClaimedKey));
    const bool first = state == nullptr;
    if (first) {
        state = new ClaimState;
        g_object_set_data_full(G_OBJECT(h), kClaimedKey, state, [](gpointer p) { delete static_cast<ClaimState*>(p); });
        gtk_widget_add_events(h, GDK_STRUCTURE_MASK);
        g_signal_connect_after(h, "map-event", G_CALLBACK(OnClaimedMapped), nullptr);
        g_signal_connect(h, "configure-event", G_CALLBACK(AfterConfigured), nullptr);
        gdk_window_add_filter(g, NoticeClaimedMoves, state);
    } else if (state->mapped) {
        return false;
    }
    // Claimed again each time the toolkit sizes the window before the map, the last time just
    // before it, in the order of the first claim. The place the program wanted is the one it gave before the first: the toolkit
    // takes the window's place from the server as it sizes it, where it stands before our move.
    const wxPoint now = w->GetScreenPosition();
    if (first)
        state->wanted = now;
    // Sized again before the map, a window may have the provisional size the toolkit maps it
    // at (a few pixels), not the one it will have. The claim counts the frame the window
    // will have: the toolkit's size of a window counts it only where it knows it.
    Display* d = GDK_WINDOW_XDISPLAY(g);
    const int scale = std::max(1, gdk_window_get_scale_factor(g));
    const FrameExtents frame = FrameToCome(g, first);
    const wxSize size = w->GetSize();
    const wxSize framed((gdk_window_get_width(g) * scale + frame.left + frame.right) / scale,
                        (gdk_window_get_height(g) * scale + frame.top + frame.bottom) / scale);
    state->size = wxSize(std::max({state->size.x, size.x, framed.x}), std::max({state->size.y, size.y, framed.y}));
    // The toolkit shrinks a window larger than the screen to it, and keeps it at its corner.
    const wxRect area = WorkAreaOf(w);
    const wxRect wanted(state->wanted, wxSize(std::min(state->size.x, area.width), std::min(state->size.y, area.height)));
    const bool onTop = w->HasFlag(wxSTAY_ON_TOP);
    const int titleBar = TitleBarHeight(frame, scale);
    wxPoint at;
    ClaimUnderGrab(g, [&] {
        const std::vector<PlaceClaim> others = ClaimsOn(g);
        if (first) {
            state->order = 1;
            for (const PlaceClaim& o : others)
                state->order = std::max(state->order, o.order + 1);
        }
        // Renewed, a claim keeps its place while those claimed before it leave it free: those
        // claimed after it chose theirs around it.
        std::vector<PlaceClaim> before;
        std::copy_if(others.begin(), others.end(), std::back_inserter(before),
                     [&](const PlaceClaim& o) { return o.order < state->order; });
        const wxRect kept(state->chosen, wanted.GetSize());
        // A window whose place is its program's rule (the monitor at the top right) keeps it;
        // the others step off its claim.
        const bool own = g_object_get_data(G_OBJECT(h), kOwnPlaceKey) != nullptr;
        at = own ? PlaceApart(wanted, onTop, {}, area, titleBar, state->order)
             : !first && PlaceApart(kept, onTop, before, area, titleBar, state->order) == state->chosen
                 ? state->chosen
                 : PlaceApart(wanted, onTop, others, area, titleBar, state->order);
        WriteClaim(d, GDK_WINDOW_XID(g),
                   Claim{at.x * scale, at.y * scale, wanted.width * scale, wanted.height * scale, onTop ? 1 : 0, 1,
                         state->order});
    });
    // Given explicitly even where it is already: a window manager places a window that names
    // no place of its own by rules of its own, and the toolkit passes over a move to the
    // place a window reports.
    if (first && at == now)
        w->Move(at + wxPoint(1, 1));
    if (first || at != state->chosen)
        w->Move(at);
    state->chosen = at;
    return true;
}

std::optional<wxRect> RefitClaimedPlace(wxTopLevelWindow* w, const wxRect& window, const wxRect& area)
{
    GdkWindow* g = X11WindowOf(w);
    if (g == nullptr || w->GetParent() != nullptr)
        return std::nullopt;
    GtkWidget* h = w->GetHandle();
    auto* state = static_cast<ClaimState*>(g_object_get_data(G_OBJECT(h), kClaimedKey));
    // Before its map a window's place is its first claim's.
    if (state == nullptr || !state->mapped)
        return std::nullopt;
    const int scale = std::max(1, gdk_window_get_scale_factor(g));
    const bool onTop = w->HasFlag(wxSTAY_ON_TOP);
    const int titleBar = TitleBarHeight(FrameToCome(g, false), scale);
    const bool own = g_object_get_data(G_OBJECT(h), kOwnPlaceKey) != nullptr;
    wxRect to;
    // The claim names where the window goes now, mapped: the others step off it as they open.
    ClaimUnderGrab(g, [&] {
        to = RefitApart(window, onTop, own ? std::vector<PlaceClaim>{} : ClaimsOn(g), area, titleBar, state->order);
        WriteClaim(GDK_WINDOW_XDISPLAY(g), GDK_WINDOW_XID(g),
                   Claim{to.x * scale, to.y * scale, to.width * scale, to.height * scale, onTop ? 1 : 0, 0,
                         state->order});
    });
    state->chosen = to.GetPosition();
    return to;
}

void ClaimNewSize(wxTopLevelWindow* w)
{
    GdkWindow* g = X11WindowOf(w);
    if (g == nullptr || w->GetParent() != nullptr)
        return;
    const auto* state = static_cast<const ClaimState*>(g_object_get_data(G_OBJECT(w->GetHandle()), kClaimedKey));
    if (state == nullptr || !state->mapped)
        return;
    Display* d = GDK_WINDOW_XDISPLAY(g);
    GdkDisplay* display = gdk_window_get_display(g);
    gdk_x11_display_error_trap_push(display);
    // The window's own claim alone, no place chosen: no grab. Its place stays the claimed one,
    // so that a window placed again after its map still shows as placed elsewhere. The size is
    // the toolkit's, frame included: the server may not have resized the window yet.
    Claim claim{};
    const int scale = std::max(1, gdk_window_get_scale_factor(g));
    const wxSize size = w->GetSize() * scale;
    if (ReadClaim(d, GDK_WINDOW_XID(g), claim) && claim[5] == 0 && (claim[2] != size.x || claim[3] != size.y)) {
        claim[2] = size.x;
        claim[3] = size.y;
        WriteClaim(d, GDK_WINDOW_XID(g), claim);
        gdk_display_flush(display);
    }
    gdk_x11_display_error_trap_pop_ignored(display);
}

void KeepOwnPlace(wxTopLevelWindow* w)
{
    if (w != nullptr && w->GetHandle() != nullptr)
        g_object_set_data(G_OBJECT(w->GetHandle()), kOwnPlaceKey, GINT_TO_POINTER(1));
}

void KeepAskedPlaceOnMap()
{
    static gulong hook = 0;
    if (hook == 0) {
        hook = g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, OnRealized, nullptr, nullptr);
        g_signal_add_emission_hook(g_signal_lookup("configure-event", GTK_TYPE_WIDGET), 0, BeforeConfigured, nullptr,
                                   nullptr);
    }
}
