/*
 * Sorts socket error codes into three kinds and words a log line for each. Line decides the text
 * through Kind, and Report writes it without a box.
 */
#include "relay/SocketFaults.h"

#include "ZandorLogs.h"

#include <cerrno>

namespace ConsoleSocketFaults {

typFault Kind(int error)
{
    switch (error)
    {
    case EBADF:
    case ENOTSOCK:
        return faultClosed;
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
    case EINVAL:
    case EDESTADDRREQ:
    case EACCES:
        return faultSetUp;
    default:
        return faultOther;
    }
}

DBString Line(const wchar_t* where, const wchar_t* text, int error)
{
    // The plain lines carry neither the peer nor the length: every datagram that meets the
    // same fault gives the same line.
    DBString line(where != nullptr ? where : L"");
    // EBADF and ENOTSOCK give one identical line, as both the code and the operation's text are
    // left out.
    switch (Kind(error))
    {
    case faultClosed:
        line += L": the socket is already closed (the console is shutting down); nothing was sent or received";
        return line;
    case faultSetUp:
        line += L": this computer cannot use the address or the socket (check the addresses of the connection list "
                L"and the network set-up)";
        // The empty text leaves the operation out, so a failed send and a failed receive with the
        // same code read alike.
        line += CBadLog::CnvErr(L"", error);
        return line;
    case faultOther:
        break;
    }
    line += L": ";
    line += CBadLog::CnvErr(text, error);
    return line;
}

void Report(CBadLog* log, const wchar_t* where, const wchar_t* text, int error)
{
    // Without a log the fault is dropped silently.
    if (log != nullptr)
        log->Put(Line(where, text, error), false);
}

}  // namespace ConsoleSocketFaults
