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

class wxWindow;

#include <vector>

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

// What became of a request that changes what the server holds.
enum class CChangeFate
{
    Done,      // the server answered that it did it (or that it was so already)
    Taken,     // the answer was lost; what the server holds shows the change
    NotTaken,  // the request never reached the server, or its answer was lost and what the
               // server holds shows that it was not done
    Refused,   // the server answered no
    Unknown,   // the answer was lost and what the server holds could not be found out
};

// One request that changes what the server holds, and the reading that tells whether the
// server holds the change.
struct CChange
{
    const char* set = nullptr;  // the POST command
    std::string query;          // its query; empty: none
    std::string body;
    const char* get = nullptr;  // the GET command that reads what it changes
    std::string getQuery;
    // Whether a reading shows the change; raises ErrorXML for a reading that cannot be used.
    std::function<bool(const std::string& read)> holds;
    // A refusal with status 409 (what the request would make exists already): its text for
    // the user (0: the general refusal), or, with `conflictIsDone`, the change is so already
    // (a removal of what is gone).
    int conflictText = 0;
    bool conflictIsDone = false;
};

// The outcome of one request: its fate, the cause or what the reading showed (the box's body),
// and the last reading of the server that arrived after a lost answer.
struct COutcome
{
    CChangeFate fate = CChangeFate::NotTaken;
    wxString why;
    bool lost = false;  // the answer was lost and the server was read back
    std::string lastRead;
    bool Held() const { return fate == CChangeFate::Done || fate == CChangeFate::Taken; }
};

// The user's text of why a request failed (empty when it did not).
wxString CfgWhy(const CCfgPort& port);

// Every request of the configurator that changes what the server holds goes through here.
class CServerChange
{
public:
    // Sends the change; a lost or late answer is settled by reading the server back
    // (CLostSave::Settle) for as long as the server may still be doing the request.
    static COutcome Send(const CCfgTarget& target, const CChange& change);
};

// The texts of one request's box: what it changes ("Settings"), its failure's headline
// ("Failed to save changes to settings") and its success's ("saved"; empty: a success needs no
// box unless the answer was lost).
struct COutcomeTexts
{
    wxString what;
    wxString failed;
    wxString done;
};

// The one box that tells what became of a change: its headline follows the fate (done or
// taken, not taken or refused with the cause, unknown), and so does its icon.
class COutcomeBox
{
public:
    // The box's text; empty when there is nothing to tell (done, with no success text).
    static wxString Text(const COutcome& o, const COutcomeTexts& t);
    static long Icon(CChangeFate fate);
    // Writes a fate other than done or taken to the error log and shows the box.
    static void Show(const COutcome& o, const COutcomeTexts& t, CBadLog* log, wxWindow* parent);
    // The line of a save in parts that stopped: which parts the server took.
    static wxString PartsTaken(const std::vector<wxString>& parts);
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
                            const std::function<CHeld(const std::string&)>& holds, std::string* lastRead = nullptr,
                            const char* getQuery = nullptr);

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
    // The names of the teams of a structure document; raises ErrorXML when it does not parse.
    static std::vector<std::string> TeamNames(const std::string& structure);
    // Whether the structure read holds every team of the structure sent.
    static bool HoldsTeams(const std::string& sent, const std::string& read);
};
