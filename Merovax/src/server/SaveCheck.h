#pragma once
// A save whose answer was lost. The request went out whole, so the server may have done it,
// may still be working on it, or may never do it; a reading of what the server holds made at
// once can come before a save that still waits at the server. So what the server holds is read
// again and again: a reading that shows the change says "taken" at once, but "not taken" is
// said only of a reading made once the save can no longer be pending there. The server gives
// up a request that it has not done within the interface's bound of a whole request (the
// client waits no longer either), so that bound, counted from when the save went out, is the
// end of the waiting. A reading that fails, or a cancel, leaves it "unknown".

#include "server/CfgPort.h"
#include "server/SavePlan.h"

#include "DocMerge.h"

#include <wx/string.h>

class wxWindow;

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

enum class CSaveFate
{
    Taken,     // what the server holds shows the change
    NotTaken,  // it does not, and the save can no longer be pending
    Other,     // it holds neither the change nor what it held before: another writer's change
    Unknown,   // the server could not be read
    Cancelled, // the person ended the waiting: nothing failed, nothing is known
};

// One reading of what the server holds.
enum class CHeld
{
    Change,  // the change as sent
    Old,     // what the server held before the change
    Other,   // neither: someone else changed what the change changes
    Unread,  // the reading failed
};

// A document as fields: every element, named by the path of its ancestors and itself (each
// by its tag and its identifying attribute, or its place among its like), and every attribute
// of it. Only the fields that a change touches tell whether a reading holds it: what another
// writer changed elsewhere in the document does not count.
class CDocFields
{
public:
    using Fields = std::map<std::string, std::string>;

    // The fields of a document; raises ErrorXML when it does not parse. The attributes that
    // the server keeps for itself (its database numbers, its state, the update hint) are left
    // out: no change of the configurator sets them.
    static Fields Of(const std::string& xml);
    // The fields of `base` with those of `added` laid over them: what the server holds once
    // it has added a part (a team) to its document.
    static Fields Over(const Fields& base, const Fields& added);
    // What a reading shows: every field in which `before` and `after` differ holds its value
    // of `after` (the change), or every such field still holds its value of `before` (the old
    // document), or neither (another change). A change that touches nothing is held.
    static CHeld Held(const Fields& before, const Fields& after, const Fields& read);
};

// What the configurator knows the server holds, document by document (by the command and
// query that read it): the text of its last reading or of the last change it took, and
// whether a reading found another writer's change over one of the configurator's. Every
// reading of the interface leaves its text here; a change then knows what it changes.
class CServerDocs
{
public:
    static std::string Key(const char* get, const std::string& query);
    void Read(const std::string& key, const std::string& text);
    // The text known; false when the document was never read.
    bool Held(const std::string& key, std::string& text) const;
    // The document that the configurator's own copy was made from: what it changed is what
    // differs from this (kept apart from the readings, which may show another writer's
    // change the copy does not hold).
    void SetBase(const std::string& key, const std::string& text);
    bool Base(const std::string& key, std::string& text) const;
    // The server holds another writer's change of the document (found after a lost answer):
    // a change sent whole over it goes only once the user has said so, and then the mark goes.
    void MarkOther(const std::string& key);
    bool IsOther(const std::string& key) const;
    void ClearOther(const std::string& key);

private:
    bool Find(const std::map<std::string, std::string>& texts, const std::string& key, std::string& text) const;

    mutable std::mutex m_Lock;
    std::map<std::string, std::string> m_Texts;
    std::map<std::string, std::string> m_Bases;
    std::set<std::string> m_Other;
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
    Other,     // the answer was lost and what the server holds is another writer's change
    Unknown,   // the answer was lost and what the server holds could not be found out
};

