#pragma once
// Runs the window events that are waiting (sizing, painting, posted calls) for a few rounds,
// inside an event loop when one runs, else through the toolkit's yield.
#include <wx/app.h>
#include <wx/evtloop.h>

namespace tavrtest {

inline void PumpWindowEvents(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            while (loop->Pending())
                loop->Dispatch();
        } else {
            wxTheApp->Yield(true);
        }
        wxTheApp->ProcessIdle();
    }
}

}  // namespace tavrtest
