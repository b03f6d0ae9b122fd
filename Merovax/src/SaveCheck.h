#pragma once
// A save whose answer was lost. The request went out whole, so the server may have done it,
// may still be working on it, or may never do it; a reading of what the server holds made at
// once can come before a save that still waits at the server. So what the server holds is read
// again and again: a reading that shows the change says "taken" at once, but "not taken" is
// said only of a reading made once the save can no longer be pending there. The server gives
// up a request that it has not done within the interface's bound of a whole request (the
// client waits no longer either), so that bound, counted from when the save went out, is the
// end of the waiting. A reading that fails, or a cancel, leaves it "unknown".

#include "CfgPort.h"

#include <wx/string.h>

#include <chrono>
#include <functional>
#include <string>

enum class CSaveFate
{
    Taken,     // what the server holds shows the change
    NotTaken,  // it does not, and the save can no longer be pending
    Unknown,   // the server could not be read, or the waiting was cancelled
};

// One reading of what the server holds.
enum class CHeld
{
    Change,  // the change as sent
    Old,     // not the change
    Unread,  // the reading failed
};

class CSaveSettle
{
public:
    using Clock = std::chrono::steady_clock;

    // Reads (`read`, on the calling thread) until a reading shows the change or a reading made
    // at or after `pendingUntil` has been taken, `pollMs` apart; `cancelled` ends the waiting.
    static CSaveFate Settle(Clock::time_point pendingUntil, int pollMs, const std::function<CHeld()>& read,
                            const std::function<bool()>& cancelled);
};

// The configurator's side: the readings are GET requests of the document saved, made with the
// wait window and its Cancel on the window's behalf.
class CLostSave
{
public:
    // How often the server is read while the save may be pending.
    static int s_PollMs;

    // After `lost` gave false with its answer lost: reads `getCommand` until `holds` (given the
    // text read) says the server holds the change. `lastRead` gets the text of the last
    // reading that arrived (empty when none did).
    static CSaveFate Settle(const CCfgTarget& target, const CCfgPort& lost, const char* getCommand,
                            const std::function<CHeld(const std::string&)>& holds, std::string* lastRead = nullptr);

    // Sends a whole document (SetConfig, SetStruct) with POST `set`: true when the server has
    // it. A lost answer is settled by reading it back with GET `get` (`same` compares the text
    // sent with the text read). `why` gets the cause, in the user's words, when the result is
    // false, and when it is true after a lost answer the note that the change was taken.
    static bool SendDocument(const CCfgTarget& target, const char* set, const char* get, const std::string& text,
                             const std::function<bool(const std::string& sent, const std::string& read)>& same,
                             wxString& why);

    // Whether two structure documents are the same: both parsed and compared in canonical
    // form, so that blanks between elements and the order of attributes do not count.
    static bool SameStructure(const std::string& a, const std::string& b);
};
