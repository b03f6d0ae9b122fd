// Automatic grouping of the group view: one display group per street, inside it one group
// per house, inside that one icon per lift, packed so that the whole control room fits the
// drawing area of the view.
#pragma once

#include "model/DisplayGroups.h"
#include "model/Places.h"

#include <cstdint>
#include <unordered_map>

// Occupancy grid of the packing: 80000 one-bit cells, cell (c, r) at bit c + r * columns.
class CMackBusy
{
public:
    static constexpr int s_Cells = 80000;

    CMackBusy();

    // Frees every cell; false (columns and rows kept) when cols * rows exceeds 80000.
    bool SetSize(int cols, int rows);
    bool IsFree(int c, int r, int w, int h) const;
    // The first free place of a w x h block, scanning columns from 0 and rows within each
    // column; false when the grid has no columns (c = 0, r untouched) or nothing fits
    // (c and r end at the columns and rows).
    bool FindFreeLeftTop(int& c, int& r, int w, int h) const;
    void SetBusy(int c, int r, int w, int h);
    // The largest busy column and, independently, the largest busy row; 0 and 0 when none.
    void LastBusyColRow(int& c, int& r) const;

    int Cols() const { return m_cols; }
    int Rows() const { return m_rows; }

private:
    bool Bit(long long b) const;

    std::uint8_t m_bits[s_Cells / 8];
    int m_cols = 0;
    int m_rows = 0;
};

// Grid position or size in cells.
struct CGridCell
{
    int c = 0;
    int r = 0;
    bool operator==(const CGridCell& o) const { return c == o.c && r == o.r; }
};

class CAutoGroup
{
public:
    static constexpr unsigned s_StreetColor = 0xC0FFC0;   // light green
    static constexpr unsigned s_HomeColor = 0xFFC0C0;     // light blue
    static constexpr unsigned s_UnplacedColor = 0xC0C0FF; // light red: a house found no place

    int m_nCols = 0;  // the control room's grid after the packing
    int m_nRows = 0;

    // Builds the groups of the control room for a drawing area of width x height pixels.
    // Sorts the room's streets, houses and lifts by name first. False, with the groups left
    // as they were, when the cells would be smaller than 8 pixels. Errors of the document
    // (ErrorXML) pass to the caller.
    bool RePlace(TAVRCloud::CPunctB* punct, int width, int height, bool oneRow);

    // Sizing and packing of one house or street (k: width / height of the area).
    void RePlace(TAVRCloud::CHomeB* home, double k, bool oneRow);
    void RePlace(TAVRCloud::CStreetB* street, double k, bool oneRow);

    CGridCell SizeGrid(const TAVRCloud::CNodeB* node) const;
    CGridCell PosInHome(const TAVRCloud::CLiftB* lift) const;

private:
    struct Block
    {
        CGridCell size;
        CGridCell pos{0, -1};
    };
    // Packs the blocks of `children` into a grid of `grid` cells (at most ten attempts, each
    // failure adding a column and a row); true when every block found a place.
    bool Pack(TAVRCloud::CNodeArrayB& children, CGridCell& grid, CMackBusy& busy);
    Block& B(const TAVRCloud::CNodeB* n) { return m_blocks[n]; }

    std::unordered_map<const TAVRCloud::CNodeB*, Block> m_blocks;
    std::unordered_map<const TAVRCloud::CLiftB*, CGridCell> m_inHome;
};
