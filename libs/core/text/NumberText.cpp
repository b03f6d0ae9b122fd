#include "text/NumberText.h"

bool ReadNumber(std::string_view text, long long lo, long long hi, long long& value)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        if (lo >= 0)
            return false;
        i = 1;
    }
    if (i == text.size())
        return false;
    // Far beyond any field the programs hold, and far from overflowing itself: a longer
    // number stays above it and is refused all the same.
    constexpr long long s_Beyond = 1000000000000000000LL / 10;
    long long n = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        if (n < s_Beyond)
            n = n * 10 + (c - '0');
    }
    if (negative)
        n = -n;
    if (n < lo || n > hi)
        return false;
    value = n;
    return true;
}
