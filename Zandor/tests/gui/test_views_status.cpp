// The status window under Xvfb: every lift drawn with the picture its state asks for, a
// state change reaching the lift's cell at once, blinking of listed lifts, the bookmark
// strip, choosing lifts, the mouse by console mode, tooltips, colour and house commands.
#include "test_views_gui.h"

#include "text/StringTable.h"

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/utils.h>

#include <cairo-xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace viewtest;
using views::LiftPaint;
using views::PicName;

namespace {

class StatusView : public ViewFixture
{
protected:
    void CloseSized()
    {
        m_frame->Destroy();
        m_frame = nullptr;
        m_view = nullptr;
        Pump();
    }
};

std::string Pic(StatusWnd* v, CLift* l)
{
    return PicName(v->DrawnPicture(l));
}

TEST_F(StatusView, EveryLiftShowsThePictureOfItsState)
{
    Lift(1001)->m_iconGood = 5;                       // moving up
    Lift(1002)->m_numIcon = 2;                        // fire, red
    Lift(1002)->m_sostIcon = CLift::sostRed;
    Lift(1003)->m_numIcon = 9;                        // hoist with a unit fault, deferred
    Lift(1003)->m_sostIcon = CLift::sostDeferred;
    Lift(1004)->m_numIcon = 8;                        // escalator stopped
    Lift(1004)->m_sostIcon = CLift::sostRed;
    Lift(1006)->m_onlyCall = true;                    // call-only: dark blue under its motion
    Lift(1006)->m_iconGood = 1;
    Lift(1007)->m_isSelected = true;                  // travelator chosen by the dispatcher
    Lift(1007)->m_iconGood = 0;
    StatusWnd* v = Host<StatusWnd>();
    ASSERT_TRUE(v->IsReady());
    const wxImage img = Render();

    CPunct* room = m_root->m_team->Punct(0);
    room->ForLifts([&](CLift* l) {
        const CRect r = v->RectLift(l);
        EXPECT_GT(r.right - r.left, 0) << "lift " << l->m_IdDB << " has a cell";
        return false;
    });
    EXPECT_EQ(Pic(v, Lift(1001)), "ARW02UP_0");
    EXPECT_EQ(Pic(v, Lift(1002)), "fire_r_0");
    EXPECT_EQ(Pic(v, Lift(1003)), "errlb_y");
    EXPECT_EQ(Pic(v, Lift(1004)), "emerg_r_0");
    EXPECT_EQ(v->DrawnPaint(Lift(1005)).fill, LiftPaint::fillGrey);
    EXPECT_EQ(v->DrawnPaint(Lift(1006)).fill, LiftPaint::fillBlue);
    EXPECT_EQ(Pic(v, Lift(1006)), "STOP_0");
    EXPECT_EQ(v->DrawnPaint(Lift(1007)).fill, LiftPaint::fillGreen);
    EXPECT_EQ(v->DrawnPicture(Lift(1007)), -1);

    // The grey cell of the lift that is not under dispatch control, in pixels.
    const CRect grey = v->RectLift(Lift(1005));
    EXPECT_EQ(Pixel(img, grey.left + 4, grey.top + 4), wxColour(128, 128, 128));
    // The house label of "д. 12к2" was split once after the layout.
    ASSERT_NE(v->Label(static_cast<CHome*>(Lift(1004)->HomeZ())), nullptr);
}

// The pictures are drawn at the cell's size as cells first show them: a view laid out
// again at another size (a resize, a room of another size) shows what a view made at that
// size shows, never a picture kept from the size before, whatever states came meanwhile.
TEST_F(StatusView, PicturesFollowTheCellSizeOfEachLayout)
{
    StatusWnd* v = Host<StatusWnd>();
    ASSERT_TRUE(v->IsReady());
    const CRect before = v->RectLift(Lift(1001));
    Render();  // every picture the room shows now is drawn at this size
    Lift(1002)->m_numIcon = 2;
    Lift(1002)->m_sostIcon = CLift::sostRed;
    const int w = s_W / 2, h = s_H / 2;
    m_frame->SetClientSize(w, h);
    v->SetSize(0, 0, w, h);
    Pump();
    v->ReInsertDoc(true);
    ASSERT_TRUE(v->IsReady());
    ASSERT_LT(v->RectLift(Lift(1001)).right - v->RectLift(Lift(1001)).left, before.right - before.left)
        << "the cells are smaller";
    // Each lift's cell, as the resized view and a view made at its size paint it.
    auto cells = [&](StatusWnd* view) {
        const wxImage img = Render();
        std::vector<std::vector<wxColour>> out;
        m_root->m_team->Punct(0)->ForLifts([&](CLift* l) {
            const CRect r = view->RectLift(l);
            std::vector<wxColour> px;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    px.push_back(Pixel(img, x, y));
            out.push_back(std::move(px));
            return false;
        });
        return out;
    };
    const auto resized = cells(v);
    CloseSized();
    const auto fresh = cells(Host<StatusWnd>(w, h));
    ASSERT_EQ(resized.size(), fresh.size());
    for (size_t i = 0; i < resized.size(); ++i)
        EXPECT_TRUE(resized[i] == fresh[i]) << "cell " << i << " of the resized view is as a view made at its size draws it";
    EXPECT_EQ(Pic(static_cast<StatusWnd*>(m_view), Lift(1002)), "fire_r_0");
}

// A picture on the X server (a pixmap like the window's) that a view paints into as into
// its window, with the region painted prepared as the toolkit prepares it; other windows
// on the display do not touch it.
class ServerPicture
{
public:
    ServerPicture(int w, int h) : m_W(w), m_H(h)
    {
        Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        const int screen = DefaultScreen(dpy);
        cairo_surface_t* root = cairo_xlib_surface_create(dpy, DefaultRootWindow(dpy), DefaultVisual(dpy, screen),
                                                          DisplayWidth(dpy, screen), DisplayHeight(dpy, screen));
        m_Surface = cairo_surface_create_similar(root, CAIRO_CONTENT_COLOR, w, h);
        cairo_surface_destroy(root);
    }
    ~ServerPicture() { cairo_surface_destroy(m_Surface); }

