// The one opener of every settings, keys, list and cache file the programs read.
//
// Such a file lies in a folder its owner may not be alone to write, and its name may be
// given to something that is no file: a pipe would hold the program's start for ever, a
// folder or a device would be read as garbage, and a link planted by another user would
// hand the program someone else's settings. The file is opened along the writer's own
// walk (CAtomicFile::OpenToRead: no link of another user followed, the last name without
// following a link and without blocking), taken only when it is a regular file of the
// user's own or the administrator's, and read whole. What is set aside is told by the
// caller, and the program goes on as for a missing file.
#pragma once

#include <cstddef>
#include <string>

struct CFileRead
{
    enum typState {
        stateRead,     // `text` holds the whole file
        stateMissing,  // no such file: the first run of an installation
        stateRefused,  // something that is no regular file of ours stands there: set aside
        stateFailed,   // it could not be read (no permission, an input error, too large)
    };
    // Failures without a system error number of their own (besides CAtomicFile's
    // errNotRegular and errForeignLink).
    enum : int {
        // A regular file that belongs to another user (reached through a link of ours).
        errForeignFile = -10,
    };

    typState state = stateMissing;
    int error = 0;  // the system error number, or one of the codes above
    std::string text;

    bool Read() const { return state == stateRead; }
    // There is something in the file's place that was not taken: a save must not go over
    // it as though it were nothing.
    bool Unread() const { return state == stateRefused || state == stateFailed; }
};

// Reads the file at `path` whole, at most `maxBytes` (a larger file fails with EFBIG).
CFileRead ReadSettingsFile(const std::string& path, size_t maxBytes = 64u << 20);

// Why a file could not be read, in words for the person: Russian, or English.
std::string FileReadReason(int error, bool english);
