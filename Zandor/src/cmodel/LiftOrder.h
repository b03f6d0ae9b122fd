// The server's order of a lift's state. Datagrams come late, twice and out of order: a clear
// sent again after a loss may come after the call that followed it. What the console shows of
// a lift is the state the server holds, so every path that changes it (live and fetched state
// events, the icon notifications, the status document and the poll's answers) asks one rule
// whether what came is newer than the state last applied to the lift. An older state still
// goes to the journal; one whose order cannot be told changes nothing and the server is asked
// for the lift's state (its status document).
#pragma once

#include "bus/SostDev.h"

#include <ctime>

// Where a lift's state stands in the server's order.
struct CLiftOrder
{
    enum typSource : int
    {
        srcNone = 0,    // nothing ordered applied yet
        srcEvent = 1,   // a state event: its key and time
        srcStatus = 2,  // a status document: made between m_From and m_To, after every key up to m_Key
    };

    int m_Source = srcNone;
    // The server's numbering of its events: a restart of the server numbers them anew, and
    // whatever came in a numbering before is older than anything of a later one.
    unsigned m_Run = 0;
    // The event's key in the server's journal (0: none); for a status document the highest key
    // the console had taken when it asked for it.
    unsigned long long m_Key = 0;
    // The server's time in whole seconds: an event's From and To are its time; a document's
    // are the server's clock when it was asked for and when it had come (0: not known).
    std::time_t m_From = 0;
    std::time_t m_To = 0;
    // The icon the state gave the lift (-1: none).
    int m_Icon = -1;
    // The state bytes it gave the lift (m_HasSost false: none).
    bool m_HasSost = false;
    CSostDev m_Sost;
    // An event raised before the console came up, which the server sends once it logs in:
    // older than every document the console fetched since.
    bool m_Away = false;

    static CLiftOrder Event(unsigned run, unsigned long long key, std::time_t time, int icon, bool away = false);
    static CLiftOrder Status(unsigned run, unsigned long long keyTaken, std::time_t from, std::time_t to, int icon);
    // The same order with the icon of one lift (a document's entry).
    CLiftOrder WithIcon(int icon) const;
    // The same order with the state bytes it gave.
    CLiftOrder WithSost(const CSostDev& sost) const;
    // It says where it stands: a document, or an event with a key or a time. An event with
    // neither is no more ordered than a notification.
    bool Ordered() const;
};

enum typOrder : int
{
    orderApply = 0,    // newer than the state shown: it is the lift's state now
    orderHistory = 1,  // older: journal only, the picture stays
    orderAsk = 2,      // cannot be told: the picture stays and the server is asked
    orderApplyAsk = 3, // most likely newer: taken now (a call is not held back), and the
                       // server is asked to confirm it
};

// A state with an order (an event, a document) against the state last applied.
typOrder LiftOrderRule(const CLiftOrder& last, const CLiftOrder& offer);
// A notification without a time that gives the lift `icon`: it may change what the ordered
// state left open (the motion picture of a lift standing still), never the state itself.
typOrder LiftOrderUntimed(const CLiftOrder& last, int icon);
// A notification without a time of the lift's state bytes (the refresh's and the poll's
// answers, the lift dialog's data): taken where they are the bytes the ordered state gave;
// others may be an old state come late, or a change whose event has not come.
typOrder LiftOrderUntimedSost(const CLiftOrder& last, const CSostDev& sost);
