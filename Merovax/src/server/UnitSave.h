#pragma once
// Sending the lift-unit list's pending edits to the server (SetUnit): the list's Apply, the
// main dialog's Save and the key change's records all go through here, so that an edit is
// never sent twice. An answer lost on the way is settled by reading the server's list back
// (SaveCheck.h); the list then shows what the server holds, with the edits it has not taken
// still pending. When even that stays unknown, the edits stay pending and the next send first
// checks them against the server's list.

#include "server/SaveCheck.h"
#include "documents/Units.h"

#include <wx/string.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

struct CCfgTarget;

// Done: the server answered that it holds the edits; Taken, NotTaken, Unknown: the answer was
// lost and the list read back holds them, does not, or could not be read; NotTaken also when
// the request never reached the server; Refused: the server said no.
using CUnitSend = CChangeFate;

// What a send left out: the user chose to send nothing, and the units changed here that
// someone else deleted meanwhile (their lines for the user).
struct CUnitNotes
{
    bool declined = false;
    wxString gone;
};

class CUnitSave
{
public:
    // When the list's last send ended unknown: reads the server's list and lays the pending
    // edits over it (those the server holds are dropped). False, with `why` for the user,
    // when the list cannot be read: then nothing may be sent.
    static bool CheckUnsure(const CCfgTarget& target, Unit7Array& units, wxString& why);

    // Sends `body` (edits of `units`), each changed unit laid over what the server holds
    // just before (Merged): only the fields changed here go, and a clash is asked. After a
    // lost answer that was read back the list is what the server holds with the edits not
    // taken laid over it; after Unknown it is as it was, marked unsure. `why` gets the cause,
    // or the fate's text after a lost answer; `notes` (may be null) what was left out.
    static CUnitSend Send(const CCfgTarget& target, Unit7Array& units, const std::string& body, wxString& why,
                          CUnitNotes* notes = nullptr);

    // The edits as they go: a changed unit is the server's unit now (`server`) with what was
    // changed here since `read` laid over it (the flags bit by bit); a field that both
    // changed, each to its own value, is a clash, resolved by `side`. A changed unit the server no longer has
    // is left out and named in `gone`; so is a deletion of a unit already gone. A unit added
    // here of a number the server now holds otherwise, and a deletion of a unit changed there
    // meanwhile, are clashes too: the server's side leaves the edit out and puts the server's
    // unit in `kept` (may be null); the configurator's sends the unit added here over the
    // server's (as a change), or the deletion.
    static std::vector<Unit7> Merged(const Unit7Array& edits, const std::map<int, Unit7>& read,
                                     const Unit7Array& server, CDocMerge::Side side,
                                     std::vector<CMergeClash>* clashes, std::vector<int>* gone,
                                     std::vector<Unit7>* kept = nullptr);

private:
    // Lays the edits over the list the server holds now, asking where both changed a field,
    // and writes what goes into `body`; the save's end when it ends there (not taken, or
    // nothing left to send), else nothing.
    static std::optional<CUnitSend> MergeOntoServer(const CCfgTarget& target, Unit7Array& units,
                                                    const std::string& edits, std::vector<Unit7>& merged,
                                                    std::string& body, wxString& why, CUnitNotes* notes);
};
