// The main frame's event pump: on every tick it drains the input queue and applies each
// live event and server notification to the model, the warning list, the in-memory
// journal, the open lift control dialog and the alert sound. A plain class over the frame
// host so that every rule can be driven without a window.
#pragma once

#include "FrameHost.h"

class CLift;
struct EventPult;

// Where the pump keeps the live values it receives for a lift. The console's lift has one
// member for each; the names the pump works with are these.
namespace LiftLive {
int& IconNum(CLift& l);
int& IconQual(CLift& l);
void MarkIconChanged(CLift& l);
bool& DataReceived(CLift& l);
// The service key is reported inserted: the lift keeps the key's number, 0 when none.
void SetKeyInserted(CLift& l, bool inserted, int key);
bool KeyInserted(const CLift& l);
bool& OptFlag4(CLift& l);
unsigned short& UnitWord(CLift& l);
int& LevelA(CLift& l);
int& LevelB(CLift& l);
int& LevelC(CLift& l);
int& FloorMax(CLift& l);
int& FloorCur(CLift& l);
int& SensMissing(CLift& l);
int& SensPic1(CLift& l);
int& SensPic2(CLift& l);
int& SensPic3(CLift& l);
int& DamageCode(CLift& l);
bool& SensBit30(CLift& l);
bool& DZMark(CLift& l);
bool& DZChanged(CLift& l);
bool& GgsLevelsValid(CLift& l);
int& GgsLevel1(CLift& l);
int& GgsLevel2(CLift& l);
int& GgsLevel3(CLift& l);
int& RefreshCount(CLift& l);
}  // namespace LiftLive

class CEventPump
{
public:
    // Notification kinds the pump acts on.
    enum typNotif : int
    {
        notifEvent = 0,
        notifIcon = 1,
        notifConfig = 3,
        notifParam = 4,
        notifSost = 5,
        notifFloor = 6,
        notifSens = 7,
        notifDZ = 8,
        notifSrv = 9,
        notifGgsLevel = 10,
        notifIconOnly = 12,
        notifIconSeen = 15,
    };

    explicit CEventPump(IFrameHost& host) : m_Host(host) {}

    // One tick: pending calls, blink, the whole queue, the journal list, the sound and the
    // automatic focus. `blinkView` runs the status view's own blink step after the list's.
    void Tick(void (*blinkView)(void*) = nullptr, void* view = nullptr);
    // Applies one record; sets `journal` when the record was written to the journal.
    void Apply(const EventPult& rec, bool& journal);

private:
    void ApplyEvent(const EventPult& rec, bool& journal);
    void CallRule(CLift& lift);
    void NotifIcon(CLift& lift, const EventPult& rec);
    void NotifConfig(const EventPult& rec);
    void NotifParam(CLift& lift, const EventPult& rec);
    void NotifFloor(CLift& lift, const EventPult& rec);
    void NotifSens(CLift& lift, const EventPult& rec);
    void NotifSost(CLift& lift, const EventPult& rec);
    void NotifDZ(CLift& lift, const EventPult& rec);
    void NotifSrv(CLift& lift, const EventPult& rec);
    void NotifGgsLevel(CLift& lift, const EventPult& rec);
    void NotifIconQuiet(CLift& lift, const EventPult& rec, bool seen);
    void AutoFocus();
    bool JournalPut(const EventPult& rec);

    IFrameHost& m_Host;
};
