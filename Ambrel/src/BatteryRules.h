// The battery test without windows: how the command line reaches the unit, the unit's
// replies in the three variants, the test results, and the picture of the voltage curve.
#pragma once

#include "link/ToolOptions.h"

#include "base/DBTime.h"
#include "bus/Mes.h"
#include "text/DBString.h"
#include "v7/PackV7.h"

#include <string>
#include <vector>

namespace battery {

// How the unit is reached.
enum class typMode
{
    V7,      // V7 packets to node -g, device -t
    Device,  // a device on the lift line of a bus slot, through the starter's relay
    Slot,    // the bus slot itself, through the starter's relay
};

// Start-up's decision: the mode, and whether the user may start and stop the test.
struct Setup
{
    typMode mode = typMode::Device;
    bool mayStart = true;
};
// -g above 0: V7; a lift code: a device unit at 0:0:7:1 (the relay port required, the
// user starts the test only with -m); else the bus address checked (-a 0: the slot
// itself). Throws ErrorXML.
Setup Decide(CToolOptions& o, bool mFlag);
// The command line into `o`: the options the tools share (CToolOptions::Read, the relay
// port under -p) and the device code -t, the first byte of the unit's V7 identifier.
// Throws ErrorXML, naming the option, when a value is not a number of its field.
void ReadOptions(const CAppArgs& args, CToolOptions& o);
// The fixed part of the window title.
DBString TitleText(const DBString& l, typMode mode, const CToolOptions& o, int ownNode);
// The spinner of the clock's tick count: " -", " \", " |", " /".
const wchar_t* Spinner(int ticks);

// Volts per voltage code: 0.0642 a slot unit; 0.0632 unit type 12; 0.017 otherwise.
double Scale(typMode mode, int typeCode);
// Minutes per unit of the time to the next test: 20 a slot unit, else 120.
int PeriodMinutes(typMode mode);
// The voltage range of the chart: 15 V a slot unit and type 12, else 6 V.
int Range(typMode mode, int typeCode);

// One battery reply's values (codes and minutes; state bit 0 running, 1 good, 2 bad).
struct Record
{
    int ucur = 0, uzar = 0, ustart = 0, ufinish = 0, minutes = 0, state = 0, period = 0;
};
// V7: the reply to ask 23; false for a payload shorter than 9 bytes.
bool ReadV7Record(const CPackV7& pack, Record& r);
// V7: the reply to ask 0.
struct Info
{
    int type = 0, version = 0, firmware[3] = {};
    bool supported = false;
};
// False for a payload shorter than 16 bytes.
bool ReadV7Info(const CPackV7& pack, Info& info);
// A device unit's battery record (type 26, ask 18, character 2 = 11).
Record ReadDeviceRecord(const CMes& mes);
// A slot unit's battery record (type 14, character 0 = 4).
Record ReadSlotRecord(const CMes& mes);

// One sample of the series: when the reply came and its values.
struct Sample
{
    DBTime time;
    Record r;
};
class ArrSamplTest : public std::vector<Sample>
{
public:
    int MaxUCur() const;
    int MinUCur() const;
};

// The grid of the voltage axis: the first step of the range's list whose spacing
// (H × step / range) is at least 100 pixels; the whole range when none is.
struct Grid
{
    int step = 0;
    double spacing = 0;
};
Grid GridStep(int H, int range);

// What OnDraw draws, in the order it draws it.
struct Chart
{
    enum typAlign
    {
        TopCentre,    // the text's top centre at the point
        BottomRight,  // its bottom right corner at the point
        LeftMiddle,   // its left edge at the point, vertically centred on it
    };
    struct Label
    {
        std::string text;
        int x = 0, y = 0;
        typAlign align = TopCentre;
    };
    struct Line
    {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    enum typMarker
    {
        Good,
        Bad,
        Undefined,
    };
    struct Marker
    {
        Line line;
        typMarker kind = Undefined;
        Label time;
    };

    int base = 0;  // y of zero volts and of the time axis
    Line axisV, axisT;
    std::vector<Label> fixed;  // "0:00:00" and "0"
    Grid grid;
    std::vector<Line> gridLines;
    std::vector<Label> gridLabels;
    std::vector<Marker> markers;
    std::vector<Line> curve;
    std::vector<Label> last;  // the last value and its time
};
Chart MakeChart(int w, int h, int x0, int y0, int range, double k, const ArrSamplTest& samples);
// "%2d:%02d:%02d" of a span in seconds.
std::string Elapsed(std::int64_t seconds);

}  // namespace battery
