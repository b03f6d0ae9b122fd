// The lift monitor's windows in the language of this run, on the screen of this run (bare or
// with a window manager): the frame with one, three and many lifts handed over to it, each
// following a stand-in unit, and its dialogs and boxes (a notice, the About box, the box of
// a lost unit, the question before a lift is removed, the lift control dialog, the refusal
// of a missing keys file). Every window lies inside the screen's work area where the X
// server has it (a window manager places and decorates it), with every text whole, and
// every lift's shaft is inside the display and on the screen.
#include "../KordaleAppTest.h"
#include "DrivLift.h"
#include "KordaleRes.h"

#include "LiftUnit.h"
#include "MonitorBusModel.h"
#include "MonitorExt.h"

#include "base/InstallKeys.h"
#include "layout/LayoutCheck.h"
#include "text/StringTable.h"
#include "ui/ScreenFrame.h"
#include "ui/WindowFit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

wxIMPLEMENT_APP_NO_MAIN(KordaleApp);

using namespace tooltest;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Kordale"), true);

const char* const kKey = "00112233445566778899AABBCCDDEEFF";

std::string Text(const GdkRectangle& r)
{
    std::ostringstream s;
    s << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
    return s.str();
}

bool Inside(const GdkRectangle& inner, const GdkRectangle& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The toolkit's shown top-level windows (the program's own and the desktop's dialogs alike).
std::vector<GtkWindow*> Toplevels()
{
    std::vector<GtkWindow*> out;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        auto* w = GTK_WINDOW(l->data);
        if (gtk_widget_get_mapped(GTK_WIDGET(w)) && gtk_widget_get_window(GTK_WIDGET(w)))
            out.push_back(w);
    }
    g_list_free(all);
    return out;
}

// Where the X server has the window, with the window manager's frame.
GdkRectangle FrameRect(GtkWindow* w)
{
    GdkRectangle r{};
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(w)), &r);
    return r;
}

GdkRectangle WorkArea(GdkWindow* w)
{
    GdkRectangle r{};
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = w ? gdk_display_get_monitor_at_window(display, w) : gdk_display_get_monitor(display, 0);
    gdk_monitor_get_workarea(monitor, &r);
    return r;
}

// Every shown window of the toolkit inside the work area, as the X server has it.
std::vector<std::string> PlacedOnScreen()
{
    gdk_display_sync(gdk_display_get_default());
    std::vector<std::string> out;
    for (GtkWindow* w : Toplevels()) {
        const GdkRectangle r = FrameRect(w);
        if (r.width <= 1 || r.height <= 1)
            continue;
        const GdkRectangle area = WorkArea(gtk_widget_get_window(GTK_WIDGET(w)));
        if (!Inside(r, area)) {
            const char* title = gtk_window_get_title(w);
            out.push_back(std::string("window '") + (title ? title : "") + "' at " + Text(r) + " is not inside the work area " +
                          Text(area));
        }
    }
    return out;
}

// The shown windows' texts and controls (tavrlayout::CheckShownWindows). Where the windows
// stand is PlacedOnScreen's, from the X server: the toolkit's own record of a window's place
// may mix its client area's corner with its size with the window manager's frame.
std::vector<std::string> ControlsWhole()
{
    std::vector<std::string> out = tavrlayout::CheckShownWindows();
    std::erase_if(out, [](const std::string& p) { return p.find("lies outside the work area") != std::string::npos; });
    return out;
}

// The whole screen's picture under <shots>/<name>-<screen>.png.
void ScreenShot(const std::string& name)
{
    const char* dir = std::getenv("TAVR_LAYOUT_SHOTS");
    if (!dir || !*dir)
        return;
    gdk_display_sync(gdk_display_get_default());
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (!shot)
        return;
    const std::string file = std::string(dir) + "/" + name + "-" + tavrlayout::ScreenName() + ".png";
    gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
}

// Closes a window the test opened: the desktop's dialogs by their answer, ours as their
// close box does.
void CloseWindow(GtkWindow* w)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (top->GetHandle() == GTK_WIDGET(w)) {
            if (auto* dialog = wxDynamicCast(top, wxDialog); dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            else
                top->Close();
            return;
        }
    if (GTK_IS_DIALOG(w))
        gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_DELETE_EVENT);
    else
        gtk_widget_destroy(GTK_WIDGET(w));
}