    // The view's paint of `region`, drawn over its background colour there.
    template <class View>
    void Paint(View* v, const wxRegion& region)
    {
        PaintWider(v, region, region);
    }

    // A paint whose drawing area (`clip`) is larger than the region the view is told it
    // paints (`update`), as a toolkit's paint may be.
    template <class View>
    void PaintWider(View* v, const wxRegion& clip, const wxRegion& update)
    {
        PaintOver(v, clip, update, v->GetBackgroundColour());
    }

    // A paint over what the toolkit left there (`left`), which need not be the background.
    template <class View>
    void PaintOver(View* v, const wxRegion& clip, const wxRegion& update, const wxColour& left)
    {
        cairo_t* c = cairo_create(m_Surface);
        for (wxRegionIterator it(clip); it; ++it)
            cairo_rectangle(c, it.GetX(), it.GetY(), it.GetW(), it.GetH());
        cairo_clip(c);
        const wxColour bg = left;
        cairo_set_source_rgb(c, bg.Red() / 255.0, bg.Green() / 255.0, bg.Blue() / 255.0);
        cairo_paint(c);
        {
            wxGCDC dc(wxGraphicsContext::CreateFromNative(c));
            v->PaintRegion(dc, update);
        }
        cairo_destroy(c);
    }

    std::vector<unsigned char> Pixels() const
    {
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_W, m_H);
        cairo_t* c = cairo_create(img);
        cairo_set_source_surface(c, m_Surface, 0, 0);
        cairo_paint(c);
        cairo_destroy(c);
        cairo_surface_flush(img);
        // Red, green and blue of each pixel (the fourth byte is unused).
        const unsigned char* d = cairo_image_surface_get_data(img);
        const int stride = cairo_image_surface_get_stride(img);
        std::vector<unsigned char> out;
        out.reserve(static_cast<size_t>(m_W) * m_H * 3);
        for (int y = 0; y < m_H; ++y)
            for (int x = 0; x < m_W; ++x)
            {
                uint32_t px = 0;
                std::memcpy(&px, d + y * stride + x * 4, 4);
                out.push_back(static_cast<unsigned char>(px >> 16));
                out.push_back(static_cast<unsigned char>(px >> 8));
                out.push_back(static_cast<unsigned char>(px));
            }
        cairo_surface_destroy(img);
        return out;
    }

private:
    int m_W, m_H;
    cairo_surface_t* m_Surface = nullptr;
};

// A status window painted by the test with the region it names.
class ProbeView : public StatusWnd
{
public:
    using StatusWnd::StatusWnd;
    void PaintRegion(wxDC& dc, const wxRegion& region)
    {
        m_updateRegion = region;
        OnDraw(dc);
        m_updateRegion.Clear();
    }
};

// The screen keeps a copy of the streets and paints from it: painted piece by piece after
// a change, the view shows what a new view shows, drawn in place at its first paint.
TEST_F(StatusView, PaintedInPiecesShowsWhatAViewDrawnInPlaceShows)
{
    m_root->m_team->CurPult()->FonGrp = 0xE8D8C8;
    const wxRegion all(0, 0, s_W, s_H);
    ProbeView* v = Host<ProbeView>();
    ServerPicture screen(s_W, s_H);
    auto inPlace = [&] {
        m_frame->Destroy();
        m_frame = nullptr;
        zandorgui::Pump();
        v = Host<ProbeView>();  // laid out anew: its first paint draws in place
        ServerPicture fresh(s_W, s_H);
        fresh.Paint(v, all);
        return fresh.Pixels();
    };
    screen.Paint(v, all);
    const std::vector<unsigned char> first = screen.Pixels();
    const wxRect cell = views::RectOf(v->RectLift(Lift(1003)));
    ASSERT_GT(cell.width, 4);
    const wxRect left(0, 0, s_W / 2, s_H), right(s_W / 2, 0, s_W - s_W / 2, s_H);
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<wxRect> parts;
    };
    const Case cases[] = {
        {"a street's colour, painted by halves",
         [&] { static_cast<CStreet*>(Lift(1003)->m_Parent->m_Parent)->Fon = 0xC0FFC0; }, {left, right}},
        {"a lift's state, its cell painted by halves",
         [&] {
             Lift(1003)->m_numIcon = 4;
             Lift(1003)->m_sostIcon = CLift::sostRed;
         },
         {wxRect(cell.x, cell.y, cell.width / 2, cell.height),
          wxRect(cell.x + cell.width / 2, cell.y, cell.width - cell.width / 2, cell.height)}},
        {"a lift's state, a piece across its cell first",
         [&] { Lift(1004)->m_numIcon = 2; },
         {wxRect(0, 0, s_W, views::RectOf(v->RectLift(Lift(1004))).y + 3), left, right}},
        {"a piece first after the view was laid out", [] {}, {left, right}},
    };
    for (const Case& c : cases)
    {
        ServerPicture pieces(s_W, s_H);
        pieces.Paint(v, all);  // the copy made before the change
        c.change();
        for (const wxRect& r : c.parts)
            pieces.Paint(v, wxRegion(r));
        const std::vector<unsigned char> painted = pieces.Pixels();
        EXPECT_TRUE(painted == inPlace()) << c.what;
    }
    screen.Paint(v, all);
    EXPECT_FALSE(screen.Pixels() == first) << "the changes show";
}

