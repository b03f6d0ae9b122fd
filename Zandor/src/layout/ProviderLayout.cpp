/*
 * Sorts the lifts of a control room into providers and lays each provider out as a title with rows
 * of lift cells below. Create must run first: it fills m_map, sorts the lifts and sizes the
 * rectangle lists. TotalPlase then tells the grid fitter how many cells are needed, the fitter
 * calls CalcRect with a column count and cell size, possibly several times, and ShiftTop moves the
 * result down. The lookups at the end read those rectangles.
 */
#include "layout/ProviderLayout.h"

#include "model/Lift.h"
#include "text/StringTable.h"

#include <algorithm>

using namespace TAVRCloud;

std::int64_t Provider::SortKey(typProvider kind, int subnet, int um, int slot)
{
    switch (kind)
    {
    case provTAVRPro:
        return 0x100000000LL;
    case provDirect:
        return 0x200000000LL;
    case provCLB:
    default:
        // 1:2:3 gives 65536 + 512 + 3 = 66051. The um and slot must fit in 8 bits for the keys to
        // be distinct; the two fixed keys lie above those of subnets up to 65535.
        return (static_cast<std::int64_t>(subnet) << 16) | (static_cast<std::int64_t>(um) << 8) |
               static_cast<std::int64_t>(slot);
    }
}

DBString Provider::Title() const
{
    switch (kind)
    {
    case provTAVRPro:
        return _S_(34254);
    case provDirect:
        return _S_(34255);
    case provCLB:
    default:
    {
        DBString s;
        s.Format(L"%d:%d:%d", SubNet, UM, Slot);
        return s;
    }
    }
}

void Provider::SortLifts()
{
    switch (kind)
    {
    case provCLB:
        std::sort(lifts.begin(), lifts.end(), [](const CLiftB* a, const CLiftB* b) { return a->m_Addr < b->m_Addr; });
        break;
    case provTAVRPro:
        std::sort(lifts.begin(), lifts.end(), [](const CLiftB* a, const CLiftB* b) { return a->m_IDPro < b->m_IDPro; });
        break;
    case provDirect:
        // Compared as text, so "10" comes before "9".
        std::sort(lifts.begin(), lifts.end(), [](const CLiftB* a, const CLiftB* b) {
            return static_cast<const std::wstring&>(a->AdrNoID()) < static_cast<const std::wstring&>(b->AdrNoID());
        });
        break;
    }
}

int Provider::TotalPlase() const
{
    // Title width in cells at 3.3 characters per cell, rounded: the 5 characters of 1:2:3 give 2.
    // The 1 added below is the empty column that parts neighbouring blocks.
    const int t = static_cast<int>(static_cast<double>(Title().size()) / 3.3 + 0.50000001);
    return std::max(t, static_cast<int>(lifts.size())) + 1;
}

Provider* AllProvider::FindCLB(int subnet, int um, int slot) const
{
    auto it = m_map.find(Provider::SortKey(Provider::provCLB, subnet, um, slot));
    return it == m_map.end() ? nullptr : it->second.get();
}

Provider* AllProvider::FindOrCreate(std::unique_ptr<Provider> p)
{
    // The key is read before p is moved. If it exists already, the old entry stays with the lifts
    // collected so far and p is discarded.
    auto [it, inserted] = m_map.try_emplace(p->SortKey(), nullptr);
    if (inserted)
        it->second = std::move(p);
    return it->second.get();
}

Provider* AllProvider::FindOrCreateCLB(int subnet, int um, int slot)
{
    if (Provider* p = FindCLB(subnet, um, slot))
        return p;
    return FindOrCreate(std::make_unique<Provider>(subnet, um, slot));
}

Provider* AllProvider::FindOrCreateDirect()
{
    return FindOrCreate(std::make_unique<Provider>(Provider::provDirect));
}

Provider* AllProvider::FindOrCreateTAVRPro()
{
    return FindOrCreate(std::make_unique<Provider>(Provider::provTAVRPro));
}