// Opens a window through `open` (which may show it modally and return once it is closed).
// Once the new window has kept its place for a moment, the screen's picture is taken, every
// window is checked, and the new one is closed. The problems found; one when no window came.
std::vector<std::string> CheckWhileOpen(const std::string& name, const std::function<void()>& open)
{
    const std::vector<GtkWindow*> before = Toplevels();
    std::vector<std::string> problems;
    bool done = false;
    GtkWindow* found = nullptr;
    GdkRectangle last{};
    int still = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done)
            return;
        if (!found)
            for (GtkWindow* w : Toplevels())
                if (std::find(before.begin(), before.end(), w) == before.end())
                    found = w;
        if (!found)
            return;
        const GdkRectangle r = FrameRect(found);
        if (r.x != last.x || r.y != last.y || r.width != last.width || r.height != last.height) {
            last = r;
            still = 0;
            return;
        }
        if (++still < 3)
            return;
        done = true;
        ScreenShot(name);
        problems = PlacedOnScreen();
        for (std::string& p : ControlsWhole())
            problems.push_back(std::move(p));
        CloseWindow(found);
    });
    timer.Start(100);
    open();
    PumpUntil([&] { return done; }, std::chrono::seconds(15));
    timer.Stop();
    if (!done)
        problems.push_back(name + ": no window came");
    Pump();
    for (std::string& p : problems)
        p = name + " on " + tavrlayout::ScreenName() + ": " + p;
    return problems;
}

class KordaleLayout : public KordaleAppRun
{
protected:
    KordaleLayout() : KordaleAppRun("kordale_layout") {}

    void SetUp() override
    {
        KordaleAppRun::SetUp();
        const std::vector<bool> languages = tavrlayout::Languages();
        ASSERT_EQ(languages.size(), 1u) << "one language per run: set TAVR_LAYOUT_LANG (CTest does)";
        m_English = languages[0];
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
    }
    void TearDown() override
    {
        KordaleAppRun::TearDown();
        for (auto& unit : m_Units)
            unit->Stop();
        m_Units.clear();
        m_Floors.clear();
        m_Tops.clear();
    }

    // A stand-in unit of node `node` that reports its top floor `floors` first (the lift's
    // shaft is as tall as the highest floor it has seen), then its cabin at `floor`.
    CLiftUnit& StartUnit(int node, int floor, int floors)
    {
        CLiftUnitOptions uo;
        uo.node = node;
        uo.key.Set(DBString(kKey).c_str());
        uo.reportMs = 500;
        auto unit = std::make_unique<CLiftUnit>(uo);
        // Its bus answers (the monitor asks them before it knows the unit's reports) say the
        // same floors.
        auto model = std::make_shared<CMonitorBusModel>();
        model->SetFloor(2 * floor, 2 * floors);
        unit->SetExt(std::make_shared<CMonitorExt>(model));
        std::vector<unsigned char> status(15, 0);
        status[2] = static_cast<unsigned char>(floors);  // the top floor first: the shaft's height
        status[3] = 4;
        unit->SetSubMessage(1, status);
        unit->Start();
        m_Floors.push_back(floor);
        m_Tops.push_back(floors);
        m_Units.push_back(std::move(unit));
        return *m_Units.back();
    }

    std::string Lang() const { return m_English ? "-enu" : "-rus"; }

