// Feeds a lift unit's answers to the control station keypad's MECS exchange: each input is
// one local-bus message of the unit, read as the keypad reads it: the start answer, and a
// display message as its two lines of sixteen characters.
#include <cstdint>
#include <cstdlib>

#include "MecsRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CMes mes(static_cast<int>(std::min<size_t>(size, CMes::MaxLen)), data);
    (void)mecs::ReadStart(mes);
    if (!mecs::IsDisplay(mes))
        return 0;
    for (const std::string& line : mecs::Lines(mecs::Bytes(mes)))
        if (line.size() != 16)
            std::abort();
    return 0;
}
