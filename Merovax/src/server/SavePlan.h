#pragma once
// A change of what the server holds goes as a plan of steps: read what the server holds now,
// lay the configurator's changes over it, write, and read back what became of it. Which step
// comes next is decided here from the change and what the last step came to, and from
// nothing else: the steps themselves (CServerSave) only do what they are told and say what
// they met, and a question to the person is a step of its own that the page layer answers.

enum class CSaveStep
{
    Start,
    ReadNow,       // read what the server holds now (a change laid over it)
    Merge,         // lay the configurator's changes over that reading, with the side chosen
    AskClashes,    // both changed the same: the person chooses a side, or to send nothing
    AskOverwrite,  // a whole document over another writer's change: the person says whether
    Write,         // the request itself
    ReadBack,      // answered: what the server holds now is what the page shows
    Settle,        // the answer was lost: the server is read until what it did is known
    End,
};

// What a step came to.
enum class CStepGot
{
    None,      // nothing yet (Start)
    Ok,        // read; merged with every clash it met put to the person; the person said yes or chose a side
    Failed,    // a reading failed, a document did not parse, the person cancelled the merge's wait
    Clashes,   // the merge met a clash the person has not been shown
    Declined,  // the person chose to send nothing
    Done,      // the server answered that it did it
    AlreadySo, // the server answered that what it would make is so already
    Refused,   // the server answered no
    NotSent,   // the request never reached the server whole
    Lost,      // it went out whole and its answer was lost
};

struct CSavePlanState
{
    bool merges = false;        // the change is laid over what the server holds now
    bool askOverwrite = false;  // it goes whole over another writer's change found before
    CSaveStep last = CSaveStep::Start;
    CStepGot got = CStepGot::None;
};

class CSavePlan
{
public:
    static CSaveStep Next(const CSavePlanState& s);
};