// The copy of the streets holds only what paints have brought up to date. A paint that may
// draw beyond the region it was given (the space right of the streets, the margin) shows
// the background there, never the copy's empty black.
TEST_F(StatusView, PaintBeyondItsRegionShowsTheBackgroundNotTheEmptyCopy)
{
    m_root->m_team->CurPult()->FonGrp = 0xE8D8C8;
    const wxRegion all(0, 0, s_W, s_H);
    ProbeView* v = Host<ProbeView>();
    ServerPicture first(s_W, s_H);
    first.Paint(v, all);  // drawn in place: the copy is made at the next paint
    const wxRect cell = views::RectOf(v->RectLift(Lift(1003)));
    ServerPicture screen(s_W, s_H);
    screen.PaintWider(v, all, wxRegion(cell));
    const std::vector<unsigned char> px = screen.Pixels();
    const wxColour bg = v->GetBackgroundColour();
    int black = 0;
    for (int y = views::s_hBookMark + 2; y < s_H; ++y)
        for (int x = 0; x < s_W; ++x)
        {
            if (cell.Contains(x, y))
                continue;
            const unsigned char* p = &px[(static_cast<size_t>(y) * s_W + x) * 3];
            if (p[0] == 0 && p[1] == 0 && p[2] == 0 && bg != *wxBLACK)
                ++black;
        }
    EXPECT_EQ(black, 0);
}

// The view paints all of its area: below the bookmarks and outside its streets every pixel
// is its background, whatever the toolkit left under the paint (here black), at its first
// paint, at a paint from its copy of the streets and at a paint of a piece.
TEST_F(StatusView, PaintsItsWholeAreaWhateverTheToolkitLeftUnderThePaint)
{
    m_root->m_team->CurPult()->FonGrp = 0xE8D8C8;
    const wxRegion all(0, 0, s_W, s_H);
    ProbeView* v = Host<ProbeView>();
    std::vector<wxRect> streets;
    for (const auto& st : v->Streets().Streets())
        if (st.lifts != 0)
            streets.push_back(views::RectOf(st.rect).Inflate(3));
    ASSERT_FALSE(streets.empty());
    ServerPicture screen(s_W, s_H);
    auto notBackground = [&](const wxRect& within) {
        const std::vector<unsigned char> px = screen.Pixels();
        const wxColour bg = v->GetBackgroundColour();
        int n = 0;
        for (int y = std::max(within.y, views::s_hBookMark + 2); y < within.GetBottom() + 1; ++y)
            for (int x = within.x; x < within.GetRight() + 1; ++x)
            {
                if (std::any_of(streets.begin(), streets.end(), [&](const wxRect& r) { return r.Contains(x, y); }))
                    continue;
                const unsigned char* p = &px[(static_cast<size_t>(y) * s_W + x) * 3];
                n += p[0] != bg.Red() || p[1] != bg.Green() || p[2] != bg.Blue() ? 1 : 0;
            }
        return n;
    };
    const wxRect whole(0, 0, s_W, s_H), right(s_W / 2, 0, s_W - s_W / 2, s_H);
    screen.PaintOver(v, all, all, *wxBLACK);
    EXPECT_EQ(notBackground(whole), 0) << "the first paint, in place";
    screen.PaintOver(v, all, all, *wxBLACK);
    EXPECT_EQ(notBackground(whole), 0) << "a paint from the copy";
    screen.PaintOver(v, wxRegion(right), wxRegion(right), *wxBLACK);
    EXPECT_EQ(notBackground(right), 0) << "a piece from the copy";
}

TEST_F(StatusView, StateChangeReachesTheCellAtOnce)
{
    StatusWnd* v = Host<StatusWnd>();
    CLift* l = Lift(1001);
    l->m_iconGood = 2;
    v->ReSetIcon(l, true);
    EXPECT_EQ(Pic(v, l), "ARW02DN_0");

    // A new icon from the server, then the refresh the event pump makes.
    const unsigned char shaft[2] = {4, 2};
    ASSERT_TRUE(l->SetIconFromServer(shaft, 2));
    v->ReSetIcon(l, true);
    EXPECT_EQ(Pic(v, l), "schaht_r");
    // Deferred by the dispatcher: the yellow form.
    l->m_sostIcon = CLift::sostDeferred;
    v->ReSetIcon(l, true);
    EXPECT_EQ(Pic(v, l), "schaht_y");
    // The paint that follows shows the same.
    Render();
    EXPECT_EQ(Pic(v, l), "schaht_y");
    // A lift of the other control room has no cell here and is not drawn.
    EXPECT_EQ(v->RectLift(Lift(2001)).right, 0);
    v->ReSetIcon(Lift(2001), true);
    EXPECT_EQ(v->DrawnPicture(Lift(2001)), -1);
}

