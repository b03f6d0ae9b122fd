// The main frame's rules kept apart from its window: the saved placement, the menus and
// tools of each mode and when a command is enabled, the status-bar and clock texts, the
// keep-alive decision, the status poll's choice of lifts and the document of changed
// lifts sent to the server.
#pragma once

#include "base/DBTime.h"
#include "text/DBString.h"

#include <ctime>
#include <string>
#include <vector>

class CCloud;
class CTeam;
class CLift;

// Command and timer ids of the frame. A command's id is the text id of its label.
namespace FrameId {
constexpr int Exit = 30205;
constexpr int StdExit = 5001;  // wxID_EXIT
constexpr int About = 5014;    // wxID_ABOUT
constexpr int ToCustom = 30029;
constexpr int ToJob = 30028;
constexpr int NewError = 30031;
constexpr int TestSpeaker = 30034;
constexpr int TestMicrofon = 30033;
constexpr int FirstPlase = 30030;
constexpr int CustomStruct = 30223;
constexpr int SaveAll = 30222;
constexpr int CustomSost = 30208;
constexpr int CustomOut = 30207;
constexpr int EditTeam = 30213;
constexpr int TreeUsers = 30228;
constexpr int ListKey = 30218;
constexpr int Setpassw = 30226;
constexpr int SetpasswAdmin = 29003;
constexpr int SetpasswOn = 29004;
constexpr int RestoreDefer = 30221;
constexpr int ViewJour = 30230;
constexpr int FindLift = 30217;
constexpr int SendStructToService = 30224;
constexpr int PutMessage = 30032;

constexpr int BlinkTimer = 6006;
constexpr int ClockTimer = 6015;
constexpr int FocusTimer = 6007;
constexpr int KeepAliveTimer = 6008;
constexpr int StatusPollTimer = 6009;
}  // namespace FrameId

// Console modes.
namespace FrameMode {
constexpr int Custom = 1;
constexpr int Work = 2;
constexpr int Admin = 3;
}  // namespace FrameMode

class CFramePlace
{
public:
    struct Rect
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // "WindowPos": true with all ten numbers; the rectangle is the normal one.
    static bool ParseWindowPos(const DBString& text, Rect& rect);
    // "TabPos" and "TreePos": true with four numbers.
    static bool ParseFour(const DBString& text, int out[4]);
    static DBString FormatWindowPos(int x, int y, int width, int height);
    static DBString FormatFour(int a, int b, int c, int d);
    static DBString FormatColLog(const int widths[4]);

    // The frame's rectangle without a saved one: 16 pixels in from the top-left corner of the
    // display's usable area (the screen less its panels), the area less 64 each way. The
    // size is the whole window's, menus, tools and status bar included, so the window fits.
    static Rect DefaultRect(const Rect& area);
    // A saved rectangle brought inside the display's usable area: no larger than the area,
    // moved so that the whole window lies inside it.
    static Rect FitInside(const Rect& wanted, const Rect& area);
    static constexpr int s_DefJournalHeight = 200;
    static constexpr int s_DefTreeWidth = 200;
};

class CFrameMenus
{
public:
    static constexpr int s_Separator = 0;
    // The "Modes" menu of a mode, in order (0 is a separator); empty for other modes.
    static std::vector<int> ModesMenu(int mode);
    // The mode's own tools, in order (the about tool, a separator and the clock follow).
    static std::vector<int> Tools(int mode);
};

// What the enabling rules read.
struct FrameState
{
    int mode = FrameMode::Work;
    bool noSetMode = false;      // started with "-s"
    int lockOut = 0;             // the team's "LockOut"
    int disServKey = 0;          // the team's "DisServKey"
    bool modified = false;       // the team or its users have unsaved changes
    bool liftsChanged = false;
    bool serviceRequests = false;
};

class CFrameEnable
{
public:
    static bool Enabled(int id, const FrameState& state);
};

class CFrameTexts
{
public:
    // "05.03.24 14:07:09".
    static DBString Clock(const DBTime& now);
    // The status bar: the team's counters, and the current room's when the team has more
    // than one room.
    static DBString Status(CTeam* team);
    // The status line: a stale mark first, where it is not cut off, then the counts.
    static DBString StatusLine(const DBString& counts, const DBString& staleMark);
};

class CKeepAlive
{
public:
    enum typAction : int
    {
        actNone = 0,
        actSend = 1,  // one empty message
        actLost = 2,  // report the connection lost (and stop asking)
    };
    static constexpr int s_QuietSeconds = 8;

    static typAction Decide(int unanswered, std::time_t lastSend, std::time_t now);
};

class CStatusPoll
{
public:
    // A lift that shows nothing and has no current state, asked at most twice.
    static bool Qualifies(CLift& lift);
};

