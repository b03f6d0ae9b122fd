// What the monitor knows of one lift unit's state, and the rules that turn the unit's
// reports (V7 reports and local-bus messages) into it, plan its polls and pick the redraw
// events. Plain data: the window thread owns it, the links hand it reports.
#pragma once

#include "KordaleEvents.h"

#include "bus/SostDev.h"
#include "bus/SostSens.h"
#include "text/DBString.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class CMes;
class CPackV7;

// Calls and cabin commands as floor masks: bit n-1 stands for floor n (1 to 64).
struct CCallComm
{
    uint64_t Ask = 0, AskUpA = 0, AskDownA = 0, AskUpB = 0, AskDownB = 0, Cmd = 0;

    // From a V7 report: the five masks, Ask their union; true when one of them changed.
    bool Set(uint64_t upA, uint64_t downA, uint64_t upB, uint64_t downB, uint64_t cmd);
    // From a bus status of level 2: Ask and Cmd from its six-bit characters (floors 1 to
    // 24, and 25 to 64 in a long status); the other masks stay. True when Ask or Cmd changed.
    bool Set(const CMes& status);
    // True when Ask or Cmd was not 0.
    bool Clear();
    static bool Test(uint64_t mask, int floor) { return floor >= 1 && floor <= 64 && (mask >> (floor - 1)) & 1; }
    bool TestAsk(int n) const { return Test(Ask, n); }
    bool TestAskUpA(int n) const { return Test(AskUpA, n); }
    bool TestAskDownA(int n) const { return Test(AskDownA, n); }
    bool TestAskUpB(int n) const { return Test(AskUpB, n); }
    bool TestAskDownB(int n) const { return Test(AskDownB, n); }
    bool TestCmd(int n) const { return Test(Cmd, n); }
};

// One message of a poll: a request (type 58, code and optional argument), a subscription
// to a request (service message 2 for `seconds`; 0 cancels it), the device-state message
// (type 57, code 1), the slot request (type 56) or the V7 device-information request.
struct CPollItem
{
    enum Kind
    {
        request,
        subscribe,
        devState,
        slotRequest,
        v7Info,
    };
    Kind kind = request;
    int code = 0;
    int arg = -1;  // -1: no argument; else the four data bytes arg, 0, 0, 0
    int seconds = 0;
    bool operator==(const CPollItem&) const = default;
};

struct CLiftState
{
    int MaxLevels = 63;
    int Levels = 1;
    int CurLvl = 1;
    int Door = 4;  // 1 opening, 2 closing, 3 open, 4 closed
    int Move = 4;  // 1 moving, 2 up, 3 down, 4 at rest
    int Load = 0;  // 0 to 3
    int PowerOff = 0;
    int Mode = 0;
    bool ModeKnown = false;  // the unit reported its mode (since the link was last lost)
    int TypDev = 0;     // unit type (device parameters or V7 device information)
    int SubTyp = 0;     // controller code of the device parameters
    int VersDev = 0;    // unit version
    int VersSoft = 0;   // firmware version of the device parameters (low byte two digits, high byte the build)
    bool LongForm = false;
    uint32_t UnitFlags = 0;  // bit 6: the unit offers the V7 subscription protocol
    int StatLU = 0;
    int NumKeyServ = 0;  // the inserted service key
    int RetryKey = 0;    // repetitions of the service-key request still allowed
    bool NeedPar = true;
    int MsgNum = 0, MsgCode1 = 0, MsgCode2 = 0;
    unsigned char OutState = 0;
    bool Reported = false;  // a report of the unit arrived
    // The unit stopped answering (its link said so) and has not reported since.
    bool LinkLost = false;
    int LvlExt = -1;        // status level the unit reported: -1 none yet, 0 short, 1 or 2 extended
    int AskCount = 0;       // bus polls made
    int CodDamage = 0;
    bool IsDamage = false;
    bool Subscribed = false;      // a periodic status subscription has been placed on the bus
    bool SlotAnswered = false;    // the unit's slot answered the slot request
    bool CanSubscribe = false;    // ... and takes subscriptions
    bool DrawnGood = true;        // the good state at the last drawing (the display writes it)
    int DrawnLevels = 1, DrawnCurLvl = 1;
    time_t TimeSost = 0;          // last state message
    time_t TimeStat = 0;          // last unit-value reply
    CSostDev Sost;
    CSostSens Sens;
    CCallComm CallComm;

    // A bus request to send now (6 the service key, 9 the unit value) and its priority.
    struct Ask
    {
        int code = 0;
        int prior = 32;
        bool operator==(const Ask&) const = default;
    };
    // What a report changed, for redrawing.
    struct Changes
    {
        bool relayout = false, cabin = false, calls = false, mode = false;
        bool update = false;  // the lift control dialog is to show the new state
        bool back = false;    // the link came back: what was reported is forgotten
        // A status was handled while the lift is not subscribed: the unit's next bus
        // message waits a little (its statuses come at the poll's pace).
        bool hold = false;
        std::vector<Ask> asks;
        // The frame's redraw events, in the order they are queued.
        std::vector<int> events;
        void Event(int id) { events.push_back(id); }
        // A relayout alone, else the cabin, calls and mode each when changed.
        void DrawEvents();
        // Adds what `other` holds after this one's.
        void Merge(const Changes& other);
    };