TEST_F(StatusView, ListedLiftsBlinkAndColourTheirBookmark)
{
    StatusWnd* v = Host<StatusWnd>();
    CLift* fire = Lift(1002);
    fire->m_numIcon = 2;
    m_warn.Insert(fire);
    CLift* quiet = Lift(1001);
    quiet->m_iconGood = 1;
    v->ReSetIcon(quiet, true);
    std::vector<std::string> seen;
    for (int step = 0; step < 4; ++step)
    {
        m_warn.Blik();
        v->Blik();
        seen.push_back(Pic(v, fire));
        EXPECT_EQ(Pic(v, quiet), "STOP_0");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"fire_g_0", "fire_r_0", "fire_g_0", "fire_r_0"}));

    // A fault of the other room: its bookmark is red with a white hatch.
    CLift* north = Lift(2002);
    north->m_numIcon = 10;
    m_warn.Insert(north);
    const wxImage img = Render();
    if (const char* dir = std::getenv("VIEWS_SHOT_DIR"))
        img.SaveFile(wxString::FromUTF8(dir) + wxS("/bookmark.png"), wxBITMAP_TYPE_PNG);
    const int bw = (s_W - 18) / 2;
    int red = 0, white = 0;
    for (int x = bw + 30; x < 2 * bw - 10; ++x)
        for (int y = 3; y < 15; ++y)
        {
            const wxColour c = Pixel(img, x, y);
            red += c == wxColour(255, 0, 0);
            white += c.Red() > 200 && c.Green() > 200 && c.Blue() > 200;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(white, 10);
    EXPECT_EQ(StatusWnd::HighBookMark(), 20);
}

TEST_F(StatusView, ChosenLiftFlashesOnceThenIsSunken)
{
    StatusWnd* v = Host<StatusWnd>();
    CLift* l = Lift(1003);
    v->SetCurLift(l);
    EXPECT_EQ(v->GetCurLift(), l);
    EXPECT_EQ(m_root->m_team->CurLift(), l);
    EXPECT_EQ(v->DrawnPaint(l).fill, LiftPaint::fillCyan);
    EXPECT_TRUE(m_vhost.Called("blinkfocus"));
    EXPECT_TRUE(m_vhost.title.StartsWith(wxS("Zandor - ")));
    EXPECT_NE(m_vhost.title.Find(wxString::FromUTF8("Состояние")), wxNOT_FOUND);
    const wxImage img = Render();  // the flash is painted once
    const CRect r = v->RectLift(l);
    EXPECT_EQ(Pixel(img, r.left + 3, r.top + 3), wxColour(128, 255, 255));
    EXPECT_FALSE(l->m_focusFlash);
    v->RefreshLift(l);  // the frame's focus timer
    EXPECT_NE(v->DrawnPaint(l).fill, LiftPaint::fillCyan);
    EXPECT_EQ(v->DrawnPaint(l).frame, LiftPaint::frameSunken);
}

TEST_F(StatusView, MouseByConsoleMode)
{
    StatusWnd* v = Host<StatusWnd>();
    const wxPoint controlled = Centre(v->RectLift(Lift(1002)));
    const wxPoint uncontrolled = Centre(v->RectLift(Lift(1005)));

    Mouse(wxEVT_LEFT_DOWN, controlled.x, controlled.y);
    EXPECT_EQ(v->GetCurLift(), Lift(1002));

    m_vhost.mode = 2;
    Mouse(wxEVT_LEFT_DCLICK, controlled.x, controlled.y);
    Mouse(wxEVT_LEFT_DCLICK, uncontrolled.x, uncontrolled.y);
    EXPECT_EQ(m_vhost.calls.back(), "drive 1002") << "an uncontrolled lift opens nothing";

    m_vhost.mode = 3;
    m_vhost.editLiftResult = 5100;
    Mouse(wxEVT_LEFT_DCLICK, uncontrolled.x, uncontrolled.y);
    EXPECT_TRUE(m_vhost.Called("editlift 1 1005"));
    EXPECT_TRUE(m_vhost.Called("treelabel 1005"));
    EXPECT_EQ(v->GetCurLift(), Lift(1005));

    // Right clicks: the lift menu of the mode; nothing on empty space in work mode.
    m_vhost.mode = 2;
    Mouse(wxEVT_RIGHT_DOWN, controlled.x, controlled.y);
    EXPECT_EQ(m_vhost.calls.back(), "liftmenu 2 1002");
    Mouse(wxEVT_RIGHT_DOWN, s_W - 5, s_H - 5);
    EXPECT_TRUE(m_menus.empty());
    // Settings mode: the panel menu on empty space, the house menu on a house header.
    m_vhost.mode = 1;
    Mouse(wxEVT_RIGHT_DOWN, s_W - 5, s_H - 5);
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(m_menus.back(), (std::vector<int>{30200, 30202}));
    const CStreetLayout::HomeCell* house = v->Streets().FindCell(Lift(1001)->Home());
    ASSERT_NE(house, nullptr);
    const wxPoint hp = Centre(house->rect);
    Mouse(wxEVT_RIGHT_DOWN, hp.x, hp.y);
    EXPECT_EQ(m_menus.back(), (std::vector<int>{30142}));
    // The bookmark strip: the view menu, in every mode.
    m_vhost.mode = 2;
    Mouse(wxEVT_RIGHT_DOWN, 100, 8);
    EXPECT_EQ(m_menus.back(), (std::vector<int>{30003, 30002, 29030, 30005}));
}

TEST_F(StatusView, BookmarkSwitchesTheControlRoom)
{
    StatusWnd* v = Host<StatusWnd>();
    const int bw = (s_W - 18) / 2;
    Mouse(wxEVT_LEFT_DOWN, 100, 5);  // the current room's own bookmark
    EXPECT_EQ(m_root->m_team->CurPult(), m_root->m_team->Punct(0));
    Mouse(wxEVT_LEFT_DOWN, bw + 10, 5);  // between the two bookmarks
    EXPECT_EQ(m_root->m_team->CurPult(), m_root->m_team->Punct(0));
    Mouse(wxEVT_LEFT_DOWN, bw + 50, 0);  // the top edge is not in the strip
    EXPECT_EQ(m_root->m_team->CurPult(), m_root->m_team->Punct(0));
    Mouse(wxEVT_LEFT_DOWN, bw + 50, 5);
    EXPECT_EQ(m_root->m_team->CurPult(), m_root->m_team->Punct(1));
    EXPECT_EQ(m_host.createFrame, 1) << "the other room shows display groups";
    (void)v;
}

