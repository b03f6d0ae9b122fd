// The decisions of the status window and the group view that need no window: picture
// sizes, what a lift cell shows, house-label breaking, bookmark hits and colours, tooltip
// placement, group-view snapping, margins, zones, the order of groups, and the entries of
// every context menu. The views call these and draw or act on the answer; tests call them
// directly.
#pragma once

#include "base/CRect.h"
#include "text/DBString.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

namespace TAVRCloud {
class CGroupB;
class CGroupArray;
}
class CLift;
class CLiftWarn;
class CPunct;

namespace views {

// ---------------------------------------------------------------------------------------
// Pictures

// Picture ids of the view's picture list: kind (0 lifts and hoists, 1 escalators and
// travelators) x 13 icon numbers x 3 variants, then the seven motion pictures, then the
// green and red intercom pictures and the transparent maker's mark.
constexpr int s_PicKinds = 2;
constexpr int s_PicIcons = 13;
constexpr int s_PicVariants = 3;
constexpr int s_PicMotion = s_PicKinds * s_PicIcons * s_PicVariants;  // 78
constexpr int s_PicGgsG = s_PicMotion + 7;                            // 85
constexpr int s_PicGgsR = s_PicGgsG + 1;                              // 86
constexpr int s_PicOtisT = s_PicGgsR + 1;                             // 87
constexpr int s_TotPic = s_PicOtisT + 1;                              // 88

int PicId(int kind, int icon, int variant);
int PicMotion(int index);
// The picture name of an id ("" for an id out of range).
const char* PicName(int id);

// Icon size and its offset inside a cell; ok false for a cell below 6 x 6.
struct IconGeom
{
    bool ok = false;
    int w = 0, h = 0;
    int ox = 2, oy = 2;
};
IconGeom IconFit(int cellW, int cellH);

// ---------------------------------------------------------------------------------------
// One lift cell

// What the cell of a lift shows, decided from the lift's marks and the warning list.
struct LiftPaint
{
    enum typFill : int
    {
        fillNone = 0,   // the light grey cell only
        fillGrey,       // (128, 128, 128): not under dispatch control
        fillCyan,       // (128, 255, 255): the one-time flash of a newly chosen lift
        fillBlue,       // (64, 64, 128): call-only mark
        fillGreen,      // (12, 243, 122): the dispatcher's selection mark
    };
    enum typFrame : int
    {
        frameRaised = 0,
        frameSunken,    // the view's current lift
        frameDotted,    // selected in its display group
    };
    typFill fill = fillNone;
    typFrame frame = frameRaised;
    int pic = -1;         // picture id, -1 none
    bool invert = false;  // the icon area inverted (listed slot entry in phase 0)
    bool operator==(const LiftPaint& o) const
    {
        return fill == o.fill && frame == o.frame && pic == o.pic && invert == o.invert;
    }
};

// The marks of a lift that decide its cell.
struct LiftMarks
{
    bool slotEntry = false;    // Addr 32 addressed through the bus slot
    int icon = 0;              // CLift::Icon
    int variant = 0;           // m_sostIcon
    int kind = 0;              // IndxPic
    int iconGood = 0;          // motion picture index
    bool insContr = true;
    bool listed = false;       // in the warning list
    int phase = 1;             // the warning list's blink phase
    bool onlyCall = false;
    bool selected = false;     // m_isSelected
    bool focusFlash = false;
    bool current = false;      // the view's current lift
    bool selInGroup = false;
};
LiftMarks MarksOf(const CLift& lift, const CLiftWarn* warn, bool current);
LiftPaint DecideLift(const LiftMarks& m);

// ---------------------------------------------------------------------------------------
// House labels

enum typFont : int
{
    fontF40 = 0,
    fontF28,
    fontF24,
    fontF20,
};
// Width of a text in one of the four label fonts.
using MeasureFn = std::function<int(typFont font, const DBString& text)>;

struct HouseLabel
{
    DBString line1, line2, line3;
    bool wrap2 = false, wrap3 = false, font20 = false;
};
// Breaks a text before the first character that no longer fits lw in that font; a lone
// digit or letter that starts a word goes to the next line.
void SplitLabel(const DBString& text, int lw, typFont font, const MeasureFn& measure, DBString& first,
                DBString& rest);
// The lines and marks of a house header of width lw; f24Points the point size of F24.
HouseLabel CalcHouseLabel(const DBString& shortName, int lw, int f24Points, const MeasureFn& measure);

// ---------------------------------------------------------------------------------------
// A room whose lifts do not fit

// The text in lines no wider than `width` (`measure` gives a text's width), broken at spaces;
// a word wider than a whole line is broken where it no longer fits. Every character is kept.
std::vector<DBString> WrapText(const DBString& text, int width, const std::function<int(const DBString&)>& measure);
// When a lift's call came as the console knows it: the time of the lift's state when its call
// was first seen, and the place of that news among all the console was told (0: the call was
// already there at the first look, after a start or before the view was made).
struct CallStamp
{
    std::time_t time = 0;
    std::uint64_t seq = 0;
};
// The calling lifts `now` in the order the list shows them, the newest call first: by the
// calls' times, of equal times the news that came later first, and calls alike in both in
// `now`'s order. The order follows from the stamps alone, so a room looked at again, or a
// list made anew, reads as it did.
std::vector<const CLift*> KeepNewestFirst(const std::vector<const CLift*>& now,
                                          const std::function<CallStamp(const CLift*)>& stamp);

// The part of a list of items `heights` rows high that `room` rows show when it begins at
// item `first`: the items shown, and whether a row above them counts those before and one
// below those after. `first` is kept where the end of the list would leave rows empty, and
// every item is shown at one `first` or another.
struct ListPage
{
    std::size_t first = 0, count = 0;
    bool above = false, below = false;
};
ListPage PageList(const std::vector<int>& heights, int room, std::size_t first);

// ---------------------------------------------------------------------------------------
// Bookmark strip

constexpr int s_hBookMark = 18;
// Index of the bookmark under (x, y) in a strip of width w with n bookmarks; -1 for none.
int BookMarkHit(int x, int y, int w, int n);
enum typBookState : int
{
    bookNone = 0,
    bookCall,    // solid red
    bookFault,   // red with a white cross hatch
};
// The state of a control room's bookmark from the warning list.
typBookState BookMarkState(const CLiftWarn* warn, const CPunct* punct);

// Where a tooltip of size (tw, th) asked for at (x, y) lands in a parent of (pw, ph).
void TipPlace(int& x, int& y, int tw, int th, int pw, int ph);

// ---------------------------------------------------------------------------------------
// Group view geometry

int SnapNearestDown(int v, int g);
int SnapSymmetric(int v, int g);
// Keeps an icon of (w, h) inside a group of (gw, gh) with a margin of 4 pixels.
void ApplyMargins(int& x, int& y, int w, int h, int gw, int gh);
// Clamps the displacement of a selection whose extent is `ext` inside a group of (gw, gh).
void CorrDxDy(int& dx, int& dy, const CRect& ext, int gw, int gh);
// Moves or stretches a group's rectangle r (relative to its parent of (gw, gh)) by a drag of
// (dx, dy) that began in zone (ZoneOf): the right or the bottom edge stretches it, as long as
// the icons' extent (iconExt) still fits with 4 pixels to spare, the inside moves it whole
// along each axis that keeps it inside the parent.
void DragFrame(CRect& r, int zone, int dx, int dy, const CRect& iconExt, int gw, int gh);
// Zone of a point relative to the current group's real rectangle r: 0 none, 1 inside,
// 2 right edge, 3 bottom edge, 4 an icon of the current group (onOwnIcon).
int ZoneOf(const CRect& r, int x, int y, bool onOwnIcon);
// Brings g to the front of its parent's sub-groups and keeps the former current group right
// behind it.
void ReorderForCurrent(TAVRCloud::CGroupB* g, TAVRCloud::CGroupB* old);

// ---------------------------------------------------------------------------------------
// Menus

struct MenuEntry
{
    static constexpr int s_Separator = -2;
    static constexpr int s_SubMenu = -1;
    int id = 0;
    int text = 0;                    // string id of the text
    std::vector<MenuEntry> sub;      // entries of a submenu
};
using MenuSpec = std::vector<MenuEntry>;

// Console modes.
constexpr int s_ModeSettings = 1;
constexpr int s_ModeWork = 2;
constexpr int s_ModeAdmin = 3;

// Status window.
MenuSpec HouseMenu(bool hasCoords);
MenuSpec StreetMenu();
MenuSpec PanelMenu(bool streetView);
MenuSpec ViewMenu(int viewKind, bool twoCol, bool groupsEnabled, bool showNewError, bool optionN);

// Group view.
MenuSpec GrpAdminIconMenu();
// rights(n): the lift's rights allow access right n.
MenuSpec GrpSettingsIconMenu(const std::function<bool(int)>& right);
MenuSpec GrpWorkGroupMenu(bool noNewError);
MenuSpec GrpGroupMenu(bool mapLoaded, bool adminOrProfile, int grid);
MenuSpec GrpBackgroundMenu(bool adminOrProfile, int grid);
MenuSpec GrpBookMarkMenu(bool speakGDP, bool optionN);
MenuSpec GrpSelectionMenu(int marked);

// Flat list of command ids of a menu (submenus expanded, separators as -2).
std::vector<int> MenuIds(const MenuSpec& spec);

}  // namespace views
