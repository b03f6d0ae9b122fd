// The rules of the lift display and of the frame's fitting, kept apart from the windows:
// where a lift's shaft, floors, cabin, marks and mode picture go, which picture shows
// the cabin's state, how a long name is split, which floor a point is on, where a tip
// goes, and how the frame follows the lifts and the screen.
#pragma once

#include <functional>
#include <string>

// A rectangle in display pixels; Contains as the toolkit's (right and bottom edges out).
struct CBox
{
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return x <= px && px < x + width && y <= py && py < y + height; }
    bool operator==(const CBox&) const = default;
};

struct CPt
{
    int x = 0, y = 0;
    bool operator==(const CPt&) const = default;
};

// The picture sizes and layout steps of one picture size (large 0, medium 1, small 2).
struct CPictureSteps
{
    int ModePic = 0;
    int SizeSost = 32;    // edge of a state picture
    int SizeMode = 48;    // edge of a mode picture
    int StepLvl = 34;     // height of one floor cell
    int WidthLift = 100;  // width of one lift column
    int HeightMode = 48;  // room under the shafts for the mode picture

    // The steps of `mode`; any other value keeps the picture edges and derives the rest.
    void Set(int mode);
};

// Where one lift is drawn: its shaft box and the base line its cabin is placed from.
struct CShaft
{
    CBox box;        // the shaft's rounded rectangle (also the hit box)
    int base = 0;    // the base line L of the cabin's placement
    CPt modeCorner;  // the mode picture's top left corner
    int cabinX = 0;  // x of the cabin picture
};

class CDisplayRules
{
public:
    // Single-row layout: the lift at `index` with `levels` floors standing `addBottom`
    // floor cells above the deepest lift, in a display `height` pixels high.
    static CShaft SingleRow(const CPictureSteps& s, int index, int height, int levels, int addBottom);
    // Row layout: the lift's rectangle from the table and its row's base line.
    static CShaft InRow(const CBox& rect, int rowBase);
    // The hit box of a lift in the row layout (its top clamped to 0).
    static CBox RowHitBox(const CBox& rect);

    // Top of floor n's cell (floors 1, the lowest, to `levels`).
    static int CellTop(const CBox& shaft, int levels, int n, int step) { return shaft.y + (levels - n) * step; }
    // Top of the cabin picture: `position` is the cabin's floor plus the lift's AddBottom.
    static int IconY(const CPictureSteps& s, int base, int levels, int position);
    // Offset of a floor's name and command mark below its cell top, by picture size.
    static int FloorTextOffset(int modePic) { return modePic == 0 ? 10 : modePic == 1 ? 6 : 4; }
    // The cabin-command circle of a floor whose cell starts at `cellTop`.
    static CBox CommandMark(const CBox& shaft, int cellTop, int modePic);
    // The four call marks of a floor cell (up and down on the right wall A, on the left
    // wall B) as vertical lines: x, y from, y to.
    struct Line
    {
        int x, y0, y1;
        bool operator==(const Line&) const = default;
    };
    enum CallSide
    {
        upA,
        downA,
        upB,
        downB
    };
    static Line CallMark(const CBox& shaft, int cellTop, int step, CallSide side);
    // The height of the hatched ground strip along the bottom (single-row layout) and the
    // top of a row's ground (row layout).
    static int GroundHeight(const CPictureSteps& s, int maxBottom) { return s.StepLvl * maxBottom + s.HeightMode + 14; }
    static int RowGroundTop(const CPictureSteps& s, int base, int rowMaxBottom)
    {
        return base - s.HeightMode - s.StepLvl * rowMaxBottom - 14;
    }

    // The state picture (0 to 37) for the cabin: motion, doors and load, then no power,
    // no link and no information, the later winning.
    static int StatePicture(int move, int door, int load, int powerOff, bool noLink, bool noInfo);
    // The mode picture's list entry: the bell (-1) for a dispatcher call, else the mode's
    // picture, picture 0 for a mode outside 0 to 15.
    // The mode picture: the mode's, the bell of a dispatcher call (s_ModeBell), or none
    // (s_ModeNone) while the unit has not told its mode: a mode it never reported is not
    // "normal".
    static constexpr int s_ModeBell = -1;
    static constexpr int s_ModeNone = -2;
    static int ModePicture(int mode, bool dispatcherCall, bool known = true);

    // The lift's name over its shaft in one or two lines for a column `width` wide;
    // `measure` gives a text's width in the name font. `first` is empty for one line.
    struct NameLines
    {
        std::wstring first, second;
        bool operator==(const NameLines&) const = default;
    };
    static NameLines SplitName(const std::wstring& name, int width, const std::function<int(const std::wstring&)>& measure);

    // The floor whose cell holds py strictly inside (levels - j for cell j from the top);
    // 0 for a point on a floor line or outside.
    static int FloorAt(const CBox& shaft, int levels, int step, int py);

    // Where a tip of size (w, h) shown at `at` goes in a parent of (pw, ph): moved inside
    // across the right and bottom edges, never across the left and top ones.
    static CPt TipPlace(CPt at, int w, int h, int pw, int ph);
};

// How the frame fits itself to the lifts in the single-row layout: it grows, moves and
// shrinks the pictures so that every lift shows, and never gets lower.
struct CFrameFit
{
    struct Out
    {
        int modePic = 0;  // the picture size to build (the one in force when unchanged)
        bool apply = false;
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Out&) const = default;
    };
    // What the frame knows: lifts, the floors the tallest lift needs, the display's size
    // at its last paint, the screen, the frame's place and the picture size in force.
    struct In
    {
        int lifts = 0;
        int maxHigh = 0;
        int widthDisp = 0, heightDisp = 0;
        int screenW = 0, screenH = 0;
        int x = 0, y = 0, width = 0, height = 0;
        int modePic = 0;
        int minWidth = 200;
        // The frame stands where `out` put it (the display follows its size) and the pictures
        // are those of `out`.
        void Follow(const Out& out);
    };
    // One fitting: it grows the frame, or moves it to make room for the growth, or
    // shrinks the pictures.
    static Out Fit(const In& in);
    // Fittings one after the other, each from where the last one left the frame, until
    // the frame stays: a frame that only moved to make room grows into it at once. A
    // fitting that only moved the frame used to wait for the next lift to grow it, and
    // the last lift handed over stayed out of sight.
    static Out Settle(In in);
};
