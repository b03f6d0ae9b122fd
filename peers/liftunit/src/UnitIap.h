#pragma once
// The IAP service of the stand-in unit's firmware pages (asks of kind 3 in packets of type
// 3): general parameters, page descriptors, clearing, fragment writes, making a page current
// (after which the unit restarts and reports the new program's version), state and the
// processor descriptors, in the byte forms of bus/IapCodec.h. The pages are a CIapDevice.

#include "IapDevice.h"

#include "v7/PackV7.h"

#include <cstdint>
#include <vector>

class CUnitIap
{
public:
    // What the unit does after a request besides answering it.
    struct Outcome
    {
        bool activated = false;  // a page was made current: the unit restarts after the answer
        bool silent = false;     // the unit falls silent instead of answering
        int answerMs = 0;        // the answer comes this much later (the time a write takes)
    };

    CUnitIap() : m_Iap(2) {}

    // Handles an IAP request of the program `who` (its node; 0: the only one); the answer
    // goes to `out`. False for any other packet.
    bool Handle(const CPackV7& request, std::vector<CPackV7>& out, Outcome& outcome, std::uintptr_t who = 0);

    // The firmware pages (lock m_Iap.m_Mutex around every use from a test).
    CIapDevice m_Iap;
};
