#include "frame/EventPump.h"

#include "cmodel/CloudStrPult.h"
#include "journal/JourFile.h"
#include "common/EventQueue.h"
#include "text/StringTable.h"

#include <algorithm>
#include <cstring>

// ---- where the live values live in the console's lift ------------------------------------

namespace LiftLive {
int& IconNum(CLift& l) { return l.m_numIcon; }
int& IconQual(CLift& l) { return l.m_iconGood; }
// The views redraw a lift whose picture variant is the unacknowledged one.
void MarkIconChanged(CLift& l) { l.m_sostIcon = CLift::sostRed; }
bool& DataReceived(CLift& l) { return l.m_SostChanged1; }
void SetKeyInserted(CLift& l, bool inserted, int key) { l.m_NumKeyServ = inserted ? key : 0; }
bool KeyInserted(const CLift& l) { return l.m_NumKeyServ != 0; }
bool& OptFlag4(CLift& l) { return l.m_suppReq; }
unsigned short& UnitWord(CLift& l) { return l.m_versLB; }
int& LevelA(CLift& l) { return l.m_minus1a; }
int& LevelB(CLift& l) { return l.m_minus1b; }
int& LevelC(CLift& l) { return l.m_afterMaxLevel; }
int& FloorMax(CLift& l) { return l.m_maxLevel; }
int& FloorCur(CLift& l) { return l.m_curLevel; }
int& SensMissing(CLift& l) { return l.m_sensMark; }
int& SensPic1(CLift& l) { return l.m_sensCode1; }
int& SensPic2(CLift& l) { return l.m_sensCode2; }
int& SensPic3(CLift& l) { return l.m_sensCode3; }
int& DamageCode(CLift& l) { return l.m_damage; }
bool& SensBit30(CLift& l) { return l.m_damageFlag; }
bool& DZMark(CLift& l) { return l.m_watched; }
bool& DZChanged(CLift& l) { return l.m_watched2; }
bool& GgsLevelsValid(CLift& l) { return l.m_lvlReceived; }
int& GgsLevel1(CLift& l) { return l.m_lvl1; }
int& GgsLevel2(CLift& l) { return l.m_lvl2; }
int& GgsLevel3(CLift& l) { return l.m_lvl3; }
int& RefreshCount(CLift& l) { return l.m_count; }
}  // namespace LiftLive

using namespace LiftLive;

CTeam* IFrameHost::Team()
{
    CCloud* m = Model();
    return m ? m->m_team : nullptr;
}

namespace {

int DataLen(const EventPult& rec)
{
    return std::clamp(rec.NotifLen, 0, EventPult::s_MaxData);
}

// Icon and quality of a notification differ from what the lift holds.
bool IconDiffers(CLift& lift, const EventPult& rec)
{
    return rec.NotifData[0] != IconNum(lift) || rec.NotifData[1] != IconQual(lift);
}

// An icon notification carries no time: it is taken only where it cannot undo a state of
// the server's order (see LiftOrderUntimed); otherwise the server is asked.
bool UntimedTaken(IFrameHost& host, CLift& lift, const EventPult& rec)
{
    if (DataLen(rec) < 2 || LiftOrderUntimed(lift.m_Order, rec.NotifData[0]) == orderApply)
        return true;
    host.AskStatus();
    return false;
}

void StoreIcon(CLift& lift, const EventPult& rec)
{
    IconNum(lift) = rec.NotifData[0];
    IconQual(lift) = rec.NotifData[1];
    MarkIconChanged(lift);
}

}  // namespace

void CEventPump::Tick(void (*blinkView)(void*), void* view)
{
    CLiftWarn* warn = m_Host.Warn();
    if (PendingCalls* p = m_Host.Pending(); p != nullptr && warn != nullptr)
        p->Processing(*warn);
    if (warn != nullptr)
        warn->Blik();
    if (blinkView != nullptr)
        blinkView(view);

    bool journal = false;
    if (CInpEventQueue* q = m_Host.Queue(); q != nullptr)
    {
        EventPult rec;
        while (q->Read(rec))
            Apply(rec, journal);
    }
    if (journal)
        m_Host.AddItem();

    if (warn != nullptr)
    {
        warn->ClearOldInfo();
        const int min = warn->minIcon();
        m_Host.SoundPut(min, warn->minIconFirst());
        if (m_Host.Args().AutoFocusWarn && warn->Size() > 0)
            AutoFocus();
    }
}

void CEventPump::AutoFocus()
{
    CLiftWarn& warn = *m_Host.Warn();
    CLift* cur = m_Host.CurLift();
    if (cur != nullptr && warn.IsExist(cur))
        return;
    CLift* pick = nullptr;
    if (cur != nullptr && cur->Punct() != nullptr)
        for (auto& entry : warn)
            if (entry.second->Punct() == cur->Punct())
            {
                pick = entry.second;
                break;
            }
    if (pick == nullptr)
        pick = warn.begin()->second;
    m_Host.SetCurLift(pick);
}