    // The monitor started for the first of `count` lifts, the others handed over to it one by
    // one; true once every lift has reported its cabin and the frame has settled.
    bool StartWithLifts(int count)
    {
        // One lift of the three, and of the many, is tall: the frame grows and the pictures
        // shrink for its height too.
        for (int i = 0; i < count; ++i)
            StartUnit(4700 + i, 1 + i % 5, i == 1 ? 18 : 5 + i % 4);
        std::vector<std::string> args = {"-g4700", "-e::1", "-h" + std::to_string(m_Units[0]->Port()),
                                         "-lул. Садовая, 7", "-iПодъезд 1"};
        if (m_English)
            args.insert(args.begin(), "enu");
        if (!Start(args))
            return false;
        for (int i = 1; i < count; ++i) {
            KordaleParams p = App().Params();
            p.Ident = 4700 + i;
            p.PortV7 = m_Units[static_cast<size_t>(i)]->Port();
            p.NameLift = DBString(L"Лифт ") + DBString(std::to_string(i + 1).c_str());
            p.TextLift = DBString(std::to_string(i + 1).c_str());
            App().AddLift(p);
            Pump();
        }
        if (App().Table().Count() != count)
            return false;
        auto each = [&](const std::function<bool(const CLiftState&, size_t)>& holds) {
            return PumpUntil(
                [&] {
                    for (int i = 0; i < count; ++i)
                        if (!holds(App().Table().GetLift(i)->State, static_cast<size_t>(i)))
                            return false;
                    return true;
                },
                std::chrono::seconds(20));
        };
        if (!each([&](const CLiftState& s, size_t i) { return s.Levels == m_Tops[i]; }))
            return false;
        // The cabins go to their floors.
        for (int i = 0; i < count; ++i) {
            std::vector<unsigned char> status(15, 0);
            status[2] = static_cast<unsigned char>(m_Floors[static_cast<size_t>(i)]);
            status[3] = 4;
            m_Units[static_cast<size_t>(i)]->SetSubMessage(1, status);
        }
        if (!each([&](const CLiftState& s, size_t i) { return s.CurLvl == m_Floors[i]; }))
            return false;
        // The frame follows the lifts until it stays.
        wxRect last;
        int still = 0;
        PumpUntil(
            [&] {
                PumpUntil([] { return false; }, std::chrono::milliseconds(100));
                const wxRect now = App().Frame()->GetScreenRect();
                still = now == last ? still + 1 : 0;
                last = now;
                return still >= 5;
            },
            std::chrono::seconds(10));
        return true;
    }

    // Every lift's shaft lies inside the display, and the display's part that shows them on
    // the screen, where the X server has the display.
    std::vector<std::string> ShaftsShown()
    {
        std::vector<std::string> out;
        KordaleDisplay* display = App().Frame()->Display();
        const wxSize client = display->GetClientSize();
        gdk_display_sync(gdk_display_get_default());
        GdkWindow* drawn = display->GTKGetDrawingWindow();
        int ox = 0, oy = 0;
        gdk_window_get_origin(drawn, &ox, &oy);
        const GdkRectangle area = WorkArea(drawn);
        for (int i = 0; i < App().Table().Count(); ++i) {
            CLift* lift = App().Table().GetLift(i);
            const CBox b = display->ShaftOf(lift).box;
            const GdkRectangle shaft{b.x, b.y, b.width, b.height};
            const GdkRectangle inDisplay{0, 0, client.x, client.y};
            const GdkRectangle onScreen{ox + b.x, oy + b.y, b.width, b.height};
            if (!Inside(shaft, inDisplay) || !Inside(onScreen, area))
                out.push_back("the shaft of lift " + std::to_string(i + 1) + " (" + Text(shaft) + " in a display of " +
                              std::to_string(client.x) + "x" + std::to_string(client.y) + " at " +
                              std::to_string(ox) + "," + std::to_string(oy) + ") is not on the screen " + Text(area));
        }
        return out;
    }

    std::vector<std::unique_ptr<CLiftUnit>> m_Units;
    std::vector<int> m_Floors, m_Tops;
    bool m_English = false;
};

}  // namespace