TEST_F(StatusView, TooltipAfterTheMouseRests)
{
    StatusWnd* v = Host<StatusWnd>();
    auto now = std::chrono::steady_clock::now();
    StatusWnd::s_Clock = [&now]() { return now; };
    const wxPoint p = Centre(v->RectLift(Lift(1006)));
    Mouse(wxEVT_MOTION, p.x, p.y);
    wxTimer timer;
    wxTimerEvent tick(timer);
    now += std::chrono::milliseconds(1000);
    v->OnToolTip(tick);
    EXPECT_EQ(v->ToolTip(), nullptr) << "not before 1.001 s of rest";
    now += std::chrono::milliseconds(2);
    v->OnToolTip(tick);
    ASSERT_NE(v->ToolTip(), nullptr);
    EXPECT_EQ(v->ToolTip()->Text(), wxString(Lift(1006)->AddrToolTip().c_str()));
    // The same item on the next tick: remembered item cleared, nothing new.
    CToolTip* first = v->ToolTip();
    v->OnToolTip(tick);
    EXPECT_EQ(v->ToolTip(), first);
    // A click in the view closes it.
    Mouse(wxEVT_LEFT_DOWN, 5, s_H - 5);
    EXPECT_EQ(v->ToolTip(), nullptr);
    // Near the right edge the tooltip ends at the edge.
    v->ShowToolTip(wxS("a rather long tooltip text"), wxPoint(s_W - 3, 100));
    const wxRect tr = v->ToolTip()->GetRect();
    EXPECT_EQ(tr.GetRight() + 1, s_W);
}

// The pointer gone from the view, or a modal window over it: the tooltip goes at once and
// no new one comes while the pointer has not moved over the view again.
TEST_F(StatusView, TooltipGoesWithThePointerAndUnderAModalWindow)
{
    StatusWnd* v = Host<StatusWnd>();
    auto now = std::chrono::steady_clock::now();
    StatusWnd::s_Clock = [&now]() { return now; };
    wxTimer timer;
    wxTimerEvent tick(timer);
    const wxPoint p = Centre(v->RectLift(Lift(1006)));
    auto restOnTheLift = [&] {
        Mouse(wxEVT_MOTION, p.x, p.y);
        now += std::chrono::milliseconds(1100);
        v->OnToolTip(tick);
        return v->ToolTip() != nullptr;
    };
    auto ticksShowNothing = [&] {
        for (int i = 0; i < 10; ++i)
        {
            now += std::chrono::milliseconds(1000);
            v->OnToolTip(tick);
            if (v->ToolTip() != nullptr)
                return false;
        }
        return true;
    };

    // Leaving the view onto its tooltip keeps it; leaving anywhere else ends it.
    ASSERT_TRUE(restOnTheLift());
    const wxRect tip = v->ToolTip()->GetRect();
    Mouse(wxEVT_LEAVE_WINDOW, tip.x + 1, tip.y + 1);
    EXPECT_NE(v->ToolTip(), nullptr) << "the pointer went onto the tooltip";
    Mouse(wxEVT_LEAVE_WINDOW, s_W + 5, p.y);
    EXPECT_EQ(v->ToolTip(), nullptr);
    EXPECT_TRUE(ticksShowNothing());

    // A modal dialog (the lift dialog, the statistics window) takes the tooltip away, and
    // none shows while it runs, however long.
    ASSERT_TRUE(restOnTheLift());
    wxDialog modal(m_frame, wxID_ANY, wxS("modal"));
    bool tipWhenOpened = true, quietWhileOpen = false;
    wxTimer inside;
    inside.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        tipWhenOpened = v->ToolTip() != nullptr;
        quietWhileOpen = ticksShowNothing();
        modal.EndModal(wxID_OK);
    });
    inside.StartOnce(50);
    modal.ShowModal();
    EXPECT_FALSE(tipWhenOpened);
    EXPECT_TRUE(quietWhileOpen);
    // Back over the view after the modal window: tooltips as before.
    EXPECT_TRUE(restOnTheLift());

    // A popup menu of another window (the structure tree's, the users window's) likewise: no
    // tooltip covers its entries, however long it stays open.
    wxMenu menu;
    menu.Append(wxID_HIGHEST + 1, wxS("Изменить лифт"));
    bool tipWhenMenuOpened = true, quietWhileMenuOpen = false, menuSeen = false;
    wxTimer inMenu;
    inMenu.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        menuSeen = gtk_widget_get_mapped(menu.m_menu);
        tipWhenMenuOpened = v->ToolTip() != nullptr;
        quietWhileMenuOpen = ticksShowNothing();
        gtk_menu_popdown(GTK_MENU(menu.m_menu));
    });
    inMenu.StartOnce(300);
    m_frame->PopupMenu(&menu, wxPoint(10, 10));
    inMenu.Stop();
    EXPECT_TRUE(menuSeen) << "the popup menu was not shown";
    EXPECT_FALSE(tipWhenMenuOpened);
    EXPECT_TRUE(quietWhileMenuOpen);
    EXPECT_TRUE(restOnTheLift());
}