// One request that changes what the server holds, and the reading that tells whether the
// server holds the change.
struct CChange
{
    // What the change does to the document that `get` reads: replaces it with the body, adds
    // the body's parts to it (a team), or something that only `holds` can tell.
    enum class Kind
    {
        Replace,
        Add,
        Own,
    };
    const char* set = nullptr;  // the POST command
    std::string query;          // its query; empty: none
    std::string body;
    const char* get = nullptr;  // the GET command that reads what it changes
    std::string getQuery;
    Kind kind = Kind::Own;
    // The document in the user's words, for the question before it goes over another
    // writer's change.
    wxString what;
    // Replace and Add: the document in the form the comparison takes (the settings as the
    // configurator writes them); none: as it is.
    std::function<std::string(const std::string&)> normal;
    // Own: whether a reading shows the change; raises ErrorXML for a reading that cannot be
    // used.
    std::function<bool(const std::string& read)> holds;
    // A refusal with status 409 (what the request would make exists already): its text for
    // the user (0: the general refusal), or, with `conflictIsDone`, the change is so already
    // (a removal of what is gone).
    int conflictText = 0;
    bool conflictIsDone = false;
    // Replace: the body holds only the configurator's changes of the document it was made
    // from; they are laid over what the server holds just before the request goes
    // (CDocMerge), each document first in the form the configurator writes (none: as it is).
    bool merges = false;
    std::function<std::string(const std::string&)> written;
    // A merged change: the document laid over the server's as it is to go (none: as it is).
    std::function<std::string(const std::string&)> sending;

    // A whole document sent with POST `set` over what GET `get` reads.
    static CChange Replacing(const char* set, const char* get, std::string body, const wxString& what);
};

// The settings document (SetConfig, read by GetConfig) and the structure (SetStruct, read by
// GetStruct) sent whole.
CChange SettingsChange(std::string body, const wxString& what);
CChange StructureChange(std::string body, const wxString& what);

// The outcome of one request: its fate, the cause or what the reading showed (the box's body),
// and the last reading of the server that arrived after a lost answer.
struct COutcome
{
    CChangeFate fate = CChangeFate::NotTaken;
    wxString why;
    bool lost = false;      // the answer was lost and the server was read back
    bool declined = false;  // the user chose not to send it over another writer's change
    std::string lastRead;
    // A merged change: what the page shows after it, whatever became of it. Held: what the
    // server holds (read back once the save was answered, or the reading that settled a lost
    // answer; the document as it went when that reading failed). A lost answer found not
    // done, or over another writer's change: the reading that settled it with the
    // configurator's own changes still laid over it, for the next save to send. Empty when
    // nothing read after the request tells it (refused, never sent, unknown) and for a change
    // that does not merge.
    std::string serverCopy;
    // With such a reading: what the next save counts the configurator's changes from (the
    // reading wherever they changed nothing, so that what it showed is not taken for a change
    // made here). Empty: serverCopy itself.
    std::string serverBase;
    // What the next save counts from, once the page has taken serverCopy.
    const std::string& Base() const { return serverBase.empty() ? serverCopy : serverBase; }
    bool Held() const { return fate == CChangeFate::Done || fate == CChangeFate::Taken; }
};

// The user's text of why a request failed (empty when it did not).
wxString CfgWhy(const CCfgPort& port);
// A headline with why the request failed on the next line.
wxString WithCfgWhy(const wxString& text, const CCfgPort& port);

// What a save asks the person between its steps.
struct CSaveQuestion
{
    enum class Kind
    {
        Clashes,    // both writers changed the same: which side is taken
        Overwrite,  // a whole document over another writer's change: whether it goes
    };
    Kind kind = Kind::Clashes;
    wxString what;  // the document in the user's words
    std::vector<CMergeClash> clashes;
};

enum class CSaveAnswer
{
    Mine,     // the clashes take the configurator's side
    Theirs,   // the clashes keep the server's
    Send,     // the document goes over the other writer's change
    Nothing,  // send nothing
};

