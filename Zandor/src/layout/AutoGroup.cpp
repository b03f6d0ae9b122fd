/*
 * Arranges a control room as nested rectangles of equal cells and then turns the cells into
 * display groups and icons. Sizes come from the bottom up: the room's RePlace calls the street's,
 * which calls the house's, and both leave their sizes in m_blocks for the level above. Pack places
 * the blocks of one level on a CMackBusy grid and writes their positions to the same map. Only
 * then is the pixel size of a cell known, and a second walk from the top down reads both maps to
 * build the groups.
 */
#include "layout/AutoGroup.h"

#include "model/Lift.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace TAVRCloud;

// ---- CMackBusy ----

CMackBusy::CMackBusy()
{
    std::memset(m_bits, 0, sizeof m_bits);
}

bool CMackBusy::SetSize(int cols, int rows)
{
    // Cleared even when the size is then refused. The bit of a cell depends on the column count,
    // so marks made under another width would stand for the wrong cells.
    std::memset(m_bits, 0, sizeof m_bits);
    if (cols < 0 || rows < 0 || static_cast<long long>(cols) * rows > s_Cells)
        return false;
    m_cols = cols;
    m_rows = rows;
    return true;
}

bool CMackBusy::Bit(long long b) const
{
    // A cell beyond the array is never stored and counts as free.
    if (b < 0 || b >= s_Cells)
        return false;
    return (m_bits[b / 8] >> (b % 8)) & 1;
}

bool CMackBusy::IsFree(int c, int r, int w, int h) const
{
    if (c < 0 || r < 0 || static_cast<long long>(c) + w > m_cols || static_cast<long long>(r) + h > m_rows)
        return false;
    if (w <= 0 || h <= 0)
        return true;
    for (int y = r; y < r + h; ++y)
        for (int x = c; x < c + w; ++x)
            if (Bit(x + static_cast<long long>(y) * m_cols))
                return false;
    return true;
}

bool CMackBusy::FindFreeLeftTop(int& c, int& r, int w, int h) const
{
    if (m_cols <= 0)
    {
        c = 0;
        return false;
    }
    // Rows run in the inner loop, so a grid fills downwards first: with a 2 x 2 block at (0, 0) of
    // a 4 x 3 grid, a 1 x 1 block goes to (0, 2), not to (2, 0).
    for (c = 0; c < m_cols; ++c)
        for (r = 0; r < m_rows; ++r)
            if (IsFree(c, r, w, h))
                return true;
    c = m_cols;
    r = m_rows;
    return false;
}

void CMackBusy::SetBusy(int c, int r, int w, int h)
{
    // A block that sticks out of the grid is ignored as a whole, never marked in part.
    if (w <= 0 || h <= 0 || c < 0 || r < 0 || static_cast<long long>(c) + w > m_cols ||
        static_cast<long long>(r) + h > m_rows)
        return;
    for (int y = r; y < r + h; ++y)
        for (int x = c; x < c + w; ++x)
        {
            const long long b = x + static_cast<long long>(y) * m_cols;
            if (b < s_Cells)
                m_bits[b / 8] = static_cast<std::uint8_t>(m_bits[b / 8] | (1u << (b % 8)));
        }
}

void CMackBusy::LastBusyColRow(int& c, int& r) const
{
    c = 0;
    r = 0;
    // The two maxima may come from different cells: with (5, 0) and (0, 3) busy the result is (5,
    // 3), the corner of the used extent.
    for (int y = 0; y < m_rows; ++y)
        for (int x = 0; x < m_cols; ++x)
            if (Bit(x + static_cast<long long>(y) * m_cols))
            {
                c = std::max(c, x);
                r = std::max(r, y);
            }
}

// ---- CAutoGroup ----

