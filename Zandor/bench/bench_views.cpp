// The status window of a running console with 5,000 lifts in one control room (50 streets
// of 10 houses of 10 lifts), connected to the stand-in server in its own process, its main
// frame on screen. Timed through the path the console takes: a lift's state changes, the
// frame hands it to the view, the view invalidates the cell, and the event loop runs until
// the toolkit delivers the paint, which draws it; each step ends when the X server has done
// the drawing. The toolkit paces paints by its frame clock, so the wall time of one step is
// about a frame whatever it draws: the cost compared is the window thread's time. Beside it
// the reference: a window whose paint only blits one cell-sized picture, invalidated and
// painted the same way. Then the main frame's event pump over a queue of state changes
// that keep changing (each lift's picture alternates), with the paint that follows.
// At exit the figures and their targets are printed: one state change within 3x the blit
// of one cell, a full repaint on screen within 33 ms (two frames at 60 Hz).
// Needs an X display (Xvfb).
#include "BenchConsole.h"

#include "cmodel/CloudStrPult.h"
#include "frame/ConsoleWindows.h"
#include "frame/EventPump.h"
#include "frame/FrameHostCore.h"
#include "frame/ZandorFrame.h"
#include "session/ConsoleCore.h"
#include "views/StatusWnd.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <gdk/gdk.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/timer.h>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the status window", "a window whose paint only blits one cell-sized picture, invalidated and painted the same way"), true);

using zbench::Settle;

// Whatever the window has invalidated painted at once (for setting a scene up).
void FlushPaint(wxWindow* w)
{
    w->Update();
    gdk_display_sync(gdk_display_get_default());
}

// Paint events delivered to a window, counted without taking them from its own handler;
// the first ends the event loop that PaintNow runs.
class PaintCounter : public wxEvtHandler
{
public:
    explicit PaintCounter(wxWindow* w) : m_window(w)
    {
        Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
            ++m_paints;
            if (m_loop != nullptr && m_loop->IsRunning())
                m_loop->Exit();
            e.Skip();
        });
        w->PushEventHandler(this);
    }
    ~PaintCounter() override { m_window->RemoveEventHandler(this); }
    long Paints() const { return m_paints; }
    void WaitIn(wxGUIEventLoop* loop) { m_loop = loop; }

private:
    wxWindow* m_window;
    wxGUIEventLoop* m_loop = nullptr;
    long m_paints = 0;
};

// The paint of what the window invalidated, as the program gets it: the event loop waits
// until the toolkit delivers the paint (at its frame clock's pace), then the X server's
// drawing is waited for.
void PaintNow(wxWindow* w)
{
    static std::map<wxWindow*, std::unique_ptr<PaintCounter>> counters;
    static wxGUIEventLoop loop;
    static wxTimer guard;
    static bool bound = false;
    if (!bound)
    {
        // Nothing to paint would otherwise wait for ever.
        guard.Bind(wxEVT_TIMER, [](wxTimerEvent&) { loop.Exit(); });
        bound = true;
    }
    auto& counter = counters[w];
    if (!counter)
        counter = std::make_unique<PaintCounter>(w);
    counter->WaitIn(&loop);
    guard.StartOnce(2000);
    loop.Run();
    guard.Stop();
    counter->WaitIn(nullptr);
    gdk_display_sync(gdk_display_get_default());
}

StatusWnd* FindView(wxWindow* w)
{
    if (auto* v = dynamic_cast<StatusWnd*>(w))
        return v;
    for (wxWindow* c : w->GetChildren())
        if (StatusWnd* v = FindView(c))
            return v;
    return nullptr;
}

// Every splitter of the frame keeps only the pane that holds the status window.
void Unsplit(wxWindow* w)
{
    for (wxWindow* c : w->GetChildren())
        Unsplit(c);
    if (auto* sp = dynamic_cast<wxSplitterWindow*>(w); sp != nullptr && sp->IsSplit())
    {
        wxWindow* keep = FindView(sp->GetWindow1()) != nullptr ? sp->GetWindow1() : sp->GetWindow2();
        sp->Unsplit(keep == sp->GetWindow1() ? sp->GetWindow2() : sp->GetWindow1());
    }
}

// The reference: a window whose paint blits one cell-sized picture where it was invalidated.
class BlitWindow : public wxWindow
{
public:
    BlitWindow(wxWindow* parent, const wxBitmap& cell) : wxWindow(parent, wxID_ANY), m_cell(cell)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            const wxRect r = GetUpdateRegion().GetBox();
            dc.DrawBitmap(m_cell, r.x, r.y, false);
        });
    }

private:
    wxBitmap m_cell;
};