// The page layer's side of a save: it asks the person and says what they chose. Called on
// the thread that runs the save, between its steps.
class CSaveQuestions
{
public:
    virtual ~CSaveQuestions() = default;
    // Mine, Theirs or Nothing.
    virtual CSaveAnswer AskClashes(const wxString& what, const std::vector<CMergeClash>& clashes) = 0;
    // Send or Nothing.
    virtual CSaveAnswer AskOverwrite(const wxString& what) = 0;
};

// One save, step by step as CSavePlan decides: Run does the steps up to a question or the
// end; Answer gives the person's answer to the question Run returned.
class CServerSave
{
public:
    CServerSave(const CCfgTarget& target, const CChange& change);
    ~CServerSave();
    CServerSave(const CServerSave&) = delete;
    CServerSave& operator=(const CServerSave&) = delete;

    // The question to put to the person, or null once the save has ended.
    const CSaveQuestion* Run();
    void Answer(CSaveAnswer answer);
    const COutcome& Outcome() const { return m_O; }

private:
    CStepGot ReadNow();
    CStepGot Merge();
    CStepGot Write();
    void ReadBackStep();
    void SettleStep();
    std::string Form(const std::string& text) const;

    CCfgTarget m_Target;
    const CChange& m_Change;
    COutcome m_O;
    std::string m_Key;
    std::string m_Body;
    std::string m_Base;
    CSavePlanState m_State;
    // The last reading of what the server holds, the side the merge takes and the clashes
    // last put to the person (an answer holds for those and for nothing else).
    std::string m_Now;
    CDocMerge::Side m_Side = CDocMerge::Side::Theirs;
    std::vector<CMergeClash> m_Shown;
    CSaveQuestion m_Question;
    bool m_Known = false;
    std::string m_KnownText;
    std::unique_ptr<CCfgPort> m_Reader;
    std::unique_ptr<CCfgPort> m_Port;
};

// Every request of the configurator that changes what the server holds goes through here.
class CServerChange
{
public:
    // Sends the change as a plan of steps (CServerSave); a lost or late answer is settled by
    // reading the server back (CLostSave::Settle) for as long as the server may still be
    // doing the request. Where both writers changed the same, or a whole document would go
    // over another writer's change, the target's questions ask the person.
    static COutcome Send(const CCfgTarget& target, const CChange& change);
    // What the server holds once a merged change was answered (`sent`, when it cannot be read).
    static std::string ReadBack(const CCfgTarget& target, const CChange& change, const std::string& sent);
    // The document `get` reads, in the form the change compares.
    static CDocFields::Fields FieldsOf(const CChange& change, const std::string& text);
    // The question where both writers changed the same (`what` names the document).
    static wxString ClashText(const wxString& what, const std::vector<CMergeClash>& clashes);
    // Asks (through `questions`; none: nothing is sent), then merges again with the side
    // chosen over a new reading (`merge`, which fills the clashes it met; false when the
    // reading failed); while that reading meets a clash the user was not shown (the other
    // writer saved again while the question was open), it asks again, showing what the
    // server holds now. Mine or Theirs: merged with that side; Nothing: the user chose to
    // send nothing; nullopt: a reading failed.
    static std::optional<CSaveAnswer> AskUntilSettled(
        CSaveQuestions* questions, const wxString& what, std::vector<CMergeClash> clashes,
        const std::function<bool(CDocMerge::Side, std::vector<CMergeClash>&)>& merge);
    // Whether every clash a merge met was among those the person was shown.
    static bool AllShown(const std::vector<CMergeClash>& met, const std::vector<CMergeClash>& shown);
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
    static void Show(const COutcome& o, const COutcomeTexts& t, CErrLog* log, wxWindow* parent);
    // The line of a save in parts that stopped: which parts the server took, and that the
    // next run of the same act sends only the rest (`text`: the line naming the act; 0: Save).
    static wxString PartsTaken(const std::vector<wxString>& parts, int text = 0);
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

    // Whether two structure documents are the same: both parsed and compared in canonical
    // form, so that blanks between elements and the order of attributes do not count.
    static bool SameStructure(const std::string& a, const std::string& b);
};
