#include "server/SavePlan.h"

CSaveStep CSavePlan::Next(const CSavePlanState& s)
{
    const bool ok = s.got == CStepGot::Ok;
    switch (s.last)
    {
    case CSaveStep::Start:
        return s.merges ? CSaveStep::ReadNow : s.askOverwrite ? CSaveStep::AskOverwrite : CSaveStep::Write;
    case CSaveStep::ReadNow:
        return ok ? CSaveStep::Merge : CSaveStep::End;
    case CSaveStep::Merge:
        return ok ? CSaveStep::Write : s.got == CStepGot::Clashes ? CSaveStep::AskClashes : CSaveStep::End;
    case CSaveStep::AskClashes:
        // The question took the person's time: the side chosen is laid over a new reading, so
        // that nothing another writer saved meanwhile is written over unseen.
        return ok ? CSaveStep::ReadNow : CSaveStep::End;
    case CSaveStep::AskOverwrite:
        return ok ? CSaveStep::Write : CSaveStep::End;
    case CSaveStep::Write:
        // Another writer may have saved between the merge's reading and the request's
        // arrival: what the page shows after a merged save is read, not what went.
        if (s.got == CStepGot::Done)
            return s.merges ? CSaveStep::ReadBack : CSaveStep::End;
        return s.got == CStepGot::Lost ? CSaveStep::Settle : CSaveStep::End;
    case CSaveStep::ReadBack:
    case CSaveStep::Settle:
    case CSaveStep::End:
        break;
    }
    return CSaveStep::End;
}
