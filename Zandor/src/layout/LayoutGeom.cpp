#include "layout/LayoutGeom.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int s_MaxCell = 128;
constexpr int s_MinCell = 8;

// Rows for n cells in `cols` columns, rounded up to an even number: every title row has
// its lift row below it.
int EvenRows(int n, int cols)
{
    int rows = (n + cols - 1) / cols;
    if (rows % 2 != 0)
        ++rows;
    return rows;
}

}  // namespace

void CGridFit::Grow(int planned, int used, CSize size)
{
    // Rows to spare: only the height grows, the wrapping stays.
    if (m_sizeCell.cy > s_MaxCell - 1 || used <= 0)
        return;
    int d = (planned - used) * m_sizeCell.cy / used;
    if (d <= 0)
        return;
    m_nRows = used;
    m_sizeCell.cy = std::min(m_sizeCell.cy + d, s_MaxCell);
    CalcRect(size);
}

bool CGridFit::Shrink(double k, int used, CSize size)
{
    int w = static_cast<int>(m_sizeCell.cx * k);
    int h = static_cast<int>(m_sizeCell.cy * k);
    if (static_cast<long long>(used) * h > size.cy)
        --h;
    m_sizeCell = CSize(w, h);
    // Checked before the columns and rows are derived, so a cell of 0 never divides.
    if (w < s_MinCell || h < s_MinCell)
        return false;
    m_nCols = size.cx / w;
    m_nRows = size.cy / h;
    return true;
}

bool CGridFit::Fit(int top, CSize size)
{
    const int W = size.cx;
    const int H = size.cy;
    m_bPlaced = false;
    const int c = TotalPlase();
    m_sizeCell = CSize(0, 0);
    if (c > 0)
    {
        if (H <= 1)
            return false;
        const int n = 2 * c;
        m_nCols = static_cast<int>(std::sqrt(static_cast<double>(n) * W / H));
        if (m_nCols <= 0)
        {
            m_nCols = 1;
            m_nRows = n;
        }
        else
            m_nRows = EvenRows(n, m_nCols);
        const int fitW = W / m_nCols;
        const int fitH = H / m_nRows;
        int cellW = std::min(fitW, s_MaxCell);
        int cellH = std::min(fitH, s_MaxCell);
        m_sizeCell = CSize(cellW, cellH);
        if (cellW < s_MinCell || cellH < s_MinCell)
            return false;
        if (fitW >= s_MaxCell || fitH >= s_MaxCell)
        {
            m_nCols = W / cellW;
            m_nRows = EvenRows(n, m_nCols);
        }

        int used = CalcRect(size) + 1;
        if (m_nRows > used)
            Grow(m_nRows, used, size);
        else if (m_nRows < used)
        {
            if (!Shrink(static_cast<double>(m_nRows) / used, used, size))
                return false;
            used = CalcRect(size) + 1;
            if (m_nRows > used)
            {
                // Too far: take half the way back.
                const double k = (static_cast<double>(m_nRows) / used) * 0.5 + 0.5;
                if (!Shrink(k, used, size))
                    return false;
                used = CalcRect(size) + 1;
                if (m_nRows > used)
                    Grow(m_nRows, used, size);
                else if (m_nRows < used)
                {
                    if (!Shrink(static_cast<double>(m_nRows) / used, used, size))
                        return false;
                    used = CalcRect(size) + 1;
                    if (m_nRows > used)
                        Grow(m_nRows, used, size);
                }
            }
            // A layout that still overflows is taken as it lies.
        }
    }
    m_bPlaced = true;
    if (top > 0)
        ShiftTop(top);
    return true;
}
