// CRect: a plain rectangle of screen or group-view coordinates.
#pragma once

#include <cstdint>

class CRect
{
public:
    CRect() = default;
    CRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) : left(l), top(t), right(r), bottom(b) {}

    // Makes this rectangle the intersection of `a` and `b` and returns true
    // when it is not empty; an empty intersection (rectangles that only touch
    // included) leaves all four values 0 and returns false. This rectangle may
    // be `a` or `b` itself.
    bool IntersectRect(const CRect& a, const CRect& b);

    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};