TEST_F(KordaleLayout, TheFrameShowsEveryLiftOnTheScreenAsLiftsAreHandedOver)
{
    for (const int count : {1, 3, 12}) {
        SCOPED_TRACE(std::to_string(count) + " lifts");
        ASSERT_TRUE(StartWithLifts(count));
        const std::string shot = "Kordale-" + std::to_string(count) + "-lifts" + Lang();
        ScreenShot(shot);
        std::vector<std::string> problems = PlacedOnScreen();
        for (std::string& p : ControlsWhole())
            problems.push_back(std::move(p));
        for (std::string& p : ShaftsShown())
            problems.push_back(std::move(p));
        EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                      << tavrlayout::Describe(problems);
        // It opens at the top right corner of the screen, under a window manager as on a bare
        // screen (more lifts then widen it to the left).
        const wxRect area = WorkAreaOf(App().Frame());
        const std::optional<wxRect> framed = FramedRectOf(App().Frame()->GetHandle());
        ASSERT_TRUE(framed.has_value());
        if (count == 1) {
            EXPECT_EQ(framed->GetRight(), area.GetRight()) << shot << " on " << tavrlayout::ScreenName() << ": at "
                                                           << framed->x << "," << framed->y;
            EXPECT_EQ(framed->y, area.y) << shot << " on " << tavrlayout::ScreenName();
        }

        // And as they go again, one by one, down to one.
        while (App().Table().Count() > 1) {
            App().DeleteLift(App().Table().GetLift(App().Table().Count() - 1));
            PumpUntil([] { return false; }, std::chrono::milliseconds(300));
            problems = PlacedOnScreen();
            for (std::string& p : ShaftsShown())
                problems.push_back(std::move(p));
            EXPECT_TRUE(problems.empty()) << App().Table().Count() << " lifts left on " << tavrlayout::ScreenName()
                                          << ":\n"
                                          << tavrlayout::Describe(problems);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(KordaleLayout, TheDialogsAndBoxesFitTheScreen)
{
    ASSERT_TRUE(StartWithLifts(3));
    KordaleFrame* frame = App().Frame();
    CLift* lift = App().Table().GetLift(1);
    std::vector<std::string> problems;
    auto add = [&problems](std::vector<std::string> found) {
        for (std::string& p : found)
            problems.push_back(std::move(p));
    };

    add(CheckWhileOpen("Kordale-notice" + Lang(), [&] {
        App().Notice(DBString(_S_(IDS_LINKS_BUSY)) + L" " + lift->P.TextLift + L" " + lift->P.NameLift);
    }));
    add(CheckWhileOpen("Kordale-about" + Lang(), [&] { frame->OnAbout(); }));
    add(CheckWhileOpen("Kordale-drivlift" + Lang(), [&] { App().OpenDriv(lift); }));
    add(CheckWhileOpen("Kordale-delete" + Lang(), [&] {
        frame->Display()->LiftMenu = lift->Serial;
        frame->Display()->OnDeleteLift();
    }));
    EXPECT_EQ(App().Table().Count(), 3) << "the question closed unanswered removes nothing";
    add(CheckWhileOpen("Kordale-no-link" + Lang(), [&] { App().OnLinkLost(lift); }));
    EXPECT_TRUE(problems.empty()) << tavrlayout::Describe(problems);
}

// The toolkit's complaints while the shared box without a window under it opens: it is
// centred by its caller before it exists ("m_widget" in DoSetSize), and centres itself once it
// does. That one is the shared box's to mend and is only counted here; any other fails.
int g_EarlyCentres = 0;

void CountEarlyCentres(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    if (func.Contains("DoSetSize") && cond.Contains("m_widget")) {
        ++g_EarlyCentres;
        return;
    }
    ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion " << cond.utf8_string() << " in " << func.utf8_string()
                                          << ": " << msg.utf8_string();
}

TEST_F(KordaleLayout, TheRefusalOfAMissingKeysFileFitsTheScreen)
{
    ::unlink(m_Keys.c_str());
    CInstallKeys::Reset();
    std::vector<std::string> args = {"-g4700", "-e::1", "-h40123", "-lул. Садовая, 7"};
    if (m_English)
        args.insert(args.begin(), "enu");
    bool started = true;
    const wxAssertHandler_t before = wxSetAssertHandler(CountEarlyCentres);
    const std::vector<std::string> problems =
        CheckWhileOpen("Kordale-no-keys" + Lang(), [&] { started = Start(args); });
    wxSetAssertHandler(before);
    EXPECT_FALSE(started);
    EXPECT_TRUE(problems.empty()) << tavrlayout::Describe(problems);
    if (g_EarlyCentres > 0)
        std::printf("the shared box was centred %d time(s) before it existed\n", g_EarlyCentres);
}