namespace {

// Columns and rows of a grid shaped after the drawing area for `area` cells.
CGridCell ShapeGrid(int area, double k)
{
    CGridCell g;
    // Columns to rows come close to k: 12 cells with k = 3 give sqrt(36) = 6 columns and 2 rows,
    // 10 cells with k = 1 give 3 columns and, rounded up, 4 rows.
    g.c = static_cast<int>(std::sqrt(area * k));
    if (g.c <= 0)
    {
        g.c = 1;
        g.r = area;
    }
    else
        g.r = (area + g.c - 1) / g.c;
    return g;
}

}  // namespace

CGridCell CAutoGroup::SizeGrid(const CNodeB* node) const
{
    auto it = m_blocks.find(node);
    return it == m_blocks.end() ? CGridCell{} : it->second.size;
}

CGridCell CAutoGroup::PosInHome(const CLiftB* lift) const
{
    auto it = m_inHome.find(lift);
    return it == m_inHome.end() ? CGridCell{} : it->second;
}

void CAutoGroup::RePlace(CHomeB* home, double k, bool oneRow)
{
    const int n = static_cast<int>(home->m_Child.size());
    // Five lifts with k = 2 give sqrt(10), cut to 3 columns, and 2 rows: the fourth lift stands at
    // (0, 1), and the house takes 4 x 3 cells with its margin. A house without lifts still takes 2
    // x 2.
    int cols = oneRow ? n : static_cast<int>(std::sqrt(k * n));
    int rows;
    if (cols <= 0)
    {
        cols = 1;
        rows = n == 0 ? 1 : n;
    }
    else
        rows = std::max(1, (n + cols - 1) / cols);
    for (int i = 0; i < n; ++i)
        m_inHome[static_cast<CLiftB*>(home->m_Child[static_cast<size_t>(i)])] = CGridCell{i % cols, i / cols};
    // One cell of margin in each direction.
    B(home).size = CGridCell{cols + 1, rows + 1};
}

bool CAutoGroup::Pack(CNodeArrayB& children, CGridCell& grid, CMackBusy& busy)
{
    // Largest blocks first; the model's own order is left alone.
    std::vector<CNodeTreeB*> order(children.begin(), children.end());
    // Stable, so blocks of equal area keep their order in the model and the same input gives the
    // same layout.
    std::stable_sort(order.begin(), order.end(), [this](const CNodeTreeB* a, const CNodeTreeB* b) {
        const CGridCell sa = SizeGrid(a);
        const CGridCell sb = SizeGrid(b);
        return sa.c * sa.r > sb.c * sb.r;
    });
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        busy.SetSize(grid.c, grid.r);
        bool all = true;
        for (CNodeTreeB* n : order)
        {
            Block& b = B(n);
            b.pos = CGridCell{0, -1};
            if (busy.FindFreeLeftTop(b.pos.c, b.pos.r, b.size.c, b.size.r))
                busy.SetBusy(b.pos.c, b.pos.r, b.size.c, b.size.r);
            else
            {
                all = false;
                break;
            }
        }
        if (all)
            return true;
        grid.c += 1;
        grid.r += 1;
    }
    return false;
}

void CAutoGroup::RePlace(CStreetB* street, double k, bool oneRow)
{
    int area = 0;
    for (CNodeTreeB* h : street->m_Child)
    {
        RePlace(static_cast<CHomeB*>(h), k, oneRow);
        const CGridCell s = SizeGrid(h);
        area += s.c * s.r;
    }
    CGridCell grid = ShapeGrid(area, k);
    CMackBusy busy;
    if (Pack(street->m_Child, grid, busy))
    {
        int c, r;
        busy.LastBusyColRow(c, r);
        // With the last busy column 6 and row 3 the street becomes 8 x 5: one turns the index into
        // a count, one is the margin, which takes up the pixel offset its houses get later.
        grid = CGridCell{c + 2, r + 2};  // the used extent and one cell of margin
    }
    B(street).size = grid;
}

