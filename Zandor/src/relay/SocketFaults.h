// How the console's socket threads (the server session's and the tools' relay's receivers
// and senders) report a failed send or receive. They never put a box in front of the
// operator: a box per datagram would bury him, and one that appears while the console
// shuts down keeps it alive until someone closes it. A failure the local set-up causes (the
// socket already closed at shut-down, an address this computer cannot use) is one line in
// plain words, the same for every datagram, so the error log's repeat filter keeps it to
// one line per interval; any other failure is logged with the system's text, filtered the
// same way.
#pragma once

#include "text/DBString.h"

class CBadLog;

namespace ConsoleSocketFaults {

enum typFault
{
    faultClosed,  // the socket was closed under the thread (shut-down)
    faultSetUp,   // the local set-up does not allow the address or the socket
    faultOther,
};

typFault Kind(int error);

// The line the error log gets: `where` names the link ("Tools' relay", "Server session"),
// `text` the operation.
DBString Line(const wchar_t* where, const wchar_t* text, int error);

// Writes Line to the log, never with a box. Any thread.
void Report(CBadLog* log, const wchar_t* where, const wchar_t* text, int error);

}  // namespace ConsoleSocketFaults
