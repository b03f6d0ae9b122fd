// Feeds a lift unit's answers to the keypad's RMEM exchange: each input is one local-bus
// message of the unit, read as the keypad reads it: the start answer, and a display message
// as its two text lines or the bit image of a state word.
#include <cstdint>
#include <cstdlib>

#include "RmemRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CMes mes(static_cast<int>(std::min<size_t>(size, CMes::MaxLen)), data);
    (void)rmem::ReadStart(mes);
    if (!rmem::IsDisplay(mes))
        return 0;
    const rmem::Display d = rmem::ReadDisplay(rmem::Bytes(mes));
    // Two lines of the keypad's display, at most.
    if (d.line1.size() > 64 || d.line2.size() > 64)
        std::abort();
    return 0;
}