bool CAutoGroup::RePlace(CPunctB* punct, int width, int height, bool oneRow)
{
    punct->SortByName();
    const double k = height == 0 ? 0.0 : static_cast<double>(width) / height;
    int area = 0;
    for (CNodeTreeB* s : punct->m_Child)
    {
        RePlace(static_cast<CStreetB*>(s), k, oneRow);
        const CGridCell sz = SizeGrid(s);
        area += sz.c * sz.r;
    }
    CGridCell grid = ShapeGrid(area, k);
    CMackBusy busy;
    if (Pack(punct->m_Child, grid, busy))
    {
        if (busy.Cols() <= 0)
            grid = CGridCell{1, 1};
        else
        {
            int c, r;
            busy.LastBusyColRow(c, r);
            grid = CGridCell{c + 1, r + 1};
        }
    }
    m_nCols = grid.c;
    m_nRows = grid.r;
    if (m_nCols <= 0 || m_nRows <= 0)
        return false;
    // 800 x 600 pixels for 20 x 10 cells give min(40, 60) = 40. The test comes before the first
    // change to the groups, so after a refusal only the sorting by name remains.
    int E = std::min(width / m_nCols, height / m_nRows);
    if (E < 8)
        return false;
    E = std::min(E, 64);

    // From here the control room's groups are replaced.
    while (!punct->m_RootGroup.SubGroups.empty())
        punct->m_RootGroup.SubGroups.Remove(punct->m_RootGroup.SubGroups.front());
    punct->m_Modify = true;
    punct->SizeLiftGrpX = E;
    punct->SizeLiftGrpY = E;
    punct->XMLUpdateG();

    // Houses and icons are shifted half a cell right and three quarters of a cell down inside
    // their parent, which leaves a strip free at the top: at E = 40 a 3 x 2 house at (1, 0) gets
    // the rectangle 60, 30, 180, 110.
    const int half = E >> 1;
    const int threeQ = (3 * E) >> 2;
    CGroupArray& top = punct->m_RootGroup.SubGroups;
    for (CNodeTreeB* sn : punct->m_Child)
    {
        const Block& sb = B(sn);
        if (sb.pos.c < 0)
            continue;  // a street that found no place (cannot happen with the sizes above)
        std::unique_ptr<CGroupB> sg(punct->CreateGroup());
        sg->Number = top.MaxNumGroup() + 1;
        sg->Rect = CRect(E * sb.pos.c, E * sb.pos.r, E * sb.pos.c + E * sb.size.c, E * sb.pos.r + E * sb.size.r);
        sg->m_Name = sn->m_Name;
        sg->Color = s_StreetColor;
        sg->m_Modify = true;
        CGroupB* street = sg.get();
        top.push_back(sg.release());
        street->XMLAddG();
        for (CNodeTreeB* hn : sn->m_Child)
        {
            const Block& hb = B(hn);
            if (hb.pos.c < 0)
            {
                street->Color = s_UnplacedColor;
                street->XMLUpdateG();
                continue;
            }
            std::unique_ptr<CGroupB> hg(street->CreateGroup());
            hg->Number = top.MaxNumGroup() + 1;
            hg->Rect = CRect(E * hb.pos.c + half, E * hb.pos.r + threeQ, E * hb.pos.c + half + E * hb.size.c,
                             E * hb.pos.r + threeQ + E * hb.size.r);
            hg->m_Name = hn->m_Name;
            hg->Color = s_HomeColor;
            hg->m_Modify = true;
            CGroupB* house = hg.get();
            street->SubGroups.push_back(hg.release());
            house->XMLAddG();
            for (CNodeTreeB* ln : hn->m_Child)
            {
                auto* lift = static_cast<CLiftB*>(ln);
                const CGridCell p = PosInHome(lift);
                std::unique_ptr<CLiftInGroup> icon(house->CreateLiftInGroup());
                icon->GUID = lift->m_GUID;
                icon->Lift = lift;
                icon->Point = TAVRCloud::CPoint{E * p.c + half, E * p.r + threeQ};
                icon->m_Modify = true;
                CLiftInGroup* i = icon.get();
                house->Icons.push_back(icon.release());
                i->XMLAddG();
                house->Icons.Sort();
            }
        }
    }
    return true;
}
