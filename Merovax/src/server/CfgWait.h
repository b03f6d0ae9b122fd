#pragma once
// The window's side of a request to the server: the request runs on a worker thread while the
// window thread keeps painting and handling events. The program's windows are disabled for
// that time; a request that takes longer than a moment shows a small window with a bar (how
// much of the answer has come, or a moving bar before it begins) and a Cancel button, which
// ends the request. A request made off the window thread simply
// runs where it is.

#include "server/CfgPort.h"

#include <functional>
#include <thread>

class wxDialog;

class CCfgWaitRunner : public CCfgRunner
{
public:
    void Run(const std::function<void()>& work, const std::function<void()>& cancel,
             const std::function<double()>& done, int text = 0) override;

    // The wait window while a request runs on the window's behalf; null otherwise.
    static wxDialog* Current();

    // Long work that cannot be stopped half way (reading a large document into a structure):
    // runs on a thread of its own (kept in `holder`, which a later call or its owner joins)
    // while the window waits with the wait window saying `text`. True when the work has
    // ended; false after Cancel, when the window goes on at once and the work ends by itself
    // unseen (it must own what it touches). Off the window thread the work runs where it is.
    static bool RunLeavable(const std::function<void()>& work, int text, std::thread& holder);
};

// The runner the program's requests use.
CCfgRunner* CfgWindowRunner();