bool CEventPump::JournalPut(const EventPult& rec)
{
    if (CJourFile* j = m_Host.Journal(); j != nullptr)
        j->Put(rec);
    return true;
}

void CEventPump::CallRule(CLift& lift)
{
    const int delay = m_Host.CallsPending();
    if (delay > 0 && lift.Icon() == 1 && !m_Host.IsCanNewError(&lift))
        if (PendingCalls* p = m_Host.Pending(); p != nullptr)
            p->AddCall(&lift, delay);
}

void CEventPump::Apply(const EventPult& rec, bool& journal)
{
    if (rec.NotifKind == notifEvent)
    {
        ApplyEvent(rec, journal);
        return;
    }
    if (rec.NotifKind == notifConfig)
    {
        NotifConfig(rec);
        return;
    }
    CTeam* team = m_Host.Team();
    CLift* lift = team ? static_cast<CLift*>(team->FindLift(rec.Event.CodLift)) : nullptr;
    if (lift == nullptr)
        return;
    int kind = rec.NotifKind;
    if (kind == notifIcon && !lift->ShowNewError())
        kind = notifIconOnly;
    if ((kind == notifIcon || kind == notifIconOnly || kind == notifIconSeen) && !UntimedTaken(m_Host, *lift, rec))
        return;
    switch (kind)
    {
    case notifIcon: NotifIcon(*lift, rec); break;
    case notifParam: NotifParam(*lift, rec); break;
    case notifSost: NotifSost(*lift, rec); break;
    case notifFloor: NotifFloor(*lift, rec); break;
    case notifSens: NotifSens(*lift, rec); break;
    case notifDZ: NotifDZ(*lift, rec); break;
    case notifSrv: NotifSrv(*lift, rec); break;
    case notifGgsLevel: NotifGgsLevel(*lift, rec); break;
    case notifIconOnly: NotifIconQuiet(*lift, rec, false); break;
    case notifIconSeen: NotifIconQuiet(*lift, rec, true); break;
    default: break;
    }
}

void CEventPump::NotifSost(CLift& lift, const EventPult& rec)
{
    // State bytes without a time: an answer to a refresh or a poll sent before a newer
    // state event may come after it.
    CSostDev sost;
    sost.SetData(rec.NotifData, DataLen(rec));
    if (LiftOrderUntimedSost(lift.m_Order, sost) != orderApply)
    {
        m_Host.AskStatus();
        return;
    }
    lift.m_Sost = sost;
    lift.m_TimeSost = DBTime::CurDateTime();
    DataReceived(lift) = true;
    if (m_Host.TestOpenLift(&lift))
        m_Host.SetSostLift();
}

void CEventPump::NotifDZ(CLift& lift, const EventPult& rec)
{
    lift.m_SostDZ.SetData(rec.NotifData, DataLen(rec));
    DataReceived(lift) = true;
    if (m_Host.TestOpenLift(&lift))
    {
        m_Host.SetSostLift();
        if (DZMark(lift))
            DZChanged(lift) = true;
    }
}

void CEventPump::NotifSrv(CLift& lift, const EventPult& rec)
{
    lift.m_suppSrv.Set(rec.NotifData, std::min(DataLen(rec), 4));
    if (lift.IsPro())
    {
        lift.m_suppSrv.setBit(5);
        lift.m_suppSrv.setBit(8);
    }
}

void CEventPump::NotifGgsLevel(CLift& lift, const EventPult& rec)
{
    if (DataLen(rec) < 3)
        return;
    const unsigned char* d = rec.NotifData;
    GgsLevelsValid(lift) = true;
    GgsLevel1(lift) = d[0];
    GgsLevel2(lift) = d[1];
    GgsLevel3(lift) = d[2];
    m_Host.ReDrawLevelGGS(&lift);
}

void CEventPump::NotifIconQuiet(CLift& lift, const EventPult& rec, bool seen)
{
    // An icon without a new fault to announce (seen: one the operator has already seen,
    // whose warning goes).
    if (DataLen(rec) >= 2 && IconDiffers(lift, rec))
    {
        StoreIcon(lift, rec);
        if (!seen)
        {
            m_Host.ReSetIcon(&lift);
            CallRule(lift);
        }
        else if (m_Host.TestOpenLift(&lift))
            m_Host.UpdatePic();
    }
    if (seen)
        if (CLiftWarn* w = m_Host.Warn(); w != nullptr)
            w->Remove(&lift, true);
}

