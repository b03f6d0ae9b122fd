#include "journal/ProgressPost.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

#include <mutex>
#include <set>

wxDEFINE_EVENT(TAVR_UPD_PROGRESS, wxCommandEvent);

namespace {

std::mutex g_Mutex;
std::set<void*> g_Targets;

}  // namespace

void CProgressPost::Register(wxEvtHandler* target)
{
    std::lock_guard lk(g_Mutex);
    g_Targets.insert(target);
}

void CProgressPost::Unregister(wxEvtHandler* target)
{
    std::lock_guard lk(g_Mutex);
    g_Targets.erase(target);
}

void CProgressPost::Post(void* target, long long extra)
{
    // Queued under the lock: the target cannot go between the look and the queueing, and
    // a target that goes later drops its queued events with itself.
    std::lock_guard lk(g_Mutex);
    if (target == nullptr || g_Targets.count(target) == 0)
        return;
    auto* event = new wxCommandEvent(TAVR_UPD_PROGRESS, -1);
    event->SetExtraLong(static_cast<long>(extra));
    wxQueueEvent(static_cast<wxEvtHandler*>(target), event);
}

void DispatchPendingWindowEvents()
{
    // A request that waits on a worker thread keeps nothing of the windows going: only the
    // window thread may run their events.
    if (wxTheApp == nullptr || !wxIsMainThread())
        return;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    {
        // Bounded: a flood of events cannot keep the request from looking at its answer.
        for (int i = 0; i < 100 && loop->Pending(); ++i)
            loop->Dispatch();
    }
    else
        wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
}