// The reference's frame asks the toolkit for its theme once, as the console's frame does.
class RefFrame : public wxFrame
{
public:
    explicit RefFrame(const wxSize& size) : wxFrame(nullptr, wxID_ANY, wxS("reference"), wxPoint(0, 0), size) {}
    wxVisualAttributes GetDefaultAttributes() const override
    {
        static const wxVisualAttributes theme = wxFrame::GetDefaultAttributes();
        return theme;
    }
};

struct Scene
{
    std::unique_ptr<zbench::Server> server;
    std::unique_ptr<zbench::WindowConsole> console;
    ZandorFrame* frame = nullptr;
    StatusWnd* view = nullptr;
    wxFrame* refFrame = nullptr;
    BlitWindow* ref = nullptr;
    std::string error;

    Scene()
    {
        zbench::MakeHome();
        server = std::make_unique<zbench::Server>("gen teams=1 rooms=1 streets=50 houses=500 lifts=5000");
        if (!server->Ok())
        {
            error = "the stand-in server did not start";
            return;
        }
        zbench::WriteList(*server);
        console = std::make_unique<zbench::WindowConsole>();
        if (!console->Connect(true, error))
            return;
        frame = console->Frame();
        view = frame != nullptr ? FindView(frame) : nullptr;
        for (int i = 0; i < 100; ++i)
        {
            Settle();
            wxMilliSleep(10);
        }
        // The frame over the whole screen and the status window over the whole frame (as
        // a dispatcher lays out a room of this size: the tree and journal panes moved
        // away), so that all 5,000 cells fit.
        if (frame != nullptr)
        {
            frame->SetSize(wxGetClientDisplayRect());
            Unsplit(frame);
        }
        // The view lays out, the first paints and the status fetch follow.
        for (int i = 0; i < 200; ++i)
        {
            Settle();
            wxMilliSleep(10);
        }
        if (view == nullptr || !view->IsReady())
        {
            error = "the status window is not laid out";
            if (view) std::fprintf(stderr, "view %dx%d frame %dx%d\n", view->GetClientSize().x, view->GetClientSize().y, frame->GetSize().x, frame->GetSize().y);
            view = nullptr;
            return;
        }
        FlushPaint(view);
    }
    ~Scene()
    {
        if (refFrame != nullptr)
            refFrame->Destroy();
        console.reset();
    }
    CLift* Lift(int id) { return static_cast<CLift*>(console->core->Model()->m_team->FindLift(id)); }
    wxRect Cell(int id) { return views::RectOf(view->RectLift(Lift(id))); }

    // The reference window in a frame of its own, with a cell-sized picture of a lift as
    // the view draws it.
    BlitWindow* Reference()
    {
        if (ref != nullptr)
            return ref;
        const wxRect c = Cell(3500);
        wxBitmap cell(c.width, c.height, 24);
        {
            wxClientDC from(view);
            wxMemoryDC to(cell);
            to.Blit(0, 0, c.width, c.height, &from, c.x, c.y);
        }
        const wxSize size = view->GetClientSize();
        refFrame = new RefFrame(size);
        refFrame->SetClientSize(size);
        ref = new BlitWindow(refFrame, cell);
        ref->SetSize(size);
        return ref;
    }
};

// Made once and left to the end of the process (its windows belong to the toolkit, which
// is never shut down here); the server ends when this process does.
Scene* TheScene()
{
    static Scene* scene = nullptr;
    if (scene == nullptr && zbench::StartToolkit())
        scene = new Scene;
    return scene;
}

// Microseconds per iteration of the last full run of each benchmark.
struct ViewTimings
{
    std::map<std::string, double> us, cpuUs;  // wall and window thread
    double pumpTickNs = -1, pumpPaintNs = -1;
    int lifts = 0, cell = 0;
    ~ViewTimings()
    {
        auto get = [](const std::map<std::string, double>& m, const char* n) {
            auto it = m.find(n);
            return it == m.end() ? -1.0 : it->second;
        };
        const double change = get(cpuUs, "StateChangeOnScreen"), blit = get(cpuUs, "BlitOneCellOnScreen"),
                     ten = get(cpuUs, "TenChangesTenStreetsOnScreen"), full = get(us, "FullRepaintOnScreen");
        if (change < 0 && full < 0 && pumpTickNs < 0)
            return;
        std::printf("\nStatus window of the running console, %d lifts on screen (cells of %d px), painted through "
                    "invalidate and the event loop; window thread's time (wall time, paced by the toolkit's "
                    "frame clock):\n",
                    lifts, cell);
        if (change > 0 && blit > 0)
            std::printf("  one state change: %.1f us (%.1f us); one cell blitted: %.1f us (%.1f us); "
                        "ratio %.2f (target <= 3) %s\n",
                        change, get(us, "StateChangeOnScreen"), blit, get(us, "BlitOneCellOnScreen"), change / blit,
                        change / blit <= 3 ? "ok" : "SLOWER THAN TARGET");
        if (ten > 0)
            std::printf("  ten state changes in ten streets, one paint: %.1f us (%.1f us)\n", ten,
                        get(us, "TenChangesTenStreetsOnScreen"));
        if (full > 0)
        {
            std::printf("  full repaint: %.2f ms (%.2f ms wall; target <= 33 ms wall, two frames at 60 Hz) %s\n",
                        get(cpuUs, "FullRepaintOnScreen") / 1000, full / 1000,
                        full <= 33000 ? "ok" : "SLOWER THAN TARGET");
            // The aim is one frame: what the blit of one cell takes, paced the same way.
            if (get(us, "BlitOneCellOnScreen") > 0)
                std::printf("  full repaint against one frame: %.2f ms wall, one cell blitted %.2f ms wall; %s\n",
                            full / 1000, get(us, "BlitOneCellOnScreen") / 1000,
                            full <= 1.1 * get(us, "BlitOneCellOnScreen") ? "within one frame" : "more than one frame");
        }
        if (pumpTickNs > 0)
            std::printf("  event pump, states that keep changing: %.0f ns per record; with the paint that "
                        "follows: %.0f ns per record (wall)\n",
                        pumpTickNs, pumpPaintNs);
    }
} g_ViewTimings;