TEST_F(StatusView, ColoursAreStoredAndBlackIsRefused)
{
    StatusWnd* v = Host<StatusWnd>();
    CPunct* room = m_root->m_team->Punct(0);
    m_vhost.mode = 1;
    TavrMessageBoxScript boxes;
    m_vhost.colour = 0;
    Command(30200);
    EXPECT_EQ(room->FonGrp, 0xFFFFFFu);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, wxString::FromUTF8("Черный цвет не может использоваться в качестве фона"));
    EXPECT_EQ(boxes.Calls()[0].caption, wxS("Zandor"));

    m_vhost.colour = 0x336699;
    Command(30200);
    EXPECT_EQ(room->FonGrp, 0x336699u);
    std::string xml;
    room->XMLStr(xml);
    EXPECT_NE(xml.find("FonGrp=\"153,102,51\""), std::string::npos) << xml.substr(0, 200);
    // All streets at once.
    Command(30202);
    for (size_t i = 0; i < room->m_Child.size(); ++i)
        EXPECT_EQ(room->Street(i)->Fon, 0x336699u);
    (void)v;
}

TEST_F(StatusView, HouseMonitorStartsControlledLiftsApart)
{
    StatusWnd* v = Host<StatusWnd>();
    m_vhost.mode = 1;
    const CStreetLayout::HomeCell* house = v->Streets().FindCell(Lift(1001)->Home());
    const wxPoint hp = Centre(house->rect);
    Mouse(wxEVT_RIGHT_DOWN, hp.x, hp.y);
    m_vhost.calls.clear();
    Command(30142);
    EXPECT_EQ(m_vhost.calls,
              (std::vector<std::string>{"monitor 1001", "wait 500", "monitor 1002", "wait 500", "monitor 1003"}));
}

TEST_F(StatusView, LayoutCommandsSwitchTheView)
{
    StatusWnd* v = Host<StatusWnd>();
    CPunct* room = m_root->m_team->Punct(0);
    Command(30003);
    EXPECT_EQ(room->GetTypViewLift(), TAVRCloud::CPunctB::viewProviders);
    EXPECT_TRUE(v->IsReady());
    EXPECT_GT(v->RectLift(Lift(1001)).right, 0) << "laid out by providers";
    Command(30002);
    EXPECT_TRUE(room->TwoCol);
    EXPECT_EQ(room->GetTypViewLift(), TAVRCloud::CPunctB::viewStreets);
    Command(29030);
    EXPECT_EQ(room->GetTypViewLift(), TAVRCloud::CPunctB::viewGroups);
    EXPECT_TRUE(m_vhost.Called("rebuild"));
}

}  // namespace

