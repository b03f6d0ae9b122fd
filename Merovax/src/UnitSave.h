#pragma once
// Sending the lift-unit list's pending edits to the server (SetUnit): the list's Apply, the
// main dialog's Save and the key change's records all go through here, so that an edit is
// never sent twice. An answer lost on the way is settled by reading the server's list back
// (SaveCheck.h); the list then shows what the server holds, with the edits it has not taken
// still pending. When even that stays unknown, the edits stay pending and the next send first
// checks them against the server's list.

#include "SaveCheck.h"

#include <wx/string.h>

#include <string>

class Unit7Array;
struct CCfgTarget;

enum class CUnitSend
{
    Done,         // the server answered: it holds the edits
    Taken,        // the answer was lost; the list read back holds the edits
    NotTaken,     // the answer was lost; the server has not taken them
    Unknown,      // the answer was lost and the server's list could not be read
    Refused,      // the server refused them or could not be reached: nothing was taken
};

class CUnitSave
{
public:
    // When the list's last send ended unknown: reads the server's list and lays the pending
    // edits over it (those the server holds are dropped). False, with `why` for the user,
    // when the list cannot be read: then nothing may be sent.
    static bool CheckUnsure(const CCfgTarget& target, Unit7Array& units, wxString& why);

    // Sends `body` (edits of `units`). After Taken and NotTaken the list is what the server
    // holds with the edits not taken laid over it; after Unknown it is as it was, marked
    // unsure. `why` gets the cause for Refused and the fate's text after a lost answer.
    static CUnitSend Send(const CCfgTarget& target, Unit7Array& units, const std::string& body, wxString& why);
};
