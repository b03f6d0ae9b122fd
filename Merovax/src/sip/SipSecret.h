#pragma once
// The stored password of the SIP test call. It lives in the desktop's credential store (the
// Secret Service: gnome-keyring, KWallet and the like), never in the settings store. Where no
// store answers, or its collection is locked, the password is kept only while the program
// runs, and the page says so. Nothing here ever asks the person to unlock a collection: a
// locked store counts as none.
//
// A password that an earlier version left in the settings store is still read; it is moved
// into the credential store and removed from the settings when the store takes it, and left
// where it is otherwise (it is still the stored password, and removing it would lose it).

#include <wx/string.h>

class CSipSecret
{
public:
    // The stored password: the store's when one answers, else the copy of this run.
    static wxString Get();
    // Stores the password (an empty one removes it); this run keeps a copy in any case.
    static void Set(const wxString& password);
    // Reads a password found under the key of the group as the stored one; see above.
    static void TakeOver(const wxString& group, const wxString& key);
    // False when the last Get, Set or TakeOver found no credential store to use.
    static bool StoreAnswered();
    // True once a credential store has answered in this process.
    static bool EverAnswered();
    // Drops this run's copy. A program run starts without one; tests that start the program
    // twice in one process call it between the runs.
    static void ForgetSession();
};