void CEventPump::ApplyEvent(const EventPult& rec, bool& journal)
{
    const TAVRCloud::EventA& ev = rec.Event;
    CTeam* team = m_Host.Team();
    CLift* lift = team ? static_cast<CLift*>(team->FindLift(ev.CodLift)) : nullptr;
    const bool showNewOnly = m_Host.Args().ShowNewErrTree;
    if ((ev.Flags & 0x10) != 0)
    {
        if (lift == nullptr)
        {
            journal |= JournalPut(rec);
            return;
        }
        // A state older than the one shown (a clear sent again after the call that followed
        // it) is history: journaled, the picture stays.
        const CLiftOrder offer = CLiftOrder::Event(rec.Run, static_cast<unsigned long long>(std::max<int64_t>(0, ev.CodEvent)),
                                                   std::max<std::time_t>(0, ev.DataEvent.GetTime()), ev.Extra,
                                                   rec.Away != CJour::awayNone)
                                     .WithSost(ev.Sost);
        const typOrder verdict = LiftOrderRule(lift->m_Order, offer);
        if (verdict == orderAsk || verdict == orderApplyAsk)
            m_Host.AskStatus();
        if (verdict == orderHistory || verdict == orderAsk)
        {
            if (!showNewOnly || lift->ShowNewError())
                journal |= JournalPut(rec);
            return;
        }
        if (offer.Ordered())
            lift->m_Order = offer;
        lift->m_Sost = ev.Sost;
        lift->m_TimeSost = DBTime::CurDateTime();
        IconNum(*lift) = ev.Extra;
        if (lift->m_Typ != 6)
            SetKeyInserted(*lift, (ev.Flags & 0x04) != 0, ev.KeySrv);
        m_Host.ReSetIcon(lift);
        CallRule(*lift);
        if (lift->Icon() == 0)
            if (CLiftWarn* w = m_Host.Warn(); w != nullptr)
                w->Remove(lift, false);
        if (!showNewOnly || lift->ShowNewError())
            journal |= JournalPut(rec);
        return;
    }
    int net = 0, node = 0, slot = 0;
    if (ev.Num == 9 && ev.GetNetAddr(net, node, slot))
        return;
    if (showNewOnly && lift != nullptr)
    {
        if (lift->ShowNewError())
            journal |= JournalPut(rec);
        return;
    }
    journal |= JournalPut(rec);
}

void CEventPump::NotifIcon(CLift& lift, const EventPult& rec)
{
    const bool open = m_Host.TestOpenLift(&lift);
    if (DataLen(rec) >= 2 && IconDiffers(lift, rec))
    {
        StoreIcon(lift, rec);
        CallRule(lift);
        if (open)
            m_Host.UpdatePic();
    }
    CLiftWarn* warn = m_Host.Warn();
    if (warn != nullptr && warn->IsExist(&lift))
    {
        if (lift.Icon() != 0)
            warn->Insert(&lift);
        else
            warn->Remove(&lift, false);
        return;
    }
    if (lift.Icon() == 0)
    {
        m_Host.ReSetIcon(&lift);
        return;
    }
    const bool canNew = m_Host.IsCanNewError(&lift);
    if (open)
    {
        if (canNew && lift.Icon() == 1 && warn != nullptr)
            warn->Insert(&lift);
        else
            m_Host.ReSetIcon(&lift);
        return;
    }
    if (canNew && warn != nullptr)
        warn->Insert(&lift);
    else
    {
        MarkIconChanged(lift);
        m_Host.ReSetIcon(&lift);
    }
}

void CEventPump::NotifConfig(const EventPult& rec)
{
    CTeam* team = m_Host.Team();
    if (team == nullptr)
        return;
    const int len = DataLen(rec);
    const unsigned char* d = rec.NotifData;
    int count = 0;
    if (len >= 1)
        count = d[0];
    if (len >= 2)
        count |= d[1] << 8;
    bool rightsChanged = false;
    if (len >= 2 + 4 * IFrameHost::s_RightCount)
    {
        unsigned* masks = m_Host.RightMasks();
        for (int i = 0; i < IFrameHost::s_RightCount; ++i)
        {
            const unsigned char* w = d + 2 + 4 * i;
            const unsigned v = static_cast<unsigned>(w[0]) | static_cast<unsigned>(w[1]) << 8 |
                               static_cast<unsigned>(w[2]) << 16 | static_cast<unsigned>(w[3]) << 24;
            if (masks[i] != v)
                rightsChanged = true;
            masks[i] = v;
        }
        if (rightsChanged)
            m_Host.RightMasksChanged();
    }
    if (count != team->TotalLift(nullptr, nullptr, nullptr))
    {
        m_Host.LogPut(_S_(34091));
        m_Host.InfoMsg(_S_(34091), false, 0);
    }
    else if (rec.Event.CodLift != team->CRC)
    {
        m_Host.LogPut(_S_(34092));
        m_Host.InfoMsg(_S_(34093), false, 0);
    }
    else if (rightsChanged)
    {
        m_Host.LogPut(_S_(34094));
        m_Host.InfoMsg(_S_(34094), false, 0);
    }
}

