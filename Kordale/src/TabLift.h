// The monitor's table of displayed lifts and their layout in up to ten rows of shafts,
// stacked from the bottom of the display upwards.
#pragma once

#include "LaunchParams.h"
#include "LiftState.h"
#include "DisplayRules.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// One output definition of a lift (numbers 1 and 2 the unit's outputs, 4 to 7 its user
// outputs 1 to 4).
struct CLiftOut
{
    bool Disabled = false;
    DBString ShortOn, ShortOff, LongOn, LongOff;
};

// One displayed lift: its launch parameters and where its shaft is drawn.
class CLiftLink;
class CLiftVoice;

struct CLift
{
    CLift();
    ~CLift();
    KordaleParams P;
    unsigned Serial = 0;  // names the lift to news that arrive later
    CLiftState State;
    // The relay's voice to the intercom; it outlives the link that calls it.
    std::unique_ptr<CLiftVoice> Voice;
    std::unique_ptr<CLiftLink> Link;  // null until the program connects the lift
    int SelFloor = 0;                 // floor under the pointer at the last hit test
    int Index = 0;
    int Row = -1;
    int Col = 0;
    struct
    {
        int x = 0, y = 0, width = 0, height = 0;
    } Rect;
    DBString Label;  // NameLift, "\r\n", TextLift
    // From the console's description of the lift: its terminal devices (address, short
    // name; ascending address) and output definitions by number.
    std::vector<std::pair<int, DBString>> Terminals;
    std::map<int, CLiftOut> Outs;

    int Bottom() const { return P.Bottom; }
    int Levels() const { return State.Levels; }
    // Floor cells by which the lift stands above the deepest lift of its reference group
    // (its row in row mode, every lift otherwise).
    int AddBottom(int referenceDepth) const { return referenceDepth - Bottom(); }
};

// The picture steps in force and the display's size at its last paint.
struct CLayoutGeometry : CPictureSteps
{
    int WidthDisp = 0;
    int HeightDisp = 0;
    bool IsSizeDisp = false;  // the display has painted once: its size is known
    int MinWidth = 200;

    void SetMode(int mode) { Set(mode); }
};

class CTabLiftRow
{
public:
    std::vector<CLift*> Lifts;
    int MaxBottomValue = 0;
    int Base = 0;

    void Insert(CLift* lift);
    void Erase(CLift* lift);
    void Clear();
    int MaxBottom();
    int MaxRight() const;
    int MaxTopLvl() const;
};

class CTabLift
{
public:
    static constexpr int Rows = 10;

    // `log` receives the lines that say why a lift is not added.
    explicit CTabLift(std::function<void(const DBString&)> log = nullptr) : m_Log(std::move(log)) {}

    // True when a shown lift has the identity of `p` (V7 node; console code and relay
    // port; bus address and Disp peer); the log says which.
    bool isExist(const KordaleParams& p) const;
    // Adds the lift of `p` unless it is shown already; the new lift or null.
    CLift* AddLift(const KordaleParams& p, bool rowMode);
    // Removes the lift; the others are renumbered. False for a lift not in the table.
    bool DeleteLift(const CLift* lift);

    // Lays the lifts out for `g`; shrinks the pictures (g.ModePic) while they do not fit.
    void ReLocate(CLayoutGeometry& g, bool rowMode);

    int Count() const { return static_cast<int>(m_Lifts.size()); }
    CLift* GetLift(int n) const;
    int MaxHigh() const;
    int MaxBottom(int row, bool rowMode) const;
    const CTabLiftRow& Row(int r) const { return m_Rows[r]; }
    // The shown lifts' largest Bottom; 0 in row mode.
    int s_MaxBottom = 0;

private:
    bool Place(CLayoutGeometry& g, bool rowMode);

    std::function<void(const DBString&)> m_Log;
    std::vector<std::unique_ptr<CLift>> m_Lifts;
    CTabLiftRow m_Rows[Rows];
};
