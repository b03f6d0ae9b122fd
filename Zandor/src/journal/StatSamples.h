// Drive statistics of one lift without a window: the series of samples made from the
// server's cumulative drive counters, loaded a piece at a time as the shown period moves,
// the sums of one counter per bar, the choice of bars from the recording period, and the
// bar chart's scale and layout as a list of drawing steps.
#pragma once

#include "base/DBTime.h"
#include "text/DBString.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

class CMesDisp;

// The session's selection of drive-statistics records as the window reaches it, so that the
// journal's windows stand below the session; the session's Disp client implements it.
class IStatSelect
{
public:
    // Asks the server for the `total` records of the open query and waits for them (the
    // dialog is told of the progress); throws ErrorXML when the request could not be made.
    virtual void GetStaticticSelect(int query, int total, void* dialog) = 0;
    // The replies of the last selection by record number (read after it returned).
    virtual std::map<int, CMesDisp> Selection() = 0;
    // Ends the selection's wait now (the operator stopped it). Window thread.
    virtual void CancelSelect() = 0;

protected:
    ~IStatSelect() = default;
};

// One sample: how much each counter grew over `period` seconds ending at `time`.
struct CSample
{
    DBTime time;
    DBTimeSpan period;
    int NumOnMain = 0;
    int TimOnMain = 0;
    int NumOnDoor = 0;
    int TimOnDoor = 0;

    // The counter a graph kind sums (0 main-drive time, 1 main-drive starts, 2 door-drive
    // time, 3 door-drive starts).
    int Counter(int kind) const;
};

// Where the series takes its records from: the window's period and the team's statistics
// queries over the session.
class IStatSource
{
public:
    virtual ~IStatSource() = default;
    // The period the window shows.
    virtual void Period(DBTime& begin, DBTime& end) = 0;
    // Opens a query for the lift between two times; false when it failed (logged by the
    // team).
    virtual bool Open(int& count, const DBTime& from, const DBTime& to) = 0;
    // Fetches every record of the open query into `records` (by record number). False
    // when not all arrived (timed out, refused or cancelled): the records that did arrive
    // are given, and `error`/`code` say why.
    virtual bool Select(int count, std::map<int, CMesDisp>& records, DBString& error, int& code) = 0;
    virtual void Close() = 0;
    // The failed select is told to the operator (error log and box).
    virtual void Report(const DBString& error, int code) = 0;
};

class CSampleArray
{
public:
    explicit CSampleArray(IStatSource* owner) : m_Owner(owner) {}

    // Brings the series up to the owner's period, fetching only what is missing.
    void Load();
    // Fetches the records between two times and appends their samples.
    void Load(const DBTime& from, const DBTime& to);
    // The total of one counter over the bar from `begin` for `length`; `exact` false when
    // the bar shows a share of one sample more than 2.2 bars long.
    int GetValue(int kind, const DBTime& begin, DBTimeSpan length, bool& exact) const;
    int GetValue(int kind, const DBTime& begin, DBTimeSpan length) const;
    // No sample ends within begin..end (both included).
    bool IsEmpty(const DBTime& begin, const DBTime& end) const;

    void Clear() { m_List.clear(); }
    size_t Size() const { return m_List.size(); }
    const std::list<CSample>& Samples() const { return m_List; }
    // Appends a sample (the series keeps ascending times).
    void Append(const CSample& s) { m_List.push_back(s); }

    DBTime m_LoadFrom;
    DBTime m_LoadTo;

private:
    IStatSource* m_Owner;
    std::list<CSample> m_List;
};

// The bars of the drive-statistics window.
class CStatBars
{
public:
    static constexpr int s_Points = 11;
    // Bar length in minutes of an interval index (0..10); 60 for any other index.
    static int Minutes(int point);
    // The interval index and the number of earlier days the start shows for a recording
    // period of `seconds`.
    static void FromPeriod(double seconds, int& point, int& days);
    // The index the window keeps when a choice reads back `chosen` (no selection: -1): an
    // index of the choice, else the one it had.
    static int Keep(int chosen, int current);
};

// The bar chart's drawing as steps: geometry and texts, computed without a device.
class CStatChart
{
public:
    struct Op
    {
        enum typOp : int
        {
            opText = 0,      // text at (x, y), rotated by `angle` degrees
            opRect,          // rectangle (x, y, w, h), the brush of `brush`
            opLine,          // line (x, y) to (x2, y2)
            opPen,           // pen: 0 black, 1 grey
            opFont,          // font: 0 labels (12 pt), 1 the no-data text (24 pt)
        };
        enum typBrush : int
        {
            brushWhite = 0,
            brushBar,
            brushHatch,
        };
        typOp kind = opText;
        int x = 0, y = 0, w = 0, h = 0, x2 = 0, y2 = 0;
        int angle = 0;
        int brush = brushWhite;
        int value = 0;  // pen or font number
        DBString text;
    };
    using Measure = std::function<void(const DBString& text, int font, int& w, int& h)>;

    struct Input
    {
        int width = 0, height = 0;  // client size
        int ox = 0, oy = 0;         // client origin
        int kind = 0;               // graph kind
        int point = 0;              // bar interval index
        DBTime begin, end;
        DBString address;           // the lift's address without its identifier
    };

    // The scale for the largest bar value: grid step, top of the scale, grid steps.
    static void Scale(int max, int& step, int& top, int& steps);
    // The bar colour of a graph kind (red, green, blue) and its axis title text id.
    static void KindLook(int kind, unsigned char rgb[3], int& titleId);
    // Every drawing step of the chart over the series.
    static std::vector<Op> Layout(const Input& in, const CSampleArray& samples, const Measure& measure);
};
