/*
 * Keeps the window thread handling events while a server request or other long work runs on a
 * second thread. Run starts the worker, then runs its own event loop until the worker posts a call
 * that ends it. RunLeavable goes through Run with a wait that Cancel can end early, leaving the
 * real work to finish on the caller's holder thread.
 */
#include "server/CfgWait.h"

#include "strings/MerovaxRes.h"

#include "ui/WxText.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace {

wxDialog* s_Current = nullptr;

constexpr int kTickMs = 100;
// Three ticks of 100 ms: the window appears after about 300 ms.
constexpr int kShowAfterTicks = 3;

// What the worker and the window thread share; it outlives both sides of the wait.
struct WaitState
{
    std::mutex lock;
    bool done = false;
    wxEventLoopBase* loop = nullptr;
};

wxWindow* ParentWindow()
{
    if (wxWindow* w = wxGetActiveWindow())
        return wxGetTopLevelParent(w);
    return wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
}

}  // namespace

wxDialog* CCfgWaitRunner::Current()
{
    return s_Current;
}

void CCfgWaitRunner::Run(const std::function<void()>& work, const std::function<void()>& cancel,
                         const std::function<double()>& done, int text)
{
    // With no application, off the window thread or while another wait is already up, the work
    // runs directly, and cancel and done go unused.
    if (wxTheApp == nullptr || !wxThread::IsMain() || s_Current != nullptr)
    {
        work();
        return;
    }
    auto state = std::make_shared<WaitState>();
    std::thread worker([&work, state] {
        work();
        {
            std::lock_guard lk(state->lock);
            state->done = true;
        }
        // The window thread leaves its wait when it handles this.
        wxTheApp->CallAfter([state] {
            // Run may have returned by the time this is handled, so the call holds the state
            // itself and then finds loop null.
            std::lock_guard lk(state->lock);
            if (state->loop != nullptr && state->loop->IsRunning())
                state->loop->Exit();
        });
    });

    wxDialog window(ParentWindow(), wxID_ANY, "Merovax", wxDefaultPosition, wxDefaultSize, wxCAPTION);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* says = new wxStaticText(&window, wxID_ANY, _W_(text != 0 ? text : IDS_CFG_WAIT));
    says->Wrap(360);
    column->Add(says, 0, wxALL, 10);
    auto* bar = new wxGauge(&window, wxID_ANY, 100, wxDefaultPosition, wxSize(280, -1));
    column->Add(bar, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* stop = new wxButton(&window, wxID_CANCEL, _W_(IDS_CANCEL));
    column->Add(stop, 0, wxALIGN_RIGHT | wxALL, 10);
    window.SetSizerAndFit(column);
    window.CentreOnParent();
    stop->Bind(wxEVT_BUTTON, [&cancel, stop](wxCommandEvent&) {
        // One click is enough; the window stays until the worker ends, since cancel only asks for
        // that.
        stop->Disable();
        cancel();
    });
    // A quick answer shows no window at all; a slow one shows it after a moment.
    int ticks = 0;
    wxTimer pulse;
    pulse.Bind(wxEVT_TIMER, [&window, bar, &ticks, &done](wxTimerEvent&) {
        if (++ticks == kShowAfterTicks)
            window.Show();
        const double part = done ? done() : -1.0;
        if (part < 0)
            bar->Pulse();
        else
            bar->SetValue(static_cast<int>(std::min(part, 1.0) * bar->GetRange()));
    });
    pulse.Start(kTickMs);

    s_Current = &window;
    {
        wxWindowDisabler others(&window);
        wxGUIEventLoop loop;
        bool done = false;
        {
            // One lock covers both sides: either the end is seen here and the loop never runs, or
            // the loop is registered in time for the posted call to end it.
            std::lock_guard lk(state->lock);
            done = state->done;
            if (!done)
                state->loop = &loop;
        }
        if (!done)
            loop.Run();
        std::lock_guard lk(state->lock);
        state->loop = nullptr;
    }
    s_Current = nullptr;
    pulse.Stop();
    worker.join();
    window.Hide();
}

bool CCfgWaitRunner::RunLeavable(const std::function<void()>& work, int text, std::thread& holder)
{
    struct Job
    {
        std::mutex lock;
        std::condition_variable cond;
        bool done = false;
        bool left = false;
    };
    auto job = std::make_shared<Job>();
    // Assigning to a thread that is still joinable would terminate the program, so earlier work is
    // waited for here, even work left by Cancel.
    if (holder.joinable())
        holder.join();
    // job and work are copied, since the thread may outlive this call.
    holder = std::thread([job, work] {
        work();
        {
            std::lock_guard lk(job->lock);
            job->done = true;
        }
        job->cond.notify_all();
    });
    auto wait = [job] {
        std::unique_lock lk(job->lock);
        job->cond.wait(lk, [&] { return job->done || job->left; });
    };
    auto cancel = [job] {
        {
            std::lock_guard lk(job->lock);
            job->left = true;
        }
        job->cond.notify_all();
    };
    CfgWindowRunner()->Run(wait, cancel, [] { return -1.0; }, text);
    std::lock_guard lk(job->lock);
    // Work that ended just as Cancel was pressed still counts as ended.
    return job->done;
}

CCfgRunner* CfgWindowRunner()
{
    static CCfgWaitRunner runner;
    return &runner;
}
