#pragma once
// The window's side of a request to the server: the request runs on a worker thread while the
// window thread keeps painting and handling events. The program's windows are disabled for
// that time; a request that takes longer than a moment shows a small window with a bar (how
// much of the answer has come, or a moving bar before it begins) and a Cancel button, which
// ends the request. A request made off the window thread simply
// runs where it is.

#include "CfgPort.h"

class wxDialog;

class CCfgWaitRunner : public CCfgRunner
{
public:
    void Run(const std::function<void()>& work, const std::function<void()>& cancel,
             const std::function<double()>& done) override;

    // The wait window while a request runs on the window's behalf; null otherwise.
    static wxDialog* Current();
};

// The runner the program's requests use.
CCfgRunner* CfgWindowRunner();
