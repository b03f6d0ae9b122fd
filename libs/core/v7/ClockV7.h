#pragma once
// Calendar time of the V7 links (60 s memory of received idents, 2 s damping of address
// changes). Tests install their own clock to move time without waiting.

#include <ctime>

class CV7Clock
{
public:
    virtual ~CV7Clock() = default;
    virtual time_t Time();
    static CV7Clock& Get();
    // nullptr restores the real clock.
    static void Set(CV7Clock* clock);
};
