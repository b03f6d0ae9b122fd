// The next step of a save from the change and what the last step came to.

#include "server/SavePlan.h"

#include <gtest/gtest.h>

namespace {

using S = CSaveStep;
using G = CStepGot;

struct Row
{
    bool merges, askOverwrite;
    S last;
    G got;
    S next;
};

const char* Name(S s)
{
    switch (s)
    {
    case S::Start: return "Start";
    case S::ReadNow: return "ReadNow";
    case S::Merge: return "Merge";
    case S::AskClashes: return "AskClashes";
    case S::AskOverwrite: return "AskOverwrite";
    case S::Write: return "Write";
    case S::ReadBack: return "ReadBack";
    case S::Settle: return "Settle";
    case S::End: return "End";
    }
    return "?";
}

}  // namespace

TEST(SavePlan, EachStepFollowsFromTheChangeAndWhatTheLastCameTo)
{
    const Row rows[] = {
        // A merged change reads what the server holds first; a whole one over another
        // writer's change asks first; any other goes at once.
        {true, false, S::Start, G::None, S::ReadNow},
        {true, true, S::Start, G::None, S::ReadNow},
        {false, true, S::Start, G::None, S::AskOverwrite},
        {false, false, S::Start, G::None, S::Write},
        // A reading that failed sends nothing.
        {true, false, S::ReadNow, G::Ok, S::Merge},
        {true, false, S::ReadNow, G::Failed, S::End},
        // A merge whose every clash was put to the person goes; one that met a clash not
        // shown asks; one that could not be made (or whose wait was cancelled) ends.
        {true, false, S::Merge, G::Ok, S::Write},
        {true, false, S::Merge, G::Clashes, S::AskClashes},
        {true, false, S::Merge, G::Failed, S::End},
        // A side chosen is laid over a new reading; nothing chosen, nothing goes.
        {true, false, S::AskClashes, G::Ok, S::ReadNow},
        {true, false, S::AskClashes, G::Declined, S::End},
        {false, true, S::AskOverwrite, G::Ok, S::Write},
        {false, true, S::AskOverwrite, G::Declined, S::End},
        // Answered: a merged change reads back what the server holds now; a lost answer is
        // settled by readings; a refusal, a request that never went whole, or what was so
        // already, end.
        {true, false, S::Write, G::Done, S::ReadBack},
        {false, false, S::Write, G::Done, S::End},
        {true, false, S::Write, G::AlreadySo, S::End},
        {false, false, S::Write, G::AlreadySo, S::End},
        {true, false, S::Write, G::Lost, S::Settle},
        {false, false, S::Write, G::Lost, S::Settle},
        {true, false, S::Write, G::Refused, S::End},
        {false, false, S::Write, G::NotSent, S::End},
        {true, false, S::ReadBack, G::Ok, S::End},
        {true, false, S::Settle, G::Ok, S::End},
        {false, false, S::Settle, G::Ok, S::End},
        {false, false, S::End, G::None, S::End},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CSavePlan::Next({r.merges, r.askOverwrite, r.last, r.got}), r.next)
            << Name(r.last) << " merges=" << r.merges << " ask=" << r.askOverwrite << " got=" << static_cast<int>(r.got)
            << " gave " << Name(CSavePlan::Next({r.merges, r.askOverwrite, r.last, r.got})) << ", not " << Name(r.next);
}
