// The modal windows a program has open now, in the order they were shown: every dialog run
// with ShowModal (custom dialogs, the toolkit's message boxes, file choosers, print and
// colour dialogs) and every progress box (it holds the other windows disabled while it
// runs). One watch serves every part that needs to know: the box helper opens each box over
// the topmost of them, the console's views show no tooltip while one is open, the console
// parks its structure document only while no modal loop runs, and a program asked to end (a
// log-out) ends them all instead of waiting for a person.
//
// It also keeps each of them above the window it stands over when a window manager runs:
//  - a modal window that opens while another is open is made the transient of the topmost
//    one, whatever owner its caller named (the toolkit refuses one of its own message boxes
//    as an owner);
//  - when the window a modal window stands over is mapped or raised after it (a frame whose
//    first showing the toolkit puts off until the window manager has framed it, so that a
//    progress box opened at once was mapped first), the modal window is told again whose
//    transient it is and raised, so the window manager stacks it above.
// Without a window manager it raises them itself, and each raise and each map of the
// program's windows ends with the screen's windows kept on top, of every program, put back
// over them (KeepKeptOnTopOver), as a window manager's layer keeps them.
//
// Install() starts the watch (window thread, before the first modal window opens; again
// changes nothing); InstallWindowFit, which every window program calls at its start, calls
// it, and so does the box helper before each box and the console's document parking.
#pragma once

#include <functional>
#include <vector>

class wxTopLevelWindow;
class wxWindow;

struct TavrModalWindows
{
    static void Install();
    // The modal windows open now, the first shown first and the topmost last.
    static std::vector<wxTopLevelWindow*> Open();
    // The topmost modal window open now; null when none is.
    static wxTopLevelWindow* Top();
    static bool Any() { return Top() != nullptr; }
    // Runs `opened` on the window thread each time a modal window opens.
    static void Track(std::function<void()> opened);
    // Ends every modal loop open now as its Cancel or close button would, the topmost first;
    // `except` (one that closes itself) is left. A progress box is left to its job, which
    // ends it.
    static void EndAll(const wxWindow* except = nullptr);
    // The modal loops running now, shown or being closed (a loop ended, but not yet returned
    // to its caller, still runs: the window it runs over must not go under it).
    static int Running();
    // Runs `then` on the window thread once no modal loop runs (posted). A loop that opens
    // before it is run (a box queued just before) is waited out: `then` is queued again and
    // runs after that loop has returned to its caller, never inside it.
    static void WhenNoneRunning(std::function<void()> then);
    // Ends every modal loop (as EndAll) and runs `then` once none runs; a loop that opens
    // before then (a worker's notice queued just before) is ended too and waited out. The
    // way a program ends with its windows, whatever is open over them.
    static void EndAllThen(std::function<void()> then, const wxWindow* except = nullptr);
    // Destroys a program's window once no modal loop runs: the loops open now are ended
    // first (as EndAllThen) when `endOpen`, else waited out (as WhenNoneRunning). A box or
    // dialog over the window (a password question, a file chooser, a notice) returns to its
    // caller while the window is still there; destroyed inside its loop, the window took the
    // box with it from under its caller.
    static void DestroyWhenFree(wxTopLevelWindow* window, bool endOpen);
};
