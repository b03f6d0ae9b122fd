// What the utility relay needs from the program that runs it: the server session through
// which a tool's bus messages go out and the lift subscriptions are made, the logged-in
// user's rights on a lift, the lifts for which the program started a tool, its logs, and
// the hand-over of stopped senders to the window thread. The console's application
// implements it; tests install a recording fake.
//
// Threads: SubscMsg, SendMsg, EnableAccess, IsToolLift and the logs are called from the
// relay's receive procedure, from the session's threads (through CListSendUtil) and from
// the window thread; PostClrUtil from the relay's receive procedure and from a sender's
// send window procedure. None of them may call back into the relay's table.
#pragma once

#include "text/DBString.h"

#include <netinet/in.h>

class CPackDisp;
class CSendUtil;

class CRelayHost
{
public:
    virtual ~CRelayHost() = default;

    // ---- the server session
    // Subscribes (on) or unsubscribes the console to the server's bus messages of a lift
    // (the team's SubscMsg).
    virtual void SubscMsg(int liftCode, bool on) = 0;
    // Sends one bus message of a lift to the server (the team's SendMsg, type 44).
    virtual void SendMsg(int liftCode, unsigned char kind, int length, const unsigned char* data) = 0;

    // ---- rights
    // The logged-in user holds `right` (RootA::typAccess) on the lift whose database
    // identifier is liftCode (CLift::EnableAccess); false for a lift the model does not
    // know.
    virtual bool EnableAccess(int liftCode, int right) = 0;
    // This program started a tool that talks through the relay for the lift (the
    // launchers record the lift identifier they pass with "-i").
    virtual bool IsToolLift(int liftCode) = 0;

    // ---- logs
    // A line of the error log; with `box` also shown in an error box.
    virtual void Put(const DBString& text, bool box) = 0;
    // The text with the system's text of the error code, as Put.
    virtual void PutErr(const wchar_t* text, int code, bool box) = 0;
    // One packet for the packet log: rec 1 received, 2 sent.
    virtual void LogPack(int rec, const in6_addr& address, int port, const CPackDisp& pack) = 0;

    // ---- window thread
    // When the main frame exists, posts TAVR_CLR_UTIL carrying the sender to it; its
    // handler calls CListSendUtil::DeleteClose. Without a main frame nothing is posted.
    virtual void PostClrUtil(CSendUtil* sender) = 0;
};