template <class F>
void MeasureView(benchmark::State& state, const char* name, F&& body)
{
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const double c0 = zbench::ThreadCpu();
    for (auto _ : state)
        body();
    const double c1 = zbench::ThreadCpu();
    const auto t1 = Clock::now();
    if (state.iterations() > 0)
    {
        const double n = double(state.iterations());
        g_ViewTimings.us[name] = std::chrono::duration<double, std::micro>(t1 - t0).count() / n;
        g_ViewTimings.cpuUs[name] = (c1 - c0) * 1e6 / n;
        state.counters["thread_cpu_us"] = g_ViewTimings.cpuUs[name];
    }
}

void TakeShots(Scene* s);

bool Ready(benchmark::State& state)
{
    Scene* s = TheScene();
    if (s == nullptr)
    {
        state.SkipWithError("no X display");
        return false;
    }
    if (s->view == nullptr)
    {
        state.SkipWithError(s->error.c_str());
        return false;
    }
    g_ViewTimings.lifts = s->console->core->Model()->m_team->TotalLift();
    g_ViewTimings.cell = s->view->CellSize().cx;
    TakeShots(s);
    return true;
}

// The state of a lift alternates between a fault and a call, as the server sends it.
void Flip(CLift* lift, unsigned char& icon)
{
    icon = icon == 2 ? 4 : 2;
    const unsigned char data[2] = {icon, 0};
    lift->SetIconFromServer(data, 2);
}

// With ZANDOR_VIEW_SHOTS naming a folder, pictures of what the screen shows after the steps
// the benchmarks time (a full repaint, state changes, a chosen lift, a part exposed, a
// street recoloured), taken once, so that a change of the painting can be compared pixel
// for pixel.
void TakeShots(Scene* s)
{
    static bool done = false;
    const char* dir = std::getenv("ZANDOR_VIEW_SHOTS");
    if (done || dir == nullptr)
        return;
    done = true;
    // Read back from the X server what the view's window shows.
    // The tooltip of where the pointer rests is no part of the picture.
    auto grab = [&](const char* name) {
        if (s->view->ToolTip() != nullptr)
        {
            s->view->ClearToolTip();
            FlushPaint(s->view);
        }
        gdk_display_sync(gdk_display_get_default());
        const wxSize size = s->view->GetClientSize();
        GdkWindow* root = gdk_get_default_root_window();
        const wxPoint org = s->view->ClientToScreen(wxPoint(0, 0));
        GdkPixbuf* pb = gdk_pixbuf_get_from_window(root, org.x, org.y, size.x, size.y);
        if (pb == nullptr)
            return;
        const std::string file = std::string(dir) + "/" + name;
        gdk_pixbuf_save(pb, file.c_str(), "png", nullptr, nullptr);
        g_object_unref(pb);
    };
    s->view->Refresh(true);
    PaintNow(s->view);
    grab("full.png");
    unsigned char icon = 2;
    for (int id : {1001, 1002, 1055, 2500, 3500, 4999, 5000})
    {
        icon = id % 2 == 0 ? 2 : 4;
        Flip(s->Lift(id), icon);
        s->frame->ReSetIcon(s->Lift(id));
    }
    PaintNow(s->view);
    grab("changed.png");
    s->view->SetCurLift(s->Lift(1200));
    PaintNow(s->view);
    grab("chosen.png");
    // The chosen lift's flash is over once it was painted: its cell painted again.
    s->view->RefreshLift(s->Lift(1200));
    PaintNow(s->view);
    s->view->RefreshRect(wxRect(90, 40, 333, 222), true);
    PaintNow(s->view);
    grab("exposed.png");
    CStreet* street = static_cast<CStreet*>(s->Lift(2500)->m_Parent->m_Parent);
    const unsigned fon = street->Fon;
    street->Fon = 0x80FFFF;
    s->view->Refresh(true);
    PaintNow(s->view);
    grab("recoloured.png");
    street->Fon = fon;
    s->view->Refresh(true);
    PaintNow(s->view);
    grab("restored.png");
}