namespace {

// A room of 5,000 lifts, in the status window as large as each screen the console is used
// on: the icons cannot be placed, and instead of an empty window the dispatcher reads that
// they do not fit, what to do, and which lifts call, drawn in the window; a new call joins
// the list. The room next door, which fits, shows its icons as ever.
TEST_F(StatusView, ARoomWhoseLiftsDoNotFitSaysSoWithWhatToDoAndListsItsCalls)
{
    m_root = LoadText(modeltest::BigRoomStructure(5000));
    CPunct* big = m_root->m_team->Punct(0);
    int count = 0;
    big->ForLifts([&](CLift*) { return ++count, false; });
    ASSERT_EQ(count, 5000);
    Lift(17)->m_numIcon = 1;
    Lift(4321)->m_numIcon = 1;
    struct Screen
    {
        int w, h;
    };
    for (const Screen s : {Screen{1024, 768}, Screen{1366, 768}, Screen{1600, 1000}}) {
        for (const bool english : {false, true}) {
            g_StringENU = english;
            // The room's background: none of its own (black), or a light one.
            big->FonGrp = english ? 0xE0F0F0 : 0;
            const std::string name = std::to_string(s.w) + "x" + std::to_string(s.h) + (english ? " enu" : " rus");
            m_root->m_team->SetCurPult(big);
            StatusWnd* v = Host<StatusWnd>(s.w, s.h);
            EXPECT_FALSE(v->IsReady()) << name << " cell " << v->CellSize().cx << "x" << v->CellSize().cy << " client " << v->GetClientSize().x << "x" << v->GetClientSize().y;
            const std::vector<wxString> lines = v->NoFitLines();
            ASSERT_GE(lines.size(), 6u) << name;
            EXPECT_TRUE(lines[0].Contains("5000")) << name << ": " << lines[0];
            EXPECT_TRUE(lines[0].Contains(wxString::FromUTF8("Большой"))) << name << ": " << lines[0];
            EXPECT_EQ(lines[1], wxString(_S_(36202).c_str())) << name;
            EXPECT_TRUE(lines[3].Contains("(2)")) << name << ": " << lines[3];
            EXPECT_EQ(lines[4], wxString((Lift(17)->Adr() + Lift(17)->NetAddr()).c_str())) << name;
            EXPECT_EQ(lines[5], wxString((Lift(4321)->Adr() + Lift(4321)->NetAddr()).c_str())) << name;

            // The text is drawn below the bookmark strip, readable on the room's background.
            wxBitmap bmp(s.w, s.h, 24);
            {
                wxMemoryDC dc(bmp);
                dc.SetBackground(*wxWHITE_BRUSH);
                dc.Clear();
                v->RenderTo(dc);
            }
            const wxImage img = bmp.ConvertToImage();
            // ZANDOR_NOFIT_SHOTS names a folder for the pictures of the window, to look at.
            if (const char* shots = std::getenv("ZANDOR_NOFIT_SHOTS"))
                img.SaveFile(wxString::FromUTF8(std::string(shots) + "/nofit-" + std::to_string(s.w) + "x" +
                                                std::to_string(s.h) + (english ? "-enu" : "-rus") + ".png"),
                             wxBITMAP_TYPE_PNG);
            const int top = StatusWnd::HighBookMark();
            const wxColour back = Pixel(img, s.w - 2, s.h - 2);
            int text = 0;
            for (int y = top + 4; y < top + 80 && y < s.h; ++y)
                for (int x = 0; x < std::min(600, s.w); ++x) {
                    const wxColour c = Pixel(img, x, y);
                    if (std::abs(c.Red() - back.Red()) + std::abs(c.Green() - back.Green()) +
                            std::abs(c.Blue() - back.Blue()) > 300)
                        ++text;
                }
            EXPECT_GT(text, 200) << name << ": no text to read in the status window";
            // Every row within the window, none cut at its right edge.
            {
                wxMemoryDC dc(bmp);
                const int width = v->GetClientSize().x - 2 * v->FromDIP(8);
                const std::vector<wxString> rows = v->NoFitRows(dc);
                ASSERT_GE(rows.size(), lines.size()) << name;
                for (const wxString& r : rows)
                    EXPECT_LE(dc.GetTextExtent(r).GetWidth(), width) << name << ": " << r;
            }
            int atEdge = 0;
            for (int y = top; y < s.h; ++y)
                for (int x = v->GetClientSize().x - v->FromDIP(8) + 1; x < std::min(s.w, v->GetClientSize().x); ++x) {
                    const wxColour c = Pixel(img, x, y);
                    if (std::abs(c.Red() - back.Red()) + std::abs(c.Green() - back.Green()) +
                            std::abs(c.Blue() - back.Blue()) > 300)
                        ++atEdge;
                }
            EXPECT_EQ(atEdge, 0) << name << ": text runs into the window's right edge";

            // A call that comes now is listed on top, above those of lower addresses; one that
            // ends leaves the list.
            Lift(2500)->m_numIcon = 1;
            v->ReSetIcon(Lift(2500), true);
            const std::vector<wxString> after = v->NoFitLines();
            EXPECT_TRUE(after[3].Contains("(3)")) << name << ": " << after[3];
            ASSERT_GE(after.size(), 7u) << name;
            EXPECT_EQ(after[4], wxString((Lift(2500)->Adr() + Lift(2500)->NetAddr()).c_str())) << name;
            EXPECT_EQ(after[5], lines[4]) << name;
            EXPECT_EQ(after[6], lines[5]) << name;
            Lift(17)->m_numIcon = 0;
            v->ReSetIcon(Lift(17), true);
            const std::vector<wxString> ended = v->NoFitLines();
            ASSERT_EQ(ended.size(), 6u) << name;
            EXPECT_EQ(ended[4], after[4]) << name;
            EXPECT_EQ(ended[5], lines[5]) << name;
            Lift(17)->m_numIcon = 1;
            Lift(2500)->m_numIcon = 0;

            // The small room fits and says nothing of the kind.
            m_root->m_team->SetCurPult(m_root->m_team->Punct(1));
            v->ReInsertDoc(true);
            EXPECT_TRUE(v->IsReady()) << name;
            EXPECT_TRUE(v->NoFitLines().empty()) << name;
            CloseSized();
        }
    }
    g_StringENU = false;
}

}  // namespace

