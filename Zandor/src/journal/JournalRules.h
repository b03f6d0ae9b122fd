// The rules of the journal's windows that need no window: the on-line journal list's column
// widths, picture indexes and row-count keeping; the unviewed-faults list's order, menu and
// dragging zones; the journal query's filter words, choice lists and row order. The windows
// call these, and the tests check them directly.
#pragma once

#include "text/DBString.h"

#include <cstdint>
#include <string>
#include <vector>

class LogEvent;

// ---- on-line journal list --------------------------------------------------------------

// The four column widths of the journal list as the team's "ColLog" setting keeps them.
class CColLog
{
public:
    static constexpr int s_Columns = 4;
    static constexpr int s_Default[s_Columns] = {240, 240, 90, 340};

    // Widths read as "%d,%d,%d,%d" in column order; a width the text does not supply keeps
    // its default.
    static void Parse(const DBString& text, int widths[s_Columns]);
    static DBString Format(const int widths[s_Columns]);

    // The message must stay readable in a narrow pane (the frame at 1024 x 768 leaves the
    // journal about 600 to 760 pixels): when the columns before it would leave it less than
    // its own default width, the date column gives way down to what a date needs, then the
    // lift column down to what a lift's address needs, then the source column; the message
    // takes what is left, never less than s_MinMessage (the list scrolls sideways then).
    // Widths that leave the message its default are kept as the dispatcher set them, and a
    // column the dispatcher made narrower than its least is never widened.
    static constexpr int s_MinMessage = 260;
    static constexpr int s_Min[s_Columns] = {170, 110, 70, 0};
    static void Fit(int widths[s_Columns], int client);
    // Whether a text of that width is cut in a column of that width (the list leaves a
    // margin on each side of a cell's text).
    static constexpr int s_CellMargin = 8;
    static bool Cut(int textWidth, int columnWidth) { return textWidth + 2 * s_CellMargin > columnWidth; }
};

// The picture table of the journal list: for icon set s (0 lifts, 1 escalators), icon
// number n (0..12) three pictures, entry 0 of icon state 1 (appeared), entry 1 of state 2
// (appeared with a service key), entry 2 of state 0 (reset).
class CLogImages
{
public:
    static constexpr int s_Sets = 2;
    static constexpr int s_Icons = 13;
    static constexpr int s_Entries = 3;
    static constexpr int s_Total = s_Sets * s_Icons * s_Entries;

    // Position of (set, icon, entry) in the table.
    static int Index(int set, int icon, int entry) { return (set * s_Icons + icon) * s_Entries + entry; }
    // The icon state an entry holds.
    static int StateOfEntry(int entry);
    // The picture of a journal row: entry 0 for an operator record, else 3 x icon number +
    // icon variant (the record's key state: 0 appeared, 1 with a service key, 2 reset)
    // counted over the whole table; -1 (no picture) outside the table.
    static int RowImage(int flags, int icon, int variant);
};

// How the virtual list follows the journal: what AddItem does for a journal of `records`
// records shown in a list of `rows` rows.
struct CLogSync
{
    bool clear = false;  // delete every row first (the journal shrank)
    int count = -1;      // the new row count, -1 to keep it
    bool toEnd = false;  // make the last row visible

    static CLogSync Step(int records, int rows);
};

// ---- unviewed-faults window --------------------------------------------------------------

class CNewErrRules
{
public:
    // Menu ids of the list's context menu.
    static constexpr int s_MenuRemove = 30011;
    static constexpr int s_MenuRemoveLike = 30009;
    static constexpr int s_MenuRemoveAll = 30010;
    static constexpr int s_MenuClose = 30012;

    // One entry as the order sees it.
    struct Entry
    {
        bool lift = false;  // carries a lift
        int icon = 0;       // the lift's icon number
        DBString address;   // the lift's address
    };
    // Negative when a comes first: lifts before text entries, lower icon numbers first,
    // equal icons by address (never 0 for two lifts).
    static int Compare(const Entry& a, const Entry& b);

    // The context menu (0 a separator): `hit` an entry under the pointer, `withLift` it
    // carries a lift, `count` entries listed, `imageKnown` its picture could be read.
    static std::vector<int> Menu(bool hit, bool withLift, int count, bool imageKnown);

    // The picture index of an icon number (11 for numbers above 12).
    static int ImageOfIcon(int icon);

    enum typDrag : int
    {
        dragNone = 0,
        dragWiden,     // within 20 pixels of the right edge
        dragHeighten,  // within 40 pixels of the bottom edge
        dragMove,
    };
    // What a drag with a button held does, for the window at (wx, wy) sized w x h (screen)
    // and the pointer at (x, y).
    static typDrag Drag(int wx, int wy, int w, int h, int x, int y);
};

// ---- journal query -------------------------------------------------------------------------

class CSelEventRules
{
public:
    enum typSource : int
    {
        srcAll = 0,
        srcLift = 1,
        srcOper = 2,
    };
    enum typStatus : int
    {
        stAll = 0,
        stAppeared = 1,
        stAppearedKey = 2,
        stReset = 3,
    };

    // The flag words the query constrains (mask) and the values they must have.
    static void Filter(int source, int status, bool allDispatchers, uint32_t& mask, uint32_t& value);
    // The number at the start of an event entry (its first word, read whole); 0 when that
    // word is no number of -1 and up.
    static int EventCode(const std::string& textUtf8);
    // The event entries: "-1  All", the 43 state bits as "%03d name" with their codes, then
    // the valid catalogue messages as "%03d text".
    static std::vector<DBString> EventChoices(bool existNoPro);
    // An empty entry, then each distinct non-empty text once, at its first occurrence.
    static std::vector<DBString> Distinct(const std::vector<DBString>& texts);
    // The icon state a record's row shows: 1 for an operator record and for a state that
    // appeared, 2 appeared with a service key, 0 reset.
    static int RowState(int flags);
    // The row order of a column (0 time, 1 lift, 2 source, 3 text): negative, 0, positive.
    static int Compare(const LogEvent& a, const LogEvent& b, int column);
};
