// What an update run shares with the updates of its devices: its stop (the window's close),
// which ends every wait of the run for a device's answer at once, and the count of the
// programmers writing a device now.
#pragma once

#include <atomic>
#include <stop_token>

struct RunControl
{
    std::stop_source stop;
    std::atomic<int> writing{0};

    bool Stopped() const { return stop.stop_requested(); }
};