    // Forgets what was reported of the unit (the link came back).
    void ClearForLost();
    // The unit stopped answering: from now until it reports again the lift is drawn as a
    // lift without link. False when it was lost already (nothing changed).
    bool LoseLink(Changes& changes);
    // Something came from the unit: a lost unit is back, and what it reported before
    // the loss is forgotten as when its relay side says the link came back.
    void Heard(Changes& changes);
    // What the cabin picture shows besides the unit's own report: no link while the unit
    // is lost or its relay side says so; no information while it has never reported or
    // its relay side says so.
    bool ShowsNoLink() const;
    bool ShowsNoInfo() const;

    // Severity of a state bit (0 for bits outside 4 to 35 and bits without one), the
    // lift's (the highest of its set bits) and whether the lift counts as good: a unit with
    // extended status by its link bit, power and fault flag, any other by power and
    // severity; a lost unit never.
    static int LvlBit(int bit);
    int LvlErr() const;
    bool IsGood() const;

    bool SupportsSubscription() const { return (UnitFlags & 64) != 0; }
    bool IsPro() const { return TypDev == 12 || TypDev == 14; }
    // The unit's extended capability is known (not a type 7 to 10 without controller code).
    bool IsKnovExt() const { return !(TypDev >= 7 && TypDev <= 10 && SubTyp == 0); }
    // Bus subscriptions are allowed: a unit of the extended line, or one whose slot takes
    // them (and is not of type 6).
    bool SubscriptionAllowed() const { return IsPro() || (CanSubscribe && TypDev != 6); }
    // Seconds a bus subscription lasts.
    int SubscribeSeconds() const { return IsPro() ? 240 : 60; }

    // One bus poll: the messages to send, by what the unit reported. Sending counts as a
    // poll (AskCount), and a subscription placed makes the lift subscribed.
    std::vector<CPollItem> BusCycle(bool v7);
    // The messages that cancel the lift's bus subscriptions (duration 0) when it stops;
    // `suppOpen`: the unit follows V7 subscriptions instead (nothing to cancel).
    std::vector<CPollItem> CancelPlan(bool suppOpen) const;
    // Time to the next poll: a minute between V7 subscriptions; between bus polls 15 s
    // while not subscribed, else 120 s for the extended line and 30 s for others.
    std::chrono::seconds CycleTime(bool v7Subscription) const;

    // Texts: of a state bit (bit 0 the service key or the control station's message), of
    // the service key's result, of the fault, and the unit's type with its firmware.
    DBString naimSost(int bit) const;
    DBString FindKeyRez() const;
    DBString Damamge() const;
    DBString TypLBAndVers() const;

    // The lift-status values of a V7 report: floor, door A and B codes, motion code,
    // mode, load, version and the control station's message.
    void ApplyLiftStatus(int floor, int doorA, int doorB, int motion, int mode, int load, int version, int msgNum,
                         int msgCode1, int msgCode2, Changes& changes);
    // A device-information reply (type, version, capability flags by packet length).
    void ApplyDeviceInfo(const CPackV7& pack);
    // The sub-messages of a state report; `bad` gets a line for each unreadable one.
    Changes ApplyReport(const CPackV7& pack, std::vector<DBString>& bad);

    // A local-bus message of the unit: its state (type 25), its replies (type 26) to the
    // device-parameter (0), state (1 to 4, 7, 8: taken as states), floor (5), service-key
    // (6), unit-value (9) and status (10) requests, and its slot's reply (type 24).
    Changes ApplyBus(const CMes& mes);
    // A state message's state bits.
    void ApplyState(const CSostDev& sost, Changes& changes);

    // The cabin's floor from a report: a floor above the shaft raises it (a relayout),
    // up to MaxLevels; 0 and below are no floor.
    void TakeFloor(int floor, Changes& changes);

    static int DoorFromCodes(int doorA, int doorB, int current);
    static int MoveFromCode(int code, int current);
    static int LoadFromValue(int value);

private:
    // Marks the unit as having reported; true for its first report, which replaces the
    // picture of a unit that has not answered yet (a redraw, even when it changes nothing
    // else).
    bool TakeReported();
    void ApplyStatus(const CMes& m, Changes& changes);
    void ApplyFloor(const CMes& m, Changes& changes);
    void ApplyKey(const CMes& m, Changes& changes);
    void ApplyPar(const CMes& m);
};

// The name of floor n: the n-th entry of `floors` split at ";" (blanks trimmed; n below 2
// takes the first), else the number n - bottom, one less when that is 0 or below.
DBString NameFloor(const DBString& floors, int bottom, int n);
