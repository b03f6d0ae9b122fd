// The event journal without windows: its row (an event with the lift it belongs to), the
// header that travels with the rows, the rows' lift and source texts, the four column
// orders, the query of one entry of the lift list, and the page arithmetic of its printout.
#pragma once

#include "ask/AskBaseCloud.h"

#include "base/DBTime.h"
#include "bus/EventA.h"
#include "model/Lift.h"
#include "model/Team.h"

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class LogEvent : public TAVRCloud::EventA
{
public:
    LogEvent() = default;
    LogEvent(const LogEvent& other) : EventA() { *this = other; }
    virtual ~LogEvent() = default;
    LogEvent& operator=(const TAVRCloud::EventA& other);
    LogEvent& operator=(const LogEvent& other);

    // The state value and the lift, resolved again from CodLift in the loaded team.
    void Unpack(const TAVRCloud::CTeamB* team);
    // The lift column: empty without a lift; its address when the team shows addresses,
    // else its identifier text.
    DBString LiftID(const TAVRCloud::CTeamB* team) const;
    // The source column: the operator, or the lift's kind of device.
    DBString MesRec() const;

    const TAVRCloud::CLiftB* m_Lift = nullptr;

private:
    void Copy(const TAVRCloud::EventA& other);
    const TAVRCloud::CTeamB* m_Team = nullptr;
};

struct JournalHeaderDTO
{
    DBTime DatFrom;
    DBTime DatTo;  // the end day as chosen
    int32_t CntRecord = 0;
    int32_t CntLift = 0;
    // The rows are only those read before the database failed: the view and its printout
    // say so.
    bool Partial = false;
};

namespace rpt {

using JournalRows = std::deque<LogEvent>;

// Sorts by column 0 date, 1 lift text, 2 source, 3 message text.
void SortJournal(JournalRows& rows, int column, bool ascending, const TAVRCloud::CTeamB* team);

// The choices of one journal query.
struct JournalQuery
{
    DBTime From;  // 00:00 of the first day
    DBTime To;    // 23:59:59 of the last day
    DBString Text;
    int32_t KeyNum = 0;
    int RecordType = 0;  // 0 all, 1 lift records, 2 operator records
    int StateType = 0;   // 0 all, 1 set, 2 set with a service key, 3 cleared
    DBString Owner, Mehan, Brig;
    uint32_t Session = 0;  // the server's value that admits the team's lifts
    int32_t Operator = 0;
    bool ShowOperator = false;
    std::vector<int32_t> Nums;  // empty: every message
};

// The record-kind and state conditions of the query: which Flags bits are tested and which
// of them must be set.
void JournalFlags(int recordType, int stateType, int32_t& options, int32_t& negations);

enum : int
{
    fetchDone = 0,     // every row read (or a stop asked for)
    fetchNoStart = 1,  // the select did not start: the entry gives no rows
    fetchBroken = 2,   // a row could not be read: the rows so far are not the whole entry
};
// Appends the rows of one entry (a lift, 0 every lift, -1 the events without a lift). When
// the select does not start or a row cannot be read, `cause` gets the database's (or the
// server's) text.
int JournalFetch(TAVRCloud::ReportHost& host, const JournalQuery& q, int32_t lift, const std::atomic<bool>& abort,
                  const TAVRCloud::CTeamB* team, JournalRows& rows, DBString* cause = nullptr);

// The printout's page arithmetic, in screen pixels of the printed page. Every row is one
// line of the line height, whatever its texts hold, so the rows step evenly down a page.
struct JournalPages
{
    int LineHeight = 0;
    int LinesPerPage = 1;
    int Pages = 0;
};
JournalPages JournalPageInfo(int charHeight, int areaHeight, size_t rows, int margin = 20, int gap = 5);
// Where the next text of a printed line starts after this one: the text's bytes less three
// quarters of a character for each blank or punctuation mark, in average characters, and
// the margin. A character outside the basic plane is four bytes long but one character,
// counted as two bytes like a letter of any other alphabet.
int JournalAdvance(int x, const std::string& utf8, double charWidth, int margin = 20);
// A journal text as the printout draws it on one line: a pair of 16-bit halves of a
// character outside the basic plane is that one character, a half without its other half
// and a character the printer's fonts cannot draw (`shows` false) become U+FFFD (or "?"
// where that cannot be drawn either), and line ends and other control characters a blank,
// so that no text takes a second line or draws an empty box.
std::wstring JournalPrintText(const std::wstring& text, const std::function<bool(char32_t)>& shows);

}  // namespace rpt
