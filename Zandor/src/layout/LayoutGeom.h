// Geometry shared by the status-view layouts: a cell size and the fitting of a grid of
// equal cells into the client area of the status window.
#pragma once

#include "base/CRect.h"

// Width and height in pixels.
struct CSize
{
    int cx = 0;
    int cy = 0;

    CSize() = default;
    CSize(int x, int y) : cx(x), cy(y) {}
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

inline bool PtInRect(const CRect& r, int x, int y)
{
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

inline void ShiftRectY(CRect& r, int dy)
{
    r.top += dy;
    r.bottom += dy;
}

// The grid fitting of the street and provider views. A layout says how many cells it needs
// and places its nodes for the current column count and cell size; the fitter chooses the
// cell size (8 to 128 pixels) and the columns so that the placed rows fill the height, with
// at most five placement passes.
class CGridFit
{
public:
    bool m_bPlaced = false;  // the last layout succeeded; hit queries answer nothing otherwise
    bool m_bCalc = false;    // set by every placement pass; the view clears it when it redraws
    int m_nCols = 0;         // planned grid columns
    int m_nRows = 0;         // planned grid rows
    CSize m_sizeCell;        // 0 x 0 when there is nothing to show

    virtual ~CGridFit() = default;

    // Cells the layout needs (title and lifts), 0 when there is nothing to show.
    virtual int TotalPlase() const = 0;
    // One placement pass with m_nCols and m_sizeCell; the rows used minus one.
    virtual int CalcRect(CSize size) = 0;

protected:
    // Lays out for a client area of `size`; with top > 0 every rectangle is moved down by
    // top afterwards. Returns m_bPlaced.
    bool Fit(int top, CSize size);
    // Adds dy to the top and bottom of every rectangle of the layout.
    virtual void ShiftTop(int dy) = 0;

private:
    void Grow(int planned, int used, CSize size);
    bool Shrink(double k, int used, CSize size);
};