void CEventPump::NotifParam(CLift& lift, const EventPult& rec)
{
    const int len = DataLen(rec);
    if (len < 3)
        return;
    const unsigned char* d = rec.NotifData;
    lift.m_Typ = d[0];
    lift.m_SubTyp = d[1];
    lift.m_OptField = d[2] & 3;
    lift.m_Opt[1] = static_cast<unsigned char>(d[2] >> 2 & 1);
    lift.m_Opt[2] = static_cast<unsigned char>(d[2] >> 3 & 1);
    lift.m_Opt[3] = static_cast<unsigned char>(d[2] >> 4 & 1);
    OptFlag4(lift) = (d[2] >> 5 & 1) != 0;
    if (lift.IsPro())
    {
        lift.m_OptField = 3;
        lift.m_Opt[1] = lift.m_Opt[2] = lift.m_Opt[3] = 1;
        OptFlag4(lift) = true;
    }
    if (len > 4)
        UnitWord(lift) = static_cast<unsigned short>(d[3] | d[4] << 8);
    if (m_Host.TestOpenLift(&lift))
        m_Host.SetSostLift();
}

void CEventPump::NotifFloor(CLift& lift, const EventPult& rec)
{
    // Bytes a short notification lacks count as 0.
    unsigned char b[4] = {};
    std::memcpy(b, rec.NotifData, static_cast<size_t>(std::min(DataLen(rec), 4)));
    LevelA(lift) = b[0];
    LevelB(lift) = b[2];
    LevelC(lift) = b[3];
    if (b[0] != 0)
        DataReceived(lift) = true;
    const int m = b[1] >> 1;
    const int c = b[0] >> 1;
    bool changed = false;
    if (lift.m_SostSens.LvlAsk10() > 0)
    {
        if (m != 0)
            FloorMax(lift) = m;
        changed = true;
    }
    else
    {
        const int top = m != 0 ? m : FloorMax(lift);
        if (c != 0)
        {
            FloorCur(lift) = std::min(c, top);
            FloorMax(lift) = top;
            changed = true;
        }
    }
    if (m_Host.TestOpenLift(&lift))
    {
        m_Host.SetSostLift();
        if (changed)
            m_Host.UpdateLvl();
    }
}

void CEventPump::NotifSens(CLift& lift, const EventPult& rec)
{
    CSostSens& s = lift.m_SostSens;
    s.SetData(rec.NotifData, DataLen(rec));
    DataReceived(lift) = true;
    const int level = s.LvlAsk10();
    bool pic = false;
    bool floor = false;
    auto set = [&pic](int& field, int value) {
        if (field != value)
        {
            field = value;
            pic = true;
        }
    };
    if (!s.tstBit(0))
    {
        if (SensMissing(lift) != 1)
        {
            SensMissing(lift) = 1;
            pic = true;
        }
    }
    else
    {
        if (SensMissing(lift) != 0)
        {
            SensMissing(lift) = 0;
            pic = true;
        }
        if (level == 0)
        {
            set(SensPic1(lift), s.tstBit(8) ? 1 : 4);
            if (s.tstBit(3))
                set(SensPic2(lift), s.tstBit(4) ? 4 : 3);
            if (s.tstBit(6))
                set(SensPic2(lift), 1);
            if (s.tstBit(7))
                set(SensPic2(lift), 2);
        }
        else if (level > 0)
        {
            DamageCode(lift) = s.CodDmamge();
            SensBit30(lift) = s.tstBit(30);
            const int f = s.CurLvl();
            if (f > 0)
            {
                if (FloorMax(lift) < f)
                {
                    FloorMax(lift) = f;
                    floor = true;
                }
                if (FloorCur(lift) != f)
                {
                    FloorCur(lift) = f;
                    floor = true;
                }
            }
            if (s.tstBit(8))
                set(SensPic1(lift), s.tstBit(25) ? (s.tstBit(26) ? 1 : 2) : (s.tstBit(26) ? 3 : 1));
            else
                set(SensPic1(lift), 4);
            set(SensPic3(lift), s.tstBit(29) ? 3 : s.tstBit(28) ? 2 : s.tstBit(27) ? 1 : 0);
            set(SensPic2(lift), s.tstBit(24) ? 3 : 4);
            if (s.tstBit(6))
                set(SensPic2(lift), 1);
            if (s.tstBit(7))
                set(SensPic2(lift), 2);
        }
    }
    if (m_Host.TestOpenLift(&lift))
    {
        m_Host.SetSostLift();
        if (floor)
            m_Host.UpdateLvl();
        if (pic)
            m_Host.UpdatePic();
    }
}
