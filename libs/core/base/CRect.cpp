#include "base/CRect.h"

#include <algorithm>

bool CRect::IntersectRect(const CRect& a, const CRect& b)
{
    // Computed before anything is stored, as this may be `a` or `b`.
    std::int32_t l = std::max(a.left, b.left);
    std::int32_t t = std::max(a.top, b.top);
    std::int32_t r = std::min(a.right, b.right);
    std::int32_t bt = std::min(a.bottom, b.bottom);
    if (t < bt && l < r)
    {
        *this = CRect(l, t, r, bt);
        return true;
    }
    *this = CRect();
    return false;
}