namespace {

wxString CallLine(const CLift* l)
{
    return wxString((l->Adr() + l->NetAddr()).c_str());
}

// The status window of the big room at 1024x768 and the rows it draws.
struct NoFitWindow
{
    StatusWnd* view = nullptr;
    std::vector<wxString> Rows() const
    {
        wxBitmap bmp(1024, 768, 24);
        wxMemoryDC dc(bmp);
        return view->NoFitRows(dc);
    }
    // The calls the rows show, from the first after "Calling (N):" to the last before a
    // count of those below.
    std::vector<wxString> CallsShown(size_t head) const
    {
        std::vector<wxString> rows = Rows();
        std::vector<wxString> calls;
        for (size_t i = head; i < rows.size(); ++i)
            if (!rows[i].StartsWith("..."))
                calls.push_back(rows[i]);
        return calls;
    }
    void Key(int code)
    {
        wxKeyEvent k(wxEVT_KEY_DOWN);
        k.m_keyCode = code;
        view->OnKeyDown(k);
    }
    void Wheel(int notches)
    {
        wxMouseEvent m(wxEVT_MOUSEWHEEL);
        m.m_wheelRotation = 120 * notches;
        m.m_wheelDelta = 120;
        m.m_linesPerAction = 3;
        view->OnMouseEvent(m);
    }
};

// Sixty calls in the room of 5,000 lifts at 1024x768: twenty there when the window first
// looks, forty that come one after another within one paint, by addresses in no order. The
// list shows the newest call on top, and the calls that came later above the others; after
// looking at another room it reads as before, a call that came meanwhile on top. The calls
// the window cannot hold are counted with what to do, and every one is reached by the page
// keys, the arrows and the wheel.
TEST_F(StatusView, SixtyCallsOfARoomThatDoesNotFitNewestFirstAndEveryOneReached)
{
    m_root = LoadText(modeltest::BigRoomStructure(5000));
    CPunct* big = m_root->m_team->Punct(0);
    for (const bool english : {false, true}) {
        g_StringENU = english;
        const char* lang = english ? "enu" : "rus";
        big->ForLifts([](CLift* l) { return l->m_numIcon = 0, false; });
        // Those of the first look: the later the lift's state came, the higher.
        std::vector<CLift*> early;
        for (int i = 0; i < 20; ++i) {
            CLift* l = Lift(4901 - i * 211);
            l->m_numIcon = 1;
            l->m_TimeSost = DBTime(static_cast<std::time_t>(1'700'000'000 + (i % 4)));
            early.push_back(l);
        }
        m_root->m_team->SetCurPult(big);
        NoFitWindow w;
        w.view = Host<StatusWnd>(1024, 768);
        // ZANDOR_NOFIT_SHOTS names a folder for the pictures of the window, to look at.
        const auto shot = [&](const std::string& what) {
            const char* shots = std::getenv("ZANDOR_NOFIT_SHOTS");
            if (shots == nullptr)
                return;
            wxBitmap bmp(1024, 768, 24);
            {
                wxMemoryDC dc(bmp);
                w.view->RenderTo(dc);
            }
            bmp.ConvertToImage().SaveFile(
                wxString::FromUTF8(std::string(shots) + "/calls60-" + what + "-" + lang + ".png"), wxBITMAP_TYPE_PNG);
        };
        ASSERT_FALSE(w.view->IsReady());
        ASSERT_FALSE(w.view->NoFitLines().empty());
        // Forty calls, each told as the event pump tells it, none painted in between.
        std::vector<CLift*> late;
        for (int i = 0; i < 40; ++i) {
            CLift* l = Lift(1 + (i * 1237) % 4000);
            l->m_numIcon = 1;
            w.view->ReSetIcon(l, true);
            late.push_back(l);
        }
        std::vector<wxString> expected;
        for (auto it = late.rbegin(); it != late.rend(); ++it)
            expected.push_back(CallLine(*it));
        // The first look by the lifts' state times, of equal times by address.
        std::vector<CLift*> byState = early;
        std::stable_sort(byState.begin(), byState.end(), [](const CLift* a, const CLift* b) {
            if (a->m_TimeSost.GetTime() != b->m_TimeSost.GetTime())
                return a->m_TimeSost.GetTime() > b->m_TimeSost.GetTime();
            return a->m_IdDB < b->m_IdDB;
        });
        for (const CLift* l : byState)
            expected.push_back(CallLine(l));
        const std::vector<wxString> lines = w.view->NoFitLines();
        ASSERT_EQ(lines.size(), 4 + expected.size()) << lang;
        EXPECT_TRUE(lines[3].Contains("(60)")) << lang << ": " << lines[3];
        EXPECT_EQ(std::vector<wxString>(lines.begin() + 4, lines.end()), expected) << lang;

        // On screen: the head, then the newest calls, and the rest counted with what to do.
        const std::vector<wxString> rows = w.Rows();
        size_t head = 0;
        while (head < rows.size() && rows[head] != lines[3])
            ++head;
        ASSERT_LT(head + 1, rows.size()) << lang;
        ++head;
        EXPECT_EQ(rows[head], expected[0]) << lang << ": the newest call is the first listed";
        ASSERT_TRUE(rows.back().StartsWith("...")) << lang;
        EXPECT_TRUE(rows.back().Contains(_S_(36207).c_str())) << lang << ": " << rows.back();
        {
            DBString more;
            more.Format(_S_(36205).c_str(), static_cast<int>(60 - w.CallsShown(head).size()));
            EXPECT_TRUE(rows.back().StartsWith(more.c_str())) << lang << ": " << rows.back();
        }
        shot("top");

        // Page by page to the end: every call once, in the list's order.
        std::vector<wxString> reached = w.CallsShown(head);
        const wxString belowMark = wxString(_S_(36205).c_str()).BeforeFirst('%');
        for (int guard = 0; guard < 60 && w.Rows().back().StartsWith(belowMark); ++guard) {
            w.Key(WXK_PAGEDOWN);
            for (const wxString& c : w.CallsShown(head))
                if (std::find(reached.begin(), reached.end(), c) == reached.end())
                    reached.push_back(c);
        }
        EXPECT_FALSE(w.Rows().back().StartsWith(belowMark)) << lang << ": the end of the list is reached";
        EXPECT_EQ(reached, expected) << lang;
        shot("end");
        // Home: the newest on top again; the wheel and the arrows move by calls.
        w.Key(WXK_HOME);
        EXPECT_EQ(w.Rows()[head], expected[0]) << lang;
        w.Wheel(-1);
        EXPECT_EQ(w.Rows()[head + 1], expected[3]) << lang << ": a notch down, three calls on";
        w.Key(WXK_UP);
        EXPECT_EQ(w.Rows()[head + 1], expected[2]) << lang;
        w.Wheel(2);
        EXPECT_EQ(w.Rows()[head], expected[0]) << lang << ": kept at the newest";

        // Another room and back: the same list, and a call told meanwhile on top.
        m_root->m_team->SetCurPult(m_root->m_team->Punct(1));
        w.view->ReInsertDoc(true);
        ASSERT_TRUE(w.view->IsReady());
        CLift* meanwhile = Lift(4999);
        meanwhile->m_numIcon = 1;
        w.view->ReSetIcon(meanwhile, true);
        m_root->m_team->SetCurPult(big);
        w.view->ReInsertDoc(true);
        const std::vector<wxString> back = w.view->NoFitLines();
        ASSERT_EQ(back.size(), lines.size() + 1) << lang;
        EXPECT_EQ(back[4], CallLine(meanwhile)) << lang;
        EXPECT_EQ(std::vector<wxString>(back.begin() + 5, back.end()), expected) << lang;
        meanwhile->m_numIcon = 0;
        CloseSized();
    }
    g_StringENU = false;
}

}  // namespace