void StateChangeOnScreen(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Scene* s = TheScene();
    CLift* lift = s->Lift(3500);
    unsigned char icon = 2;
    MeasureView(state, "StateChangeOnScreen", [&] {
        Flip(lift, icon);
        s->frame->ReSetIcon(lift);  // what the event pump calls
        PaintNow(s->view);
    });
}
BENCHMARK(StateChangeOnScreen)->Unit(benchmark::kMicrosecond);

void BlitOneCellOnScreen(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Scene* s = TheScene();
    BlitWindow* ref = s->Reference();
    s->refFrame->Show();
    s->refFrame->Raise();
    Settle();
    FlushPaint(ref);
    const wxRect cell = s->Cell(3500);
    MeasureView(state, "BlitOneCellOnScreen", [&] {
        ref->RefreshRect(cell, true);
        PaintNow(ref);
    });
    s->refFrame->Hide();
    s->frame->Raise();
    Settle();
    FlushPaint(s->view);
}
BENCHMARK(BlitOneCellOnScreen)->Unit(benchmark::kMicrosecond);

void TenChangesTenStreetsOnScreen(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Scene* s = TheScene();
    CLift* lifts[10];
    unsigned char icons[10];
    for (int i = 0; i < 10; ++i)
    {
        lifts[i] = s->Lift(1001 + 500 * i + 55);  // one in each fifth street
        icons[i] = 2;
    }
    MeasureView(state, "TenChangesTenStreetsOnScreen", [&] {
        for (int i = 0; i < 10; ++i)
        {
            Flip(lifts[i], icons[i]);
            s->frame->ReSetIcon(lifts[i]);
        }
        PaintNow(s->view);
    });
}
BENCHMARK(TenChangesTenStreetsOnScreen)->Unit(benchmark::kMicrosecond);

void FullRepaintOnScreen(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Scene* s = TheScene();
    MeasureView(state, "FullRepaintOnScreen", [&] {
        s->view->Refresh(true);
        PaintNow(s->view);
    });
    state.counters["lifts"] = g_ViewTimings.lifts;
    state.counters["cell_px"] = s->view->CellSize().cx;
}
BENCHMARK(FullRepaintOnScreen)->Unit(benchmark::kMillisecond);

// The frame's event pump with the frame attached: a state event and a picture notification
// for every lift, the lift's motion picture alternating between batches, then the paint.
void EventPumpWithFrame(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Scene* s = TheScene();
    CEventPump pump(s->console->windows->FrameHost());
    CInpEventQueue& queue = s->console->core->Queue();
    const int lifts = 5000;
    int64_t cod = 0;
    int round = 0;
    double tickNs = 0, paintNs = 0;
    int64_t records = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < lifts; ++i)
        {
            EventPult e;
            e.Event.CodEvent = ++cod;
            e.Event.CodLift = 1001 + i;
            e.Event.Flags = 0x10;
            e.Event.Num = 0x83;
            CSostDev sost;
            if (round % 2 == 0)
                sost.setBit(3);
            e.Event.Sost = sost;
            e.Event.Name = L"Авария";
            queue.Put(e);
            EventPult n;
            n.Event.Clear();
            n.Event.CodLift = 1001 + i;
            n.NotifKind = CEventPump::notifIcon;
            n.NotifLen = 2;
            n.NotifData[0] = 0;                          // normal
            n.NotifData[1] = round % 2 == 0 ? 5 : 2;     // going up / going down
            queue.Put(n);
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        pump.Tick();
        const auto t1 = std::chrono::steady_clock::now();
        PaintNow(s->view);
        const auto t2 = std::chrono::steady_clock::now();
        tickNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        paintNs += std::chrono::duration<double, std::nano>(t2 - t0).count();
        records += 2 * lifts;
    }
    if (records > 0)
    {
        g_ViewTimings.pumpTickNs = tickNs / double(records);
        g_ViewTimings.pumpPaintNs = paintNs / double(records);
        state.counters["ns_per_record"] = g_ViewTimings.pumpTickNs;
    }
    state.SetItemsProcessed(records);
}
BENCHMARK(EventPumpWithFrame)->Unit(benchmark::kMillisecond);

}  // namespace