void AllProvider::Create(CPunctB* punct)
{
    m_map.clear();
    m_bPlaced = false;
    if (punct == nullptr)
        return;
    for (CNodeTreeB* s : punct->m_Child)
        for (CNodeTreeB* h : s->m_Child)
            for (CNodeTreeB* l : h->m_Child)
            {
                auto* lift = static_cast<CLiftB*>(l);
                Provider* p;
                if (lift->m_Ident.GetBigNode() > 0)
                    p = FindOrCreateDirect();
                else if (lift->m_IDPro > 0)
                    p = FindOrCreateTAVRPro();
                else
                    p = FindOrCreateCLB(lift->m_SubNet, lift->m_UM, lift->m_Slot);
                p->lifts.push_back(lift);
            }
    for (auto& [key, p] : m_map)
    {
        p->SortLifts();
        // Done after the collecting and with equal length, because m_rectLifts[i] belongs to
        // lifts[i] in the lookups.
        p->m_rectLifts.assign(p->lifts.size(), CRect());
    }
}

int AllProvider::TotalPlase() const
{
    int c = 0;
    for (const auto& [key, p] : m_map)
        c += p->TotalPlase();
    return c;
}

int AllProvider::CalcRect(CSize)
{
    m_bCalc = true;
    const int w = m_sizeCell.cx;
    const int h = m_sizeCell.cy;
    const int cols = m_nCols;
    // R is the title row and L the current lift row, both counted from 1.
    int R = 1;
    int col = 0;
    int L = 0;
    Provider* prev = nullptr;
    bool prevMulti = false;
    for (auto& [key, up] : m_map)
    {
        Provider& p = *up;
        const int need = p.TotalPlase();
        int startCol;
        // A block that wrapped fills the width, so the next one starts below it. Otherwise a block
        // moves down only when it does not fit: with 10 columns, needs of 4 and 5 share a row and
        // a following 3 starts a new one. A first block that is too wide stays at column 0.
        if (prevMulti || (col > 0 && col + need > cols))
        {
            prev->m_rect.right += 2;
            R += 2;
            startCol = 0;
        }
        else
            startCol = col;
        p.m_rectTitle = CRect(startCol * w + 1, (R - 1) * h + 4, (startCol + need) * w - 2, R * h);
        L = R + 1;
        col = startCol;
        for (CRect& r : p.m_rectLifts)
        {
            // Only a block that starts in column 0 can wrap, since one placed further right fits
            // with all its lifts.
            if (col >= cols)
            {
                L += 1;
                col = 0;
            }
            r = CRect(col * w, (L - 1) * h, (col + 1) * w, L * h);
            col += 1;
        }
        int right;
        if (L == R + 1)
        {
            col = startCol + need;
            right = (col - 1) * w;  // the empty column lies outside the block
            prevMulti = false;
        }
        else
        {
            right = cols * w;
            prevMulti = true;
        }
        p.m_rect = CRect(startCol * w, (R - 1) * h + 4, right, L * h + 2);
        // Makes R + 2 the row below the last lift row: a first block of 25 lifts in 10 columns
        // ends in row 4, and the next title goes to row 5.
        R = L - 1;
        prev = &p;
    }
    if (prev == nullptr)
        return 1;
    prev->m_rect.right += 2;
    return L - 1;
}

void AllProvider::ShiftTop(int dy)
{
    for (auto& [key, p] : m_map)
    {
        ShiftRectY(p->m_rectTitle, dy);
        ShiftRectY(p->m_rect, dy);
        for (CRect& r : p->m_rectLifts)
            ShiftRectY(r, dy);
    }
}

Provider* AllProvider::FindToolTipProviders(CPoint pt, CRect* rect) const
{
    if (!m_bPlaced)
        return nullptr;
    for (const auto& [key, p] : m_map)
        if (PtInRect(p->m_rect, pt.x, pt.y))
        {
            if (rect != nullptr)
                *rect = p->m_rect;
            return p.get();
        }
    return nullptr;
}

CLiftB* AllProvider::FindToolTipLift(CPoint pt, CRect* rect) const
{
    if (!m_bPlaced)
        return nullptr;
    for (const auto& [key, p] : m_map)
        for (size_t i = 0; i < p->lifts.size(); ++i)
            if (PtInRect(p->m_rectLifts[i], pt.x, pt.y))
            {
                if (rect != nullptr)
                    *rect = p->m_rectLifts[i];
                return p->lifts[i];
            }
    return nullptr;
}

// Unlike the hit queries this does not ask for m_bPlaced. The pointer leads into m_rectLifts and
// must not be kept across the next Create.
const CRect* AllProvider::LiftRect(const CLiftB* lift) const
{
    for (const auto& [key, p] : m_map)
        for (size_t i = 0; i < p->lifts.size(); ++i)
            if (p->lifts[i] == lift)
                return &p->m_rectLifts[i];
    return nullptr;
}
